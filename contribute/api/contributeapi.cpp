// SPDX-License-Identifier: MIT
#include "contribute/api/contributeapi.h"

#include "contribute/api/contributeapierror.h"
#include "core/apiclient.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace qvn {

namespace {

// Builds the path, JSON body and headers of each contribution call, sends them through the virtual
// rawRequest and turns the answer into records. Calls go through requestJSON, which throws on a
// status outside 200–299, except putSession and putChunk: these use rawRequest directly because
// they accept certain error statuses as normal outcomes. Nothing is kept between calls, and the
// coroutines take their arguments by value, so a suspended call holds its own copies.
const QByteArray kContentType = "Content-Type";
const QByteArray kJsonType = "application/json";

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A missing text becomes an explicit JSON null, so the key stays in the body instead of vanishing.
QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

bool succeeded(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

QString ContributeAPI::sessionPath(const QString &sessionId)
{
    return QStringLiteral("/api/v2/sessions/") + APIClient::pathSegment(sessionId);
}

QCoro::Task<CJSON> ContributeAPI::requestJSON(
    QByteArray method, QString path, std::optional<QJsonObject> body)
{
    Headers headers;
    std::optional<QByteArray> bytes;
    if (body) {
        bytes = compact(*body);
        headers.insert(kContentType, kJsonType);
    }
    const Answer answer = co_await rawRequest(method, path, bytes, headers);
    if (!succeeded(answer.status))
        throw ContributeAPIError::http(answer.status, answer.body);
    // Checked before parsing, because an empty text is not valid JSON and would otherwise count as
    // a decoding failure.
    if (answer.body.isEmpty())
        co_return CJSON();
    auto json = CJSON::parse(answer.body);
    if (!json)
        throw ContributeAPIError::decoding(path);
    co_return std::move(*json);
}

QCoro::Task<std::set<qint64>> ContributeAPI::putSession(
    QString sessionId, std::optional<QString> missionId, std::optional<QString> levelId, QJsonObject meta)
{
    const QString path = sessionPath(sessionId);
    const QJsonObject body { { QStringLiteral("mission_id"), orNull(missionId) },
        { QStringLiteral("kind"), QStringLiteral("walk") }, { QStringLiteral("level_id"), orNull(levelId) },
        { QStringLiteral("level"), orNull(levelId) }, { QStringLiteral("meta"), meta } };
    Headers headers;
    headers.insert(kContentType, kJsonType);
    const Answer answer = co_await rawRequest(QByteArray("PUT"), path, compact(body), headers);
    std::set<qint64> held;
    // Must come before the general status check, which would throw for both; the empty set tells
    // the caller that no chunk is known to be held.
    if (answer.status == 404 || answer.status == 405)
        co_return held;
    if (!succeeded(answer.status))
        throw ContributeAPIError::http(answer.status, answer.body);
    // Unlike requestJSON, an unreadable success answer does not throw here; it ends in the same
    // empty set as a missing "chunks".
    const auto json = CJSON::parse(answer.body);
    const CJSON *chunks = json ? json->member("chunks") : nullptr;
    if (!chunks || !chunks->asArray())
        co_return held;
    for (const CJSON &item : *chunks->asArray()) {
        // Only numbers and strings reach intValue, so null, true or a nested object never counts
        // as a chunk number.
        if (!item.asNumber() && !item.asString())
            continue;
        // Items without an integer value are dropped and duplicates collapse: [3, "x", 3, 5] gives
        // {3, 5}.
        if (const auto n = item.intValue())
            held.insert(*n);
    }
    co_return held;
}

QCoro::Task<void> ContributeAPI::putChunk(QString sessionId, qint64 seq, QByteArray bytes)
{
    const QString path = sessionPath(sessionId) + QStringLiteral("/chunks/") + QString::number(seq);
    Headers headers;
    headers.insert(kContentType, kJsonType);
    // Nothing here compresses, so the caller must pass bytes that are gzip already.
    headers.insert("Content-Encoding", "gzip");
    const Answer answer = co_await rawRequest(QByteArray("PUT"), path, bytes, headers);
    // Sending a chunk again after a lost answer may meet 409 and still ends normally, while 413 or
    // 503 throws.
    if (!succeeded(answer.status) && answer.status != 409)
        throw ContributeAPIError::http(answer.status, answer.body);
}

QCoro::Task<CJSON> ContributeAPI::finishSession(QString sessionId, QJsonObject body)
{
    co_return co_await requestJSON(
        QByteArray("POST"), sessionPath(sessionId) + QStringLiteral("/finish"), body);
}

QJsonObject ContributeAPI::planBody(const PlanRequest &request)
{
    QJsonObject body;
    // An override wins over the position's level, and "auto" is sent when both are missing.
    // value_or evaluates its argument even when the override is set, so the inner test for a
    // position is always needed.
    body.insert(QStringLiteral("level"),
        request.levelOverride.value_or(
            request.position ? request.position->levelId : QStringLiteral("auto")));
    body.insert(QStringLiteral("minutes"), request.minutes);
    body.insert(QStringLiteral("ar"), request.ar);
    body.insert(QStringLiteral("step_free"), request.stepFree);
    if (request.toLevel)
        body.insert(QStringLiteral("to_level"), *request.toLevel);
    // A position takes precedence: latLon is ignored when both are given. With neither, the body
    // carries no "near", "lat" or "lon".
    if (const auto &position = request.position) {
        body.insert(QStringLiteral("near"),
            QJsonObject { { QStringLiteral("level"), position->levelId },
                { QStringLiteral("x"), position->x }, { QStringLiteral("y"), position->y },
                { QStringLiteral("spread_m"), position->spreadM } });
        body.insert(QStringLiteral("lat"), position->lat);
        body.insert(QStringLiteral("lon"), position->lon);
    } else if (request.latLon) {
        body.insert(QStringLiteral("lat"), request.latLon->first);
        body.insert(QStringLiteral("lon"), request.latLon->second);
    }
    return body;
}

QCoro::Task<ContributeAPI::Plan> ContributeAPI::planMission(PlanRequest request)
{
    const CJSON answer = co_await requestJSON(
        QByteArray("POST"), QStringLiteral("/api/v2/missions/plan"), planBody(request));
    // Accepts both {"mission": {...}} and a bare mission object. Once "mission" is present only
    // that member is tried, so an unreadable one leads to the message below.
    const CJSON *inner = answer.member("mission");
    if (auto mission = ContributeMission::fromJson(inner ? *inner : answer))
        co_return Plan { std::move(mission), std::nullopt };
    const auto message = textOf(answer.member("message"));
    // "detail" is read only when "message" gives no text, and the translated default only when
    // both fail, so a Plan without a mission always has a message.
    co_return Plan { std::nullopt,
        message
            ? message
            : textOf(answer.member("detail"))
                  .value_or(QCoreApplication::translate("ContributeAPI", "No walk available right now.")) };
}

QCoro::Task<CJSON> ContributeAPI::reportBlocked(QJsonObject report)
{
    co_return co_await requestJSON(QByteArray("POST"), QStringLiteral("/api/v2/blocked"), report);
}

QCoro::Task<std::vector<LeaderboardEntry>> ContributeAPI::leaderboard()
{
    const CJSON answer
        = co_await requestJSON(QByteArray("GET"), QStringLiteral("/api/v2/leaderboard"), std::nullopt);
    co_return LeaderboardEntry::list(answer);
}

} // namespace qvn
