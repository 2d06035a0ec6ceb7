// SPDX-License-Identifier: MIT
#include "venue/store/venuepositioninginputs.h"

#include "venue/store/venuestore.h"

#include <QPointer>

namespace qvn {

// Levels without an elevation get no entry, so a missing key means unknown, not 0. If an id occurs
// twice, the later elevation replaces the earlier one.
QHash<QString, double> VenuePositioningInputs::levelElevations(const VenueIndex &index)
{
    QHash<QString, double> elevations;
    for (const auto &building : index.buildings) {
        for (const auto &level : building.levels) {
            if (level.zM)
                elevations.insert(level.id, *level.zM);
        }
    }
    return elevations;
}

std::optional<LiftUnit> VenuePositioningInputs::liftUnit(const NavFeature &feature, const QString &levelId)
{
    if (feature.kind != NavFeature::Kind::unit || feature.typeKey != u"lift")
        return std::nullopt;
    const auto position = feature.center();
    if (!position)
        return std::nullopt;
    return LiftUnit { levelId, position->lon, position->lat, feature.areaM2 };
}

// The code is taken by value so that the coroutine owns it across suspensions. The store must be
// non-null on entry.
QCoro::Task<std::optional<QList<LiftUnit>>> VenuePositioningInputs::loadLiftUnits(
    VenueStore *store, QString code)
{
    QPointer<VenueStore> guard(store);
    co_await store->load();
    // The store may be destroyed while the coroutine is suspended, so the guard is tested after
    // each await, before the store is used again.
    if (!guard)
        co_return std::nullopt;
    const auto building = store->building(code);
    if (!building)
        co_return std::nullopt;
    QList<LiftUnit> units;
    for (const auto &level : building->levels) {
        const QList<NavFeature> features = co_await store->features(level.id);
        if (!guard)
            co_return std::nullopt;
        for (const NavFeature &feature : features) {
            if (auto unit = liftUnit(feature, level.id))
                units.append(*unit);
        }
    }
    // An empty list means the building was found but yielded no lifts; nullopt means no building
    // or a vanished store.
    co_return units;
}

} // namespace qvn
