// SPDX-License-Identifier: MIT
#include "contribute/screens/walkmapsources.h"

#include "map/maplibresources.h"
#include "map/shortroomlabel.h"

#include <cmath>

namespace qvn {

using mapstyle::StyleValue;

namespace {

bool onGlobe(const WalkMapContent::LonLat &p)
{
    return std::isfinite(p.lon) && std::isfinite(p.lat) && std::abs(p.lon) <= 180 && std::abs(p.lat) <= 90;
}

double metresApart(const WalkMapContent::LonLat &a, const WalkMapContent::LonLat &b)
{
    const double meanLat = (a.lat + b.lat) / 2 * M_PI / 180;
    // Flat distance at the mean latitude, sound for points close together: at 60°, 0.00001° of
    // longitude is about 0.56 m.
    return std::hypot((b.lon - a.lon) * std::cos(meanLat) * 111320, (b.lat - a.lat) * 111132);
}

NavLine navLine(const WalkMapContent::Line &points)
{
    NavLine line;
    for (const WalkMapContent::LonLat &p : points) {
        if (onGlobe(p))
            line.append(NavLonLat { p.lon, p.lat });
    }
    return line;
}

} // namespace

// Takes the navigation map's features and overrides the height and label on each.
WalkMapSources::Features WalkMapSources::units(const QList<NavUnitShape> &units)
{
    Features features = MapLibreSources::units(units);
    for (mapstyle::StyleFeature &f : features) {
        // Rooms lie flat on the walk map; their names are short.
        f.properties.insert(QStringLiteral("h"), StyleValue::fromNumber(0));
        // The new label is computed before the insert runs, so `label` is not read after the
        // properties change. Features without a label stay without one.
        if (const StyleValue *label = f.properties.find(u"label"))
            f.properties.insert(
                QStringLiteral("label"), StyleValue::fromString(shortRoomLabel(label->toString())));
    }
    return features;
}

WalkMapSources::Features WalkMapSources::line(const WalkMapContent::Line &points)
{
    // Bad points go first and the count comes after: three points with two of them bad leave one,
    // so no line is made.
    const NavLine line = navLine(points);
    if (line.size() < 2)
        return {};
    return MapLibreSources::route({ line });
}

WalkMapSources::Features WalkMapSources::lines(const std::vector<WalkMapContent::Line> &pieces)
{
    QList<NavLine> lines;
    for (const WalkMapContent::Line &piece : pieces) {
        NavLine line = navLine(piece);
        // Each piece is judged separately, so one that falls below two points does not take the
        // others with it.
        if (line.size() >= 2)
            lines.append(std::move(line));
    }
    return MapLibreSources::route(lines);
}

WalkMapSources::Features WalkMapSources::stops(
    const std::vector<WalkMapContent::Mark> &marks, const std::optional<WalkMapContent::LonLat> &walker)
{
    // Within this distance the walker's dot lies over the stop's disc.
    constexpr double kUnderWalkerMetres = 0.5;
    // With no walker, or one off the globe, all stops are "on".
    const bool walkerShown = walker && onGlobe(*walker);
    Features features;
    for (const WalkMapContent::Mark &mark : marks) {
        if (!onGlobe(mark.at))
            continue;
        // `walkerShown` comes first because it guards the dereference of `walker`. A stop 0.3 m
        // away is "above"; one exactly 0.5 m away is "on".
        const bool underWalker = walkerShown && metresApart(mark.at, *walker) < kUnderWalkerMetres;
        mapstyle::StyleFeature f;
        f.geometry.type = mapstyle::StyleGeometryType::point;
        f.geometry.points.push_back({ mark.at.lon, mark.at.lat });
        // These keys and texts are what the map's style reads, so a change here needs the same
        // change there.
        f.properties = mapstyle::StyleProperties(
            { { QStringLiteral("n"), StyleValue::fromString(QString::number(mark.number)) },
                { QStringLiteral("state"), StyleValue::fromString(WalkMapContent::stateText(mark.state)) },
                { QStringLiteral("label"), StyleValue::fromString(mark.label) },
                { QStringLiteral("place"),
                    StyleValue::fromString(QLatin1String(underWalker ? "above" : "on")) } });
        features.push_back(std::move(f));
    }
    return features;
}

} // namespace qvn
