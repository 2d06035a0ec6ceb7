// SPDX-License-Identifier: MIT
#include "map/markerdeclutter.h"

#include "platform/map/webmercator.h"

#include <QPointF>
#include <QStringList>
#include <cmath>
#include <numbers>
#include <optional>

namespace qvn {

namespace {

using map::WebMercator;

/// Which markers gather, and with which: 0 never, else only with markers of the same family.
int family(const NavMarker &marker)
{
    // Pins and friends get separate numbers so that a pin and a friend on one spot are not counted
    // together.
    if (std::holds_alternative<NavMarker::Pin>(marker.kind))
        return 1;
    if (std::holds_alternative<NavMarker::Friend>(marker.kind))
        return 2;
    return 0;
}

// Turns a coordinate into the point it has on the whole world map at this zoom. An invalid
// coordinate gives nullopt, which declutter reads as a marker to pass through untouched.
std::optional<QPointF> pointAt(NavLonLat at, double zoom)
{
    const map::MapCoordinate c { at.lat, at.lon };
    if (!c.isValid())
        return std::nullopt;
    const map::MercatorPoint m = WebMercator::project(c);
    const double size = WebMercator::worldSize(zoom);
    return QPointF(m.x * size, m.y * size);
}

// Inverse of pointAt, so it needs the same zoom. NavLonLat takes longitude first, MapCoordinate
// latitude first.
NavLonLat lonLatAt(QPointF point, double zoom)
{
    const double size = WebMercator::worldSize(zoom);
    const map::MapCoordinate c = WebMercator::unproject({ point.x() / size, point.y() / size });
    return { c.longitude, c.latitude };
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QString groupSymbol(const NavMarker &first)
{
    if (const auto *pin = std::get_if<NavMarker::Pin>(&first.kind))
        return pin->symbol;
    // Called for gathered markers, which are pins or friends, so what is not a pin here is a
    // friend.
    return QStringLiteral("person.2.fill");
}

} // namespace

MarkerDeclutter::Result MarkerDeclutter::declutter(const QList<NavMarker> &markers, double zoom)
{
    Result out;
    if (!std::isfinite(zoom)) {
        out.markers = markers;
        return out;
    }
    const qsizetype n = markers.size();
    // Runs parallel to markers by index; nullopt marks one that takes no part in gathering.
    QList<std::optional<QPointF>> points;
    points.reserve(n);
    for (const NavMarker &m : markers)
        points.append(family(m) != 0 ? pointAt(m.coordinate, zoom) : std::nullopt);

    QList<bool> taken(n, false);
    // Scale from the shown zoom's points to the highest zoom's.
    const double toMax = std::exp2(std::max(0.0, kMaxZoom - zoom));
    // Greedy pass: each marker not yet taken gathers later ones near itself, not near one another.
    // With friends at 0, 30 and 60 points in a row, the first takes the second, and the third
    // stays alone.
    for (qsizetype i = 0; i < n; ++i) {
        if (taken[i])
            continue;
        if (!points[i]) {
            out.markers.append(markers[i]);
            continue;
        }
        QList<qsizetype> members { i };
        for (qsizetype j = i + 1; j < n; ++j) {
            if (!taken[j] && points[j] && family(markers[j]) == family(markers[i])
                && distance(*points[i], *points[j]) < kOverlapPoints) {
                members.append(j);
                taken[j] = true;
            }
        }
        if (members.size() == 1) {
            out.markers.append(markers[i]);
            continue;
        }
        QPointF centre;
        bool parts = false;
        for (qsizetype k : members) {
            centre += *points[k];
            // At zoom 19, toMax is 4: members 11 points apart reach 44 at the highest zoom and
            // form a group, while 10 points reach just 40 and are fanned out.
            parts = parts || distance(*points[i], *points[k]) * toMax >= kOverlapPoints;
        }
        centre /= double(members.size());
        if (parts) {
            NavMarker group;
            group.id = QString::fromUtf16(kGroupPrefix) + markers[i].id;
            group.kind = NavMarker::Group { int(members.size()), groupSymbol(markers[i]) };
            // The mean is taken in projected points, then turned back into a coordinate.
            group.coordinate = lonLatAt(centre, zoom);
            QStringList titles;
            QList<NavLonLat> at;
            for (qsizetype k : members) {
                titles.append(markers[k].title);
                at.append(markers[k].coordinate);
            }
            group.title = titles.join(QStringLiteral(", "));
            out.groups.insert(group.id, at);
            out.markers.append(group);
            continue;
        }
        // One spot: a ring whose neighbouring places lie kOverlapPoints apart, first on the left.
        const double count = double(members.size());
        // Chord length solved for the radius: two markers give 44 / (2 · 1) = 22, four give about
        // 31.1.
        const double radius = kOverlapPoints / (2 * std::sin(std::numbers::pi / count));
        for (qsizetype k = 0; k < members.size(); ++k) {
            const double angle = std::numbers::pi + 2 * std::numbers::pi * double(k) / count;
            // The copy keeps its id and kind; just the coordinate moves, by an offset that fits
            // this zoom alone.
            NavMarker fanned = markers[members[k]];
            fanned.coordinate
                = lonLatAt(centre + QPointF(radius * std::cos(angle), radius * std::sin(angle)), zoom);
            out.markers.append(fanned);
        }
    }
    return out;
}

} // namespace qvn
