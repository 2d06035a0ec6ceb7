// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "core/types/placerecords.h"

#include <QHash>
#include <QList>
#include <QString>

namespace qvn {

/// Metres between a canteen and a point on the flat-earth approximation used for browse lists
/// (111,132 m per degree of latitude, 111,320 m × cos(mean latitude) per degree of longitude);
/// 1e9 for a canteen without coordinates.
[[nodiscard]] double canteenDistanceM(const CanteenDTO &canteen, NavLonLat point);

/// The canteens the map can show, in display order: those with both coordinates, open ones
/// first (an absent "open now" counts as open), then nearer to `reference` first; ties keep
/// the server's order.
[[nodiscard]] QList<CanteenDTO> canteensForMap(const QList<CanteenDTO> &canteens, NavLonLat reference);

/// One picture per canteen id: the first dish in the server's order that has an image address
/// (even an empty one) wins; dishes without one neither win nor block.
[[nodiscard]] QHash<QString, QString> canteenImages(const QList<DishDTO> &dishes);

} // namespace qvn
