// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/fusedestimate.h"
#include "positioning/fusionengine.h"
#include "positioning/localizerbundle.h"
#include "tools/campusgen/scenariotrace.h"
#include "tools/fusionreplay/fusionoptionoverrides.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace qvn {

/// Replays a scenario trace through a FusionEngine the way the app feeds it: the sensor
/// records between two beacon windows are queued in a FusionSampleInbox and handed over with
/// the window (`addScan` with samples); every output newer than the last one reported is
/// published; headings are thinned to one per 0.2 s as the provider thins them. Lift shafts
/// come from the trace's lift footprints, level elevations from its level list. Each
/// published output is measured against the trace's ground truth, carried
/// into the bundle frame through longitude/latitude; windows without truth (a recorded
/// walk) are replayed the same way and measured against nothing. Deterministic;
/// single-threaded.
class FusionReplay
{
public:
    struct Step
    {
        double t = 0; ///< the beacon window's time
        std::optional<FusedEstimate> published; ///< output published after this window, if any
        std::optional<FusedEstimate> shown; ///< the latest published output at this window
        bool hasTruth = true; ///< the window carries ground truth; else the truth fields are empty
        double truthX = 0; ///< bundle frame, metres
        double truthY = 0;
        QString truthLevelId; ///< "OUT" outdoors
        QString activity;
        double errorM = 0; ///< shown ↔ truth, horizontal; NaN before any output or without truth
        bool levelOk = false; ///< shown level equals the true level (indoors)
        bool inLift = false;
        int heard = 0;
    };
    struct Summary
    {
        int windows = 0;
        int published = 0;
        bool hasTruth = false; ///< some window carried truth; else the error figures are 0
        double medianErrorM = 0; ///< over windows after `skipS` with an output
        double p90ErrorM = 0; ///< nearest rank
        double p95ErrorM = 0;
        double maxErrorM = 0;
        double levelAccuracy = 0; ///< share of indoor windows (after `skipS`) showing the true level
        double maxOutputSpeedMps = 0; ///< between consecutive published outputs
        int liftEntries = 0;
        int liftExits = 0;
        int reacquisitions = 0;
        int outputsGps = 0;
        int outputsFused = 0;
        int outputsBle = 0;
        double movedBeaconWeight = 1; ///< lowest reputation weight the trace's moved beacon reached
        double minOtherBeaconWeight = 1; ///< lowest weight any other beacon reached
    };
    struct Result
    {
        QList<Step> steps;
        Summary summary;
    };

    /// Runs the engine over the trace; `skipS` seconds from the first window are left out of
    /// the error and level statistics (the filter's warm-up). `overrides` change tuning values
    /// to measure what they cost.
    [[nodiscard]] static Result run(const LocalizerBundle::Ptr &bundle, const campus::ScenarioTrace &trace,
        double skipS = 10, const FusionOptionOverrides &overrides = {});
    /// The options the replay gives the engine: defaults, plus the trace's level elevations,
    /// then `overrides`.
    [[nodiscard]] static FusionOptions optionsFor(const LocalizerBundle &bundle,
        const campus::ScenarioTrace &trace, const FusionOptionOverrides &overrides = {});
    /// One JSON line per step that published an output, then a summary line. Without truth
    /// the lines carry no "truth", "errorM" or "levelOk", and the summary's error and level
    /// figures are null.
    [[nodiscard]] static QByteArray toNdjson(const Result &result);
};

} // namespace qvn
