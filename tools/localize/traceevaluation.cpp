// SPDX-License-Identifier: MIT
#include "tools/localize/traceevaluation.h"

#include "positioning/positioningengine.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Measures a localizer against a trace whose true positions are known. run feeds the windows in
// trace order to one engine and records estimate, truth and distance for each; summarise turns
// those records into a median, a 90th percentile and a level share. The two share no state, so
// summarise also takes windows made by hand.
QList<TraceEvaluation::Window> TraceEvaluation::run(
    const LocalizerBundle::Ptr &bundle, const campus::BeaconTrace &trace)
{
    PositioningEngine engine(bundle);
    QList<Window> out;
    out.reserve(trace.windows.size());
    std::vector<BeaconReading> readings;
    for (const auto &w : trace.windows) {
        readings.clear();
        for (const auto &r : w.readings)
            readings.emplace_back(r.key, r.rssi);
        Window result;
        result.t = w.t;
        result.estimate = engine.step(readings);
        std::tie(result.truthX, result.truthY) = bundle->frame().toXY(w.truth.lon, w.truth.lat);
        result.truthLevelId = w.truth.levelId;
        result.errorM = std::hypot(result.estimate.x - result.truthX, result.estimate.y - result.truthY);
        result.levelOk = result.estimate.levelId == w.truth.levelId;
        result.heard = int(w.readings.size());
        out.append(result);
    }
    return out;
}

TraceEvaluation::Summary TraceEvaluation::summarise(const QList<Window> &windows)
{
    Summary s;
    s.windows = int(windows.size());
    // Must come before the ranks below: with no errors there is no middle element to read and the
    // share would divide by zero. The result keeps its zeros.
    if (windows.isEmpty())
        return s;
    std::vector<double> errors;
    int levelOk = 0;
    for (const Window &w : windows) {
        errors.push_back(w.errorM);
        levelOk += w.levelOk ? 1 : 0;
    }
    std::sort(errors.begin(), errors.end());
    const size_t n = errors.size();
    s.medianErrorM = n % 2 ? errors[n / 2] : (errors[n / 2 - 1] + errors[n / 2]) / 2;
    // Ranks count from 1, hence the minus one. Ten errors give rank 9, index 8; a single error
    // gives rank ceil(0.9) = 1, index 0.
    s.p90ErrorM = errors[size_t(std::ceil(0.9 * double(n))) - 1];
    s.levelAccuracy = double(levelOk) / double(n);
    return s;
}

} // namespace qvn
