// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/cjson.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace qvn {

/// One row of the contribution leaderboard.
struct LeaderboardEntry
{
    qint64 rank = 0;
    QString name; ///< "Someone" when the server gives none
    std::optional<qint64> missions;
    std::optional<double> coverageM;
    bool isMe = false;

    /// rank + "-" + name.
    [[nodiscard]] QString identity() const { return QString::number(rank) + u'-' + name; }

    /// The rows of an answer in server order: the answer itself when it is an array, else
    /// its first array under "all_time", "entries", "leaders", "items", "leaderboard", "top".
    /// Every element gives one row (a non-object one an anonymous row ranked by position).
    [[nodiscard]] static std::vector<LeaderboardEntry> list(const CJSON &json);

    friend bool operator==(const LeaderboardEntry &, const LeaderboardEntry &) = default;
};

[[nodiscard]] inline size_t qHash(const LeaderboardEntry &entry, size_t seed = 0)
{
    return qHashMulti(seed, entry.rank, entry.name, entry.missions.value_or(-1),
        entry.coverageM ? *entry.coverageM + 0.0 : -1.0, entry.isMe);
}

} // namespace qvn
