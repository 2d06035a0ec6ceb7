// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// What the user or the position did that matters to live tracking.
enum class LiveTrackEvent { LocateTapped, BackToLive, UserGesture, FloorPicked, RouteStarted, PositionLost };

} // namespace qvn
