// SPDX-License-Identifier: MIT
#include "tools/fusionreplay/accuracytable.h"

#include "positioning/positioningengine.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qvn {

namespace {

/// The nearest-rank `q` quantile of `values`; NaN (no figure) when there are none.
double quantileOrNan(std::vector<double> values, double q)
{
    if (values.empty())
        return std::nan("");
    // The vector was taken by value, so sorting leaves the caller's samples in window order. No
    // NaN may be among them, since std::sort needs a strict ordering.
    std::sort(values.begin(), values.end());
    // Ranks count from 1 and indexes from 0: ten values with q 0.9 give ceil(9) - 1 = 8, the ninth
    // smallest; four values with q 0.5 give index 1, the lower of the two middle ones. Raising the
    // rank to at least 1 keeps q = 0 from wrapping the unsigned index.
    const size_t k = size_t(std::max(1.0, std::ceil(q * double(values.size())))) - 1;
    return values[std::min(k, values.size() - 1)];
}

AccuracyTable::Figures figuresOf(const std::vector<double> &errors, int indoor, int floorRight, int jumps)
{
    AccuracyTable::Figures f;
    f.medianM = quantileOrNan(errors, 0.5);
    f.p90M = quantileOrNan(errors, 0.9);
    // NaN instead of 0 lets number() print "-" for a scenario without indoor windows, which would
    // otherwise look like one with the floor wrong throughout.
    f.floorRight = indoor > 0 ? double(floorRight) / indoor : std::nan("");
    f.jumps = jumps;
    f.windows = int(errors.size());
    return f;
}

QString number(double v, int decimals, int width)
{
    if (std::isnan(v))
        return QStringLiteral("-").rightJustified(width);
    return QString::number(v, 'f', decimals).rightJustified(width);
}

// Shows the mean of the changes that were followed, with the missed ones counted beside it because
// they have no duration to average. Values 4 and 6 with one missed give "5.0 1 missed"; no values
// and two missed give "2 missed"; "-" means there was no change at all.
QString seconds(const std::vector<double> &values, int missed, int width)
{
    if (values.empty() && missed == 0)
        return QStringLiteral("-").rightJustified(width);
    QString text = values.empty()
        ? QString()
        : QString::number(std::accumulate(values.begin(), values.end(), 0.0) / double(values.size()), 'f', 1);
    if (missed > 0)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("%1 missed").arg(missed);
    return text.rightJustified(width);
}

} // namespace

// Joins raw samples, not finished figures, so a pooled median ranks all windows together and is no
// average of medians. A field added to Samples must be carried here and in row(). `o` must be
// another object, as a vector cannot insert its own range.
void AccuracyTable::Samples::add(const Samples &o)
{
    fusedErrors.insert(fusedErrors.end(), o.fusedErrors.begin(), o.fusedErrors.end());
    localizerErrors.insert(localizerErrors.end(), o.localizerErrors.begin(), o.localizerErrors.end());
    fusedIndoor += o.fusedIndoor;
    fusedFloorRight += o.fusedFloorRight;
    localizerIndoor += o.localizerIndoor;
    localizerFloorRight += o.localizerFloorRight;
    fusedJumps += o.fusedJumps;
    localizerJumps += o.localizerJumps;
    exitS.insert(exitS.end(), o.exitS.begin(), o.exitS.end());
    entryS.insert(entryS.end(), o.entryS.begin(), o.entryS.end());
    exitsMissed += o.exitsMissed;
    entriesMissed += o.entriesMissed;
    traces += o.traces;
}

AccuracyTable::Row AccuracyTable::Samples::row(const QString &scenario) const
{
    Row r;
    r.scenario = scenario;
    r.traces = traces;
    r.fused = figuresOf(fusedErrors, fusedIndoor, fusedFloorRight, fusedJumps);
    r.localizer = figuresOf(localizerErrors, localizerIndoor, localizerFloorRight, localizerJumps);
    r.exitS = exitS;
    r.entryS = entryS;
    r.exitsMissed = exitsMissed;
    r.entriesMissed = entriesMissed;
    return r;
}

void AccuracyTable::measure(const LocalizerBundle::Ptr &bundle, const campus::ScenarioTrace &trace,
    const FusionReplay::Result &fused, double skipS, Samples &samples)
{
    // Counted before the check for windows, so a trace without any still shows up in the row's
    // trace count.
    ++samples.traces;
    const auto &windows = trace.beacons.windows;
    if (windows.isEmpty())
        return;
    const double tStart = windows.first().t;

    // Fused output: one shown position per window.
    bool havePrevious = false;
    double px = 0, py = 0;
    bool pending = false; // an exit or entrance the output has not followed yet
    bool pendingOut = false; // the state the truth turned into
    double pendingT = 0;
    bool haveState = false;
    bool wasOut = false;
    for (const FusionReplay::Step &step : fused.steps) {
        // Steps without truth are passed over entirely: they neither become the previous position
        // for the jump test nor end a pending exit or entrance.
        if (!step.hasTruth)
            continue;
        const bool measured = step.t - tStart >= skipS;
        const bool out = step.truthLevelId == QLatin1String("OUT");
        if (step.shown) {
            // Only the later of the two positions has to lie past the warm-up; the earlier one may
            // still be inside it.
            if (measured && havePrevious) {
                if (std::hypot(step.shown->x - px, step.shown->y - py) > kJumpM)
                    ++samples.fusedJumps;
            }
            if (measured)
                samples.fusedErrors.push_back(step.errorM);
            havePrevious = true;
            px = step.shown->x;
            py = step.shown->y;
        }
        // An indoor window with nothing shown yet still counts in the total, and its levelOk is
        // false, so silence lowers the floor share.
        if (measured && !out) {
            ++samples.fusedIndoor;
            samples.fusedFloorRight += step.levelOk ? 1 : 0;
        }
        // The first step with truth only sets the state, so a walk that starts outdoors is no
        // exit. Changes during the warm-up are timed too. If truth turns "OUT" at 30 s and back at
        // 33 s with no outdoor output between, the exit is missed and an entrance starts at 33 s.
        if (haveState && wasOut != out) {
            if (pending)
                ++(pendingOut ? samples.exitsMissed : samples.entriesMissed);
            pending = true;
            pendingOut = out;
            pendingT = step.t;
        }
        haveState = true;
        wasOut = out;
        // Tested after the change is registered, in the same step, so an output that already
        // agrees gives 0 s and a delay is never negative.
        if (pending && step.shown && (step.shown->environment == FusionEnvironment::Outdoor) == pendingOut) {
            (pendingOut ? samples.exitS : samples.entryS).push_back(step.t - pendingT);
            pending = false;
        }
    }
    if (pending)
        ++(pendingOut ? samples.exitsMissed : samples.entriesMissed);

    // The localizer alone over the same windows.
    PositioningEngine localizer(bundle);
    std::vector<BeaconReading> readings;
    // px and py still hold the last fused position; clearing the flag keeps the first localizer
    // position from being compared with it.
    havePrevious = false;
    for (const auto &window : windows) {
        readings.clear();
        for (const auto &r : window.readings)
            readings.push_back({ r.key, r.rssi });
        // Every window is fed in, also those in the warm-up or without truth, so the localizer
        // gets the full sequence; only the measuring below is selective.
        const PositionEstimate e = localizer.step(readings);
        const bool measured = window.hasTruth && window.t - tStart >= skipS;
        if (measured) {
            const auto [tx, ty] = bundle->frame().toXY(window.truth.lon, window.truth.lat);
            samples.localizerErrors.push_back(std::hypot(e.x - tx, e.y - ty));
            if (havePrevious && std::hypot(e.x - px, e.y - py) > kJumpM)
                ++samples.localizerJumps;
            if (window.truth.levelId != QLatin1String("OUT")) {
                ++samples.localizerIndoor;
                samples.localizerFloorRight += e.levelId == window.truth.levelId ? 1 : 0;
            }
        }
        havePrevious = true;
        px = e.x;
        py = e.y;
    }
}

AccuracyTable::Table AccuracyTable::run(const campus::CampusModel &model, const LocalizerBundle::Ptr &bundle,
    const QString &building, const QStringList &scenarios, const QList<quint64> &seeds, double skipS,
    const FusionOptionOverrides &overrides)
{
    constexpr double kStartTime = 1767276000; // 2026-01-01 14:00 UTC
    Table table;
    table.seeds = seeds;
    table.building = building;
    table.overrides = overrides.assignments();
    const campus::ScenarioSimulator simulator(model);
    Samples pooled;
    for (const QString &scenario : scenarios) {
        Samples samples;
        for (const quint64 seed : seeds) {
            const auto trace = simulator.simulate(scenario, building, seed, kStartTime);
            // A seed without a trace is left out and not counted. If no seed gives one, the row
            // still appears, with dashes for the figures.
            if (!trace)
                continue;
            // Here skipS affects only the replay's own summary, which measure() does not read;
            // measure() applies it again to the steps.
            measure(bundle, *trace, FusionReplay::run(bundle, *trace, skipS, overrides), skipS, samples);
        }
        table.rows.append(samples.row(scenario));
        pooled.add(samples);
    }
    table.pooled = pooled.row(QStringLiteral("pooled"));
    return table;
}

QByteArray AccuracyTable::format(const Table &table)
{
    QStringList seedTexts;
    for (const quint64 s : table.seeds)
        seedTexts.append(QString::number(s));
    QString out
        = QStringLiteral("Positioning accuracy in %1, seeds %2; errors in metres after the first 10 s\n")
              .arg(table.building, seedTexts.join(QLatin1Char(',')));
    // A table measured with changed tuning values must not pass for the engine's own.
    if (!table.overrides.isEmpty())
        out += QStringLiteral("Changed tuning values: %1\n").arg(table.overrides.join(QStringLiteral(", ")));
    const QString head = QStringLiteral("%1 | %2 | %3 | %4\n")
                             .arg(QStringLiteral("scenario").leftJustified(18),
                                 QStringLiteral("fused: median   p90  floor jumps").leftJustified(33),
                                 QStringLiteral("exit s  entrance s").leftJustified(22),
                                 QStringLiteral("localizer: median   p90  floor jumps"));
    out += head;
    // The header's size includes its line break, so one is taken off to make the rule as wide as
    // the text.
    out += QString(head.size() - 1, QLatin1Char('-')) + QLatin1Char('\n');
    auto line = [&](const Row &r) {
        const auto figures = [](const Figures &f, int width) {
            return QStringLiteral("%1 %2 %3 %4")
                .arg(number(f.medianM, 2, width), number(f.p90M, 2, 5),
                    number(f.floorRight * 100, 1, 5) + QLatin1Char('%'),
                    QString::number(f.jumps).rightJustified(5));
        };
        // One arg call fills all five places in a single pass, so a "%" inside an inserted text is
        // not taken for a place. The widths match the header: a fused block is 13+1+5+1+6+1+5 =
        // 32, padded to 33, and the two delays are 10+1+11 = 22.
        return QStringLiteral("%1 | %2 | %3 %4 | %5\n")
            .arg(r.scenario.leftJustified(18), figures(r.fused, 13).leftJustified(33),
                seconds(r.exitS, r.exitsMissed, 10), seconds(r.entryS, r.entriesMissed, 11),
                figures(r.localizer, 17));
    };
    for (const Row &r : table.rows)
        out += line(r);
    out += QString(head.size() - 1, QLatin1Char('-')) + QLatin1Char('\n');
    out += line(table.pooled);
    return out.toUtf8();
}

} // namespace qvn
