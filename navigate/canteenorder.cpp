// SPDX-License-Identifier: MIT
#include "navigate/canteenorder.h"

#include "venue/store/venuestore.h"

#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Orders canteens for the map and picks a picture for each. canteensForMap() drops those without
// usable coordinates, then sorts by open state and by canteenDistanceM(). This value stands for a
// distance that cannot be told and sorts behind ordinary ones.
constexpr double kNoCanteenDistanceM = 1e9;

} // namespace

double canteenDistanceM(const CanteenDTO &canteen, NavLonLat point)
{
    if (!canteen.lon || !canteen.lat)
        return kNoCanteenDistanceM;
    return VenueStore::distanceM(*canteen.lon, *canteen.lat, point.lon, point.lat);
}

QList<CanteenDTO> canteensForMap(const QList<CanteenDTO> &canteens, NavLonLat reference)
{
    QList<CanteenDTO> shown;
    for (const CanteenDTO &canteen : canteens) {
        if (canteen.lon && canteen.lat && std::isfinite(*canteen.lon) && std::isfinite(*canteen.lat))
            shown.append(canteen);
    }
    // Distances once per canteen, so the comparison stays a strict weak ordering even for
    // hostile values.
    QList<QPair<double, qsizetype>> keys;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const double d = canteenDistanceM(shown[i], reference);
        // Finite but huge coordinates can still give a distance that is not finite, and a NaN
        // among the keys would break the sort.
        keys.append({ std::isfinite(d) ? d : kNoCanteenDistanceM, i });
    }
    std::stable_sort(keys.begin(), keys.end(), [&shown](const auto &a, const auto &b) {
        // Unknown counts as open here, whereas browseListTrailing() counts it as closed. An open
        // canteen 900 m away comes before a closed one at 100 m.
        const bool openA = shown[a.second].openNow.value_or(true);
        const bool openB = shown[b.second].openNow.value_or(true);
        if (openA != openB)
            return openA;
        return a.first < b.first;
    });
    QList<CanteenDTO> ordered;
    ordered.reserve(shown.size());
    for (const auto &key : keys)
        ordered.append(shown[key.second]);
    return ordered;
}

QHash<QString, QString> canteenImages(const QList<DishDTO> &dishes)
{
    QHash<QString, QString> images;
    for (const DishDTO &dish : dishes) {
        // Without the contains() check, insert() would replace the earlier picture and the last
        // dish would win.
        if (dish.imageUrl && !images.contains(dish.canteenId))
            images.insert(dish.canteenId, *dish.imageUrl);
    }
    return images;
}

} // namespace qvn
