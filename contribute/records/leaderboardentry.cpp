// SPDX-License-Identifier: MIT
#include "contribute/records/leaderboardentry.h"

namespace qvn {

namespace {

// Turns a leaderboard answer into rows, accepting several layouts and key names. The array of
// entries is located first; each element then starts from a row of defaults that is overwritten
// only by fields of a usable kind. A missing or mistyped field therefore never drops a row or
// shifts the positions after it.
const CJSON::Array *entriesOf(const CJSON &json)
{
    if (const CJSON::Array *items = json.asArray())
        return items;
    for (const char *key : { "all_time", "entries", "leaders", "items", "leaderboard", "top" }) {
        // The first of these keys that holds any value decides; only an array gives rows.
        if (const CJSON *value = json.member(key))
            return value->asArray();
    }
    return nullptr;
}

/// A number or a numeric text: the text's parse fails over to none.
std::optional<double> numericOf(const CJSON *value)
{
    if (!value || !(value->asNumber() || value->asString()))
        return std::nullopt;
    return value->doubleValue();
}

} // namespace

std::vector<LeaderboardEntry> LeaderboardEntry::list(const CJSON &json)
{
    std::vector<LeaderboardEntry> rows;
    const CJSON::Array *items = entriesOf(json);
    if (!items)
        return rows;
    qint64 position = 0;
    for (const CJSON &item : *items) {
        ++position;
        LeaderboardEntry row { position, QStringLiteral("Someone"), std::nullopt, std::nullopt, false };
        if (item.asObject()) {
            const CJSON *name = item.firstMember({ "display_name", "name", "username", "alias", "user" });
            // Only the first key present is considered: a display_name holding a list leaves
            // "Someone" even when "name" has text.
            if (name && (name->asNumber() || name->asString()))
                row.name = *name->stringValue();
            if (const auto rank = numericOf(item.member("rank")))
                row.rank = CJSON::truncated(*rank).value_or(position);
            if (const auto missions
                = numericOf(item.firstMember({ "missions", "missions_completed", "walks", "sessions" })))
                row.missions = CJSON::truncated(*missions);
            row.coverageM = numericOf(
                item.firstMember({ "metres_all", "coverage_m", "new_m", "meters", "metres", "distance_m" }));
            if (const CJSON *me = item.firstMember({ "is_me", "me" })) {
                // A text such as "true" is neither kind and leaves the flag false.
                if (me->asBool())
                    row.isMe = *me->asBool();
                else if (me->asNumber())
                    row.isMe = *me->asNumber() != 0;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace qvn
