// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The match scores of the fuzzy search stage: how well a typed room code or typed words fit a
/// place. Pure functions over the normal forms of `venue/searchtext.h`; any thread.
namespace qvn {

/// Cost (0 to 2) of matching query token q against document token d: 0 when d begins with q;
/// otherwise the bounded edit distance to d or to d's first n-1, n, n+1 bytes (n = |q|, not
/// for n = 3), within budget 1 (n < 6) or 2. Query tokens under 3 bytes match only as prefixes.
std::optional<int> tokenMatchCost(std::string_view q, std::string_view d);

/// True when the query word runs two adjacent document tokens together ("mainbuilding").
bool isSplitCompound(std::string_view word, const std::vector<std::string> &tokens);

/// The query side of the two scores, computed once when one query is scored against many texts.
struct PreparedQuery
{
    bool codeLike = false; ///< `looksLikeRoomCode` of the query
    std::string code; ///< `normalizeCode` of the query
    std::string looseCode; ///< the code without dots
    int budget = 0; ///< edit budget for the code: 0 under 3 bytes, 1 under 6, else 2
    std::vector<std::string> tokens; ///< `searchTokens` of the query
};

PreparedQuery prepareQuery(const QString &query);

/// 100 when a candidate has the query's room-code normal form, 90 when equal ignoring dots,
/// 22 or 14 for one or two edits, else 0 (also when the query does not look like a room code).
int codeMatchScore(const QString &query, const QStringList &candidates);
int codeMatchScore(const PreparedQuery &query, const QStringList &candidates);

/// 0 when some query word matches no word of the text, else max(20 - 4 x total cost, 4).
int textMatchScore(const QString &query, const QString &text);
int textMatchScore(const PreparedQuery &query, const QString &text);

} // namespace qvn
