// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/placerecords.h"
#include "map/navunitshape.h"
#include "venue/store/navfeature.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace qvn {

/// What the room shapes of one floor depend on besides the features: the look, the browse
/// mode's occupancy, the route's rooms and the highlighted room. Built once per redraw.
struct UnitShapeLook
{
    bool dark = false;
    bool parchment = false; ///< the hidden parchment theme as applied to the map
    bool studyMode = false; ///< occupancy tints are shown only in the study mode
    const QHash<QString, OccupancyDTO> *occupancy = nullptr;
    QSet<QString> routeUnitIds;
    std::optional<QString> selectedUnitId;
};

/// `top` laid over `bottom` with `top`'s alpha: a·top + (1 − a)·bottom per channel, opaque.
[[nodiscard]] QColor compositeOver(const QColor &top, const QColor &bottom);

/// The room shape of one feature on the shown floor: palette fill by type, outline (parchment
/// ink, else #323438 dark / #C9CDD1 light), occupancy tint in study mode (band by the room's
/// id, else its code), route rooms with a quarter-alpha accent and accent outline, the
/// highlighted room in accent tint with an accent outline and `selected` set (winning over
/// both); label by `unitLabel` (map/unitlabel.h). None for features that are not units or have
/// no polygons. Pure.
[[nodiscard]] std::optional<NavUnitShape> unitShape(const NavFeature &feature, const UnitShapeLook &look);

/// The faded shapes of a floor next to the shown one: units with polygons, except corridors and
/// rooms known to be under 4 m²; id "faded-<id>", building-blend colours (fill 0.1, outline
/// 0.28), no label, `ghost` set. Pure.
[[nodiscard]] QList<NavUnitShape> fadedShapes(const QList<NavFeature> &features, bool dark, bool parchment);

} // namespace qvn
