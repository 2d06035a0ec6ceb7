// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devvenuefiles.h"

#include <QJsonDocument>
#include <cmath>
#include <variant>

namespace qvn::dev {

namespace {

using Access = DevRouter::Access;

// Larger bodies are refused before parsing: 500 sightings take about 100 kB.
constexpr qsizetype kMaxBodyBytes = 1024 * 1024;

// Passes on the status that the beacon code chose together with its JSON, so the handlers below
// need no mapping of outcomes to HTTP codes.
DevResponse beaconAnswer(const DevBeacons::Outcome &outcome)
{
    return DevResponse::json(outcome.answer, outcome.status);
}

/// The body as a JSON object, or the 400 that refuses it.
std::variant<QJsonObject, DevResponse> objectBody(const DevRequest &request)
{
    // A body of exactly 1048576 bytes still passes.
    if (request.body.size() > kMaxBodyBytes)
        return DevResponse::error(400, QStringLiteral("body larger than 1 MB"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    // An array is valid JSON but is refused here as well; an empty body fails as a parse error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return DevResponse::error(400, QStringLiteral("body must be a JSON object"));
    return document.object();
}

std::optional<double> coordinate(const DevRequest &request, const QString &name)
{
    bool ok = false;
    const double value = request.query.queryItemValue(name).toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

// The handlers keep a reference to the server's state, so the server must outlive the router.
// Beacon data is loaded before the first route is added.
void addBeaconRoutes(DevRouter &router, DevServer &server, bool admin)
{
    DevState &state = server.state();
    {
        // Without venue files on this server the default folder is used. The result of loading is
        // dropped, so the routes are added whatever it was. The block ends the lock before
        // registration starts.
        const DevVenueFiles *files = DevVenueFiles::of(server);
        QMutexLocker lock(&state.mutex);
        (void)state.beacons.loadFrom(files ? files->root() : DevVenueFiles::defaultRoot());
    }

    router.add("GET", QStringLiteral("/api/beacons/hunt"), Access::SignedIn, [&state](DevRequest &request) {
        const std::optional<double> lon = coordinate(request, QStringLiteral("lon"));
        const std::optional<double> lat = coordinate(request, QStringLiteral("lat"));
        bool limitOk = false;
        int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt(&limitOk);
        // Replaces a missing or unreadable limit; a number such as 0 goes to hunt() as given.
        if (!limitOk)
            limit = 12;
        QMutexLocker lock(&state.mutex);
        // A position counts as a pair: with one coordinate missing or unreadable, hunt() gets
        // neither.
        return beaconAnswer(state.beacons.hunt(request.userId, lon && lat ? lon : std::nullopt,
            lon && lat ? lat : std::nullopt, request.query.queryItemValue(QStringLiteral("level")),
            request.query.queryItemValue(QStringLiteral("building")), limit));
    });
    router.add(
        "POST", QStringLiteral("/api/beacons/sightings"), Access::SignedIn, [&state](DevRequest &request) {
            // Parsed before the mutex is taken, so a large body does not hold up other handlers.
            // The variant holds either the object or the finished refusal.
            auto body = objectBody(request);
            if (auto *refused = std::get_if<DevResponse>(&body))
                return *refused;
            QMutexLocker lock(&state.mutex);
            return beaconAnswer(state.beacons.sightings(request.userId, std::get<QJsonObject>(body)));
        });
    router.add(
        "POST", QStringLiteral("/api/beacons/placements"), Access::SignedIn, [&state](DevRequest &request) {
            auto body = objectBody(request);
            if (auto *refused = std::get_if<DevResponse>(&body))
                return *refused;
            QMutexLocker lock(&state.mutex);
            return beaconAnswer(state.beacons.placement(request.userId, std::get<QJsonObject>(body)));
        });
    router.add(
        "GET", QStringLiteral("/api/beacons/leaderboard"), Access::SignedIn, [&state](DevRequest &request) {
            QMutexLocker lock(&state.mutex);
            // Collected under the same lock as the ranking, so names and scores come from one
            // state. as_const keeps the loop from detaching the shared container.
            QHash<QString, QString> usernames;
            for (const DevUser &user : std::as_const(state.users))
                usernames.insert(user.id, user.username);
            return beaconAnswer(state.beacons.leaderboard(
                request.userId, request.query.queryItemValue(QStringLiteral("period")), usernames));
        });

    if (!admin)
        return;
    // GET: what arrived; POST {"reset": true} starts again from the seed, {"hunt": {…}} replaces it.
    router.add("GET", QStringLiteral("/__dev/beacons"), Access::Public, [&state](DevRequest &) {
        QMutexLocker lock(&state.mutex);
        return DevResponse::json(state.beacons.dump());
    });
    router.add("POST", QStringLiteral("/__dev/beacons"), Access::Public, [&state](DevRequest &request) {
        const QJsonObject body = request.jsonBody();
        QMutexLocker lock(&state.mutex);
        // "hunt" wins when both fields are sent. A body with neither changes nothing and gets the
        // same empty answer.
        if (body.value(QStringLiteral("hunt")).isObject())
            state.beacons.seed(body.value(QStringLiteral("hunt")).toObject());
        else if (body.value(QStringLiteral("reset")).toBool())
            state.beacons.reset();
        return DevResponse::empty();
    });
}

} // namespace qvn::dev
