// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/liftshaft.h"
#include "venue/store/navfeature.h"
#include "venue/store/venueindex.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <optional>

namespace qvn {

class VenueStore;

/// What the positioning engine takes from the venue data: the elevation of every level (for
/// its barometric floor logic) and the lift units of a building (for its lift shafts).
/// The location service hands both to its position provider.
class VenuePositioningInputs
{
public:
    /// Level id → elevation in metres ("zM") over every building and level of the index in
    /// order; a later level with the same id wins; levels without one are left out. Pure.
    [[nodiscard]] static QHash<QString, double> levelElevations(const VenueIndex &index);

    /// The lift unit a floor-plan feature stands for: a `unit` with type key "lift", placed at
    /// its representative point; nothing for any other feature or one without a position. Pure.
    [[nodiscard]] static std::optional<LiftUnit> liftUnit(const NavFeature &feature, const QString &levelId);

    /// Loads `store` and collects the lift units of every level of the building with `code`
    /// (any letter case), levels and features in order. Nothing when the index or the building
    /// is missing (so the caller asks again later); an empty list when it has no lifts.
    /// `store` must stay alive until the task ends (the caller owns it).
    static QCoro::Task<std::optional<QList<LiftUnit>>> loadLiftUnits(VenueStore *store, QString code);
};

} // namespace qvn
