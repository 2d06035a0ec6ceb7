// SPDX-License-Identifier: MIT
#pragma once

// The beacon hunt's four server calls, written once over any ContributeAPI.
//
// Every call goes through `beaconRequest`: a body goes as compact JSON with
// "Content-Type: application/json" (a body holding a number that is not finite is refused
// with an APIFailure saying so, and nothing is sent); a status outside
// 200–299 (0 included) throws ContributeAPIError::http with `beaconErrorDetail` of the answer;
// a success answer that is empty, not JSON, lacks a required field or has a wrongly typed
// one throws ContributeAPIError::decoding with the path and query; transport failures pass
// unchanged. Nothing is retried.
//
// Threads: coroutines on the thread that calls them; each holds `api` for its whole run.

#include "contribute/api/contributeapi.h"
#include "hunt/engine/beaconhuntrecords.h"
#include "hunt/engine/beaconplacement.h"
#include "hunt/engine/beaconsighting.h"

#include <QJsonObject>
#include <memory>

namespace qvn {

/// GET "/api/beacons/hunt" near a position (see beaconHuntPath).
QCoro::Task<BeaconHuntDTO> beaconHunt(std::shared_ptr<ContributeAPI> api, std::optional<double> lon,
    std::optional<double> lat, std::optional<QString> level, std::optional<QString> building, qint64 limit);

/// POST "/api/beacons/sightings" {"session_id", "items"}: the sightings in the order given.
QCoro::Task<BeaconSightingsResponseDTO> postBeaconSightings(
    std::shared_ptr<ContributeAPI> api, QString sessionId, QList<BeaconSighting> items);

/// POST "/api/beacons/placements" with the placement's body.
QCoro::Task<BeaconPlacementResponseDTO> postBeaconPlacement(
    std::shared_ptr<ContributeAPI> api, BeaconPlacement placement);

/// GET "/api/beacons/leaderboard?period=" ("day", "week" or "all").
QCoro::Task<BeaconLeaderboardDTO> beaconLeaderboard(std::shared_ptr<ContributeAPI> api, QString period);

/// Whether a JSON value holds, at any depth, a number that is not finite.
[[nodiscard]] bool jsonHoldsNonFinite(const QJsonValue &value);

/// The one request routine of the four calls.
template <typename Answer>
QCoro::Task<Answer> beaconRequest(
    std::shared_ptr<ContributeAPI> api, QByteArray method, QString path, std::optional<QJsonObject> body);

extern template QCoro::Task<BeaconHuntDTO> beaconRequest<BeaconHuntDTO>(
    std::shared_ptr<ContributeAPI>, QByteArray, QString, std::optional<QJsonObject>);
extern template QCoro::Task<BeaconSightingsResponseDTO> beaconRequest<BeaconSightingsResponseDTO>(
    std::shared_ptr<ContributeAPI>, QByteArray, QString, std::optional<QJsonObject>);
extern template QCoro::Task<BeaconPlacementResponseDTO> beaconRequest<BeaconPlacementResponseDTO>(
    std::shared_ptr<ContributeAPI>, QByteArray, QString, std::optional<QJsonObject>);
extern template QCoro::Task<BeaconLeaderboardDTO> beaconRequest<BeaconLeaderboardDTO>(
    std::shared_ptr<ContributeAPI>, QByteArray, QString, std::optional<QJsonObject>);

} // namespace qvn
