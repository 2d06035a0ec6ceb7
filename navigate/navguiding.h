// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "core/types/navlonlat.h"
#include "core/types/placerecords.h"
#include "guidance/guidelevelchange.h"
#include "guidance/guidestate.h"
#include "navigate/guideinstruction.h"
#include "venue/location/mylocation.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace qvn {

class NavigateModel;
struct GuideSession;

/// The navigate model's turn-by-turn guidance: starting it on the shown route, feeding it
/// positions, reacting to its state (haptics, announcements, the shown floor, the route line,
/// the follow camera), the banner's texts, stepping by hand, off-route prompts, re-plans from
/// the own position, arrival, the idle timer and the guidance camera (north up or heading up,
/// pan and recentre). Part of `NavigateModel`, which owns it; main thread.
///
/// The session is a value in the model's `guide`: every change copies it, changes the copy
/// and writes it back, so observers see each change. Re-plans are never automatic: they run
/// when the user (or a route-problem report) asks, one at a time (`rerouting`); only a report's
/// re-plan overtakes one under way, whose route was planned before the spot was avoided. Of
/// overlapping re-plans the one started last decides and clears `rerouting`.
class NavGuiding
{
public:
    explicit NavGuiding(NavigateModel &model)
        : m(model)
    {
    }

    void startGuidance();
    void guideHandleFix(const MyLocation &position);
    void handleGuideState(const GuideState &previous);
    void guideApplyCurrentLocation();
    void guideNextStep();
    [[nodiscard]] std::optional<GuideInstruction> currentInstruction() const;
    [[nodiscard]] double guideRemainingTime() const;
    [[nodiscard]] bool guideNeedsManualSteps() const;
    [[nodiscard]] QString guidePositionNotice() const;
    [[nodiscard]] QString levelChangePhrase(const GuideLevelChange &change) const;
    void endGuidance();
    void updateIdleTimer();

    /// The user's re-plan from the own position; refused while one is under way.
    void guideReroute();
    /// The re-plan after a route-problem report during guidance: from the own position, else
    /// from the user's place on the route; one under way is overtaken.
    void rerouteAfterReport();
    QCoro::Task<> performReroute(Destination destination, MyLocation position);
    void applyReroute();

    void updateGuideFollow(bool recenter);
    void guideUserPanned();
    void guideRecenter();
    void toggleGuideOrientation();
    /// The guidance part of a compass change (the model has smoothed the heading already).
    void turnGuideCamera();

    /// The texts shown or spoken.
    static constexpr const char *kNoLocation = "Location not available yet";
    static constexpr const char *kOffRoute = "You seem to be off the route. Reroute?";
    static constexpr const char *kNewRoute = "New route";
    static constexpr const char *kArrivedPrefix = "You have arrived at ";
    static constexpr const char *kGpsStart = "Your location (GPS)";
    static constexpr const char *kBeaconStart = "Your position";

    [[nodiscard]] double lastFootstepS() const { return m_lastFootstepS; }
    [[nodiscard]] const std::optional<QString> &lastGuideLevel() const { return m_lastGuideLevel; }

private:
    /// Marks a re-plan under way (`rerouting`, the off-route count).
    void beginReroute();
    /// Plans the route again keeping the guidance; the failure step when this is still the
    /// latest re-plan.
    QCoro::Task<> replan(
        Destination destination, NavLonLat start, std::optional<QString> startLevel, QString startLabel);
    void announceInstruction() const;
    void onArrival();
    /// The arrival camera: the destination (else the last snapped position) in the middle of the
    /// free area, at the next-step zoom or closer, the bearing kept.
    void showDestination();
    /// The map shows the floor the session's progress is on (the floor the banner's chip
    /// names), once per change of that floor: a floor the user picks by hand in between stays
    /// until the walk reaches another floor.
    void followRouteLevel(const std::optional<QString> &activeLevelId);
    [[nodiscard]] bool northUp() const;
    [[nodiscard]] QString destinationTitle() const;
    /// The fused engine reports a lift ride (beacon and fused positions are then ignored).
    [[nodiscard]] bool inLift() const;

    NavigateModel &m;
    int m_followStep = -1; ///< the step whose route ahead the follow camera keeps in view
    double m_followS = 0; ///< where along the route that route ahead begins (metres)
    LatestOnly m_replans; ///< taken by every re-plan; the latest one ends `rerouting`
    double m_lastFootstepS = -1000;
    std::optional<QString> m_lastGuideLevel;
};

} // namespace qvn
