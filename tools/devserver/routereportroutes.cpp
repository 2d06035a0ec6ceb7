// SPDX-License-Identifier: MIT
#include "guidance/routing/navgraph.h"
#include "tools/devserver/devnavdata.h"
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <memory>

namespace qvn::dev {

namespace {

using Access = DevRouter::Access;

/// Applies the known keys of a "/__dev/route-reports" body to the settings.
void applySettings(DevRouteReports::Settings &settings, const QJsonObject &body)
{
    // A key that is missing or not a number keeps the old setting. The floor is 1, so -3 becomes
    // 1; so does 2.5, because toInt() gives 0 for a number that is not whole.
    if (body.value(QStringLiteral("threshold")).isDouble())
        settings.threshold = std::max(1, body.value(QStringLiteral("threshold")).toInt());
    // Unlike the threshold, the daily limit may be 0.
    if (body.value(QStringLiteral("daily_limit")).isDouble())
        settings.dailyLimit = std::max(0, body.value(QStringLiteral("daily_limit")).toInt());
    if (body.value(QStringLiteral("refresh_s")).isDouble())
        settings.refreshS = body.value(QStringLiteral("refresh_s")).toDouble();
    // The list replaces the whole set and is not added to it; an empty list clears it.
    if (body.value(QStringLiteral("overridden_blocked")).isArray()) {
        settings.overriddenBlocked.clear();
        for (const QJsonValue &id : body.value(QStringLiteral("overridden_blocked")).toArray())
            settings.overriddenBlocked.insert(id.toString());
    }
}

/// How far the graph's edge `id` lies from `spot`, metres, in a plane around the spot (0
/// without a spot); nothing when the graph does not know the id.
std::optional<double> edgeDistanceM(const NavGraph *graph, const QString &id, std::optional<NavLonLat> spot)
{
    if (!graph)
        return std::nullopt;
    // The mask is used as one flag per edge, at the same index as edgeA and edgeB. Asking for a
    // single id makes the marked position that id's edge.
    const auto mask = graph->avoidMask({ id.toStdString() });
    if (!mask)
        return std::nullopt;
    // Only the first marked edge is measured.
    const auto edge = std::find(mask->begin(), mask->end(), true);
    if (edge == mask->end())
        return std::nullopt;
    if (!spot)
        return 0.0;
    const auto index = std::size_t(edge - mask->begin());
    const NavLonLat a = graph->nodes[std::size_t(graph->edgeA[index])].pos;
    const NavLonLat b = graph->nodes[std::size_t(graph->edgeB[index])].pos;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees north it is
    // half as long as at the equator. Taking the cosine at the spot is close enough over the short
    // distances around it.
    const double east = std::cos(spot->lat * M_PI / 180) * NavGraph::kMetresPerDegLon;
    const double north = NavGraph::kMetresPerDegLat;
    // The spot becomes the origin of the plane, so (ax, ay) is the edge's start as seen from it
    // and (dx, dy) runs along the edge.
    const double ax = (a.lon - spot->lon) * east, ay = (a.lat - spot->lat) * north;
    const double dx = (b.lon - a.lon) * east, dy = (b.lat - a.lat) * north;
    const double length2 = dx * dx + dy * dy;
    // How far along the edge its nearest point lies, from 0 at a to 1 at b. With a at (-3, 4) and
    // a step of (10, 0), t is 30 / 100 = 0.3, the nearest point is (0, 4) and the distance 4. With
    // a at (3, 4), t would be -0.3 and is clamped to 0, so the distance is the 5 to a itself. An
    // edge without length also uses a, which avoids dividing by zero.
    const double t = length2 > 0 ? std::clamp(-(ax * dx + ay * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(ax + t * dx, ay + t * dy);
}

} // namespace

// Passes users' route reports to the state's routeReports and serves what each user's routes
// should avoid. The handler supplies what that store does not hold itself: the calendar day and a
// way to measure how far a reported edge lies from the user. With `admin`, the settings and the
// stored reports can be read and changed without a sign-in.
void addRouteReportRoutes(DevRouter &router, DevServer &server, bool admin)
{
    DevState &state = server.state();
    DevNavData *data = DevNavData::of(server);

    router.add(
        "POST", QStringLiteral("/api/route/reports"), Access::SignedIn, [&state, data](DevRequest &request) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
            if (error.error != QJsonParseError::NoError || !document.isObject())
                return DevResponse::error(400, QStringLiteral("body must be a JSON object"));
            const QJsonObject body = document.object();
            // Read the graph before taking the state's lock: the first read parses the file.
            const std::shared_ptr<const NavGraph> graph = data->graph();
            std::optional<NavLonLat> spot;
            // Both coordinates must be numbers. With only one of them there is no spot, and each
            // edge the graph knows then counts as 0 metres away.
            if (body.value(QStringLiteral("lon")).isDouble() && body.value(QStringLiteral("lat")).isDouble())
                spot = NavLonLat { body.value(QStringLiteral("lon")).toDouble(),
                    body.value(QStringLiteral("lat")).toDouble() };
            // Captures the shared pointer by value, so the graph stays alive while report() calls
            // back, even if the data drops its own copy.
            const auto distance
                = [graph, spot](const QString &id) { return edgeDistanceM(graph.get(), id, spot); };
            QMutexLocker lock(&state.mutex);
            // The day is the calendar day in Zurich, not in UTC: 23:30 UTC on 1 July is already
            // 01:30 on 2 July there, so a report made then counts for the 2nd.
            const QDate day = state.now().toTimeZone(QTimeZone("Europe/Zurich")).date();
            const auto outcome = state.routeReports.report(request.userId, body, day, distance);
            if (outcome.status == 400)
                return DevResponse::error(400, outcome.detail);
            // The limit answer has no body, unlike the 400 above, which carries the reason. Any
            // other status goes out as the store's JSON answer.
            if (outcome.status == 429)
                return DevResponse { 429, {}, {}, {} };
            return DevResponse::json(outcome.answer);
        });

    router.add("GET", QStringLiteral("/api/route/avoid"), Access::SignedIn, [&state](DevRequest &request) {
        QMutexLocker lock(&state.mutex);
        // Asked with the caller's id, so the answer can differ from one user to the next.
        return DevResponse::json(state.routeReports.avoid(request.userId));
    });

    if (!admin)
        return;
    // POST: change the settings ({"threshold", "daily_limit", "refresh_s", "overridden_blocked"});
    // GET: the settings and every stored report.
    router.add("POST", QStringLiteral("/__dev/route-reports"), Access::Public, [&state](DevRequest &request) {
        QMutexLocker lock(&state.mutex);
        // Changed under the same lock that report() runs under, so a report sees the settings
        // before the change or after it, never half of each.
        applySettings(state.routeReports.settings, request.jsonBody());
        return DevResponse::empty();
    });
    router.add("GET", QStringLiteral("/__dev/route-reports"), Access::Public, [&state](DevRequest &) {
        QMutexLocker lock(&state.mutex);
        const auto &settings = state.routeReports.settings;
        QJsonArray reports;
        for (const QJsonObject &report : state.routeReports.reports())
            reports.append(report);
        const QStringList overridden(settings.overriddenBlocked.cbegin(), settings.overriddenBlocked.cend());
        return DevResponse::json(QJsonObject { { QStringLiteral("threshold"), settings.threshold },
            { QStringLiteral("daily_limit"), settings.dailyLimit },
            { QStringLiteral("refresh_s"), settings.refreshS },
            { QStringLiteral("overridden_blocked"), QJsonArray::fromStringList(overridden) },
            { QStringLiteral("reports"), reports } });
    });
}

} // namespace qvn::dev
