// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/presence/presencestats.h"
#include "sharing/stats/groupstats.h"

#include <QJsonObject>

namespace qvn {

/// The statistics as JSON for `qvn-presence stats`: the records' field names as keys, days as
/// ISO 8601 UTC texts, absent optionals as null.
[[nodiscard]] QJsonObject presenceStatsJson(const PresenceStats &stats);
[[nodiscard]] QJsonObject groupStatsJson(const GroupStats &stats);

} // namespace qvn
