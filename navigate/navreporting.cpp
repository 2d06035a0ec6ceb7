// SPDX-License-Identifier: MIT
#include "navigate/navreporting.h"

#include "core/apiclient.h"
#include "core/apifailure.h"
#include "core/appmodel.h"
#include "core/async.h"
#include "core/failuretext.h"
#include "core/qvnapierror.h"
#include "core/types/routerecords.h"
#include "navigate/guidesession.h"
#include "navigate/navigatemodel.h"
#include "navigate/routereportrules.h"
#include "platform/clock/clock.h"

#include <QPointer>

namespace qvn {

namespace {

// Runs the route problem report from picking a spot to planning a way around it. The form's state
// lives in the model, and the methods here move it between the sheet, spot picking and sending. An
// accepted report clears the form and, if the server avoids the spot for this user, adds its edge
// to the avoid set and starts a new route request in the background. That set joins edges reported
// here with those the server lists, and is fetched again once its refresh interval has passed.
const QString kTryAgain = QStringLiteral("Try again in a moment.");

QString scopeName(NavReportScope scope)
{
    return scope == NavReportScope::segment ? QStringLiteral("segment") : QStringLiteral("route");
}

QString phaseName(NavReportPhase phase)
{
    return phase == NavReportPhase::guidance ? QStringLiteral("guidance") : QStringLiteral("preview");
}

// Searches the JSON table for the reason's text; a value missing from the table is sent as
// "other".
QString reasonWireText(RouteReportReason reason)
{
    for (const auto &[value, text] : JsonEnum<RouteReportReason>::values) {
        if (value == reason)
            return QLatin1String(text);
    }
    return QStringLiteral("other");
}

} // namespace

void NavReporting::openSheet()
{
    m.setReportError(std::nullopt);
    // Segment scope without a picked spot would keep canSend false, so the sheet opens on the
    // whole route instead.
    if (!m.reportSegment() && m.reportScope() != NavReportScope::route)
        m.setReportScope(NavReportScope::route);
    m.setReportSheet(true);
}

// Closes the sheet so the map can take the tap; pickTap or cancelPick opens it again.
void NavReporting::startSpotPick()
{
    m.setReportSheet(false);
    m.setReportPicking(true);
    m.setReportScope(NavReportScope::segment);
}

void NavReporting::startAvoidSpotPick()
{
    // Has to come first, because reset also clears the quick flag, phase and reason set below.
    reset();
    m.setReportQuick(true);
    m.setReportPhase(NavReportPhase::preview);
    m.setReportReason(RouteReportReason::notPossible);
    startSpotPick();
    m.setToast(QStringLiteral("Tap the route where you can't pass"));
}

void NavReporting::cancelPick()
{
    m.setReportPicking(false);
    if (m.reportQuick() && !m.reportSegment()) {
        reset(); // a one-tap report without a spot is abandoned
        return;
    }
    // A spot picked earlier survives the cancel and keeps segment scope; only a form without one
    // goes back to the whole route.
    if (!m.reportSegment() && m.reportScope() != NavReportScope::route)
        m.setReportScope(NavReportScope::route);
    m.setReportSheet(true);
}

void NavReporting::problemHere()
{
    reset();
    m.setReportQuick(true);
    m.setReportPhase(NavReportPhase::guidance);
    m.setReportReason(RouteReportReason::notPossible);
    m.setReportScope(NavReportScope::segment);
    if (m.guide() && m.routeSession()) {
        const RouteProgress &progress = m.guide()->tracker.progress();
        // Uses the position snapped to the route, not the raw one, and the level of the active leg
        // rather than the level on show.
        const NavLonLat here { progress.snapped.lon, progress.snapped.lat };
        m.setReportSegment(
            reportSegmentNear(m.routeSession()->route, progress.activeLevelId, here, kHereToleranceM));
    }
    // The markers were last refreshed by reset, when no spot was set, so they are refreshed again
    // now that one may be.
    m.refreshMarkers();
    if (m.reportSegment())
        m.setReportSheet(true);
    else
        startSpotPick();
}

// Needs a route session. Returns true on a miss too, so the tap counts as handled; picking then
// stays on and the user can try again.
bool NavReporting::pickTap(NavLonLat point)
{
    const auto segment = reportSegmentNear(m.routeSession()->route, m.levelId(), point, kPickToleranceM);
    if (!segment) {
        m.setToast(QStringLiteral("Tap closer to the route line"));
        return true;
    }
    m.hapticLight();
    m.setReportSegment(segment);
    m.setReportPicking(false);
    m.setReportScope(NavReportScope::segment);
    m.refreshMarkers();
    m.setReportSheet(true);
    return true;
}

// A reason is required, and segment scope also needs a picked spot. For example, a chosen reason
// with segment scope and no spot gives false, while the same reason with route scope gives true.
bool NavReporting::canSend() const
{
    return m.reportReason() && !m.reportSending()
        && (m.reportScope() == NavReportScope::route || m.reportSegment());
}

QCoro::Task<bool> NavReporting::send()
{
    QPointer<NavigateModel> self(&m);
    QPointer<AppModel> app = m.app();
    // A second tap while the first report is on its way must not count twice against the
    // server's daily limit.
    if (m.reportSending() || !m.routeSession() || !m.reportReason() || !app)
        co_return false;
    m.setReportSending(true);
    m.setReportError(std::nullopt);

    // This reference is used only before the co_await. The body takes what it needs from the
    // session, which may be replaced while the request runs.
    const NavRouteSession &session = *m.routeSession();
    RouteReportBody body;
    body.scope = scopeName(m.reportScope());
    if (m.reportScope() == NavReportScope::segment && m.reportSegment()) {
        body.edgeIds = m.reportSegment()->edgeIds;
        body.levelId = m.reportSegment()->levelId;
        body.lon = m.reportSegment()->point.lon;
        body.lat = m.reportSegment()->point.lat;
    } else {
        const WholeRouteSpot spot = wholeRouteSpot(session.route);
        body.edgeIds = spot.edgeIds;
        body.levelId = spot.levelId;
        // A route may yield no spot, in which case the body goes out without coordinates.
        if (spot.point) {
            body.lon = spot.point->lon;
            body.lat = spot.point->lat;
        }
    }
    body.reason = reasonWireText(*m.reportReason());
    body.note = trimmedReportNote(m.reportNote());
    body.route = RouteReportBody::RouteInfo { session.startLabel, session.destination.title,
        session.route.distanceM };
    body.campus = QLatin1String(kCampus);
    // Read before the request because reset puts the model's phase back to preview, and the new
    // route request below still needs the original.
    const NavReportPhase phase = m.reportPhase();
    body.phase = phaseName(phase);

    std::optional<RouteReportResponse> answer;
    std::optional<QString> failure;
    try {
        answer = co_await app->api().reportRoute(body);
    } catch (const QVNAPIError &error) {
        failure = error.isHttp(429)
            ? QStringLiteral("Too many reports today.")
            : QStringLiteral("Couldn't send the report. ") + failureText(error, kTryAgain);
    } catch (const std::exception &error) {
        failure = QStringLiteral("Couldn't send the report. ") + failureText(error, kTryAgain);
    }
    // The model may have been destroyed during the request, so nothing of it is touched before
    // this check.
    if (!self)
        co_return false;
    if (failure) {
        // The form is not reset on failure: reason, note and spot stay, and the user can send
        // again.
        m.setReportError(failure);
        m.setReportSending(false);
        co_return false;
    }
    m.hapticSuccess();
    reset();
    if (answer->avoidedForYou.value_or(false)) {
        // The edge goes into both sets: m_avoidEdges takes effect at once, even if the refresh
        // below fails, and m_avoidLocal carries it into each later rebuild of that set.
        if (answer->primaryEdgeId) {
            m_avoidLocal.insert(*answer->primaryEdgeId);
            m_avoidEdges.insert(*answer->primaryEdgeId);
        }
        m.setToast(routeReportAnswerText(*answer));
        // Detached, so the sender gets its result without waiting for the new route.
        detach(rerouteAroundReportedSpot(phase), "re-plan around a reported spot");
    } else {
        m.setToast(QStringLiteral("Thanks — we'll review this path"));
    }
    m.setReportSending(false);
    co_return true;
}

void NavReporting::reset()
{
    m.setReportSheet(false);
    m.setReportPicking(false);
    m.setReportSegment(std::nullopt);
    m.setReportScope(NavReportScope::route);
    m.setReportReason(std::nullopt);
    m.setReportNote(QString());
    m.setReportError(std::nullopt);
    m.setReportSending(false);
    m.setReportQuick(false);
    m.setReportPhase(NavReportPhase::preview);
    m.refreshMarkers();
}

QCoro::Task<> NavReporting::refreshAvoidEdges(bool force)
{
    QPointer<NavigateModel> self(&m);
    QPointer<AppModel> app = m.app();
    // One fetch at a time: even a forced call returns at once while another is under way.
    if (!app || m_avoidLoading)
        co_return;
    // With an interval of 300, a fetch at 1000 makes a call at 1200 return here, while one at 1300
    // fetches again. A forced call skips this check.
    if (!force && m.clock().now() - m_avoidFetchedAt < m_avoidRefreshS)
        co_return;
    m_avoidLoading = true;
    std::optional<RouteAvoidDTO> answer;
    try {
        const QMap<QString, QString> query { { QStringLiteral("campus"), QLatin1String(kCampus) } };
        answer = co_await app->api().getJSON<RouteAvoidDTO>(QStringLiteral("/api/route/avoid"), query);
    } catch (const std::exception &) {
        // Silent: the old set stays and the next call that is not forced tries again.
    }
    if (!self)
        co_return;
    m_avoidLoading = false;
    if (!answer)
        co_return;
    // Starts from the local edges, not from the current set, so edges the server no longer lists
    // disappear. With local {a}, blocked {b} and mine {c} the result is {a, b, c}; a later answer
    // with empty lists leaves {a}.
    QSet<QString> edges = m_avoidLocal;
    for (const QString &id : answer->blocked.value_or(QList<QString> {}))
        edges.insert(id);
    for (const QString &id : answer->mine.value_or(QList<QString> {}))
        edges.insert(id);
    m_avoidEdges = edges;
    m_avoidRefreshS = avoidRefreshInterval(answer->refreshS);
    m_avoidFetchedAt = m.clock().now();
}

QCoro::Task<> NavReporting::rerouteAroundReportedSpot(NavReportPhase phase)
{
    QPointer<NavigateModel> self(&m);
    // Forced, because a set fetched shortly before the report would still count as fresh.
    co_await refreshAvoidEdges(true);
    if (!self || !m.routeSession())
        co_return;
    // Guidance may have ended while the set was loading; an ordinary route request is made then,
    // even for a report begun during guidance.
    if (phase == NavReportPhase::guidance && m.guideActive()) {
        m.rerouteAfterReport(); // keeps the guidance
        co_return;
    }
    // A copy, because requestRoute may replace the model's session while its values are still in
    // use here.
    const NavRouteSession session = *m.routeSession();
    // Named values: the coroutine takes its arguments by value.
    Destination destination = session.destination;
    NavLonLat start = session.start;
    std::optional<QString> startLevel = session.startLevel;
    QString startLabel = session.startLabel;
    std::optional<bool> stepFree;
    co_await m.requestRoute(destination, start, startLevel, startLabel, false, stepFree);
    if (!self)
        co_return;
    if (!m.routeSession() || m.routeError())
        m.setToast(QStringLiteral("Couldn't find another way around this spot"));
}

} // namespace qvn
