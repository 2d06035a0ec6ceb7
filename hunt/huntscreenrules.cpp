// SPDX-License-Identifier: MIT
#include "hunt/huntscreenrules.h"

#include "contribute/api/contributeapierror.h"
#include "core/failuretext.h"
#include "hunt/engine/hunttext.h"

#include <QStringList>
#include <cmath>

namespace qvn {

namespace {

// Turns the hunt's optional readings, beacon statuses and server records into finished strings,
// colour names, symbol names and small structs. The functions keep no state between calls, so they
// can be called in any order. Readings such as signal strength and spread pass through
// wholeNumber, whose empty result makes the caller drop a phrase, take another branch or return
// none. Texts that depend on a beacon's goal ask confirms, so tag, tint and reward line agree, and
// row subtitles reuse the level and status texts.
const QString kDot = QStringLiteral(" \u00b7 ");

} // namespace

std::optional<qint64> wholeNumber(double value)
{
    // NaN would slip through the range check below, since both comparisons are false for it, and
    // converting it to an integer is undefined.
    if (!std::isfinite(value))
        return std::nullopt;
    // Rounding comes before the range check because the rounded value is the one converted: -68.5
    // becomes -69.
    const double rounded = std::round(value);
    // 2^63 is exactly representable; anything at or beyond it (or below −2^63) does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // The two ends differ on purpose: 2^63 is one more than the largest qint64, while -2^63 is
    // itself a qint64 and passes.
    if (rounded >= kLimit || rounded < -kLimit)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

std::optional<qint64> wholeNumber(std::optional<double> value)
{
    // Dereferencing gives a plain double, so this calls the other overload and does not recurse.
    return value ? wholeNumber(*value) : std::nullopt;
}

QString huntLevelText(const QString &levelId)
{
    // Empty pieces go before the first one is removed, so ".HG.E" loses "HG" and gives "E".
    QStringList pieces = levelId.split(u'.', Qt::SkipEmptyParts);
    // An empty id, or one of dots alone, leaves no pieces, and removeFirst must not be called on
    // an empty list.
    if (!pieces.isEmpty())
        pieces.removeFirst();
    return pieces.join(u' ');
}

QString huntPositionText(const std::optional<PositionSnapshot> &position)
{
    if (!position)
        return huntText("No indoor position yet");
    const QString level = huntLevelText(position->levelId);
    const auto spread = wholeNumber(position->spreadM);
    if (!spread)
        return level;
    // Both values are strings so that one arg call fills the two places in a single pass; a "%2"
    // inside the level text would not be replaced.
    return huntText("%1 \u00b1%2 m").arg(level, QString::number(*spread));
}

HuntPill huntPositionPill(const std::optional<PositionSnapshot> &position)
{
    // The kind follows the presence of a position alone, so a position whose spread cannot be
    // shown still gets tint.
    return { huntPositionText(position), position ? HuntPillKind::tint : HuntPillKind::amber,
        QStringLiteral("location.fill") };
}

HuntPill huntHeardPill(qsizetype heard)
{
    return { huntText("%1 heard").arg(heard), heard > 0 ? HuntPillKind::green : HuntPillKind::neutral,
        QStringLiteral("antenna.radiowaves.left.and.right") };
}

std::optional<QString> huntEmptyListText(bool hasPosition, bool empty, bool loading)
{
    if (!empty || loading)
        return std::nullopt;
    if (hasPosition)
        return huntText("Nothing left to find around here. Try another floor!");
    return huntText("Go inside an QHV building: once your phone hears beacons, the ones nobody has "
                    "pinned yet show up here.");
}

std::optional<QString> huntScannerNotice(const QString &scannerState)
{
    if (scannerState != QLatin1String("denied"))
        return std::nullopt;
    return huntText("Location access is off, so the phone can't hear beacons. Allow \u201cWhile Using\u201d "
                    "+ Precise Location in Settings.");
}

QString huntStatusSymbol(BeaconStatus status)
{
    // Without a default label, a compiler that warns about switches can point out an enumerator
    // added later. Status unknown, and a value outside the listed ones, reach the final return.
    switch (status) {
    case BeaconStatus::heard:
        return QStringLiteral("dot.radiowaves.left.and.right");
    case BeaconStatus::placed:
        return QStringLiteral("mappin.circle.fill");
    case BeaconStatus::confirmed:
        return QStringLiteral("checkmark.seal.fill");
    case BeaconStatus::unknown:
        break;
    }
    return QStringLiteral("questionmark.circle");
}

QString huntStatusTint(BeaconStatus status)
{
    switch (status) {
    case BeaconStatus::heard:
        return QStringLiteral("amber");
    case BeaconStatus::placed:
        return QStringLiteral("accent");
    case BeaconStatus::confirmed:
        return QStringLiteral("success");
    case BeaconStatus::unknown:
        break;
    }
    return QStringLiteral("textTertiary");
}

QString huntStatusWord(BeaconStatus status)
{
    // These words go through huntText, unlike the legend's, so the two can differ for the same
    // status.
    switch (status) {
    case BeaconStatus::heard:
        return huntText("Heard");
    case BeaconStatus::placed:
        return huntText("Placed");
    case BeaconStatus::confirmed:
        return huntText("Confirmed");
    case BeaconStatus::unknown:
        break;
    }
    return huntText("Not found yet");
}

QString huntStatusLegend(BeaconStatus status)
{
    // The legend names the states as the server does, untranslated.
    return beaconStatusText(status);
}

namespace {
// The one test of a beacon's goal. An absent goal, or one with other letter case such as
// "Confirm", counts as find.
bool confirms(const BeaconHuntItemDTO &item)
{
    return item.goal && *item.goal == QLatin1String("confirm");
}
} // namespace

QString huntModeTag(const BeaconHuntItemDTO &item)
{
    return confirms(item) ? huntText("confirm") : huntText("find");
}

QString huntModeTint(const BeaconHuntItemDTO &item)
{
    return confirms(item) ? QStringLiteral("success") : QStringLiteral("accentDeep");
}

QString huntRowSubtitle(const BeaconHuntItemDTO &item)
{
    // The order of the appends is the reading order, for example "HG E · other floor · Heard ·
    // best -68 dBm · 3 sightings".
    QStringList parts;
    if (item.levelId)
        parts.append(huntLevelText(*item.levelId));
    // sameLevel has three states: only an explicit false adds the phrase, while an absent value
    // says nothing about the floor.
    if (item.sameLevel && !*item.sameLevel)
        parts.append(huntText("other floor"));
    // Added unconditionally, so the subtitle has at least one part whatever the record lacks.
    parts.append(huntStatusWord(beaconStatusOf(item.status)));
    if (const auto best = wholeNumber(item.bestRssi))
        parts.append(huntText("best %1 dBm").arg(*best));
    if (item.nSightings && *item.nSightings > 0)
        parts.append(huntText("%1 sightings").arg(*item.nSightings));
    return parts.join(kDot);
}

std::optional<double> huntArrowAngle(std::optional<double> bearingDeg, std::optional<double> headingDeg)
{
    if (!bearingDeg || !headingDeg || !std::isfinite(*bearingDeg) || !std::isfinite(*headingDeg))
        return std::nullopt;
    // fmod keeps the sign of the difference and stays within ±360, so one correction by a full
    // turn is enough. Bearing 10 with heading 350 gives -340, then 20; exactly -180 becomes 180.
    double r = std::fmod(*bearingDeg - *headingDeg, 360.0);
    if (r > 180)
        r -= 360;
    else if (r <= -180)
        r += 360;
    return r;
}

HuntTrailing huntTrailing(const BeaconHuntItemDTO &item, std::optional<double> rssiNow,
    std::optional<double> distanceM, std::optional<double> bearingDeg, std::optional<double> headingDeg)
{
    HuntTrailing out;
    // Set before the early return below, so both outcomes carry the points.
    out.pointsText = QStringLiteral("+%1").arg(item.pointsOnOffer());
    // A reading that is present but not finite yields no number and falls through to the distance.
    if (const auto live = wholeNumber(rssiNow)) {
        out.liveText = huntText("%1 dBm").arg(*live);
        return out;
    }
    if (distanceM && std::isfinite(*distanceM)) {
        out.distanceM = distanceM;
        // The arrow can still be none here, when bearing or heading is missing, and the distance
        // stands alone.
        out.arrowDeg = huntArrowAngle(bearingDeg, headingDeg);
    }
    return out;
}

QString huntRewardLine(const BeaconHuntItemDTO &item)
{
    if (confirms(item)) {
        // Two things may be absent, the points record and its confirm value; either way 10 is
        // shown.
        const qint64 points = item.points ? item.points->confirm.value_or(10) : 10;
        return huntText("Someone placed it \u2014 confirm it within 1 m (+%1)").arg(points);
    }
    const qint64 points = item.points ? item.points->place.value_or(5) : 5;
    return huntText("Nobody has pinned this one yet (+%1)").arg(points);
}

HuntHeat huntHeat(const BeaconHotCold &signal)
{
    // Without a reading the signal is lost whatever the missed count says.
    if (!signal.ema)
        return { 0, true };
    // -95 maps to 0 and -55 to 1; a reading of -68 gives 27 / 40 = 0.675.
    const double raw = (*signal.ema + 95) / 40;
    // A NaN fails both comparisons and lands on 0 with the first.
    const double heat = !(raw >= 0) ? 0 : raw > 1 ? 1 : raw;
    // Three missed windows still count as a live signal and the fourth makes it lost; the last
    // heat is kept either way.
    return { heat, signal.missed > 3 };
}

QString huntGaugeValue(const HuntHeat &heat)
{
    if (heat.lost)
        return huntText("lost");
    // Heat from huntHeat lies in 0…1, so the conversion to int stays in range; 0.675 reads as 67
    // percent.
    return huntText("%1 percent").arg(static_cast<int>(std::trunc(heat.heat * 100)));
}

std::optional<QString> huntReadoutNumber(std::optional<double> ema)
{
    const auto whole = wholeNumber(ema);
    if (!whole)
        return std::nullopt;
    return QString::number(*whole);
}

QString huntListeningText()
{
    return huntText("Listening\u2026");
}

HuntPill huntTrendPill(BeaconHotCold::Trend trend)
{
    switch (trend) {
    case BeaconHotCold::Trend::warmer:
        return { huntText("Warmer"), HuntPillKind::green, QStringLiteral("flame.fill") };
    case BeaconHotCold::Trend::colder:
        return { huntText("Colder"), HuntPillKind::tint, QStringLiteral("snowflake") };
    case BeaconHotCold::Trend::lost:
        return { huntText("Lost"), HuntPillKind::amber,
            QStringLiteral("antenna.radiowaves.left.and.right.slash") };
    case BeaconHotCold::Trend::steady:
        break;
    }
    return { huntText("Steady"), HuntPillKind::neutral, QStringLiteral("equal") };
}

QString huntAdviceTint(const BeaconHotCold::Advice &advice)
{
    return advice.kind == BeaconHotCold::Advice::Kind::veryClose ? QStringLiteral("success")
                                                                 : QStringLiteral("accent");
}

std::optional<QString> huntPeakText(std::optional<double> peakRssi)
{
    const auto whole = wholeNumber(peakRssi);
    if (!whole)
        return std::nullopt;
    return huntText("Peak %1 dBm").arg(*whole);
}

std::optional<QString> huntSightingsText(std::optional<qint64> sightings)
{
    // Only an absent count gives none; a count of 0 still reads "0 sightings", whereas the row
    // subtitle leaves it out.
    if (!sightings)
        return std::nullopt;
    return huntText("%1 sightings").arg(*sightings);
}

QString huntFailureText(const std::exception &error, const QString &fallback)
{
    // The pointer form of the cast gives null for other exception types, which then go to
    // failureText at the end.
    if (const auto *api = dynamic_cast<const ContributeAPIError *>(&error)) {
        if (api->kind() == ContributeAPIError::Kind::http) {
            // The body, or the explanation the call already took out of it.
            const QString detail = serverDetail(api->body().toUtf8()).value_or(api->body());
            // Text that does not pass this check is not shown; like the API's failures of other
            // kinds, it ends at the fallback.
            if (readsAsSentence(detail))
                return detail.trimmed();
        }
        return fallback;
    }
    return failureText(error, fallback);
}

QString huntAwardText(const BeaconPointAwardDTO &award)
{
    return QStringLiteral("+%1").arg(award.points) + kDot + award.label();
}

} // namespace qvn
