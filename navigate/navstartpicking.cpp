// SPDX-License-Identifier: MIT
#include "navigate/navstartpicking.h"

#include "map/mapscene.h"
#include "navigate/navigatemodel.h"
#include "venue/location/locationservice.h"
#include "venue/store/venuestore.h"

#include <QPointer>
#include <cmath>

namespace qvn {

// Finds out where a route starts: the user's position, a picked search hit, the centre of the map
// or the old destination when a route is swapped. routeTo clears the old state and starts
// routeToAfterWait, which loads the venue, waits for a position and either requests the route or
// leaves the destination pending and turns start picking on. Two tickets keep overlapping calls
// apart: m_routeTo for the whole attempt, m_wait for the position wait and the locating state. The
// other entry points work from the pending destination or the shown route's destination.
QString NavStartPicking::positionLabel(const MyLocation &position)
{
    return position.source == MyLocation::Source::Gps ? QStringLiteral("Your location (GPS)")
                                                      : QStringLiteral("Your position");
}

void NavStartPicking::supersede()
{
    m_routeTo.invalidate();
    m_wait.invalidate();
    // The ended wait no longer owns the locating state.
    m.setLocatingForRoute(false);
}

void NavStartPicking::routeTo(const Destination &destination)
{
    m.endGuidance();
    m.supersedeFocus();
    m.setSelection(std::nullopt);
    m.setRouteVerticalOverride(std::nullopt);
    m.setSearchActive(false);
    m.setRouteError(std::nullopt);
    m.sendLiveTrack(LiveTrackEvent::RouteStarted);
    m.stopFollowing();
    // Must come before take() below, because it invalidates m_routeTo and would make the new
    // ticket stale at once.
    supersede();
    // The reference may lead into model state that changes later, so the coroutine gets its own
    // copy.
    Destination target = destination;
    detach(routeToAfterWait(std::move(target), m_routeTo.take()), "route to a destination");
}

QCoro::Task<> NavStartPicking::routeToAfterWait(Destination destination, LatestOnly::Ticket ticket)
{
    QPointer<NavigateModel> self(&m);
    const CancelToken lifetime = m_lifetime;
    // The order matters: m_routeTo is part of this object and may be read only once the model is
    // known to exist.
    auto latest = [&] { return self && !lifetime.isCancelled() && m_routeTo.isLatest(ticket); };
    co_await m.venue().load();
    if (!latest())
        co_return;
    const std::optional<MyLocation> position = co_await waitForPosition(kPositionWaitS);
    // An empty position can also mean that a newer wait took over. This test tells the two apart,
    // so a superseded attempt does not open start picking.
    if (!latest())
        co_return;
    if (position) {
        requestFrom(destination, *position);
        co_return;
    }
    // The destination waits in the model until a start is chosen; selectHit and
    // useMapCentreAsStart read it from there.
    m.setPendingRouteDestination(destination);
    m.setPickingStart(true);
    m.setRouteSession(std::nullopt);
    m.refreshRouteLines();
    m.refreshMarkers(); // the old route's end and floor changes go with it
}

QCoro::Task<std::optional<MyLocation>> NavStartPicking::waitForPosition(double timeoutS)
{
    QPointer<NavigateModel> self(&m);
    const CancelToken lifetime = m_lifetime;
    // A known position is returned without a suspension and without showing the locating state.
    if (const auto now = m.currentPosition())
        co_return now;
    if (!m.app() || !m.location())
        co_return std::nullopt;
    const AuthorizationStatus permission = m.location()->authorization();
    // With permission refused no position is expected from waiting, so the caller can go to start
    // picking at once.
    if (permission == AuthorizationStatus::Denied || permission == AuthorizationStatus::Restricted)
        co_return std::nullopt;
    // The answer is not awaited here; the polling below runs on meanwhile, and its time limit
    // includes the time the user takes to answer.
    if (permission == AuthorizationStatus::NotDetermined)
        m.location()->requestWhenInUseAuthorization();

    const LatestOnly::Ticket ticket = m_wait.take();
    // A cancel left over from an earlier wait would otherwise end this one in its first round.
    m_positionWaitCancelled = false;
    m.setLocatingForRoute(true);
    // Measured on the model's clock instead of by counting rounds, so sleeps that run long do not
    // stretch the limit.
    const double deadline = m.clock().now() + timeoutS;
    std::optional<MyLocation> found;
    while (true) {
        // Tested before the deadline: a superseded wait must return without reaching the code
        // below the loop, which clears the locating state.
        if (!m_wait.isLatest(ticket))
            co_return std::nullopt; // a newer wait owns the locating state
        if (m.clock().now() >= deadline || m_positionWaitCancelled)
            break;
        if (!co_await sleep(m.clock(), kPollS, lifetime) || !self)
            co_return std::nullopt;
        found = m.currentPosition();
        if (found)
            break;
    }
    // A position may turn up just after a newer wait began, since the loop breaks without testing
    // the ticket again. The state then belongs to that wait, and routeToAfterWait drops the result
    // through its own ticket.
    if (m_wait.isLatest(ticket))
        m.setLocatingForRoute(false);
    co_return found;
}

void NavStartPicking::requestFrom(const Destination &destination, const MyLocation &position)
{
    Destination target = destination;
    NavLonLat start { position.lon, position.lat };
    std::optional<QString> level = position.levelId;
    QString label = positionLabel(position);
    std::optional<bool> stepFree;
    detach(m.requestRoute(std::move(target), start, std::move(level), std::move(label), false, stepFree),
        "route from the own position");
}

void NavStartPicking::useMyLocationAsStart()
{
    // A destination that is already pending goes before that of the shown route.
    std::optional<Destination> destination = m.pendingRouteDestination();
    if (!destination && m.routeSession())
        destination = m.routeSession()->destination;
    if (!destination)
        return;
    m.hapticLight();
    const std::optional<MyLocation> position = m.currentPosition();
    // There is no wait for a position here: start picking opens with the search field, and the
    // next located hit becomes the start.
    if (!position) {
        m.setPendingRouteDestination(destination);
        m.setPickingStart(true);
        m.setSearchActive(true);
        return;
    }
    m.setPickingStart(false);
    m.setSearchActive(false);
    requestFrom(*destination, *position);
}

void NavStartPicking::useMapCentreAsStart()
{
    if (!m.pendingRouteDestination())
        return;
    m.setPickingStart(false);
    const NavLonLat centre = m.scene().visibleCenter();
    std::optional<QString> level;
    // The shown level applies only when the centre lies inside a building; outdoors the start has
    // no level.
    if (m.venue().buildingAt(centre.lon, centre.lat))
        level = m.levelId();
    Destination destination = *m.pendingRouteDestination();
    QString label = QString::fromLatin1(kMapCentre);
    std::optional<bool> stepFree;
    detach(
        m.requestRoute(std::move(destination), centre, std::move(level), std::move(label), false, stepFree),
        "route from the map centre");
}

void NavStartPicking::changeStart()
{
    std::optional<Destination> destination = m.pendingRouteDestination();
    // Copied out of the session, which is cleared further down.
    if (!destination && m.routeSession())
        destination = m.routeSession()->destination;
    if (!destination)
        return;
    m.hapticLight();
    m.setPendingRouteDestination(destination);
    m.setRouteSession(std::nullopt);
    m.setRouteError(std::nullopt);
    m.setQuery(QString());
    m.setPickingStart(true);
    m.setSearchActive(true);
    m.refreshRouteLines();
    m.refreshMarkers(); // the old route's end and floor changes go with it
}

void NavStartPicking::swapStartAndDestination()
{
    if (!m.routeSession())
        return;
    m.hapticLight();
    // A copy, because the model's session may be replaced while the swapped route is put together.
    const NavRouteSession shown = *m.routeSession();
    // The old start becomes the destination. It has coordinates but no room id or code, so
    // resolveDestination would treat it as a "poi".
    Destination target;
    target.title = shown.startLabel;
    target.levelId = shown.startLevel;
    target.lon = shown.start.lon;
    target.lat = shown.start.lat;
    m.setPendingRouteDestination(target);

    std::optional<NavLonLat> from;
    // The destination's own level is preferred; the level of a route leg is a fallback for when
    // the point comes from that leg.
    std::optional<QString> fromLevel = shown.destination.levelId;
    if (shown.destination.lon && shown.destination.lat) {
        from = NavLonLat { *shown.destination.lon, *shown.destination.lat };
    } else {
        // A destination without coordinates is replaced by the end of the drawn route: legs and
        // points are walked backwards to the first usable pair, longitude first. If the last point
        // is [8.5, 95], its latitude exceeds 90, so the point before it is tried.
        for (auto leg = shown.route.legs.crbegin(); leg != shown.route.legs.crend() && !from; ++leg) {
            for (auto c = leg->coords.crbegin(); c != leg->coords.crend(); ++c) {
                if (c->size() >= 2 && std::isfinite((*c)[0]) && std::isfinite((*c)[1])
                    && std::abs((*c)[0]) <= 180 && std::abs((*c)[1]) <= 90) {
                    from = NavLonLat { (*c)[0], (*c)[1] };
                    if (!fromLevel)
                        fromLevel = leg->levelId;
                    break;
                }
            }
        }
    }
    // Without a usable point there is no start, and no route is requested.
    if (!from)
        return;
    QString label = shown.destination.title;
    std::optional<bool> stepFree;
    detach(m.requestRoute(std::move(target), *from, std::move(fromLevel), std::move(label), false, stepFree),
        "swapped route");
}

} // namespace qvn
