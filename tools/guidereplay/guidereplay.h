// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/routedto.h"
#include "guidance/fixtrace.h"
#include "guidance/guidereducer.h"
#include "guidance/routeprogresstracker.h"

#include <QJsonObject>

namespace qvn {

/// Follows one route with the progress tracker and the guidance state machine, as the
/// navigation screen would, and describes every fix as a JSON object:
///   {"t":…,"s":…,"remainingM":…,"step":i,"state":"guiding","level":"…"|null,
///    "offRouteM":…|null,"instruction":"In 20 m, Turn left","notice":…|null}
/// `s`, `remainingM` and `offRouteM` are metres rounded to 0.1. The instruction is the next
/// step's text without its distance, led by "In <distance>, " while a turn lies ahead (on the
/// last step: its own text). The notice is "You seem to be off the route. Reroute?" off the
/// route, "Take the lift"/"Take the stairs" + " to floor <level>" (or " to the exit") while a
/// level change is near, else null. Fix times are the replay's clock (no staleness test).
class GuideReplay
{
public:
    explicit GuideReplay(const RouteDTO &route);

    /// A route record as a guide path: coordinate entries with fewer than two numbers are
    /// skipped, levels normalised.
    static GuidePath pathFromRoute(const RouteDTO &route);

    QJsonObject feed(const TraceFix &fix);
    /// {"summary":true,"arrived":…,"offRoutePrompts":n,"timeToArrivalS":…|null,"fixes":n,
    ///  "routeM":…}; the time runs from the first fix.
    QJsonObject summary() const;

    const GuideState &state() const { return m_state; }
    const RouteProgress &progress() const { return m_tracker.progress(); }

    static QString instruction(const GuidePath &path, const RouteProgress &progress);
    static std::optional<QString> notice(const GuideState &state);
    static QString stateName(GuideState::Kind kind);

private:
    RouteProgressTracker m_tracker;
    GuideState m_state;
    int m_fixes = 0;
    int m_offRoutePrompts = 0;
    std::optional<double> m_firstT;
    std::optional<double> m_arrivedT;
};

} // namespace qvn
