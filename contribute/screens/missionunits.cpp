// SPDX-License-Identifier: MIT
#include "contribute/screens/missionunits.h"

#include "contribute/screens/walkunits.h"
#include "map/mappalette.h"
#include "ui/themecolor.h"

#include <algorithm>

namespace qvn {

// Builds the room shapes of the walk's map and picks out the rooms the current stop mentions.
// highlightNames() collects the names, build() colours the matching units with them, and
// highlightKey() turns the same set into a string that can be compared.
QSet<QString> MissionUnits::highlightNames(const ContributeCheckpoint *stop)
{
    QSet<QString> names;
    if (!stop)
        return names;
    for (const auto *side : { &stop->leftRooms, &stop->rightRooms })
        for (const RoomRef &room : *side)
            names.insert(room.name);
    names.insert(stop->stopAt ? *stop->stopAt : stop->label);
    names.remove(QString());
    return names;
}

QString MissionUnits::highlightKey(const QSet<QString> &names)
{
    QStringList sorted(names.cbegin(), names.cend());
    // QSet has no fixed iteration order, so without sorting equal sets could give different keys.
    std::sort(sorted.begin(), sorted.end());
    return sorted.join(u',');
}

QList<NavUnitShape> MissionUnits::build(
    const QList<NavFeature> &features, bool dark, bool parchment, const QSet<QString> &names)
{
    QList<NavUnitShape> units;
    const QColor outline = WalkUnits::stroke(dark, parchment);
    const QColor highlightFill = ThemeColor::resolve(ThemeColor::Token::accentTintStrong, dark, parchment);
    const QColor highlightStroke = ThemeColor::resolve(ThemeColor::Token::accent, dark, parchment);
    for (const NavFeature &f : features) {
        // Features of other kinds, and units without an outline, have nothing to fill here.
        if (f.kind != NavFeature::Kind::unit || f.polygons.isEmpty())
            continue;
        // A missing code or name is looked up as an empty string. A set containing one would
        // highlight such rooms, so pass names cleaned as highlightNames() does.
        const bool highlighted
            = names.contains(f.code.value_or(QString())) || names.contains(f.name.value_or(QString()));
        NavUnitShape u;
        u.id = f.id;
        u.polygons = f.polygons;
        u.fill = highlighted ? highlightFill : MapPalette::unitFill(f.typeKey, dark, parchment);
        u.stroke = highlighted ? highlightStroke : outline;
        u.label = WalkUnits::label(f);
        u.typeKey = f.typeKey;
        units.append(std::move(u));
    }
    return units;
}

} // namespace qvn
