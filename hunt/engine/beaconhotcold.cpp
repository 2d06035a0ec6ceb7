// SPDX-License-Identifier: MIT
#include "hunt/engine/beaconhotcold.h"

#include "hunt/engine/hunttext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvn {

namespace {

// Smooths a beacon's readings and judges them by setting the newest sample against an older anchor
// sample: 3 s back for the trend, 4 s for the sector gains, 6 s for the advice. The state changes
// in update() and the updateGradient() it calls; the const methods read what those left, so
// windows have to arrive in time order. Gains learnt per compass sector come back through
// bestSector() and turnAdvice() as a turn when the signal's own change is inconclusive. Distance
// is steps times this constant, so 3 steps count as 2.1 m.
constexpr double kMetresPerStep = 0.7;
// Has to stay longer than the 6 s that advice() looks back, or no anchor would be left to compare
// with.
constexpr double kWindowS = 20;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

void BeaconHotCold::update(std::optional<double> rssi, qint64 steps, std::optional<double> heading, double t)
{
    // A miss leaves the average, the peak and the samples as they were; the count alone tells
    // trend() and advice() that they are growing stale.
    if (!rssi) {
        ++missed;
        return;
    }
    const double r = *rssi;
    missed = 0;
    last = r;
    if (!firstHeard)
        firstHeard = r;
    // The first reading seeds the average, so it needs no warm-up from zero. After that, with
    // alpha 0.3, an average of −80 and a reading of −70 give −77.
    ema = ema ? alpha * r + (1 - alpha) * *ema : r;
    // The peak is a raw reading, not the average. An equal reading later does not move peakAt.
    if (!peak || *peak < r) {
        peak = r;
        peakAt = t;
    }
    samples.append(Sample { t, *ema, steps, heading });
    samples.removeIf([t](const Sample &s) { return s.t < t - kWindowS; });
    updateGradient(t);
}

// Searches from the newest end, so the first match is the closest one that is old enough. It
// relies on samples being in time order.
qsizetype BeaconHotCold::anchorIndex(double before, double seconds) const
{
    for (qsizetype i = samples.size() - 1; i >= 0; --i) {
        if (samples.at(i).t <= before - seconds)
            return i;
    }
    return -1;
}

void BeaconHotCold::updateGradient(double t)
{
    // Credits a gain at most once in 2 s. The time is stored only when a gain is recorded, so an
    // attempt that fails below is retried at the next heard window.
    if (t - lastGradientT < 2)
        return;
    const qsizetype anchor = anchorIndex(t, 4);
    if (anchor < 0)
        return;
    const Sample &newest = samples.constLast();
    const Sample &from = samples.at(anchor);
    const double walked = double(newest.steps - from.steps) * kMetresPerStep;
    // At 0.7 m per step this takes 3 steps. It also keeps the division below away from zero and
    // from tiny distances that would inflate the gain.
    if (walked < 1.5)
        return;
    QList<double> headings;
    for (qsizetype i = anchor; i < samples.size(); ++i) {
        if (samples.at(i).heading)
            headings.append(*samples.at(i).heading);
    }
    const auto mean = circularMean(headings);
    if (!mean)
        return;
    lastGradientT = t;
    Gain &gain = sectorGain[sectorOf(*mean)];
    // For example, a rise from −80 to −77 over 5 steps (3.5 m) adds about 0.86 dB per metre to the
    // sector walked.
    gain.sum += (newest.ema - from.ema) / walked;
    gain.n += 1;
}

int BeaconHotCold::sectorOf(double heading)
{
    // The 22.5° shift centres the sectors on their directions: 350 becomes 12.5 after the wrap and
    // gives 0, and 90 becomes 112.5 and gives 2.
    return int(std::fmod(heading + 22.5, 360.0) / 45.0) % 8;
}

std::optional<double> BeaconHotCold::circularMean(const QList<double> &headings)
{
    // Adds the headings as unit vectors, because a plain average fails across north: 350 and 10
    // would give 180 instead of 0.
    if (headings.isEmpty())
        return std::nullopt;
    double s = 0;
    double c = 0;
    for (const double h : headings) {
        s += std::sin(radians(h));
        c += std::cos(radians(h));
    }
    const double mean = std::atan2(s, c) * 180.0 / std::numbers::pi;
    return mean < 0 ? mean + 360.0 : mean;
}

std::optional<int> BeaconHotCold::bestSector() const
{
    std::optional<int> best;
    double bestMean = 0;
    for (const auto &[sector, gain] : sectorGain) {
        const double mean = gain.sum / double(gain.n);
        // The strict comparison lets the lower sector win a tie.
        if (!best || mean > bestMean) {
            best = sector;
            bestMean = mean;
        }
    }
    if (best && bestMean >= 0.5)
        return best;
    return std::nullopt;
}

double BeaconHotCold::relativeAngle(int sector, double heading)
{
    // Takes the shorter way round: sector 0 seen from heading 350 starts as −350 and becomes 10, a
    // small turn to the right.
    double a = std::fmod(sector * 45.0 - heading, 360.0);
    if (a > 180)
        a -= 360;
    if (a < -180)
        a += 360;
    return a;
}

double BeaconHotCold::heat() const
{
    if (!ema)
        return 0;
    return std::clamp((*ema + 95.0) / 40.0, 0.0, 1.0);
}

BeaconHotCold::Trend BeaconHotCold::trend() const
{
    // Takes four misses in a row; up to three, the trend still comes from the last heard samples.
    if (ema && missed > 3)
        return Trend::lost;
    if (samples.isEmpty())
        return Trend::steady;
    const qsizetype anchor = anchorIndex(samples.constLast().t, 3);
    if (anchor < 0)
        return Trend::steady;
    const double d = samples.constLast().ema - samples.at(anchor).ema;
    if (d > 1.5)
        return Trend::warmer;
    if (d < -1.5)
        return Trend::colder;
    return Trend::steady;
}

QString BeaconHotCold::trendName() const
{
    switch (trend()) {
    case Trend::warmer:
        return QStringLiteral("warmer");
    case Trend::colder:
        return QStringLiteral("colder");
    case Trend::steady:
        return QStringLiteral("steady");
    case Trend::lost:
        return QStringLiteral("lost");
    }
    return {};
}

std::optional<BeaconHotCold::Advice> BeaconHotCold::turnAdvice(std::optional<double> heading) const
{
    if (!heading)
        return std::nullopt;
    const auto sector = bestSector();
    if (!sector)
        return std::nullopt;
    const double a = relativeAngle(*sector, *heading);
    // Within 45° the walker already faces roughly the right way, so no turn is given and the
    // caller uses its fallback.
    if (std::abs(a) > 45)
        return Advice { Advice::Kind::turn, a };
    return std::nullopt;
}

BeaconHotCold::Advice BeaconHotCold::advice(std::optional<double> heading) const
{
    using Kind = Advice::Kind;
    // Loss is tested before closeness, since the average keeps its last value through misses and
    // could still look very close.
    if (ema) {
        if (missed > 3)
            return { Kind::lost };
        if (*ema >= nearRssi)
            return { Kind::veryClose };
        // Near the peak of a signal that rose well: the walker is standing under it.
        if (peak && firstHeard && *ema >= *peak - 3 && *peak >= -72 && *peak - *firstHeard >= 8)
            return { Kind::veryClose };
    }
    if (samples.isEmpty())
        return { Kind::walk };
    const qsizetype anchor = anchorIndex(samples.constLast().t, 6);
    if (anchor < 0)
        return { Kind::walk };
    const Sample &newest = samples.constLast();
    const Sample &from = samples.at(anchor);
    const double walked = double(newest.steps - from.steps) * kMetresPerStep;
    const double d = newest.ema - from.ema;
    // A change in signal counts as warmer or colder only after about 3 steps; standing still, the
    // learnt sectors may still suggest a turn.
    if (walked >= 2) {
        if (d >= 2)
            return { Kind::warmer };
        if (d <= -2)
            return { Kind::colder };
        return turnAdvice(heading).value_or(Advice { Kind::noChange });
    }
    return turnAdvice(heading).value_or(Advice { Kind::walk });
}

QString BeaconHotCold::Advice::text() const
{
    switch (kind) {
    case Kind::walk:
        return huntText("Walk slowly a few steps to get a direction.");
    case Kind::warmer:
        return huntText("Warmer \u2014 keep going this way.");
    case Kind::colder:
        return huntText("Colder \u2014 turn around.");
    case Kind::noChange:
        return huntText("No change \u2014 try a side corridor, left or right.");
    case Kind::veryClose:
        return huntText("You're very close. Look up at the ceiling and along the walls: a small white box "
                        "(\u2248 5 \u00d7 5 cm), often above doors or near the ceiling.");
    case Kind::lost:
        return huntText("Signal lost \u2014 go back to where it was warmer.");
    case Kind::turn:
        // Has to precede the left and right cases, which would otherwise claim angles such as 170
        // or −170. symbol() splits at the same angle, so picture and words agree.
        if (std::abs(turnDeg) > 135)
            return huntText("It was warmer behind you \u2014 turn around.");
        if (turnDeg > 0)
            return huntText("It got warmer towards your right \u2014 turn right.");
        return huntText("It got warmer towards your left \u2014 turn left.");
    }
    return {};
}

QString BeaconHotCold::Advice::symbol() const
{
    switch (kind) {
    case Kind::walk:
        return huntText("figure.walk");
    case Kind::warmer:
        return huntText("arrow.up");
    case Kind::colder:
        return huntText("arrow.uturn.down");
    case Kind::noChange:
        return huntText("arrow.left.and.right");
    case Kind::veryClose:
        return huntText("eye");
    case Kind::lost:
        return huntText("antenna.radiowaves.left.and.right.slash");
    case Kind::turn:
        if (std::abs(turnDeg) > 135)
            return huntText("arrow.uturn.down");
        if (turnDeg > 0)
            return huntText("arrow.turn.up.right");
        return huntText("arrow.turn.up.left");
    }
    return {};
}

} // namespace qvn

#include "moc_beaconhotcold.cpp"
