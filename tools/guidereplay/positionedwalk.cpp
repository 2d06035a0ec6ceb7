// SPDX-License-Identifier: MIT
#include "tools/guidereplay/positionedwalk.h"

#include "tools/fusionreplay/recordedwalk.h"

#include <QFileInfo>
#include <cmath>

namespace qvn {

// Turns a positioning run into fixes for guidance. load reads the bundle first and then the walk,
// runs the engine over both and passes the result to fromReplay, which keeps just the steps that
// published an estimate. Fixes, lift flags and errors are appended together, so one index
// addresses the same fix in all three lists.
PositionedWalk PositionedWalk::fromReplay(const FusionReplay::Result &result)
{
    PositionedWalk walk;
    for (const FusionReplay::Step &step : result.steps) {
        if (!step.published)
            continue;
        const FusedEstimate &e = *step.published;
        const QString source = e.source == FusionSource::Gps ? QStringLiteral("gps")
            : e.source == FusionSource::Fused                ? QStringLiteral("fused")
                                                             : QStringLiteral("ble");
        walk.fixes.append({ e.t, e.lon, e.lat, e.levelId, e.accuracyM, e.heading, source });
        walk.duringLiftRide.append(e.inLift && e.source != FusionSource::Gps);
        // A step without truth, or whose error is not finite, still adds an empty entry; skipping
        // it would shift later errors onto the wrong fixes.
        walk.errorsM.append(
            step.hasTruth && std::isfinite(step.errorM) ? std::optional(step.errorM) : std::nullopt);
    }
    walk.hasTruth = result.summary.hasTruth;
    if (walk.hasTruth) {
        walk.medianErrorM = result.summary.medianErrorM;
        walk.p90ErrorM = result.summary.p90ErrorM;
    }
    return walk;
}

std::optional<PositionedWalk> PositionedWalk::load(
    const QString &bundleDir, const QString &walkPath, QString *error)
{
    const auto loaded = LocalizerBundle::load(bundleDir, true);
    if (!loaded.bundle) {
        if (error)
            *error = bundleDir + QStringLiteral(": ")
                + (loaded.error ? loaded.error->description() : QStringLiteral("cannot load the bundle"));
        return std::nullopt;
    }
    QString why;
    // A folder is read as recorder chunks, a file as a scenario trace whose windows may lack
    // truth.
    const auto trace = QFileInfo(walkPath).isDir()
        ? RecordedWalk::load(walkPath, &why)
        : campus::ScenarioTrace::load(walkPath, &why, campus::BeaconTrace::TruthRule::Optional);
    if (!trace) {
        if (error)
            *error = walkPath + QStringLiteral(": ") + why;
        return std::nullopt;
    }
    return fromReplay(FusionReplay::run(loaded.bundle, *trace));
}

} // namespace qvn
