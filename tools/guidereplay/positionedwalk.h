// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/fixtrace.h"
#include "tools/fusionreplay/fusionreplay.h"

#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// A sensor walk turned into the fixes guidance would get on the phone: the positioning engine
/// (through `FusionReplay`, with a localizer bundle) runs over the walk's beacon windows and
/// sensor records, and every estimate it publishes becomes one fix (its time, position, shown
/// level and reported accuracy). The walk is a scenario trace (beacon windows with or without
/// "truth") or a folder of recorder chunks (`RecordedWalk`). Where the walk carries ground
/// truth, each fix keeps its distance from it and the walk keeps the engine's error figures;
/// a recorded walk has none and replays without them. Deterministic; any one thread.
struct PositionedWalk
{
    QList<TraceFix> fixes;
    QList<std::optional<double>> errorsM; ///< per fix: metres from the truth; absent without it
    /// Per fix: published by beacons or fusion (not GPS) during a lift ride, which guidance
    /// ignores on the phone.
    QList<bool> duringLiftRide;
    bool hasTruth = false;
    double medianErrorM = 0; ///< over the windows after the engine's warm-up (only with truth)
    double p90ErrorM = 0;

    /// The walk of a finished replay.
    [[nodiscard]] static PositionedWalk fromReplay(const FusionReplay::Result &result);
    /// Loads the bundle folder and the walk (a trace file or a chunk folder) and runs the
    /// engine; nothing, with the reason in `error`, when either does not read.
    [[nodiscard]] static std::optional<PositionedWalk> load(
        const QString &bundleDir, const QString &walkPath, QString *error = nullptr);
};

} // namespace qvn
