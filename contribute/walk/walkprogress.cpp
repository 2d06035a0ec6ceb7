// SPDX-License-Identifier: MIT
#include "contribute/walk/walkprogress.h"

#include <algorithm>

namespace qvn::walkprogress {

// Turns walked metres into a position along the mission's route and derives progress from it. The
// distance chosen here is meant to reach the other functions through WalkProgressInput, where
// lastAnchorS + distanceSinceAnchor is the raw position. Map position and remaining route use that
// sum capped near the stop, while arrival and lost checks need it uncapped. Nothing is stored
// between calls.
double distanceSinceAnchor(bool cameraTracks, double arOffset, double arSinceMark, double recorderDistance,
    std::optional<double> lastAnchorWalked)
{
    if (cameraTracks)
        return arOffset + arSinceMark;
    // With no anchor yet, the whole recorder distance counts; a recorder at 40 with an anchor at
    // 42 gives 0, not -2.
    return std::max(0.0, recorderDistance - lastAnchorWalked.value_or(0.0));
}

const ContributeCheckpoint *currentCheckpoint(const WalkProgressInput &in)
{
    if (!in.mission || in.nextIndex < 0 || in.nextIndex >= qint64(in.mission->checkpoints.size()))
        return nullptr;
    return &in.mission->checkpoints[size_t(in.nextIndex)];
}

const ContributeCheckpoint *previousCheckpoint(const WalkProgressInput &in)
{
    // An index equal to the checkpoint count still yields the last stop, although
    // currentCheckpoint() is then null.
    if (!in.mission || in.nextIndex < 1 || in.nextIndex - 1 >= qint64(in.mission->checkpoints.size()))
        return nullptr;
    return &in.mission->checkpoints[size_t(in.nextIndex - 1)];
}

bool onMissionLevel(const WalkProgressInput &in)
{
    const ContributeCheckpoint *stop = currentCheckpoint(in);
    // A non-null stop implies a mission; a stop without its own levelId counts as on the mission's
    // level.
    return stop && stop->levelId.value_or(in.mission->levelId) == in.mission->levelId;
}

double nextCheckpointS(const WalkProgressInput &in)
{
    if (!in.mission)
        return 0;
    if (in.nextIndex >= 0 && in.nextIndex < qint64(in.mission->checkpointS.size()))
        return in.mission->checkpointS[size_t(in.nextIndex)];
    return in.mission->route.length();
}

double estimatedS(const WalkProgressInput &in)
{
    return std::min(in.lastAnchorS + in.distanceSinceAnchor, nextCheckpointS(in) + 3);
}

RoutePoint positionEstimate(const WalkProgressInput &in)
{
    return in.mission ? in.mission->route.pointAt(estimatedS(in)) : RoutePoint {};
}

std::vector<RoutePoint> pathToNext(const WalkProgressInput &in)
{
    if (!in.mission || !onMissionLevel(in))
        return {};
    const double to = nextCheckpointS(in);
    // Capping the start at the stop keeps the slice from running backwards after an overshoot.
    return in.mission->route.slice(std::min(in.lastAnchorS + in.distanceSinceAnchor, to), to);
}

double remainingRouteM(const WalkProgressInput &in)
{
    const double total = in.mission ? in.mission->route.length() : 0.0;
    return std::max(0.0, total - estimatedS(in));
}

double remainingToStop(const WalkProgressInput &in)
{
    return nextCheckpointS(in) - (in.lastAnchorS + in.distanceSinceAnchor);
}

bool suggestsArrival(const WalkProgressInput &in)
{
    if (!in.recording || !in.canMeasureDistance)
        return false;
    const double leg = nextCheckpointS(in) - in.lastAnchorS;
    // For a 4 m leg, 2.6 m walked is near enough, but the 3 m minimum still holds it back.
    return remainingToStop(in) < 1.5 && leg > 0 && in.distanceSinceAnchor >= std::max(0.7 * leg, 3.0);
}

bool seemsLost(const WalkProgressInput &in)
{
    return in.recording && in.canMeasureDistance
        && in.distanceSinceAnchor > std::max(0.0, nextCheckpointS(in) - in.lastAnchorS) + 10;
}

} // namespace qvn::walkprogress
