// SPDX-License-Identifier: MIT
#include "contribute/api/contributejson.h"

#include "contribute/api/contributeapierror.h"
#include "core/apiclient.h"

#include <QJsonDocument>
#include <QUrl>

namespace qvn {

// Sends coverage and tour feedback requests through a ContributeAPI that the caller hands in. Each
// call escapes its identifiers into the path, goes through contributeJSON for the status check and
// parsing, and picks its result from the JSON. The shared_ptr is taken by value, so the interface
// outlives every suspension.
QString missionPath(const QString &missionId)
{
    return QStringLiteral("/api/v2/missions/") + APIClient::pathSegment(missionId);
}

QCoro::Task<CJSON> contributeJSON(
    QByteArray method, QString path, std::optional<QJsonObject> body, std::shared_ptr<ContributeAPI> api)
{
    ContributeAPI::Headers headers;
    std::optional<QByteArray> bytes;
    if (body) {
        bytes = QJsonDocument(*body).toJson(QJsonDocument::Compact);
        headers.insert("Content-Type", "application/json");
    }
    const ContributeAPI::Answer answer = co_await api->rawRequest(method, path, bytes, headers);
    if (answer.status < 200 || answer.status > 299)
        throw ContributeAPIError::http(answer.status, answer.body);
    // A success answer that is empty or not JSON becomes null, where ContributeAPI::requestJSON
    // throws for the latter.
    co_return CJSON::parse(answer.body).value_or(CJSON());
}

QCoro::Task<FloorCoverage> fetchCoverage(QString buildingCode, std::shared_ptr<ContributeAPI> api)
{
    // Encoding keeps the code one query value: "A&B" is sent as "A%26B" and cannot start a second
    // parameter.
    const QString path = QStringLiteral("/api/v2/coverage?building=")
        + QString::fromLatin1(QUrl::toPercentEncoding(buildingCode));
    const CJSON answer = co_await contributeJSON(QByteArray("GET"), path, std::nullopt, api);
    co_return FloorCoverage::fromJson(answer);
}

QCoro::Task<std::optional<QString>> postTourFeedback(QString missionId, QString text,
    std::optional<qint64> checkpointIndex, std::optional<QString> levelId, std::shared_ptr<ContributeAPI> api)
{
    const QString path = missionPath(missionId) + QStringLiteral("/feedback");
    // Both optional keys are always sent, as null when unset.
    const QJsonObject body { { QStringLiteral("text"), text },
        { QStringLiteral("checkpoint_index"),
            checkpointIndex ? QJsonValue(*checkpointIndex) : QJsonValue(QJsonValue::Null) },
        { QStringLiteral("level_id"), levelId ? QJsonValue(*levelId) : QJsonValue(QJsonValue::Null) } };
    const CJSON answer = co_await contributeJSON(QByteArray("POST"), path, body, api);
    co_return textOf(answer.member("id"));
}

QCoro::Task<CJSON> fetchTourFeedback(
    QString missionId, QString feedbackId, std::shared_ptr<ContributeAPI> api)
{
    // Each identifier is escaped separately, so a "/" in either adds no path level.
    const QString path
        = missionPath(missionId) + QStringLiteral("/feedback/") + APIClient::pathSegment(feedbackId);
    co_return co_await contributeJSON(QByteArray("GET"), path, std::nullopt, api);
}

} // namespace qvn
