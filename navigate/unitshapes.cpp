// SPDX-License-Identifier: MIT
#include "navigate/unitshapes.h"

#include "map/mappalette.h"
#include "map/unitlabel.h"
#include "ui/themecolor.h"

namespace qvn {

namespace {

// Turns venue features into the coloured shapes the map draws, one feature per call for the shown
// floor and a whole list at once for a faded one. On the shown floor the fill starts from the
// palette and is then repainted in a fixed order of occupancy, route and selection, so a later
// step tints or replaces what an earlier one left. Occupancy is looked up by feature id first, and
// by code only when the id has no entry. Nothing is kept between calls.
std::optional<QString> occupancyBand(const NavFeature &feature, const QHash<QString, OccupancyDTO> &occupancy)
{
    if (const auto byId = occupancy.constFind(feature.id); byId != occupancy.constEnd())
        return byId->band;
    if (feature.code) {
        if (const auto byCode = occupancy.constFind(*feature.code); byCode != occupancy.constEnd())
            return byCode->band;
    }
    return std::nullopt;
}

} // namespace

QColor compositeOver(const QColor &top, const QColor &bottom)
{
    // The bottom colour's own alpha plays no part. With a top alpha of 0.25, a red of 1.0 over 0.2
    // gives 0.25 · 1.0 + 0.75 · 0.2 = 0.4.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(a * top.redF() + (1 - a) * bottom.redF()),
        float(a * top.greenF() + (1 - a) * bottom.greenF()),
        float(a * top.blueF() + (1 - a) * bottom.blueF()), 1.0F);
}

std::optional<NavUnitShape> unitShape(const NavFeature &feature, const UnitShapeLook &look)
{
    if (feature.kind != NavFeature::Kind::unit || feature.polygons.isEmpty())
        return std::nullopt;
    NavUnitShape shape;
    QColor fill = MapPalette::unitFill(feature.typeKey, look.dark, look.parchment);
    QColor stroke;
    if (look.parchment)
        stroke = MapPalette::ink(look.dark);
    else
        stroke = look.dark ? QColor(0x32, 0x34, 0x38) : QColor(0xC9, 0xCD, 0xD1);
    if (look.studyMode && look.occupancy) {
        if (const auto band = occupancyBand(feature, *look.occupancy)) {
            // A band without a palette colour leaves the type's fill as it was.
            if (const auto tint = MapPalette::occupancyColor(*band))
                fill = compositeOver(*tint, fill);
        }
    }
    if (look.routeUnitIds.contains(feature.id)) {
        const QColor accent = ThemeColor::resolve(ThemeColor::Token::accent, look.dark, look.parchment);
        QColor veil = accent;
        veil.setAlphaF(0.25F);
        // The veil goes over the current fill, so an occupancy tint still shows through on a route
        // room.
        fill = compositeOver(veil, fill);
        stroke = accent;
    }
    if (look.selectedUnitId && *look.selectedUnitId == feature.id) {
        // Assigned, not blended, so no occupancy or route colour remains; this step has to stay
        // last.
        fill = ThemeColor::resolve(ThemeColor::Token::accentTint, look.dark, look.parchment);
        stroke = ThemeColor::resolve(ThemeColor::Token::accent, look.dark, look.parchment);
        shape.selected = true;
    }
    shape.id = feature.id;
    shape.polygons = feature.polygons;
    shape.fill = fill;
    shape.stroke = stroke;
    shape.label = unitLabel(feature);
    shape.typeKey = feature.typeKey;
    shape.ghost = false;
    return shape;
}

QList<NavUnitShape> fadedShapes(const QList<NavFeature> &features, bool dark, bool parchment)
{
    const QColor fill = MapPalette::buildingBlend(dark, 0.1, parchment);
    const QColor stroke = MapPalette::buildingBlend(dark, 0.28, parchment);
    QList<NavUnitShape> shapes;
    for (const NavFeature &feature : features) {
        if (feature.kind != NavFeature::Kind::unit || feature.polygons.isEmpty())
            continue;
        if (feature.typeKey == QLatin1String("corridor"))
            continue;
        // An unknown area passes this test, and so does exactly 4.
        if (feature.areaM2 && *feature.areaM2 < 4)
            continue;
        NavUnitShape shape;
        // The prefix keeps these ids apart from those of `unitShape`, which uses the plain feature
        // id.
        shape.id = QStringLiteral("faded-") + feature.id;
        shape.polygons = feature.polygons;
        shape.fill = fill;
        shape.stroke = stroke;
        shape.typeKey = feature.typeKey;
        shape.ghost = true;
        shapes.append(std::move(shape));
    }
    return shapes;
}

} // namespace qvn
