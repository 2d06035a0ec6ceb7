// SPDX-License-Identifier: MIT
#include "contribute/screens/walkunits.h"

#include "map/mappalette.h"
#include "ui/themecolor.h"

namespace qvn {

// Turns a floor's features into shapes ready to draw, with colours already resolved for the theme.
// `build` keeps units that have polygons and asks `stroke` once for the outline they share, and
// `label` for each room's text.
QColor WalkUnits::stroke(bool dark, bool parchment)
{
    if (parchment)
        return MapPalette::ink(dark);
    return dark ? QColor(50, 52, 56) : QColor(201, 205, 209);
}

std::optional<QString> WalkUnits::label(const NavFeature &feature)
{
    // A missing code is read as empty here, so a room without one passes on to its name, unless it
    // is a corridor.
    if (feature.typeKey == u"corridor" || feature.code.value_or(QString()).contains(u".00"))
        return std::nullopt;
    if (feature.code)
        return feature.code;
    return feature.name;
}

QList<NavUnitShape> WalkUnits::build(
    const QList<NavFeature> &features, bool dark, bool parchment, const QSet<QString> &highlight)
{
    QList<NavUnitShape> units;
    const QColor outline = stroke(dark, parchment);
    for (const NavFeature &f : features) {
        if (f.kind != NavFeature::Kind::unit || f.polygons.isEmpty())
            continue;
        NavUnitShape u;
        u.id = f.id;
        u.polygons = f.polygons;
        // The highlight replaces only the fill; outline and label stay as for other rooms.
        u.fill = highlight.contains(f.id)
            ? ThemeColor::resolve(ThemeColor::Token::accentTintStrong, dark, parchment)
            : MapPalette::unitFill(f.typeKey, dark, parchment);
        u.stroke = outline;
        u.label = label(f);
        u.typeKey = f.typeKey;
        units.append(std::move(u));
    }
    return units;
}

} // namespace qvn
