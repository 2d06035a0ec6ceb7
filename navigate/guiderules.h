// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/routedto.h"
#include "guidance/guidelevelchange.h"
#include "guidance/guidepath.h"
#include "guidance/guidestate.h"
#include "guidance/routeprogress.h"
#include "map/navfollow.h"
#include "navigate/guideinstruction.h"
#include "venue/location/mylocation.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

/// The rules of turn-by-turn guidance that need no model: what the banner shows and says, how
/// long is left, when the user must step by hand and why, and where the follow camera points.
/// Pure functions over values; the navigate model and `qvn-guide-replay` both call them, so
/// the replay prints exactly what the banner shows. Metres, seconds on the caller's clock,
/// degrees clockwise from north.
namespace qvn::guiderules {

/// Guidance follows positions no older than this (seconds); satellite fixes never age.
inline constexpr double kPositionMaxAgeS = 30;
/// A position vaguer than this (metres) cannot be followed along the route.
inline constexpr double kFollowAccuracyM = 15;
/// The follow camera of guidance: zoom and where the user sits below the centre.
inline constexpr double kFollowZoom = 18.8;
inline constexpr double kFollowTopInset = 0.38;
/// The camera turns only when the wanted bearing is more than this off its own.
inline constexpr double kBearingHysteresis = 6;
/// The arrival text's fallback when no route is shown.
inline constexpr const char *kYourDestination = "your destination";

/// The route as guidance follows it: coordinate entries with fewer than two numbers are left
/// out (numbers after the second are ignored), a leg without coordinates is kept, levels are
/// normalised.
[[nodiscard]] GuidePath makeGuidePath(const RouteDTO &route);

/// The banner's instruction at `progress` on a path with `steps`: "Arrived at <destination>"
/// once arrived, else the next step's manoeuvre with its distance (only for turn icons, not
/// "straight" or "walk") and the step after it as a preview, or on the last step (or beyond
/// it) that step's own text. None without steps.
[[nodiscard]] std::optional<GuideInstruction> instruction(
    const std::vector<GuideStep> &steps, const RouteProgress &progress, const QString &destinationTitle);

/// What is spoken for an instruction: "In <distance>, <text>" from 3 m on, else the text.
[[nodiscard]] QString spokenInstruction(const GuideInstruction &instruction);

/// The route's own duration scaled by the share still ahead; the length counts at least 1 m.
[[nodiscard]] double remainingTime(double durationS, double remainingM, double pathLength);

/// Whether a position is too old to follow: beacon and fused positions after 30 s.
[[nodiscard]] bool positionOutOfDate(const MyLocation &position, double now);

/// Whether the banner needs the Next step button, for an active guidance `state`: no position,
/// a frozen progress, a vague position, an old beacon position, or a satellite position while
/// the route runs indoors (`activeLevelId` set). False for an inactive state.
[[nodiscard]] bool needsManualSteps(const GuideState &state, const std::optional<MyLocation> &position,
    bool frozen, const std::optional<QString> &activeLevelId, double now);

/// The notice shown with the Next step button, always a text: why the position cannot be
/// followed. `frozen`: a session exists and its progress is frozen.
[[nodiscard]] QString positionNotice(const std::optional<MyLocation> &position, bool frozen, double now);

/// "Take the lift" or "Take the stairs", " to ", then "floor <name>" or "the exit".
[[nodiscard]] QString levelChangePhrase(
    const GuideLevelChange &change, const std::function<QString(const QString &)> &levelName);

/// The bearing the guidance camera wants: north for north up; heading up: the smoothed
/// compass heading when there is one, else the route's direction ahead.
[[nodiscard]] double followBearing(bool northUp, std::optional<double> smoothedHeading, double bearingAhead);

/// Signed turn from `current` to `wanted` in [−180, 180): 359° to 3° is +4°, not −356°.
[[nodiscard]] double bearingDifference(double wanted, double current);

/// The floor guidance shows at `progress` on `path`: the floor walked on (`activeLevelId`),
/// except on stairs and in lifts, whose banner instruction already names the floor they lead
/// to ("Continue on floor 3"): then the level of the first leg walked after the vertical run.
/// The map shows it and the banner's floor chip names it, so the two never name two floors.
/// None without `activeLevelId`.
[[nodiscard]] std::optional<QString> shownLevel(const GuidePath &path, const RouteProgress &progress);

/// How much of the route ahead the guidance camera keeps in view (metres).
inline constexpr double kAheadInViewM = 40;

/// The route ahead of `s` that the guidance camera keeps in view: the path's points from `s` to
/// `s` + `aheadM`, ending where the route leaves the floor of the leg at `s` (a stairs or lift
/// leg, or a leg on another level). Empty for an empty path or a non-finite `s`.
[[nodiscard]] QList<NavLonLat> routeAhead(const GuidePath &path, double s, double aheadM = kAheadInViewM);

/// The follow camera after one update: a new follow at zoom 18.8 and inset 0.38 when there
/// was none; the bearing moves only by more than 6° (or when the follow is new); `recenter`
/// or a new follow takes `freshId` as the recentre id. Zoom and inset of a follow stay.
[[nodiscard]] NavFollow nextFollow(
    const std::optional<NavFollow> &current, double bearing, bool recenter, const QUuid &freshId);

} // namespace qvn::guiderules
