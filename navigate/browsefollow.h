// SPDX-License-Identifier: MIT
#pragma once

#include "map/navfollow.h"
#include "venue/store/navfeature.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace qvn {

/// The browse camera's rules outside guidance, as pure functions. Degrees clockwise from
/// north; zoom levels.
namespace browsefollow {

/// The least zoom of following and of the locate camera.
inline constexpr double kMinZoom = 18.2;
/// Heading changes up to this many degrees do not turn a running follow camera (no jitter).
inline constexpr double kBearingStep = 6;

/// (bearing − followBearing) wrapped into (−180, 180].
[[nodiscard]] double difference(double bearing, double followBearing);

/// The follow camera after one update: from `current` (or a new one at the bearing, zoom at
/// least 18.2 and a fresh recenter id), inset 0, zoom raised to at least 18.2 when recentring,
/// the bearing taken when new or recentring (with `freshId`) or when it moved by more than
/// 6°. `freshId` is used only where a new recenter id is due.
[[nodiscard]] NavFollow next(
    const std::optional<NavFollow> &current, double bearing, double modelZoom, bool recenter, QUuid freshId);

/// The four corners of a box centred on `at` as large as the bounding box of `polygons`: a
/// follow that fills the free area with them (`NavFollow::fillsFreeArea`) shows the building
/// the user is in at the scale where its floor plan fills the screen, however the map is turned.
/// Empty without a finite point.
[[nodiscard]] QList<NavLonLat> fillAround(NavLonLat at, const QList<NavPolygon> &polygons);

/// 0 not following, 1 following north up, 2 following with the heading.
[[nodiscard]] int followState(bool guidanceActive, bool live, bool hasFollow, bool headingUp);

/// The locate button's symbol name for a follow state and whether an own position exists.
[[nodiscard]] QString locateIcon(int followState, bool hasPosition);

} // namespace browsefollow
} // namespace qvn
