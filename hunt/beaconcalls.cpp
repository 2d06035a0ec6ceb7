// SPDX-License-Identifier: MIT
#include "hunt/beaconcalls.h"

#include "contribute/api/contributeapierror.h"
#include "hunt/engine/beaconquery.h"
#include "hunt/engine/hunttext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace qvn {

// Sends the beacon hunt's requests and decodes their answers. Each public call only builds a path
// and, for a POST, a JSON body, then hands both to one shared coroutine. That coroutine refuses a
// body holding a non-finite number, using the recursive check below, before it awaits the API,
// then turns a bad status or an undecodable answer into an error. No state is kept between calls.
bool jsonHoldsNonFinite(const QJsonValue &value)
{
    if (value.isDouble())
        return !std::isfinite(value.toDouble());
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::any_of(
            array.begin(), array.end(), [](const QJsonValue &v) { return jsonHoldsNonFinite(v); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return std::any_of(
            object.begin(), object.end(), [](const QJsonValue &v) { return jsonHoldsNonFinite(v); });
    }
    return false;
}

// The parameters are taken by value because a coroutine outlives the call expression: a reference
// to a caller's temporary could dangle after the first suspension.
template <typename Answer>
QCoro::Task<Answer> beaconRequest(
    std::shared_ptr<ContributeAPI> api, QByteArray method, QString path, std::optional<QJsonObject> body)
{
    ContributeAPI::Headers headers;
    std::optional<QByteArray> bytes;
    if (body) {
        // JSON has no NaN or infinity; sending null in their place would pass a made-up
        // value off as the user's.
        if (jsonHoldsNonFinite(*body))
            throw APIFailure(huntText("The request holds a number that is not finite, so it was not sent."));
        bytes = QJsonDocument(*body).toJson(QJsonDocument::Compact);
        headers.insert("Content-Type", "application/json");
    }
    const ContributeAPI::Answer answer = co_await api->rawRequest(method, path, bytes, headers);
    if (answer.status < 200 || answer.status > 299)
        throw ContributeAPIError::http(answer.status, beaconErrorDetail(answer.body).toUtf8());
    // The try block covers decoding alone, so errors thrown by the transport above are not
    // mistaken for a malformed answer.
    try {
        co_return decodeJsonBytes<Answer>(answer.body);
    } catch (const JsonDecodeError &) {
        throw ContributeAPIError::decoding(path);
    }
}

// The template's body is visible only in this .cpp, so each answer type has to be instantiated
// here and declared extern in the header. A new answer type without its line here fails at link
// time.
template QCoro::Task<BeaconHuntDTO> beaconRequest<BeaconHuntDTO>(
    std::shared_ptr<ContributeAPI>, QByteArray, QString, std::optional<QJsonObject>);
template QCoro::Task<BeaconSightingsResponseDTO> beaconRequest<BeaconSightingsResponseDTO>(
    std::shared_ptr<ContributeAPI>, QByteArray, QString, std::optional<QJsonObject>);
template QCoro::Task<BeaconPlacementResponseDTO> beaconRequest<BeaconPlacementResponseDTO>(
    std::shared_ptr<ContributeAPI>, QByteArray, QString, std::optional<QJsonObject>);
template QCoro::Task<BeaconLeaderboardDTO> beaconRequest<BeaconLeaderboardDTO>(
    std::shared_ptr<ContributeAPI>, QByteArray, QString, std::optional<QJsonObject>);

QCoro::Task<BeaconHuntDTO> beaconHunt(std::shared_ptr<ContributeAPI> api, std::optional<double> lon,
    std::optional<double> lat, std::optional<QString> level, std::optional<QString> building, qint64 limit)
{
    // A null body means that neither bytes nor a Content-Type header are set for the GET.
    return beaconRequest<BeaconHuntDTO>(std::move(api), QByteArray("GET"),
        beaconHuntPath(lon, lat, std::move(level), std::move(building), limit), std::nullopt);
}

QCoro::Task<BeaconSightingsResponseDTO> postBeaconSightings(
    std::shared_ptr<ContributeAPI> api, QString sessionId, QList<BeaconSighting> items)
{
    // All sightings travel in one body, so a single non-finite number in the JSON of one of them
    // keeps the whole batch from being sent.
    QJsonArray array;
    for (const BeaconSighting &sighting : items)
        array.append(sighting.jsonObject());
    const QJsonObject body { { QStringLiteral("session_id"), sessionId },
        { QStringLiteral("items"), array } };
    return beaconRequest<BeaconSightingsResponseDTO>(
        std::move(api), QByteArray("POST"), QStringLiteral("/api/beacons/sightings"), body);
}

QCoro::Task<BeaconPlacementResponseDTO> postBeaconPlacement(
    std::shared_ptr<ContributeAPI> api, BeaconPlacement placement)
{
    // The placement's JSON is the whole body, with no wrapper object around it as the sightings
    // have.
    return beaconRequest<BeaconPlacementResponseDTO>(std::move(api), QByteArray("POST"),
        QStringLiteral("/api/beacons/placements"), placement.jsonObject());
}

QCoro::Task<BeaconLeaderboardDTO> beaconLeaderboard(std::shared_ptr<ContributeAPI> api, QString period)
{
    return beaconRequest<BeaconLeaderboardDTO>(
        std::move(api), QByteArray("GET"), beaconLeaderboardPath(period), std::nullopt);
}

} // namespace qvn
