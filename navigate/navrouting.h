// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "core/types/navlonlat.h"
#include "core/types/placerecords.h"
#include "core/types/routedto.h"
#include "core/types/routerecords.h"
#include "core/types/routevertical.h"
#include "core/types/searchhitdto.h"
#include "navigate/navroutesession.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

class NavigateModel;

/// What a route request came to, for the code that awaits it (the screen reads the model's
/// fields): a route shown or handed to guidance, an error text shown, or nothing at all
/// because a newer request or a `clearRoute` took over (or guidance ended meanwhile).
enum class RouteOutcome { applied, failed, dropped };

/// The navigate model's route requests: the destination completed into a point, a route on
/// the phone's walk graph (`RoutePlanner`) or from the server's route endpoint, the answer
/// turned into the shown route or an error text; and clearing, repeating and re-planning the
/// shown route with its step-free and stairs-or-lift options. Part of `NavigateModel`, which
/// owns it; main thread.
///
/// Only the latest request writes: each takes a ticket when it starts, and its answer applies
/// only while no newer request started and no `clearRoute` ran (`routeGen`), so a slow older
/// answer can never replace the route the user asked for last, and `routeLoading` stays true
/// until the latest request ends.
class NavRouting
{
public:
    explicit NavRouting(NavigateModel &model)
        : m(model)
    {
    }

    /// The route from `start` (degrees; `startLevel` none outdoors) to `destination`.
    /// `keepGuidance` for re-plans of a running guidance; `stepFree` none takes the setting.
    QCoro::Task<RouteOutcome> requestRoute(Destination destination, NavLonLat start,
        std::optional<QString> startLevel, QString startLabel, bool keepGuidance,
        std::optional<bool> stepFree);
    void clearRoute();
    void refreshRoute();
    [[nodiscard]] bool stepFree() const;
    void setStepFree(bool on);
    [[nodiscard]] RouteVertical routeVertical() const;
    void setRouteVertical(RouteVertical vertical);
    void saveRouteVerticalAsDefault();

    /// The body the server is asked with: from the start point, to the destination's room (or
    /// the completed hit's room id), else its point on `destinationLevel`.
    [[nodiscard]] static RouteRequestBody serverBody(const Destination &destination, const SearchHitDTO &hit,
        NavLonLat start, const std::optional<QString> &startLevel,
        const std::optional<QString> &destinationLevel, bool stepFree, RouteVertical vertical);
    /// The points a shown route is framed by: every usable leg point (finite, on the globe) in
    /// leg order; the start and the destination when there is none.
    [[nodiscard]] static QList<NavLonLat> framePoints(
        const RouteDTO &route, NavLonLat start, NavLonLat destination);

    /// The texts shown.
    static constexpr const char *kNoRoute = "No route found.";
    static constexpr const char *kNoStepFreeRoute = "No step-free route found.";
    static constexpr const char *kNoRoutePrefix = "No route found: ";
    static constexpr const char *kForcedStairs = "No step-free route exists. This one has stairs.";

    [[nodiscard]] int routeGen() const { return m_routeGen; }
    [[nodiscard]] const std::optional<NavRouteRequest> &lastRouteRequest() const
    {
        return m_lastRouteRequest;
    }

private:
    struct Answer
    {
        std::optional<RouteDTO> route;
        bool viaServer = false;
        std::optional<QString> serverText;
    };
    QCoro::Task<Answer> routeOnDevice(SearchHitDTO hit, NavLonLat start, std::optional<QString> startLevel,
        std::optional<QString> destinationLevel, std::optional<QString> destinationRoom, bool stepFree,
        RouteVertical vertical);
    QCoro::Task<Answer> routeOnServer(RouteRequestBody body);
    /// The route request again from the shown route's own start.
    void requestShownRouteAgain();

    NavigateModel &m;
    int m_routeGen = 0;
    std::optional<NavRouteRequest> m_lastRouteRequest;
    LatestOnly m_routeTicket; ///< taken by every route request; the latest one writes
};

} // namespace qvn
