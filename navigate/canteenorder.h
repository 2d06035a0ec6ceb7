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

/// Today's canteens in display order: open ones first (an absent "open now" counts as open),
/// then nearer to `reference` first; ties keep the server's order. Every canteen stays, so the
/// browse list gives each a card: a position that is not a finite point on the globe is taken
/// as none (both coordinates cleared), and a canteen without one sorts last of its group. Such
/// a canteen gets no pin and no distance, and a route to it goes by its name.
[[nodiscard]] QList<CanteenDTO> canteensInOrder(const QList<CanteenDTO> &canteens, NavLonLat reference);

/// Up to `count` canteen positions in list order, skipping canteens without one (what the
/// camera frames). Degrees.
[[nodiscard]] QList<NavLonLat> canteenPoints(const QList<CanteenDTO> &canteens, qsizetype count);

/// One picture per canteen id: the first dish in the server's order that has an image address
/// (even an empty one) wins; dishes without one neither win nor block.
[[nodiscard]] QHash<QString, QString> canteenImages(const QList<DishDTO> &dishes);

} // namespace qvn
