// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"

#include <QJsonDocument>
#include <memory>
#include <variant>

namespace qvn::dev {

namespace {

using Access = DevRouter::Access;

// Registers the lunch routes and runs them through one shared FoodRoutes object. For each request,
// handle takes the state lock, records the request, applies an injected fault and calls the
// handler, which changes the state and lists the session ids to announce; those go out once the
// lock is released. Routes on one session pass a member check first. With `admin`, a hook route
// sets the faults and switches that the other routes read.
const char kSignInPage[] = "<!DOCTYPE html><html><head><title>QHV sign-in</title></head>"
                           "<body><form action=\"/auth/session\" method=\"post\"></form></body></html>";

// Subscribers must use exactly this text: the id "s1" gives "food:session_s1".
QString foodSessionChannel(const QString &sessionId)
{
    return QStringLiteral("food:session_") + sessionId;
}

// The message carries no session data, because sessionJson builds its answer for one user; a
// client has to fetch the session to see what changed.
QByteArray changed(const QString &sessionId)
{
    return QJsonDocument(QJsonObject { { QStringLiteral("type"), QStringLiteral("session.updated") },
                             { QStringLiteral("session_id"), sessionId } })
        .toJson(QJsonDocument::Compact);
}

/// A list answer in the shape the hooks ask for.
DevResponse listAnswer(const DevLunch &lunch, const char *key, const QJsonArray &items)
{
    // The same items leave either as [...] or as {"dishes": [...]}, with `key` used in the second
    // form only.
    if (lunch.hooks.bareLists)
        return DevResponse::json(items);
    return DevResponse::json(QJsonObject { { QLatin1String(key), items } });
}

/// The position of "?lat=…&lon=…" when both read as numbers.
std::optional<QPair<double, double>> queryPoint(const DevRequest &request)
{
    bool lonOk = false;
    bool latOk = false;
    // A missing parameter is an empty text, which fails to convert just as a malformed one does.
    // The pair holds the longitude first.
    const double lon = request.query.queryItemValue(QStringLiteral("lon")).toDouble(&lonOk);
    const double lat = request.query.queryItemValue(QStringLiteral("lat")).toDouble(&latOk);
    if (!lonOk || !latOk)
        return std::nullopt;
    return qMakePair(lon, lat);
}

/// The dishes served on `day`: a dish listing its "weekdays" only on those, the key dropped.
QJsonArray servedOn(const QJsonArray &dishes, QDate day)
{
    QJsonArray out;
    for (const QJsonValue &value : dishes) {
        QJsonObject dish = value.toObject();
        // take() removes the key and returns its value. A dish without a list is served daily, [1,
        // 3] means Monday and Wednesday, so it is skipped on a Tuesday (2), and an empty list
        // means no day at all.
        const QJsonValue weekdays = dish.take(QStringLiteral("weekdays"));
        if (weekdays.isArray() && !weekdays.toArray().contains(day.dayOfWeek()))
            continue;
        out.append(dish);
    }
    return out;
}

/// Shared by the routes: the last food request (for tests), the route faults, the session
/// lookup with its member check, and publishing after the lock is released.
class FoodRoutes
{
public:
    explicit FoodRoutes(DevServer &server)
        : m_server(server)
        , m_state(server.state())
    {
    }

    /// Records the request, applies the route's fault, runs the handler under the state's lock
    /// and publishes on the channels of the sessions it changed after the lock is released.
    DevResponse handle(DevRequest &request, const QString &name,
        const std::function<DevResponse(DevRequest &, QStringList &publish)> &handler)
    {
        // Declared outside the locked block so that both outlive the lock.
        QStringList publish;
        DevResponse response;
        {
            QMutexLocker lock(&m_state.mutex);
            // Recorded before the fault is applied, so a request that is made to fail shows up as
            // well.
            m_last = QJsonObject { { QStringLiteral("method"), QString::fromLatin1(request.method) },
                { QStringLiteral("path"), request.rawPath },
                { QStringLiteral("query"), request.query.toString(QUrl::FullyEncoded) },
                { QStringLiteral("body"), QString::fromUtf8(request.body) },
                { QStringLiteral("route"), name } };
            std::optional<int> hold;
            // An injected answer ends the request here: the handler does not run, no session
            // changes and nothing is published.
            if (auto faulted = fault(name, hold)) {
                faulted->holdMs = hold;
                return *faulted;
            }
            response = handler(request, publish);
            // With a hold alone the handler has already run, so the state is changed and the
            // update published right away; just the answer to the caller waits.
            response.holdMs = hold;
        }
        for (const QString &sessionId : std::as_const(publish))
            m_server.relay().hub().publish(foodSessionChannel(sessionId), changed(sessionId));
        return response;
    }

    /// The session of "{id}" when the user is a member: else 404 or 403.
    std::variant<DevLunchSession *, DevResponse> memberSession(const DevRequest &request)
    {
        // Handlers change the session through this pointer, so it may be used only while handle
        // holds the state lock.
        DevLunchSession *session = m_state.lunch.session(request.args.value(QStringLiteral("id")));
        if (!session)
            return DevResponse::error(404, QStringLiteral("No such session"));
        if (!session->memberIds.contains(request.userId))
            return DevResponse::error(403, QStringLiteral("Not a member of this session"));
        return session;
    }

    // The caller must hold the state's mutex, since handle writes m_last under it.
    [[nodiscard]] QJsonObject last() const { return m_last; }

private:
    /// The route's injected answer, if any; `hold` receives its hold (delays come through the
    /// server's non-blocking hold, so the server thread never sleeps).
    std::optional<DevResponse> fault(const QString &name, std::optional<int> &hold)
    {
        auto &faults = m_state.lunch.hooks.faults;
        const auto it = faults.find(name);
        // A used-up fault stays in the table and acts as if it were absent. A count of 2 goes to
        // 1, then 0, and the third request is answered normally; a negative count is left alone
        // and never runs out.
        if (it == faults.end() || it->count == 0)
            return std::nullopt;
        if (it->count > 0)
            --it->count;
        // Set before the answer is chosen, so the hold applies to the sign-in page, to an error
        // status and to a plain delay alike.
        hold = it->holdMs;
        // The page wins over any status, giving the client a successful HTML answer where it
        // expects JSON.
        if (it->portal)
            return DevResponse { 200, kSignInPage, "text/html; charset=utf-8", {} };
        // Status 0 means there is no answer to inject: the handler runs, and the hold set above
        // still applies.
        if (it->status == 0)
            return std::nullopt;
        return DevResponse { it->status, it->body, it->body.isEmpty() ? QByteArray() : "application/json",
            {} };
    }

    DevServer &m_server;
    DevState &m_state;
    QJsonObject m_last;
};

// Runs under the state's mutex, which the caller takes. Keys absent from the body leave their
// settings as they are, so several requests can build up a setup step by step.
void readHooks(DevState &state, const QJsonObject &body)
{
    DevLunchHooks &hooks = state.lunch.hooks;
    const auto flag = [&body](const char *key, bool &target) {
        // A key that is present but not a boolean switches the flag off, because toBool() falls
        // back to false.
        if (body.contains(QLatin1String(key)))
            target = body.value(QLatin1String(key)).toBool();
    };
    flag("bare_lists", hooks.bareLists);
    flag("me_without_done", hooks.meWithoutDone);
    flag("bare_canteen_id", hooks.bareCanteenIdInOption);
    flag("numeric_decided_by", hooks.numericDecidedBy);
    flag("super_likes", hooks.superLikes);
    flag("five_runner_ups", hooks.fiveRunnerUps);
    if (body.contains(QStringLiteral("today"))) {
        const QDate day = QDate::fromString(body.value(QStringLiteral("today")).toString(), Qt::ISODate);
        // A value that is not a date, null for instance, removes the override.
        hooks.today = day.isValid() ? std::optional(day) : std::nullopt;
    }
    const QJsonObject faults = body.value(QStringLiteral("faults")).toObject();
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        const QJsonObject f = it.value().toObject();
        // An empty object clears the fault of that route, as in {"faults": {"dishes": {}}}. Values
        // that are not objects read as empty and do the same.
        if (f.isEmpty()) {
            hooks.faults.remove(it.key());
            continue;
        }
        // Built afresh for each entry, so a new fault replaces the old one entirely, including
        // what was left of its count. A status outside 100 to 599 moves to the nearer end: 42
        // becomes 100.
        DevLunchHooks::RouteFault fault;
        // {"hold_ms": 200} delays the usual answer by 200 ms, while {"hold_ms": 200, "status":
        // 503} sends a 503 after the same delay.
        if (f.contains(QStringLiteral("hold_ms")))
            fault.holdMs = qMax(0, f.value(QStringLiteral("hold_ms")).toInt());
        // A hold alone delays the usual answer; otherwise the fault answers, 500 by default.
        if (f.contains(QStringLiteral("status")) || !fault.holdMs)
            fault.status = qBound(100, f.value(QStringLiteral("status")).toInt(500), 599);
        fault.body = f.value(QStringLiteral("body")).toString().toUtf8();
        fault.portal = f.value(QStringLiteral("portal")).toBool();
        // Without a count the fault lasts until it is cleared or replaced.
        fault.count = f.value(QStringLiteral("count")).toInt(-1);
        hooks.faults.insert(it.key(), fault);
    }
    const QJsonObject compat = body.value(QStringLiteral("compatibility")).toObject();
    // The shape is user id, then dish id, then a boolean. Entries are merged into the earlier
    // ones, so dishes not named keep their override.
    for (auto user = compat.begin(); user != compat.end(); ++user) {
        const QJsonObject dishes = user.value().toObject();
        for (auto dish = dishes.begin(); dish != dishes.end(); ++dish)
            state.lunch.compatibilityOverrides[user.key()].insert(dish.key(), dish.value().toBool());
    }
}

} // namespace

// Takes the state's mutex itself, so it must be called without it. An empty `sessionId` selects
// all of today's open sessions; the result is the number of sessions acted on, 0 when none
// matches.
int actLunchBots(DevServer &server, const QString &sessionId)
{
    QStringList touched;
    {
        DevState &state = server.state();
        QMutexLocker lock(&state.mutex);
        const QDate today = state.lunch.today();
        for (DevLunchSession &session : state.lunch.sessions) {
            if (session.status != u"open" || session.day != today)
                continue;
            if (!sessionId.isEmpty() && session.id != sessionId)
                continue;
            state.lunch.botsAct(state, session, session.createdBy);
            // The id is copied so that publishing, after the lock is gone, does not touch the
            // session itself.
            touched.append(session.id);
        }
    }
    for (const QString &id : std::as_const(touched))
        server.publish(foodSessionChannel(id), changed(id));
    return int(touched.size());
}

// The handlers keep references to the server and its state, so both must outlive the router.
// Routes are built in two layers: `add` wraps a handler in FoodRoutes::handle, and `sessionRoute`
// puts the session lookup in front of that.
void addFoodRoutes(DevRouter &router, DevServer &server, bool admin)
{
    DevState &state = server.state();
    // Every handler holds the shared part, so it lives as long as the router.
    auto routes = std::make_shared<FoodRoutes>(server);
    // `name` is the key under which handle looks up a fault and the "route" of the recorded
    // request, so renaming a route here also changes what the hook has to send.
    const auto add = [&router, routes](const QByteArray &method, const QString &pattern, const QString &name,
                         std::function<DevResponse(DevRequest &, QStringList &)> handler) {
        router.add(method, pattern, Access::SignedIn,
            [routes, name, handler](DevRequest &request) { return routes->handle(request, name, handler); });
    };

    add("GET", QStringLiteral("/api/food/canteens"), QStringLiteral("canteens"),
        [&state](DevRequest &, QStringList &) {
            QJsonArray canteens;
            for (const QJsonObject &canteen : state.lunch.canteens())
                canteens.append(canteen);
            return listAnswer(state.lunch, "canteens", canteens);
        });

    add("GET", QStringLiteral("/api/food/dishes"), QStringLiteral("dishes"),
        [&state](DevRequest &request, QStringList &) {
            const QString date = request.query.queryItemValue(QStringLiteral("date"));
            // Without a date the day is the state's own today, which the hook can move. A text in
            // another format gives an invalid QDate and ends in the 400 below.
            const QDate day = date.isEmpty() ? state.lunch.today()
                                             : QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
            if (!day.isValid())
                return DevResponse::error(400, QStringLiteral("date must be yyyy-MM-dd"));
            // The dishes are fetched for this user first and filtered by weekday afterwards, so
            // "weekdays" never reaches the client.
            return listAnswer(
                state.lunch, "dishes", servedOn(state.lunch.dishesFor(state, request.userId), day));
        });

    add("POST", QStringLiteral("/api/food/sessions"), QStringLiteral("start"),
        [&state](DevRequest &request, QStringList &publish) {
            const QJsonValue group = request.jsonBody().value(QStringLiteral("group_id"));
            QString groupId;
            // Only a text names a group. A missing, null or numeric "group_id" falls through to
            // the user's solo group, where no member check is needed.
            if (group.isString()) {
                groupId = group.toString();
                if (!state.groups.contains(groupId))
                    return DevResponse::error(404, QStringLiteral("No such group"));
                if (!state.groups.value(groupId).memberIds.contains(request.userId))
                    return DevResponse::error(403, QStringLiteral("Not a member of this group"));
            } else {
                groupId = state.lunch.soloGroupOf(state, request.userId);
            }
            DevLunchSession &session = state.lunch.startOrJoin(state, groupId, request.userId);
            // Announced when an existing session is joined as well as when one is started.
            publish.append(session.id);
            return DevResponse::json(state.lunch.sessionJson(state, session, request.userId));
        });

    add("GET", QStringLiteral("/api/food/sessions"), QStringLiteral("history"),
        [&state](DevRequest &request, QStringList &) {
            const QString groupId = request.query.queryItemValue(QStringLiteral("group_id"));
            // There is no solo fallback here: a missing "group_id" is looked up as an empty id.
            if (!state.groups.contains(groupId))
                return DevResponse::error(404, QStringLiteral("No such group"));
            if (!state.groups.value(groupId).memberIds.contains(request.userId))
                return DevResponse::error(403, QStringLiteral("Not a member of this group"));
            bool ok = false;
            int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
            // Covers both a missing limit and one that is not a number.
            if (!ok)
                limit = 20;
            return listAnswer(state.lunch, "items", state.lunch.history(groupId, limit));
        });

    // One session: read, or change and publish.
    const auto sessionRoute
        = [routes, add](const QByteArray &method, const char *suffix, const QString &name,
              std::function<DevResponse(DevLunchSession &, DevRequest &, QStringList &)> change) {
              FoodRoutes *shared = routes.get(); // held by the route through `add`
              add(method, QStringLiteral("/api/food/sessions/{id}") + QLatin1String(suffix), name,
                  [shared, change](DevRequest &request, QStringList &publish) {
                      auto found = shared->memberSession(request);
                      // A refusal is passed on unchanged and `change` is not called, so handlers
                      // below can rely on an existing session and a member as the user.
                      if (auto *refused = std::get_if<DevResponse>(&found))
                          return *refused;
                      return change(*std::get<DevLunchSession *>(found), request, publish);
                  });
          };
    // Reads the position from the query of whichever request it is given, so the POST routes that
    // answer with a snapshot accept "lat" and "lon" too.
    const auto snapshot = [&state](const DevLunchSession &session, const DevRequest &request) {
        return DevResponse::json(
            state.lunch.sessionJson(state, session, request.userId, queryPoint(request)));
    };
    const auto needsOpen = [](const DevLunchSession &session) -> std::optional<DevResponse> {
        // The status becomes part of the message, for example "The session is closed".
        if (session.status != u"open")
            return DevResponse::error(409, QStringLiteral("The session is ") + session.status);
        return std::nullopt;
    };

    sessionRoute("GET", "", QStringLiteral("session"),
        [snapshot](DevLunchSession &session, DevRequest &request, QStringList &) {
            return snapshot(session, request);
        });

    sessionRoute("POST", "/swipes", QStringLiteral("swipes"),
        [needsOpen](DevLunchSession &session, DevRequest &request, QStringList &publish) {
            if (auto refused = needsOpen(session))
                return *refused;
            const QJsonObject body = request.jsonBody();
            const QString dishId = body.value(QStringLiteral("dish_id")).toString();
            // isBool() turns away a missing "like" or a number such as 1, which toBool() would
            // otherwise store as a dislike.
            if (dishId.isEmpty() || !body.value(QStringLiteral("like")).isBool())
                return DevResponse::error(400, QStringLiteral("dish_id and like are required"));
            // A second swipe on the same dish overwrites the first.
            session.swipes[request.userId].insert(dishId, body.value(QStringLiteral("like")).toBool());
            publish.append(session.id);
            return DevResponse::json(QJsonObject { { QStringLiteral("ok"), true } });
        });

    sessionRoute("POST", "/swipes/batch", QStringLiteral("batch"),
        [needsOpen](DevLunchSession &session, DevRequest &request, QStringList &publish) {
            if (auto refused = needsOpen(session))
                return *refused;
            const QJsonObject body = request.jsonBody();
            if (!body.value(QStringLiteral("items")).isArray())
                return DevResponse::error(400, QStringLiteral("items is required"));
            // If A is stored as liked and the batch holds A disliked and B liked, A stays liked
            // with "keep_existing" and becomes disliked without it; B is added either way. For a
            // dish listed twice in the batch, the first entry wins with the switch on and the last
            // with it off.
            const bool keep = body.value(QStringLiteral("keep_existing")).toBool();
            auto &swipes = session.swipes[request.userId];
            for (const QJsonValue &item : body.value(QStringLiteral("items")).toArray()) {
                const QString dishId = item.toObject().value(QStringLiteral("dish_id")).toString();
                // An entry without a dish id is passed over and the rest of the batch still
                // counts.
                if (dishId.isEmpty() || (keep && swipes.contains(dishId)))
                    continue;
                swipes.insert(dishId, item.toObject().value(QStringLiteral("like")).toBool());
            }
            publish.append(session.id);
            return DevResponse::json(QJsonObject { { QStringLiteral("ok"), true } });
        });

    sessionRoute("POST", "/done", QStringLiteral("done"),
        [&state, snapshot](DevLunchSession &session, DevRequest &request, QStringList &publish) {
            state.lunch.markDone(session, request.userId);
            publish.append(session.id);
            // Taken after markDone, so the answer already shows the user's new state.
            return snapshot(session, request);
        });

    sessionRoute("POST", "/decide", QStringLiteral("decide"),
        [&state, needsOpen](DevLunchSession &session, DevRequest &request, QStringList &publish) {
            if (auto refused = needsOpen(session))
                return *refused;
            state.lunch.decide(state, session, request.userId);
            publish.append(session.id);
            // The answer holds no result; clients learn it by fetching the session after the
            // update message.
            return DevResponse::json(QJsonObject { { QStringLiteral("ok"), true } });
        });

    sessionRoute("POST", "/new-round", QStringLiteral("new-round"),
        [&state, &server, snapshot](DevLunchSession &session, DevRequest &request, QStringList &publish) {
            // Only "closed" is refused, whereas needsOpen would turn away each status other than
            // "open".
            if (session.status == u"closed")
                return DevResponse::error(409, QStringLiteral("This round is closed"));
            // Copied before newRound, so the old channel's name does not depend on what that call
            // does to `session`.
            const QString oldId = session.id;
            DevLunchSession &next = state.lunch.newRound(state, session, request.userId);
            // Everyone still on the old channel moves to the new round.
            const QByteArray moved = QJsonDocument(
                QJsonObject { { QStringLiteral("type"), QStringLiteral("round.new") },
                    { QStringLiteral("session_id"),
                        next.id } }).toJson(QJsonDocument::Compact);
            // Sent directly because the publish list cannot express it: the message goes to the
            // old channel but names the new session. It leaves before the update on the new
            // channel, which handle sends after this handler returns.
            server.relay().hub().publish(foodSessionChannel(oldId), moved);
            publish.append(next.id);
            return snapshot(next, request);
        });

    sessionRoute("POST", "/restart", QStringLiteral("restart"),
        [&state, snapshot](DevLunchSession &session, DevRequest &request, QStringList &publish) {
            if (session.status == u"closed")
                return DevResponse::error(409, QStringLiteral("This round is closed"));
            state.lunch.restart(session, request.userId);
            publish.append(session.id);
            return snapshot(session, request);
        });

    sessionRoute("POST", "/destination", QStringLiteral("destination"),
        [&state](DevLunchSession &session, DevRequest &request, QStringList &publish) {
            const QString canteenId = request.jsonBody().value(QStringLiteral("canteen_id")).toString();
            bool known = false;
            for (const QJsonObject &canteen : state.lunch.canteens())
                known = known || canteen.value(QStringLiteral("id")).toString() == canteenId;
            // Nothing is stored or published for an id outside the canteen list.
            if (!known)
                return DevResponse::error(400, QStringLiteral("Unknown canteen"));
            // Any member may set this, and a later choice replaces the earlier one.
            session.destinationCanteenId = canteenId;
            publish.append(session.id);
            return DevResponse::json(QJsonObject { { QStringLiteral("ok"), true } });
        });

    // The routes below need no sign-in and exist only when `admin` is set.
    if (!admin)
        return;

    // Hooks: see readHooks; "bots_act" {"session_id"} lets the other members swipe and finish
    // now; "publish" {"session_id", "text"} sends raw text on a session's channel.
    router.add("POST", QStringLiteral("/__dev/food"), Access::Public, [&state, &server](DevRequest &request) {
        const QJsonObject body = request.jsonBody();
        {
            // The lock must end with this block, because actLunchBots takes the same mutex.
            // Applying the hooks first also lets one request set "today" and have the bots act on
            // that day.
            QMutexLocker lock(&state.mutex);
            readHooks(state, body);
        }
        QJsonObject answer { { QStringLiteral("ok"), true } };
        // Presence alone triggers it: {"bots_act": {}} has no session id and so covers all of
        // today's open sessions.
        if (body.contains(QStringLiteral("bots_act"))) {
            const QString id = body.value(QStringLiteral("bots_act"))
                                   .toObject()
                                   .value(QStringLiteral("session_id"))
                                   .toString();
            answer.insert(QStringLiteral("sessions"), actLunchBots(server, id));
        }
        const QJsonObject raw = body.value(QStringLiteral("publish")).toObject();
        if (!raw.isEmpty()) {
            const QString id = raw.value(QStringLiteral("session_id")).toString();
            // The text is sent as given, without a check that it is JSON, so a test can send
            // malformed messages. The hub's result is returned as "receivers".
            answer.insert(QStringLiteral("receivers"),
                server.relay().hub().publish(
                    foodSessionChannel(id), raw.value(QStringLiteral("text")).toString().toUtf8()));
        }
        return DevResponse::json(answer);
    });

    // The last lunch request as the server saw it (method, path as sent, query, body, route name).
    router.add("GET", QStringLiteral("/__dev/food"), Access::Public, [routes, &state](DevRequest &) {
        // This route goes to the router directly and not through `add`, so reading the last
        // request does not replace it.
        QMutexLocker lock(&state.mutex);
        return DevResponse::json(QJsonObject { { QStringLiteral("last"), routes->last() } });
    });
}

} // namespace qvn::dev
