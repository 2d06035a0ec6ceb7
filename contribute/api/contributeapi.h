// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/cjson.h"
#include "contribute/records/contributemission.h"
#include "contribute/records/leaderboardentry.h"
#include "contribute/records/positionsnapshot.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <optional>
#include <set>
#include <vector>

namespace qvn {

/// The one door through which the map contribution reaches its server. An implementation
/// gives one raw HTTP request (`rawRequest`) with its own address rule and authentication;
/// every contribution call is written once on top of it, so all implementations send the
/// same paths, bodies and headers and read answers alike.
///
/// Failures are thrown: ContributeAPIError (a status outside 200–299, an unreadable success
/// answer), the implementation's transport errors unchanged, QVNAPIError::badURL for an
/// identifier that cannot be a path segment (nothing is sent then). No call retries.
///
/// Threads: calls are coroutines on the thread that makes them (the main thread in the app);
/// an implementation keeps no state the calls change, so several may run at once. The caller
/// keeps the object alive until its calls end (hold it in a shared_ptr).
class ContributeAPI
{
public:
    using Headers = QMap<QByteArray, QByteArray>;

    /// One raw answer: the body and the HTTP status (0 when the answer was not HTTP).
    struct Answer
    {
        QByteArray body;
        int status = 0;
    };

    /// What a walk is planned for.
    struct PlanRequest
    {
        std::optional<QString> levelOverride;
        std::optional<PositionSnapshot> position;
        std::optional<std::pair<double, double>> latLon; ///< degrees: latitude, longitude
        qint64 minutes = 10;
        bool ar = false;
        bool stepFree = false;
        std::optional<QString> toLevel;
    };

    /// A planned walk, or a message telling why there is none.
    struct Plan
    {
        std::optional<ContributeMission> mission;
        std::optional<QString> message;
    };

    virtual ~ContributeAPI() = default;

    /// Sends one request: `path` begins with "/" and may carry a "?query"; `headers` are set
    /// last and replace same-named ones. Any status is returned, never judged.
    virtual QCoro::Task<Answer> rawRequest(
        QByteArray method, QString path, std::optional<QByteArray> body, Headers headers)
        = 0;

    /// A JSON request: with a body, compact JSON and "Content-Type: application/json".
    /// A 2xx answer with an empty body is null; one that is not JSON fails as `decoding` of
    /// the path.
    QCoro::Task<CJSON> requestJSON(QByteArray method, QString path, std::optional<QJsonObject> body);

    /// PUT "/api/v2/sessions/{id}" {"mission_id", "kind": "walk", "level_id", "level",
    /// "meta"}: the chunk numbers the server holds already. 404 and 405 (no such endpoint),
    /// and a success answer without a readable "chunks" array, give none.
    QCoro::Task<std::set<qint64>> putSession(QString sessionId, std::optional<QString> missionId,
        std::optional<QString> levelId, QJsonObject meta);
    /// PUT ".../chunks/{seq}" with the gzip bytes as stored; 409 (held already) succeeds.
    QCoro::Task<void> putChunk(QString sessionId, qint64 seq, QByteArray bytes);
    /// POST ".../finish": the answer unread.
    QCoro::Task<CJSON> finishSession(QString sessionId, QJsonObject body);
    /// POST "/api/v2/missions/plan": the walk under "mission" (or the answer itself), else a
    /// message ("message", "detail", or "No walk available right now.").
    QCoro::Task<Plan> planMission(PlanRequest request);
    /// POST "/api/v2/blocked" with the report unchanged: the answer unread.
    QCoro::Task<CJSON> reportBlocked(QJsonObject report);
    /// GET "/api/v2/leaderboard": the rows.
    QCoro::Task<std::vector<LeaderboardEntry>> leaderboard();

    /// "/api/v2/sessions/" + the identifier as one path segment (APIClient::pathSegment's
    /// rule: percent-encoded, so "/", "?" and "#" stay inside it; a UUID passes unchanged).
    /// Throws QVNAPIError::badURL for an empty, "." or ".." identifier.
    [[nodiscard]] static QString sessionPath(const QString &sessionId);
    /// The plan request's body.
    [[nodiscard]] static QJsonObject planBody(const PlanRequest &request);
};

} // namespace qvn
