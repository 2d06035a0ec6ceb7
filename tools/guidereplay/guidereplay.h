// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/routedto.h"
#include "guidance/fixtrace.h"
#include "guidance/guidereducer.h"
#include "guidance/routeprogresstracker.h"
#include "navigate/guideinstruction.h"
#include "venue/location/mylocation.h"
#include "venue/store/venueindex.h"

#include <QJsonObject>

namespace qvn {

/// Follows one route with the progress tracker and the guidance state machine, as the
/// navigation screen would, and describes every fix as a JSON object:
///   {"t":…,"s":…,"remainingM":…,"step":i,"state":"guiding","level":"…"|null,
///    "offRouteM":…|null,"instruction":"In 20 m, Turn left","banner":"Turn left","bannerM":20.3|null,
///    "notice":…|null,"positionNotice":…|null}
/// `s`, `remainingM` and `offRouteM` are metres rounded to 0.1; `level` is the id of the route's
/// level at s. Instruction, banner, notices and level names come from the navigate model's
/// guidance rules (`guiderules`), so the replay prints what the app's banner shows. The
/// instruction (spoken form) is the next step's text without its distance, led by
/// "In <distance>, " while a turn lies ahead (on the last step: its own text), and
/// "Arrived at <destination>" once arrived. The notice is "You seem to be off the route.
/// Reroute?" off the route, "Take the lift"/"Take the stairs" + " to floor <level name>" (or
/// " to the exit") while a level change is near, else null. Levels are named as the app names
/// them (`VenueIndex::levelName`: the venue's name, else the last part of the id). The banner is
/// the written instruction and `bannerM` the distance it shows beside it. The position notice is
/// the banner's text while steps must be advanced by hand (a vague or frozen fix, a satellite
/// fix while the route runs indoors). Fix times are the replay's clock (no staleness test).
class GuideReplay
{
public:
    /// The text the app shows on arrival when no destination is named.
    static constexpr const char *unnamedDestination = "your destination";

    /// `venue` names the levels (an empty index: every level by its id's last part);
    /// `destinationName` ends the arrival text (absent or empty: "your destination").
    explicit GuideReplay(
        const RouteDTO &route, VenueIndex venue = {}, std::optional<QString> destinationName = std::nullopt);

    /// A route record as a guide path: coordinate entries with fewer than two numbers are
    /// skipped, levels normalised.
    static GuidePath pathFromRoute(const RouteDTO &route);

    QJsonObject feed(const TraceFix &fix);
    /// A fix guidance ignores, as the app ignores beacon and fused positions during a lift
    /// ride: nothing moves; the line describes guidance as it stands, with "inLift": true.
    QJsonObject hold(const TraceFix &fix);
    /// {"summary":true,"arrived":…,"offRoutePrompts":n,"timeToArrivalS":…|null,"fixes":n,
    ///  "routeM":…}; the time runs from the first fix.
    QJsonObject summary() const;

    const GuideState &state() const { return m_state; }
    const RouteProgress &progress() const { return m_tracker.progress(); }

    /// The banner's instruction at `progress`, as the navigate model builds it.
    std::optional<GuideInstruction> banner(const RouteProgress &progress) const;
    /// The banner's instruction as spoken: "In 20 m, Turn left", else its text.
    QString instruction(const RouteProgress &progress) const;
    /// The position the app would hold for this fix: its source as the trace names it ("gps",
    /// "ble", "fused"); a fix without one is, as older traces mean it, a beacon estimate on a
    /// level and a satellite fix without.
    static MyLocation heldPosition(const TraceFix &fix);
    /// The banner's position notice while the user must step by hand at this fix, held as
    /// `heldPosition` and judged at `now` (default: the fix's own time) by the navigate model's
    /// rules; else none.
    std::optional<QString> positionNotice(
        const TraceFix &fix, const RouteProgress &progress, std::optional<double> now = std::nullopt) const;
    std::optional<QString> notice(const GuideState &state) const;
    static QString stateName(GuideState::Kind kind);

private:
    QJsonObject describe(const TraceFix &fix, const RouteProgress &progress) const;

    RouteProgressTracker m_tracker;
    VenueIndex m_venue;
    QString m_destinationName;
    GuideState m_state;
    int m_fixes = 0;
    int m_offRoutePrompts = 0;
    std::optional<double> m_firstT;
    std::optional<double> m_arrivedT;
};

} // namespace qvn
