// SPDX-License-Identifier: MIT
#include "tools/fusionreplay/fusionreplay.h"

#include "positioning/fusionsampleinbox.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace qvn {

namespace {

// The kind decides which fields of the record are read; the others are ignored. A new kind needs
// its own case, or it ends in the default sample returned after the switch.
FusionSample toSample(const campus::ScenarioTrace::Sensor &s)
{
    using Kind = campus::ScenarioTrace::Sensor::Kind;
    switch (s.kind) {
    case Kind::Motion:
        return FusionSample::accel(s.t, s.a);
    case Kind::Altimeter:
        return FusionSample::altitude(s.t, s.relAltM);
    case Kind::Heading:
        return FusionSample::heading(s.t, s.deg, s.accuracy);
    case Kind::Gps:
        return FusionSample::gps(s.t, s.lat, s.lon, s.accuracy);
    }
    return {};
}

/// The nearest-rank `q` quantile of `values`; 0 when there are none.
double quantileOrZero(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Ten values with q 0.95 give ceil(9.5) - 1 = 9, the largest; small sets therefore report
    // their maximum as the upper quantiles.
    const size_t k = size_t(std::max(1.0, std::ceil(q * double(values.size())))) - 1;
    return values[std::min(k, values.size() - 1)];
}

} // namespace

FusionOptions FusionReplay::optionsFor(
    const LocalizerBundle &bundle, const campus::ScenarioTrace &trace, const FusionOptionOverrides &overrides)
{
    Q_UNUSED(bundle);
    FusionOptions options;
    // Filled before the overrides are applied. These reach only scalar fields, so they cannot undo
    // an elevation. If a level id occurs twice, the later elevation stays.
    for (const auto &level : trace.beacons.header.levels)
        options.levelElevationM[level.id] = level.elevationM;
    overrides.applyTo(options);
    return options;
}

FusionReplay::Result FusionReplay::run(const LocalizerBundle::Ptr &bundle, const campus::ScenarioTrace &trace,
    double skipS, const FusionOptionOverrides &overrides)
{
    Result result;
    FusionEngine engine(bundle, optionsFor(*bundle, trace, overrides));
    std::vector<LiftUnit> units;
    // An area of zero or less is handed over as no value, not as a size.
    for (const auto &l : trace.lifts)
        units.push_back({ l.levelId, l.lon, l.lat, l.areaM2 > 0 ? std::optional(l.areaM2) : std::nullopt });
    // The shafts are projected around the bundle's own origin so that they share the frame of the
    // engine's positions, and they are set before the first scan.
    engine.setLifts(liftShaftsFromUnits(units, bundle->frame().originLon, bundle->frame().originLat, 1.5));

    FusionSampleInbox inbox(4096);
    // Runs on across windows, so each sensor record is visited once. This relies on records in
    // time order: one later than the window holds back all behind it. Records after the last
    // window are not fed.
    qsizetype next = 0;
    // The provider lets at most one heading per 0.2 s into its inbox (an earlier time is taken).
    constexpr double kHeadingThinningS = 0.2;
    std::optional<double> lastHeadingT;
    // Minus infinity makes the first estimate count as newer, whatever its time.
    double lastReported = -std::numeric_limits<double>::infinity();
    std::optional<FusedEstimate> shown;
    bool wasInLift = false;
    const auto &windows = trace.beacons.windows;
    const double tStart = windows.isEmpty() ? 0 : windows.first().t;
    std::vector<double> errors;
    // With no moved beacon, or one the bundle does not know, -1 matches no index and all weights
    // count towards the other beacons' minimum.
    const int moved = trace.movedBeacon.isEmpty() ? -1 : bundle->beaconIndex().value(trace.movedBeacon, -1);
    int levelTotal = 0, levelRight = 0;
    for (qsizetype w = 0; w < windows.size(); ++w) {
        const auto &window = windows[w];
        // What the sensors delivered up to the window's end waits in the inbox.
        for (; next < trace.sensors.size() && trace.sensors[next].t <= window.t; ++next) {
            const auto &sensor = trace.sensors[next];
            if (sensor.kind == campus::ScenarioTrace::Sensor::Kind::Heading) {
                // The gap is measured from the last heading taken, not the last one seen: of
                // headings at 1.00, 1.10 and 1.25 s, the second is dropped and the third passes,
                // 0.25 s after the first.
                if (lastHeadingT && sensor.t >= *lastHeadingT && sensor.t - *lastHeadingT < kHeadingThinningS)
                    continue;
                lastHeadingT = sensor.t;
            }
            inbox.append(toSample(sensor));
        }
        std::vector<BeaconReading> readings;
        for (const auto &r : window.readings)
            readings.push_back({ r.key, r.rssi });
        const std::vector<FusionSample> samples = inbox.drain();
        // Scan and waiting sensor samples go in together, and only then is the engine asked for an
        // estimate, so the step reflects both.
        engine.addScan(window.t, readings, samples);

        Step step;
        step.t = window.t;
        step.published = engine.estimateNewerThan(lastReported);
        if (step.published) {
            lastReported = step.published->t;
            // Must run before `shown` is replaced, as it compares the new output with the one
            // before: 3 m in 2 s gives 1.5 m/s. Requiring a later time rules out a division by
            // zero. Outputs in the warm-up count too.
            if (shown && step.published->t > shown->t) {
                const double d = std::hypot(step.published->x - shown->x, step.published->y - shown->y);
                result.summary.maxOutputSpeedMps
                    = std::max(result.summary.maxOutputSpeedMps, d / (step.published->t - shown->t));
            }
            shown = step.published;
            ++result.summary.published;
            switch (step.published->source) {
            case FusionSource::Gps:
                ++result.summary.outputsGps;
                break;
            case FusionSource::Fused:
                ++result.summary.outputsFused;
                break;
            case FusionSource::Ble:
                ++result.summary.outputsBle;
                break;
            }
        }
        // Keeps the last output when this window published none, so its error grows as the truth
        // moves on.
        step.shown = shown;
        step.hasTruth = window.hasTruth;
        if (window.hasTruth) {
            const auto [tx, ty] = bundle->frame().toXY(window.truth.lon, window.truth.lat);
            step.truthX = tx;
            step.truthY = ty;
            step.truthLevelId = window.truth.levelId;
        }
        step.activity = trace.activities.value(w);
        step.heard = int(window.readings.size());
        step.inLift = engine.inLiftMode();
        const auto &weights = engine.beaconWeights();
        for (size_t j = 0; j < weights.size(); ++j) {
            // The reference selects which minimum this weight may lower. Both start at 1 and live
            // in the summary, so they hold the lowest value over the whole replay, not the final
            // one.
            double &lowest
                = int(j) == moved ? result.summary.movedBeaconWeight : result.summary.minOtherBeaconWeight;
            lowest = std::min(lowest, weights[j]);
        }
        // An exit is lift mode seen at one window and gone at the next. A ride still going on at
        // the end adds none, so exits can be fewer than the entries counted by the engine.
        if (wasInLift && !step.inLift)
            ++result.summary.liftExits;
        wasInLift = step.inLift;
        step.errorM = shown && step.hasTruth ? std::hypot(shown->x - step.truthX, shown->y - step.truthY)
                                             : std::nan("");
        const bool outdoor = window.truth.levelId == QLatin1String("OUT");
        // The level id is optional, so it is tested before it is read; an output without a level
        // counts as wrong.
        step.levelOk = step.hasTruth && shown && shown->levelId && *shown->levelId == window.truth.levelId;
        result.summary.hasTruth = result.summary.hasTruth || step.hasTruth;
        if (step.hasTruth && window.t - tStart >= skipS) {
            if (shown)
                errors.push_back(step.errorM);
            // Indoor windows count even before the first output, unlike the errors above, which
            // need a shown position. Eight right out of ten give a level accuracy of 0.8.
            if (!outdoor) {
                ++levelTotal;
                levelRight += step.levelOk ? 1 : 0;
            }
        }
        result.steps.append(step);
    }
    Summary &s = result.summary;
    s.windows = int(windows.size());
    s.medianErrorM = quantileOrZero(errors, 0.5);
    s.p90ErrorM = quantileOrZero(errors, 0.9);
    s.p95ErrorM = quantileOrZero(errors, 0.95);
    s.maxErrorM = errors.empty() ? 0 : *std::max_element(errors.begin(), errors.end());
    s.levelAccuracy = levelTotal ? double(levelRight) / levelTotal : 0;
    s.liftEntries = engine.liftEntries();
    s.reacquisitions = engine.reacquisitions();
    return result;
}

QByteArray FusionReplay::toNdjson(const Result &result)
{
    QByteArray out;
    for (const Step &step : result.steps) {
        // Windows that only repeat an earlier output write no line, so there can be fewer lines
        // than windows.
        if (!step.published)
            continue;
        nlohmann::json line = step.published->toJson();
        if (step.hasTruth) {
            line["truth"] = { { "x", step.truthX }, { "y", step.truthY },
                { "levelId", step.truthLevelId.toStdString() }, { "activity", step.activity.toStdString() } };
            // A published output is also the shown one, so with truth present this is a measured
            // distance and not the NaN that stands for no output.
            line["errorM"] = step.errorM;
            line["levelOk"] = step.levelOk;
        }
        // dump() without an indent writes no line breaks, which keeps each record on one line as
        // NDJSON needs.
        out += QByteArray::fromStdString(line.dump()) + '\n';
    }
    const Summary &s = result.summary;
    const nlohmann::json summary { { "summary", true }, { "windows", s.windows },
        { "published", s.published }, { "medianErrorM", s.medianErrorM }, { "p90ErrorM", s.p90ErrorM },
        { "p95ErrorM", s.p95ErrorM }, { "maxErrorM", s.maxErrorM }, { "levelAccuracy", s.levelAccuracy },
        { "maxOutputSpeedMps", s.maxOutputSpeedMps }, { "liftEntries", s.liftEntries },
        { "liftExits", s.liftExits }, { "reacquisitions", s.reacquisitions },
        { "outputs", { { "ble", s.outputsBle }, { "fused", s.outputsFused }, { "gps", s.outputsGps } } },
        { "movedBeaconWeight", s.movedBeaconWeight }, { "minOtherBeaconWeight", s.minOtherBeaconWeight } };
    nlohmann::json last = summary;
    if (!s.hasTruth) {
        // The keys stay and only their values become null, so a reader finds the same fields in
        // each summary and does not take the 0 defaults for a perfect or a failed result.
        for (const char *key : { "medianErrorM", "p90ErrorM", "p95ErrorM", "maxErrorM", "levelAccuracy" })
            last[key] = nullptr;
    }
    out += QByteArray::fromStdString(last.dump()) + '\n';
    return out;
}

} // namespace qvn
