// SPDX-License-Identifier: MIT
#pragma once

#include "map/navunitshape.h"
#include "venue/store/navfeature.h"

#include <QList>
#include <QSet>
#include <QString>

namespace qvn {

/// A floor's rooms as the walk maps draw them, from the venue's features of that floor: rooms
/// (units) with at least one polygon, in the order given, filled by their type
/// (`MapPalette::unitFill`), outlined in a light or dark grey, or in the parchment ink; labelled
/// by their code (or name without one), except corridors and codes holding ".00" (circulation
/// areas); rooms whose id is in `highlight` are filled in the accent tint instead. Pure
/// function; main thread (the palette reads the theme's colours).
struct WalkUnits
{
    [[nodiscard]] static QList<NavUnitShape> build(
        const QList<NavFeature> &features, bool dark, bool parchment, const QSet<QString> &highlight = {});
    [[nodiscard]] static QColor stroke(bool dark, bool parchment);
    /// The label a room shows, or none.
    [[nodiscard]] static std::optional<QString> label(const NavFeature &feature);
};

} // namespace qvn
