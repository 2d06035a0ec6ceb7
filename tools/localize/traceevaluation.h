// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/localizerbundle.h"
#include "positioning/positionestimate.h"
#include "tools/campusgen/beacontrace.h"

#include <QList>

namespace qvn {

/// Runs a fingerprint localizer (PositioningEngine) over the beacon windows of a trace and
/// measures each estimate against the trace's ground truth. The truth is carried into the
/// bundle's frame through its longitude/latitude, so bundle and trace need not share an
/// origin. Deterministic; single-threaded.
class TraceEvaluation
{
public:
    struct Window
    {
        double t = 0;
        PositionEstimate estimate;
        double truthX = 0; ///< truth in the bundle frame, metres
        double truthY = 0;
        QString truthLevelId;
        double errorM = 0; ///< horizontal distance estimate ↔ truth, metres
        bool levelOk = false;
        int heard = 0; ///< readings in the window
    };
    struct Summary
    {
        int windows = 0;
        double medianErrorM = 0;
        double p90ErrorM = 0; ///< nearest rank
        double levelAccuracy = 0; ///< share of windows on the true level, 0…1
    };

    [[nodiscard]] static QList<Window> run(
        const LocalizerBundle::Ptr &bundle, const campus::BeaconTrace &trace);
    [[nodiscard]] static Summary summarise(const QList<Window> &windows);
};

} // namespace qvn
