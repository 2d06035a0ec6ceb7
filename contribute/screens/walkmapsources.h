// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/screens/walkmapcontent.h"
#include "map/navunitshape.h"
#include "platform/mapstyle/stylefeature.h"

#include <QList>
#include <optional>
#include <vector>

namespace qvn {

/// The features the walk map writes into its sources, as values (nothing is written as GeoJSON
/// text only to be read back). Points that are not finite or lie off the globe are left out, as
/// are lines left with fewer than two points, so a server's bad coordinate never reaches the map
/// while the rest still draws.
///
/// - `units`: the style's "units" features of the rooms (as the navigation map writes them) lying
///   flat ("h" and "b" 0), labelled by the short room label, never a corridor;
/// - `line`: one line of the points, or nothing for fewer than two;
/// - `lines`: one line per piece of at least two points;
/// - `stops`: one point per stop with "n" (its number as text), "state" ("done", "next", "soon",
///   "todo"), "label" and "place": "above" for a stop the walker stands on (within 0.5 m of
///   `walker`, where the walker's dot would hide the number drawn on the stop), else "on".
///
/// Pure functions; any thread.
struct WalkMapSources
{
    using Features = std::vector<mapstyle::StyleFeature>;
    [[nodiscard]] static Features units(const QList<NavUnitShape> &units);
    [[nodiscard]] static Features line(const WalkMapContent::Line &points);
    [[nodiscard]] static Features lines(const std::vector<WalkMapContent::Line> &pieces);
    [[nodiscard]] static Features stops(const std::vector<WalkMapContent::Mark> &marks,
        const std::optional<WalkMapContent::LonLat> &walker = std::nullopt);
};

} // namespace qvn
