// SPDX-License-Identifier: MIT
#include "navigate/navrouting.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/failuretext.h"
#include "core/qvnapierror.h"
#include "guidance/routing/routeplanner.h"
#include "map/mapscene.h"
#include "navigate/navigatemodel.h"
#include "navigate/navroutedisplay.h"
#include "platform/clock/clock.h"
#include "venue/store/venuestore.h"

#include <QHash>
#include <QPointer>
#include <cmath>
#include <string>

namespace qvn {

namespace {

// Turns a destination and a start into the model's route session or into an error text. A request
// completes the destination, plans on the phone or asks the server, and applies the answer through
// the model's setters; planning that fails on the phone falls back to the server. Requests share a
// generation count and a latest-only ticket, which are compared again after waits because a newer
// request or a clear may have run meanwhile. The option setters store their value first and then
// repeat the shown route, since the repeated request reads the options afresh.
const QString kRouteServiceTrouble
    = QStringLiteral("The route service had a problem. Try again in a moment.");

// The limits themselves are accepted: 180 and -90 pass, 180.1 fails, and so do infinities and NaN.
bool isUsableLonLat(double lon, double lat)
{
    return std::isfinite(lon) && std::isfinite(lat) && std::abs(lon) <= 180 && std::abs(lat) <= 90;
}

/// Level orders and names of every level of the venue index, in index order; a later level
/// with the same id replaces an earlier one.
struct LevelTables
{
    QHash<QString, qint64> order;
    QHash<QString, QString> name;

    explicit LevelTables(const std::optional<VenueIndex> &index)
    {
        // Without an index both tables stay empty, so names come from the ids alone and no level
        // has an order.
        if (!index)
            return;
        for (const VenueIndex::Building &building : index->buildings) {
            for (const VenueIndex::Level &level : building.levels) {
                order.insert(level.id, level.verticalOrder);
                name.insert(level.id, level.name);
            }
        }
    }

    /// The index's name, else the part after the last full stop, else the id itself.
    [[nodiscard]] QString nameOf(const QString &id) const
    {
        if (const auto it = name.constFind(id); it != name.constEnd())
            return *it;
        // For an unlisted id "a.b.02" the last full stop is at 3, so the name is "02"; an id
        // without a full stop gives -1 and is returned whole.
        const qsizetype dot = id.lastIndexOf(u'.');
        return dot < 0 ? id : id.mid(dot + 1);
    }
};

} // namespace

// The destination's own room wins over the hit, and a point is sent only when neither names a
// room. The zero defaults do not arise through requestRoute, which fails earlier on a hit without
// coordinates.
RouteRequestBody NavRouting::serverBody(const Destination &destination, const SearchHitDTO &hit,
    NavLonLat start, const std::optional<QString> &startLevel, const std::optional<QString> &destinationLevel,
    bool stepFree, RouteVertical vertical)
{
    RouteRequestBody body;
    body.from.point = RouteRequestPoint { start.lon, start.lat, startLevel };
    if (destination.roomId)
        body.to.roomId = destination.roomId;
    else if (hit.type == u"room")
        body.to.roomId = hit.id;
    else
        body.to.point = RouteRequestPoint { hit.lon.value_or(0), hit.lat.value_or(0), destinationLevel };
    body.stepFree = stepFree;
    body.vertical = routeVerticalText(vertical);
    return body;
}

QList<NavLonLat> NavRouting::framePoints(const RouteDTO &route, NavLonLat start, NavLonLat destination)
{
    QList<NavLonLat> points;
    for (const RouteLegDTO &leg : route.legs) {
        for (const QList<double> &c : leg.coords) {
            // Coordinates are longitude first; entries with fewer than two numbers are skipped and
            // further numbers are ignored.
            if (c.size() >= 2 && isUsableLonLat(c[0], c[1]))
                points.append(NavLonLat { c[0], c[1] });
        }
    }
    // The ends are tested too, so the list can still come back empty when neither is usable.
    if (points.isEmpty()) {
        for (const NavLonLat &p : { start, destination }) {
            if (isUsableLonLat(p.lon, p.lat))
                points.append(p);
        }
    }
    return points;
}

// The arguments are taken by value because the coroutine outlives the call that started it;
// references could dangle after the first wait.
QCoro::Task<RouteOutcome> NavRouting::requestRoute(Destination destination, NavLonLat start,
    std::optional<QString> startLevel, QString startLabel, bool keepGuidance,
    std::optional<bool> stepFreeOverride)
{
    // The model owns this object, so once it is destroyed during a wait neither m nor any member
    // here may be touched.
    QPointer<NavigateModel> self(&m);
    m.setRouteLoading(true);
    m.setRouteError(std::nullopt);
    m.setStepFreeFailed(false);
    m.setPendingRouteDestination(destination);
    m_lastRouteRequest = NavRouteRequest { destination, start, startLevel, startLabel };
    // Both marks are needed: clearRoute raises the generation without taking a ticket, and a newer
    // request takes a ticket without raising the generation. The check tests self first because
    // the other two are members that go away with the model.
    const int generation = m_routeGen;
    const LatestOnly::Ticket ticket = m_routeTicket.take();
    // Written only while no newer request started and no `clearRoute` ran.
    auto current = [&] { return self && m_routeGen == generation && m_routeTicket.isLatest(ticket); };

    const std::optional<SearchHitDTO> hit = co_await m.resolveDestination(destination);
    // A dropped request leaves the loading flag alone: it now belongs to the newer request, or
    // clearRoute has already lowered it.
    if (!current())
        co_return RouteOutcome::dropped;
    // Later steps read the hit's coordinates without testing them again, so a hit lacking either
    // one must end here.
    if (!hit || !hit->lon || !hit->lat) {
        m.setRouteError(
            QStringLiteral("Couldn't find ") + destination.title + QStringLiteral(" on the map."));
        m.setRouteLoading(false);
        co_return RouteOutcome::failed;
    }

    const std::optional<QString> destinationLevel = hit->levelId ? hit->levelId : destination.levelId;
    // The local constant hides the method of the same name, hence the explicit this.
    const bool stepFree = stepFreeOverride ? *stepFreeOverride : this->stepFree();
    const RouteVertical vertical = routeVertical();
    // Same precedence as in serverBody, so the phone and the server are asked for the same room.
    std::optional<QString> destinationRoom = destination.roomId;
    if (!destinationRoom && hit->type == u"room")
        destinationRoom = hit->id;
    RouteRequestBody body
        = serverBody(destination, *hit, start, startLevel, destinationLevel, stepFree, vertical);

    Answer answer;
    // Without an app the phone plans, and the server fallback below is skipped as well.
    const bool serverRouting
        = m.app() && m.app()->settings().routingMode() == AppSettings::RoutingMode::server;
    if (serverRouting) {
        answer = co_await routeOnServer(body);
    } else {
        answer = co_await routeOnDevice(
            *hit, start, startLevel, destinationLevel, destinationRoom, stepFree, vertical);
        // An empty answer covers a graph that did not load as well as a plan that found nothing;
        // the server gets the same request in both cases.
        if (!answer.route && self && m.app())
            answer = co_await routeOnServer(body);
    }
    if (!current())
        co_return RouteOutcome::dropped;

    if (!answer.route) {
        // A failed re-plan during guidance does not raise the step-free flag, though it still sets
        // the error text.
        m.setStepFreeFailed(stepFree && !keepGuidance);
        m.setRouteError(answer.serverText ? *answer.serverText
                                          : QString::fromLatin1(stepFree ? kNoStepFreeRoute : kNoRoute));
        m.setRouteLoading(false);
        co_return RouteOutcome::failed;
    }
    // An empty optional does not equal false, so the toast needs an explicit override to false
    // while the setting asks for step-free.
    if (stepFreeOverride == false && m.app() && m.app()->settings().stepFree())
        m.setToast(QString::fromLatin1(kForcedStairs));

    // The values are matched to the session's fields by position, so their order must follow the
    // struct.
    NavRouteSession session { destination, start, startLevel, startLabel, *answer.route, answer.viaServer };
    if (keepGuidance) {
        // Guidance may have ended during the waits; the session already shown then stays as it is.
        if (!m.guide()) {
            m.setRouteLoading(false);
            co_return RouteOutcome::dropped;
        }
        m.setPendingRouteDestination(std::nullopt);
        m.setRouteSession(session);
        m.sendLiveTrack(LiveTrackEvent::RouteStarted);
        m.refreshFadedFloors();
        m.applyReroute();
        m.setRouteLoading(false);
        co_return RouteOutcome::applied;
    }

    m.setPendingRouteDestination(std::nullopt);
    // A fresh route ends any running guidance before its session is stored; only the branch above
    // keeps the guide.
    m.endGuidance();
    m.setRouteSession(session);
    m.sendLiveTrack(LiveTrackEvent::RouteStarted);
    m.refreshFadedFloors();
    m.setMode(std::nullopt);
    m.hapticSuccess();
    // The floor to show is that of the first leg naming one, else the start's: legs with none,
    // "L1", "L2" give "L1".
    std::optional<QString> level = startLevel;
    for (const RouteLegDTO &leg : session.route.legs) {
        if (leg.levelId) {
            level = leg.levelId;
            break;
        }
    }
    if (level && m.venue().level(*level)) {
        QString shown = *level;
        co_await m.selectLevel(shown);
        // The session was already written before this wait, so the outcome is still applied; only
        // the camera and the loading flag are left to whoever took over.
        if (!current())
            co_return RouteOutcome::applied;
    } else {
        m.refreshRouteLines();
        m.refreshMarkers();
    }
    m.scene().fitCamera(framePoints(session.route, start, NavLonLat { *hit->lon, *hit->lat }));
    m.setRouteLoading(false);
    co_return RouteOutcome::applied;
}

// Gives an empty answer when the graph is missing, the model is gone, or no plan with legs is
// found. It never sets a text, which leaves the wording to the caller.
QCoro::Task<NavRouting::Answer> NavRouting::routeOnDevice(SearchHitDTO hit, NavLonLat start,
    std::optional<QString> startLevel, std::optional<QString> destinationLevel,
    std::optional<QString> destinationRoom, bool stepFree, RouteVertical vertical)
{
    QPointer<NavigateModel> self(&m);
    const std::shared_ptr<const NavGraph> graph = co_await m.venue().loadGraph();
    if (!self || !graph)
        co_return Answer {};
    // The refresh is not awaited, so a slow one cannot hold up the plan, which uses the avoided
    // edges the model holds when they are copied below.
    if (m.clock().now() - m.avoidFetchedAt() >= m.avoidRefreshS())
        detach(m.refreshAvoidEdges(false), "avoided edges refresh");

    const LevelTables levels(m.venue().index());
    RouteQuery query;
    query.startLon = start.lon;
    query.startLat = start.lat;
    if (startLevel)
        query.startLevel = startLevel->toStdString();
    query.destinationLon = *hit.lon;
    query.destinationLat = *hit.lat;
    if (destinationLevel)
        query.destinationLevel = destinationLevel->toStdString();
    if (destinationRoom)
        query.destinationRoom = destinationRoom->toStdString();
    query.destinationName = hit.title.toStdString();
    query.stepFree = stepFree;
    // The cast goes through the number, so both enums must keep equal values for equal meanings.
    query.vertical = NavGraph::Vertical(int(vertical));
    for (const QString &edge : m.avoidEdges())
        query.avoid.insert(edge.toStdString());
    // Both callbacks refer to the local tables, which works because the plan is finished before
    // this coroutine ends.
    query.levelName = [&levels](const std::string &id) {
        return levels.nameOf(QString::fromStdString(id)).toStdString();
    };
    query.verticalOrder = [&levels](const std::string &id) -> std::optional<int> {
        const auto it = levels.order.constFind(QString::fromStdString(id));
        if (it == levels.order.constEnd())
            return std::nullopt;
        return int(*it);
    };
    std::optional<RoutePlan> plan = RoutePlanner::plan(*graph, query);
    if (!plan || plan->route.legs.isEmpty())
        co_return Answer {};
    co_return Answer { std::move(plan->route), false, std::nullopt };
}

// Standard exceptions become a text in the answer instead of reaching the caller. Route and
// viaServer are set only after the reply has arrived, so a failed call leaves them empty and
// false.
QCoro::Task<NavRouting::Answer> NavRouting::routeOnServer(RouteRequestBody body)
{
    QPointer<AppModel> app = m.app();
    if (!app)
        co_return Answer {};
    Answer answer;
    try {
        answer.route = co_await app->api().route(body);
        answer.viaServer = true;
    } catch (const QVNAPIError &error) {
        // A 404 is read as the server finding no route, and its detail, if any, becomes the
        // message; other API errors are shown as service trouble.
        if (!error.isHttp(404)) {
            // A status or a server's JSON is no text for the user: its sentence, else ours.
            answer.serverText = failureText(error, kRouteServiceTrouble);
        } else if (const auto detail = serverDetail(error.body().toUtf8())) {
            answer.serverText = NavRouteDisplay::noRouteMessage(detail);
        }
        // A refusal without an explanation leaves the wording to the request: "No step-free
        // route found." when step-free was asked, else "No route found.".

    } catch (const std::exception &error) {
        answer.serverText = failureText(error, kRouteServiceTrouble);
    }
    co_return answer;
}

void NavRouting::clearRoute()
{
    // Outdates every request still waiting. Such a request returns without touching the loading
    // flag, so the flag is lowered here.
    ++m_routeGen;
    m.setRouteLoading(false);
    m_lastRouteRequest.reset();
    m.setRouteVerticalOverride(std::nullopt);
    m.endGuidance();
    m.resetReport();
    m.setRouteSession(std::nullopt);
    m.setPendingRouteDestination(std::nullopt);
    m.setPickingStart(false);
    m.setRouteError(std::nullopt);
    m.setStepFreeFailed(false);
    m.refreshUnitShapes();
    m.refreshFadedFloors();
    m.refreshRouteLines();
    m.refreshMarkers();
}

// Needs a route session; callers test for one first. The empty step-free value makes the request
// read the setting again, and passing false for keepGuidance means a successful answer ends
// running guidance.
void NavRouting::requestShownRouteAgain()
{
    const NavRouteSession &shown = *m.routeSession();
    m.setPendingRouteDestination(shown.destination);
    Destination destination = shown.destination;
    NavLonLat start = shown.start;
    std::optional<QString> level = shown.startLevel;
    QString label = shown.startLabel;
    std::optional<bool> stepFree;
    detach(requestRoute(std::move(destination), start, std::move(level), std::move(label), false, stepFree),
        "route request");
}

void NavRouting::refreshRoute()
{
    if (!m.routeSession())
        return;
    m.hapticLight();
    requestShownRouteAgain();
}

bool NavRouting::stepFree() const
{
    return m.app() && m.app()->settings().stepFree();
}

void NavRouting::setStepFree(bool on)
{
    if (!m.app() || m.app()->settings().stepFree() == on)
        return;
    // Stored before the repeat, because the repeated request takes step-free from the setting.
    m.app()->settings().setStepFree(on);
    m.hapticLight();
    if (m.routeSession())
        requestShownRouteAgain();
}

RouteVertical NavRouting::routeVertical() const
{
    // A choice made for the current route wins over the saved setting; without either, any way up
    // or down is allowed.
    if (m.routeVerticalOverride())
        return *m.routeVerticalOverride();
    return m.app() ? m.app()->settings().routeVertical() : RouteVertical::any;
}

void NavRouting::setRouteVertical(RouteVertical vertical)
{
    if (vertical == routeVertical() || !m.routeSession() || m.routeLoading())
        return;
    // Choosing the saved value removes the override instead of storing a copy: with the setting at
    // any and another value overriding it, choosing any leaves no override. This must precede the
    // repeat, which reads routeVertical.
    const bool isSetting = m.app() && m.app()->settings().routeVertical() == vertical;
    m.setRouteVerticalOverride(isSetting ? std::nullopt : std::optional(vertical));
    m.hapticLight();
    requestShownRouteAgain();
}

void NavRouting::saveRouteVerticalAsDefault()
{
    if (!m.routeVerticalOverride())
        return;
    if (AppModel *app = m.app()) {
        const RouteVertical vertical = *m.routeVerticalOverride();
        // The setting takes the value before the override is dropped, so with an app routeVertical
        // gives the same result before and after.
        app->settings().setRouteVertical(vertical);
        detach(app->saveRouteVertical(vertical), "stairs-or-lift default");
    }
    m.setRouteVerticalOverride(std::nullopt);
}

} // namespace qvn
