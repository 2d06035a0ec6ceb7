// SPDX-License-Identifier: MIT
#pragma once

// What the hunt screens write and how they tint it, as pure functions of the controller's
// values, so the screens only bind and lay out. Texts are in the user's language through
// `huntText`; tints are names of `AppPalette` colours ("accent", "amber", …) that QML looks up
// with `AppPalette[name]`; symbols are names of the symbol table. dBm, metres and degrees as
// the records hold them. Every whole number shown from a real number goes through
// `wholeNumber`, so a value that is not finite or beyond the integer range shows no number
// (never undefined behaviour). Any thread.

#include "contribute/records/positionsnapshot.h"
#include "hunt/engine/beaconhotcold.h"
#include "hunt/engine/beaconhuntrecords.h"
#include "hunt/engine/beaconstatus.h"

#include <QString>
#include <exception>
#include <optional>

namespace qvn {

/// The kit's status-pill kinds, in the order of `StatusPill.Kind` in QML.
enum class HuntPillKind { neutral, tint, green, amber, red };

/// A status pill: its text, kind and symbol.
struct HuntPill
{
    QString text;
    HuntPillKind kind = HuntPillKind::neutral;
    QString symbol;
    friend bool operator==(const HuntPill &, const HuntPill &) = default;
};

/// `value` rounded to the nearest whole number, halves away from zero; none when it is not
/// finite or the rounded value does not fit a signed 64-bit integer.
[[nodiscard]] std::optional<qint64> wholeNumber(double value);
/// The same for an optional value.
[[nodiscard]] std::optional<qint64> wholeNumber(std::optional<double> value);

/// A level id as people read it: its non-empty dot-separated pieces after the first (the
/// campus) joined by spaces ("Q.HG.E" → "HG E", "Q..HG.E" → "HG E", "HG" → "").
[[nodiscard]] QString huntLevelText(const QString &levelId);

/// The position pill's text: "No indoor position yet", else the level text, " ±", the spread in
/// whole metres and " m" ("HG E ±5 m"); a spread with no whole number leaves out " ±… m".
[[nodiscard]] QString huntPositionText(const std::optional<PositionSnapshot> &position);
/// The position pill: the position text, `tint` with a position, `amber` without.
[[nodiscard]] HuntPill huntPositionPill(const std::optional<PositionSnapshot> &position);
/// The heard pill: "<n> heard", `green` when at least one beacon is heard, else `neutral`.
[[nodiscard]] HuntPill huntHeardPill(qsizetype heard);

/// The list's empty-state text: none while loading or with items; with a position the
/// "try another floor" text, without one the "go inside" text.
[[nodiscard]] std::optional<QString> huntEmptyListText(bool hasPosition, bool empty, bool loading);

/// The notice under the pills: only for the scanner state "denied".
[[nodiscard]] std::optional<QString> huntScannerNotice(const QString &scannerState);

/// A status's row symbol, tint, word ("Heard", "Placed", "Confirmed", "Not found yet"), map
/// colour (the same as the tint) and legend word ("unknown", "heard", …).
[[nodiscard]] QString huntStatusSymbol(BeaconStatus status);
[[nodiscard]] QString huntStatusTint(BeaconStatus status);
[[nodiscard]] QString huntStatusWord(BeaconStatus status);
[[nodiscard]] QString huntStatusLegend(BeaconStatus status);

/// A row's mode tag: "confirm" (tint "success") when the goal is exactly "confirm", else
/// "find" (tint "accentDeep").
[[nodiscard]] QString huntModeTag(const BeaconHuntItemDTO &item);
[[nodiscard]] QString huntModeTint(const BeaconHuntItemDTO &item);

/// A row's one-line subtitle: the level text, "other floor", the status word, "best <n> dBm"
/// and "<n> sightings" (above 0 only), those present joined by " · ".
[[nodiscard]] QString huntRowSubtitle(const BeaconHuntItemDTO &item);

/// The direction arrow's turn in degrees (−180 < r ≤ 180, positive clockwise) from the
/// bearing to the beacon and the compass heading; none without either or when not finite.
[[nodiscard]] std::optional<double> huntArrowAngle(
    std::optional<double> bearingDeg, std::optional<double> headingDeg);

/// A row's trailing column: the live signal when the beacon is heard now ("-68 dBm"), else the
/// distance in metres with the arrow's turn; always the points on offer ("+10").
struct HuntTrailing
{
    QString liveText; ///< "-68 dBm", empty when not heard now (or not a number)
    std::optional<double> distanceM; ///< only without a live signal
    std::optional<double> arrowDeg; ///< only with a distance
    QString pointsText; ///< "+10"
};
[[nodiscard]] HuntTrailing huntTrailing(const BeaconHuntItemDTO &item, std::optional<double> rssiNow,
    std::optional<double> distanceM, std::optional<double> bearingDeg, std::optional<double> headingDeg);

/// The target card's reward line, without the building bonus: "Someone placed it — confirm it
/// within 1 m (+10)" or "Nobody has pinned this one yet (+5)".
[[nodiscard]] QString huntRewardLine(const BeaconHuntItemDTO &item);

/// The gauge: `heat` 0…1 ((ema + 95) / 40 clamped; 0 for no reading or not a number) and
/// `lost` (no reading, or more than 3 windows missed).
struct HuntHeat
{
    double heat = 0;
    bool lost = true;
    friend bool operator==(const HuntHeat &, const HuntHeat &) = default;
};
[[nodiscard]] HuntHeat huntHeat(const BeaconHotCold &signal);
/// What the gauge reads to accessibility: "lost", else "<n> percent" (heat × 100 cut toward 0).
[[nodiscard]] QString huntGaugeValue(const HuntHeat &heat);

/// The readout's number ("-68"); none before the first reading, when the screen says
/// `huntListeningText()`.
[[nodiscard]] std::optional<QString> huntReadoutNumber(std::optional<double> ema);
[[nodiscard]] QString huntListeningText();
/// The trend pill: "Warmer"/green/"flame.fill", "Colder"/tint/"snowflake",
/// "Steady"/neutral/"equal", "Lost"/amber/"antenna.radiowaves.left.and.right.slash".
[[nodiscard]] HuntPill huntTrendPill(BeaconHotCold::Trend trend);
/// The advice symbol's tint: "success" when very close, "accent" for every other advice.
[[nodiscard]] QString huntAdviceTint(const BeaconHotCold::Advice &advice);

/// The peak row's two labels: "Peak -60 dBm" and "<n> sightings"; each none when absent.
[[nodiscard]] std::optional<QString> huntPeakText(std::optional<double> peakRssi);
[[nodiscard]] std::optional<QString> huntSightingsText(std::optional<qint64> sightings);

/// What a hunt screen says when a server call failed: a refused request's own explanation when
/// it reads as a sentence, else `fallback` for any refused or unreadable answer; failures that
/// already speak to the user (no connection) keep their text.
[[nodiscard]] QString huntFailureText(const std::exception &error, const QString &fallback);

/// An award's line: "+10 · Placed a beacon".
[[nodiscard]] QString huntAwardText(const BeaconPointAwardDTO &award);

} // namespace qvn
