// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/api/contributeapi.h"
#include "contribute/records/floorcoveragelevel.h"

#include <QJsonObject>
#include <memory>
#include <optional>

namespace qvn {

// The coverage and tour-feedback calls of the contribution screens, on any ContributeAPI.
// Each holds `api` for its whole run.

/// One JSON request: a body goes as compact JSON with "Content-Type: application/json"; a
/// status outside 200–299 throws ContributeAPIError::http; a success answer that is not JSON
/// (an empty one included) is null, never a failure.
QCoro::Task<CJSON> contributeJSON(
    QByteArray method, QString path, std::optional<QJsonObject> body, std::shared_ptr<ContributeAPI> api);

/// GET "/api/v2/coverage?building=" + the code (percent-encoded as a query value, so "&" or
/// "#" cannot add to or cut the query).
QCoro::Task<FloorCoverage> fetchCoverage(QString buildingCode, std::shared_ptr<ContributeAPI> api);

/// POST "/api/v2/missions/{mission}/feedback" {"text", "checkpoint_index", "level_id"} (the
/// last two null when none): the feedback identifier ("id"), none when the answer has none.
QCoro::Task<std::optional<QString>> postTourFeedback(QString missionId, QString text,
    std::optional<qint64> checkpointIndex, std::optional<QString> levelId,
    std::shared_ptr<ContributeAPI> api);

/// GET "/api/v2/missions/{mission}/feedback/{feedback}": the verdict answer unread.
QCoro::Task<CJSON> fetchTourFeedback(
    QString missionId, QString feedbackId, std::shared_ptr<ContributeAPI> api);

/// "/api/v2/missions/" + the identifier as one path segment (see ContributeAPI::sessionPath).
[[nodiscard]] QString missionPath(const QString &missionId);

} // namespace qvn
