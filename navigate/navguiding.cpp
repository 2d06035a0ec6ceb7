// SPDX-License-Identifier: MIT
#include "navigate/navguiding.h"

#include "core/appsettings.h"
#include "guidance/guidereducer.h"
#include "map/mapscene.h"
#include "navigate/browsefollow.h"
#include "navigate/guiderules.h"
#include "navigate/navigatemodel.h"
#include "platform/feedback/feedback.h"
#include "venue/location/locationservice.h"
#include "venue/location/positionsource.h"
#include "venue/store/venuestore.h"

#include <cmath>

namespace qvn {

namespace {

using Kind = GuideState::Kind;

// The next-step camera shows where the next step starts at least this close.
constexpr double kNextStepZoom = 18.5;
// A compass change of this much asks the guidance camera to turn (it then turns past 6°).
constexpr double kHeadingTrigger = 3;
// The route line and the footprints are redrawn after this much progress.
constexpr double kRedrawLineM = 1;
// After 1.2 m of progress the line is redrawn and the footprints are not; arrival redraws both
// whatever the distance.
constexpr double kRedrawFootstepsM = 2.5;

} // namespace

// ---- session ---------------------------------------------------------------------------------

void NavGuiding::startGuidance()
{
    // Guidance needs a planned route, since both the tracker's path and the destination come from
    // the route session.
    if (!m.routeSession())
        return;
    GuideSession session;
    session.tracker = RouteProgressTracker(guiderules::makeGuidePath(m.routeSession()->route));
    session.state = GuideReducer::reduce(GuideState::overview(), GuideEvent::start());
    m.setGuide(session);

    // Headings from before the start are dropped, so the first follow below uses the present
    // compass direction.
    m.restartHeadingSmoothing();
    m_lastGuideLevel.reset();
    // A mark far from the route's start: with progress at 0 the difference is 1000, past both
    // redraw thresholds, so the first pass through handleGuideState draws.
    m.setLastDrawnS(-1000);
    m_lastFootstepS = -1000;
    m.scene().setGuiding(true);
    m.syncBuildingsMode();
    if (m.feedback())
        m.feedback()->impact(ImpactStyle::Medium);

    // Without a position handleGuideState still has to run once, so that the route's floor and the
    // line are set up. Overview stands for the state before the start.
    if (const auto here = m.currentPosition())
        guideHandleFix(*here);
    else
        handleGuideState(GuideState::overview());
    updateGuideFollow(true);
    m.refreshRouteLines();
    m.refreshMarkers();
    updateIdleTimer();
    announceInstruction();
}

void NavGuiding::guideHandleFix(const MyLocation &position)
{
    if (!m.guide() || !m.guide()->state.isActive())
        return;
    const bool gps = position.source == MyLocation::Source::Gps;
    // In a lift only GPS fixes count. Others are dropped, so the progress stays where it was until
    // the ride ends.
    if (!gps && inLift())
        return;
    const GuideFix fix(position.lon, position.lat, position.levelId, position.accuracyM, position.timestamp);
    // The session is changed as a copy and handed back through setGuide, the pattern used
    // throughout this class, so the model gets each change as one complete session.
    GuideSession session = *m.guide();
    const RouteProgress progress
        = session.tracker.update(fix, gps ? std::nullopt : std::optional(m.clock().now()));
    // The old state is kept because handleGuideState reacts to the change between the two. The new
    // one must be in the model before that call, which reads it from there.
    const GuideState previous = session.state;
    session.state = GuideReducer::reduce(previous, GuideEvent::progressed(progress));
    m.setGuide(session);
    handleGuideState(previous);
}

// Carries out the effects of a move from the previous state to the one already stored in the
// model: speech, haptics, floor, line and camera. Because it compares the two, fixes that leave
// the state as it was do not repeat the floor change or off-route notice.
void NavGuiding::handleGuideState(const GuideState &previous)
{
    if (!m.guide())
        return;
    GuideSession session = *m.guide();
    const RouteProgress p = session.tracker.progress();
    const GuideState &state = session.state;

    // Back on the route, the count of off-route re-plans and the last error are forgotten, so the
    // next departure starts with a fresh count.
    if (previous.kind() == Kind::OffRoute && state.kind() == Kind::Guiding) {
        session.offRouteReroutes = 0;
        session.rerouteError.reset();
        m.setGuide(session);
    }
    // The step is noted even on arrival, but the tap and the instruction are left out then, as
    // onArrival gives its own.
    if (p.stepIndex != session.lastStepIndex) {
        session.lastStepIndex = p.stepIndex;
        m.setGuide(session);
        if (!p.arrived) {
            m.hapticLight();
            announceInstruction();
        }
    }
    // Only the entry into a state is signalled. Without the check on the previous kind, each fix
    // during the floor change would speak the phrase again.
    if (state.kind() == Kind::FloorChange && previous.kind() != Kind::FloorChange) {
        if (m.feedback())
            m.feedback()->impact(ImpactStyle::Medium);
        if (state.levelChange())
            m.announce(levelChangePhrase(*state.levelChange()));
    } else if (state.kind() == Kind::OffRoute && previous.kind() != Kind::OffRoute) {
        if (m.feedback())
            m.feedback()->impact(ImpactStyle::Rigid);
        m.announce(QString::fromLatin1(kOffRoute));
    } else if (state.kind() == Kind::Arrived && previous != state) {
        onArrival();
    }

    followRouteLevel(p.activeLevelId);
    // The absolute value makes walking back count too: drawn at 40 m, the line is drawn again at
    // 41 or at 39. Arrival draws the end even when the last stretch is shorter than a metre.
    if (std::abs(p.s - m.lastDrawnS()) >= kRedrawLineM || p.arrived) {
        m.setLastDrawnS(p.s);
        m.refreshRouteLines();
    }
    if (m.scene().marauder() && (std::abs(p.s - m_lastFootstepS) >= kRedrawFootstepsM || p.arrived)) {
        m_lastFootstepS = p.s;
        m.refreshMarkers();
    }
    updateGuideFollow(false);
}

void NavGuiding::followRouteLevel(const std::optional<QString> &activeLevelId)
{
    // With the floor unknown the remembered one is dropped, so the next known floor is applied
    // even if it is the same as before.
    if (!activeLevelId) {
        m_lastGuideLevel.reset();
        return;
    }
    // The map switches only when the route's floor changes. A floor the user picks by hand
    // therefore stays until then, instead of being undone by the next fix.
    if (m_lastGuideLevel == activeLevelId)
        return;
    m_lastGuideLevel = activeLevelId;
    if (m.levelId() != activeLevelId && m.venue().level(*activeLevelId))
        detach(m.selectLevel(*activeLevelId), "guidance floor switch");
}

void NavGuiding::onArrival()
{
    m.hapticSuccess();
    m.announce(QString::fromLatin1(kArrivedPrefix)
        + (m.routeSession() ? m.routeSession()->destination.title
                            : QString::fromLatin1(guiderules::kYourDestination)));
    // The follow ends before showDestination sets its single camera move, so the two do not
    // compete for the view.
    m.scene().setFollow(std::nullopt);
    showDestination();
    // The screen's idle timer depends on whether guidance is active, which arrival may have just
    // changed.
    updateIdleTimer();
}

void NavGuiding::showDestination()
{
    // The follow camera kept the user low in the view, above a bottom bar the taller arrival
    // card now replaces: the place itself moves to the middle of what the card leaves free.
    std::optional<NavLonLat> at;
    // Both coordinates of the destination are needed; otherwise the user's last place on the route
    // stands in for it.
    if (const auto &session = m.routeSession();
        session && session->destination.lon && session->destination.lat)
        at = NavLonLat { *session->destination.lon, *session->destination.lat };
    else if (m.guide())
        at = NavLonLat { m.guide()->tracker.progress().snapped.lon,
            m.guide()->tracker.progress().snapped.lat };
    // Without a usable point the camera stays where it is.
    if (!at || !std::isfinite(at->lon) || !std::isfinite(at->lat))
        return;
    NavCameraCommand camera;
    camera.id = QUuid::createUuid();
    camera.center = *at;
    // Moves in to 18.5 from farther out, while a closer zoom such as 19 is kept.
    camera.zoom = std::max(kNextStepZoom, m.zoom());
    camera.animated = true;
    m.scene().setCamera(camera);
}

void NavGuiding::guideApplyCurrentLocation()
{
    const std::optional<MyLocation> here = m.currentPosition();
    // Only a position that has gone out of date matters here; newer ones reach guidance through
    // guideHandleFix as they arrive.
    if (!here || !guiderules::positionOutOfDate(*here, m.clock().now()))
        return;
    m.updateMapMe();
    // Feeding a non-GPS fix again lets the tracker set its old timestamp against the present time.
    // Once the progress is frozen this is not repeated.
    if (m.guideActive() && !m.guide()->tracker.progress().frozen)
        guideHandleFix(*here);
}

void NavGuiding::guideNextStep()
{
    if (!m.guideActive())
        return;
    GuideSession session = *m.guide();
    // The tracker moves on without a fix, and the result takes the same way through the reducer
    // and handleGuideState as a measured position.
    const RouteProgress progress = session.tracker.advanceManually();
    const GuideState previous = session.state;
    session.state = GuideReducer::reduce(previous, GuideEvent::progressed(progress));
    m.setGuide(session);
    m.hapticSelection();
    handleGuideState(previous);
    // With an own position the camera is left to the follow, and on arrival to showDestination.
    // Otherwise it is moved by hand to where the new step starts.
    if (m.currentPosition() || progress.arrived)
        return;
    m.scene().stopFollowing();
    NavCameraCommand camera;
    camera.id = QUuid::createUuid();
    camera.center = NavLonLat { progress.snapped.lon, progress.snapped.lat };
    camera.zoom = std::max(kNextStepZoom, m.zoom());
    camera.animated = true;
    m.scene().setCamera(camera);
}

void NavGuiding::announceInstruction() const
{
    if (const auto instruction = currentInstruction())
        m.announce(guiderules::spokenInstruction(*instruction));
}

// ---- what the banner reads -------------------------------------------------------------------

std::optional<GuideInstruction> NavGuiding::currentInstruction() const
{
    if (!m.guide())
        return std::nullopt;
    const RouteProgressTracker &tracker = m.guide()->tracker;
    return guiderules::instruction(tracker.path().steps(), tracker.progress(), destinationTitle());
}

double NavGuiding::guideRemainingTime() const
{
    if (!m.guide() || !m.routeSession())
        return 0;
    const RouteProgressTracker &tracker = m.guide()->tracker;
    // Worked out from the planned duration, the metres left and the path's full length; the user's
    // measured pace plays no part.
    return guiderules::remainingTime(
        m.routeSession()->route.durationS, tracker.progress().remainingM, tracker.path().length());
}

bool NavGuiding::guideNeedsManualSteps() const
{
    if (!m.guide())
        return false;
    const RouteProgress &p = m.guide()->tracker.progress();
    return guiderules::needsManualSteps(
        m.guide()->state, m.currentPosition(), p.frozen, p.activeLevelId, m.clock().now());
}

QString NavGuiding::guidePositionNotice() const
{
    const bool frozen = m.guide() && m.guide()->tracker.progress().frozen;
    return guiderules::positionNotice(m.currentPosition(), frozen, m.clock().now());
}

QString NavGuiding::levelChangePhrase(const GuideLevelChange &change) const
{
    const VenueStore &venue = m.venue();
    return guiderules::levelChangePhrase(change, [&venue](const QString &id) { return venue.levelName(id); });
}

QString NavGuiding::destinationTitle() const
{
    return m.routeSession() ? m.routeSession()->destination.title
                            : QString::fromLatin1(guiderules::kYourDestination);
}

// ---- ending and the idle timer ---------------------------------------------------------------

void NavGuiding::endGuidance()
{
    if (!m.guide())
        return;
    // Cleared first because the calls below read the model: updateIdleTimer, for one, must no
    // longer find active guidance, or the screen would be kept awake.
    m.setGuide(std::nullopt);
    m.scene().setFollow(std::nullopt);
    m.scene().setGuiding(false);
    m.syncBuildingsMode();
    m_lastGuideLevel.reset();
    updateIdleTimer();
    // The lines showed only the part ahead of the user: the whole route is drawn again.
    if (m.routeSession())
        m.refreshRouteLines();
    if (m.scene().marauder())
        m.refreshMarkers();
}

void NavGuiding::updateIdleTimer()
{
    // The screen stays awake only while guidance is active and its own screen is visible, so this
    // has to run again whenever either changes.
    if (m.feedback())
        m.feedback()->setIdleTimerDisabled(m.guideActive() && m.guideScreenVisible());
}

// ---- re-plans ----------------------------------------------------------------------------------

void NavGuiding::guideReroute()
{
    // While a re-plan runs, further taps are ignored.
    if (!m.routeSession() || !m.guide() || m.guide()->rerouting)
        return;
    const std::optional<MyLocation> here = m.currentPosition();
    if (!here) {
        m.setToast(QString::fromLatin1(kNoLocation));
        return;
    }
    // The mark is set before the coroutine starts, because replan gives up after its wait when
    // `rerouting` is not set.
    beginReroute();
    m.hapticLight();
    Destination destination = m.routeSession()->destination;
    MyLocation from = *here;
    detach(performReroute(destination, from), "guidance reroute");
}

void NavGuiding::rerouteAfterReport()
{
    // Unlike guideReroute this does not stop for a running re-plan: the report may change the
    // route, so the newer request overtakes the older one through its ticket.
    if (!m.routeSession() || !m.guideActive())
        return;
    Destination destination = m.routeSession()->destination;
    if (const std::optional<MyLocation> here = m.currentPosition()) {
        beginReroute();
        m.hapticLight();
        MyLocation from = *here;
        detach(performReroute(destination, from), "re-plan after a report");
        return;
    }
    // No own position: from the user's place on the route.
    const RouteProgress progress = m.guide()->tracker.progress();
    beginReroute();
    NavLonLat start { progress.snapped.lon, progress.snapped.lat };
    std::optional<QString> level = progress.activeLevelId;
    QString label = QString::fromLatin1(kBeaconStart);
    detach(replan(destination, start, level, label), "re-plan after a report");
}

void NavGuiding::beginReroute()
{
    GuideSession session = *m.guide();
    session.rerouting = true;
    // Counts only re-plans begun off the route; handleGuideState sets the count back to 0 once
    // guidance is on the route again.
    if (session.state.kind() == Kind::OffRoute)
        ++session.offRouteReroutes;
    m.setGuide(session);
}

QCoro::Task<> NavGuiding::performReroute(Destination destination, MyLocation position)
{
    const QString label
        = QString::fromLatin1(position.source == MyLocation::Source::Gps ? kGpsStart : kBeaconStart);
    NavLonLat start { position.lon, position.lat };
    std::optional<QString> level = position.levelId;
    co_await replan(destination, start, level, label);
}

QCoro::Task<> NavGuiding::replan(
    Destination destination, NavLonLat start, std::optional<QString> startLevel, QString startLabel)
{
    // The model can go away while the route is being computed. After the wait this pointer is
    // tested first, before anything is read through `m` or the members.
    QPointer<NavigateModel> self(&m);
    // Each re-plan takes a ticket, and only the holder of the latest may write its result, so a
    // slow older answer cannot clear the newer one's mark.
    const LatestOnly::Ticket ticket = m_replans.take();
    std::optional<bool> stepFree; // the user's setting
    const RouteOutcome outcome
        = co_await m.requestRoute(destination, start, startLevel, startLabel, true, stepFree);
    // A newer re-plan runs and owns `rerouting`.
    if (!self || !m_replans.isLatest(ticket) || !m.guide() || !m.guide()->rerouting)
        co_return;
    // Read afresh, as fixes handled during the wait have stored newer sessions. With `rerouting`
    // still set, applyReroute has not finished this re-plan, so the mark is cleared here; left
    // standing, it would make guideReroute ignore later taps.
    GuideSession session = *m.guide();
    session.rerouting = false;
    // A request overtaken by a newer one is no failure of this re-plan: nothing to report.
    if (outcome != RouteOutcome::dropped)
        session.rerouteError = m.routeError() ? *m.routeError() : QString::fromLatin1(NavRouting::kNoRoute);
    m.setGuide(session);
    if (outcome != RouteOutcome::dropped && m.feedback())
        m.feedback()->notify(NotificationType::Error);
}

void NavGuiding::applyReroute()
{
    if (!m.routeSession() || !m.guide())
        return;
    GuideSession session = *m.guide();
    // A new tracker, since steps and distances on the old path mean nothing on the new one.
    session.tracker = RouteProgressTracker(guiderules::makeGuidePath(m.routeSession()->route));
    session.state = GuideReducer::reduce(session.state, GuideEvent::rerouted());
    // Step 0 counts as already seen, so a first fix that lands on it gives no extra tap or
    // instruction beside the new route's announcement; a later step still does.
    session.lastStepIndex = 0;
    session.rerouting = false;
    session.rerouteError.reset();
    m.setGuide(session);
    m.setLastDrawnS(-1000);
    m_lastFootstepS = -1000;
    // Forgotten so that the new route's floor is applied even when it equals the last one.
    m_lastGuideLevel.reset();
    m.hapticSuccess();
    // The fix comes before the drawing and the camera, so both start from the user's place on the
    // new route and not from its beginning.
    if (const auto here = m.currentPosition())
        guideHandleFix(*here);
    m.refreshRouteLines();
    m.refreshMarkers();
    updateGuideFollow(true);
    m.announce(QString::fromLatin1(kNewRoute));
}

// ---- camera ------------------------------------------------------------------------------------

bool NavGuiding::northUp() const
{
    // Without an app model there is no setting to read, and the camera counts as heading up.
    return m.app() && m.app()->settings().guideOrientation() == AppSettings::GuideOrientation::northUp;
}

void NavGuiding::updateGuideFollow(bool recenter)
{
    // A state that does not follow must not leave a follow behind, so any remaining one is removed
    // here.
    if (!m.guide() || !m.guide()->state.isFollowing()) {
        if (m.scene().follow())
            m.scene().setFollow(std::nullopt);
        return;
    }
    const double bearing = guiderules::followBearing(
        northUp(), m.headingEMA().value, m.guide()->tracker.progress().bearingAhead);
    const std::optional<NavFollow> &current = m.scene().follow();
    NavFollow next = guiderules::nextFollow(current, bearing, recenter, QUuid::createUuid());
    // The camera keeps the route ahead in view; renewed with each step and every quarter of
    // the distance it looks ahead (not each fix, which would zoom on every step the user takes).
    const RouteProgress &progress = m.guide()->tracker.progress();
    if (recenter || !current || progress.stepIndex != m_followStep
        || std::abs(progress.s - m_followS) >= guiderules::kAheadInViewM / 4) {
        // These note where the view was last renewed, not the last fix, so short moves add up
        // until a renewal is due.
        m_followStep = progress.stepIndex;
        m_followS = progress.s;
        next.keepInView = guiderules::routeAhead(m.guide()->tracker.path(), progress.s);
    }
    // A missing follow also counts as different, so the first one is always set; an equal one is
    // not sent again.
    if (current != next)
        m.scene().setFollow(next);
}

void NavGuiding::guideUserPanned()
{
    // When guidance is not following, the pan concerns the browse camera and only its following
    // ends.
    if (!m.guide() || !m.guide()->state.isFollowing()) {
        m.stopFollowing();
        return;
    }
    GuideSession session = *m.guide();
    // Panning leaves the guide running. The reducer records it in the state, and updateGuideFollow
    // sets no new follow until that state follows again.
    session.state = GuideReducer::reduce(session.state, GuideEvent::userPanned());
    m.setGuide(session);
    m.scene().setFollow(std::nullopt);
}

void NavGuiding::guideRecenter()
{
    if (!m.guideActive())
        return;
    GuideSession session = *m.guide();
    session.state = GuideReducer::reduce(session.state, GuideEvent::recenter());
    m.setGuide(session);
    m.hapticLight();
    const std::optional<QString> level = session.tracker.progress().activeLevelId;
    // Brings back the route's floor after the user looked at another one. followRouteLevel would
    // not do it, as the route's own floor has not changed.
    if (level && m.levelId() != level && m.venue().level(*level))
        detach(m.selectLevel(*level), "recentre floor switch");
    updateGuideFollow(true);
    // The state is recentred all the same; the notice tells the user that there is no own position
    // to go with it.
    if (!m.currentPosition())
        m.setToast(QString::fromLatin1(kNoLocation));
}

void NavGuiding::toggleGuideOrientation()
{
    AppModel *app = m.app();
    if (!app)
        return;
    const bool toHeadingUp = app->settings().guideOrientation() == AppSettings::GuideOrientation::northUp;
    // Stored before the camera is updated, because northUp() reads the setting again there.
    app->settings().setGuideOrientation(
        toHeadingUp ? AppSettings::GuideOrientation::headingUp : AppSettings::GuideOrientation::northUp);
    m.hapticSelection();
    m.announce(toHeadingUp ? QStringLiteral("Heading up") : QStringLiteral("North up"));
    // A camera that is not following would not show the new orientation, so the toggle recentres
    // as well; otherwise turning the present follow is enough.
    if (m.guideActive() && !m.guide()->state.follow())
        guideRecenter();
    else
        updateGuideFollow(false);
}

void NavGuiding::turnGuideCamera()
{
    const std::optional<NavFollow> &follow = m.scene().follow();
    if (!m.app() || northUp() || !follow || !m.headingEMA().value)
        return;
    // Compared with the follow's bearing, so a slow turn adds up: at 40, headings of 41 and 42 do
    // nothing and 43 asks for an update.
    if (std::abs(browsefollow::difference(*m.headingEMA().value, follow->bearing)) >= kHeadingTrigger)
        updateGuideFollow(false);
}

bool NavGuiding::inLift() const
{
    const LocationService *location = m.location();
    const PositionSource *provider = location ? location->provider() : nullptr;
    // Without a position provider, or without a fused estimate, the user counts as outside a lift
    // and fixes are let through.
    if (!provider)
        return false;
    const std::optional<FusedEstimate> fused = provider->fused();
    return fused && fused->inLift;
}

} // namespace qvn
