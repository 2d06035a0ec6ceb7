// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/contributemission.h"

#include <optional>
#include <vector>

namespace qvn {

/// Everything the walk-progress values depend on, as plain numbers: the walk controller fills
/// it on each read, the walk map content fills it from its own state. Distances are metres
/// along the mission's route.
struct WalkProgressInput
{
    const ContributeMission *mission = nullptr; ///< none: no walk planned
    qint64 nextIndex = 0; ///< the stop walked to
    double lastAnchorS = 0; ///< route position of the last confirmed or skipped stop (0: none)
    double distanceSinceAnchor = 0; ///< walked since that stop, never negative
    bool canMeasureDistance = false; ///< steps were counted or the camera tracks
    bool recording = false;
};

/// The stop walked to, the stop before it and what follows from how far the walker has come.
/// Pure functions; each is a few lookups (the path and point lookups scan the route once).
namespace walkprogress {

/// Walked distance that a recorder count or the camera gives: the camera's count (plus what
/// was walked before it started) while it tracks normally, else the recorder's distance since
/// the last anchor. Never negative from the step count.
[[nodiscard]] double distanceSinceAnchor(bool cameraTracks, double arOffset, double arSinceMark,
    double recorderDistance, std::optional<double> lastAnchorWalked);

[[nodiscard]] const ContributeCheckpoint *currentCheckpoint(const WalkProgressInput &in);
[[nodiscard]] const ContributeCheckpoint *previousCheckpoint(const WalkProgressInput &in);
/// The current stop lies on the mission's level (false without one).
[[nodiscard]] bool onMissionLevel(const WalkProgressInput &in);
/// Route position of the current stop; the route's length past the last stop; 0 without a walk.
[[nodiscard]] double nextCheckpointS(const WalkProgressInput &in);
/// Where along the route the walker is believed to be: at most 3 m past the stop.
[[nodiscard]] double estimatedS(const WalkProgressInput &in);
[[nodiscard]] RoutePoint positionEstimate(const WalkProgressInput &in);
/// The route from the walker to the current stop; empty off the mission's level.
[[nodiscard]] std::vector<RoutePoint> pathToNext(const WalkProgressInput &in);
[[nodiscard]] double remainingRouteM(const WalkProgressInput &in);
/// Distance left to the current stop (negative once past it).
[[nodiscard]] double remainingToStop(const WalkProgressInput &in);
/// The walker has most likely reached the stop: recording, within 1.5 m, and at least 70 % of
/// the leg (and 3 m) walked.
[[nodiscard]] bool suggestsArrival(const WalkProgressInput &in);
/// Walked more than 10 m beyond the leg's length.
[[nodiscard]] bool seemsLost(const WalkProgressInput &in);

} // namespace walkprogress
} // namespace qvn
