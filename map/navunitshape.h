// SPDX-License-Identifier: MIT
#pragma once

#include "venue/store/navfeature.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// One room shape the map draws on the level on show. Identified by `id`; it has no equality,
/// so every write of the scene's `units` notifies.
struct NavUnitShape
{
    QString id; ///< the room feature's identifier
    QList<NavPolygon> polygons; ///< as NavFeature::polygons, degrees
    QColor fill;
    QColor stroke;
    std::optional<QString> label; ///< the room label to draw, if any
    QString typeKey;
    bool ghost = false; ///< drawn for context only; taps ignore it
    /// The room the user picked: drawn over its neighbours with an outline `kSelectedOutline`
    /// points wide in its stroke colour, so it stands out in every look.
    bool selected = false;
    static constexpr double kSelectedOutline = 3;
};

} // namespace qvn
