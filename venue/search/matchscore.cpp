// SPDX-License-Identifier: MIT
#include "venue/search/matchscore.h"

#include "venue/search/editdistance.h"
#include "venue/search/searchtext.h"

#include <algorithm>

namespace qvn {

namespace {

std::string withoutDots(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
    return s;
}

int budgetForLength(size_t n)
{
    // tokenMatchCost and NavSearchDB::fuzzyHits repeat these byte thresholds. If only one changes,
    // the candidates fetched and the scores given no longer agree.
    return n < 3 ? 0 : (n < 6 ? 1 : 2);
}

} // namespace

std::optional<int> tokenMatchCost(std::string_view q, std::string_view d)
{
    if (d.starts_with(q))
        return 0;
    const size_t n = q.size();
    if (n < 3)
        return std::nullopt;
    const int k = n < 6 ? 1 : 2;
    int c = boundedEditDistance(q, d, k);
    // A typo near the end of a word typed so far: compare with the document word cut to about
    // the typed length as well.
    if (n != 3 && d.size() >= n) {
        // "biblit" against "bibliothek" is 4 edits from the whole word but 1 from "bibliot", so it
        // costs 1. Three-byte tokens are left out because a cut to 2 bytes would let "hax" match
        // every word starting with "ha".
        c = std::min(c, boundedEditDistance(q, d.substr(0, n - 1), k));
        // The size tests skip cuts that would equal the whole word, which is already compared.
        if (d.size() > n)
            c = std::min(c, boundedEditDistance(q, d.substr(0, n), k));
        if (d.size() > n + 1)
            c = std::min(c, boundedEditDistance(q, d.substr(0, n + 1), k));
    }
    if (c <= k)
        return c;
    return std::nullopt;
}

bool isSplitCompound(std::string_view word, const std::vector<std::string> &tokens)
{
    if (word.size() <= 4 || tokens.size() < 2)
        return false;
    // The head keeps at least 3 bytes and the tail at least 2, hence the minimum word size of 5.
    // Both need only be prefixes: "mainbuild" fits "main building" when split after "main".
    for (size_t i = 3; i + 2 <= word.size(); ++i) {
        const std::string_view head = word.substr(0, i);
        const std::string_view tail = word.substr(i);
        for (size_t j = 0; j + 1 < tokens.size(); ++j) {
            if (std::string_view(tokens[j]).starts_with(head)
                && std::string_view(tokens[j + 1]).starts_with(tail))
                return true;
        }
    }
    return false;
}

PreparedQuery prepareQuery(const QString &query)
{
    PreparedQuery p;
    p.codeLike = looksLikeRoomCode(query);
    p.code = normalizeCode(query);
    p.looseCode = withoutDots(p.code);
    p.budget = budgetForLength(p.code.size());
    p.tokens = searchTokens(query);
    return p;
}

int codeMatchScore(const QString &query, const QStringList &candidates)
{
    return codeMatchScore(prepareQuery(query), candidates);
}

int codeMatchScore(const PreparedQuery &query, const QStringList &candidates)
{
    if (!query.codeLike)
        return 0;
    const std::string &nq = query.code;
    const std::string &lq = query.looseCode;
    const int k = query.budget;
    int best = 0;
    for (const QString &candidate : candidates) {
        const std::string nc = normalizeCode(candidate);
        if (nc.empty())
            continue;
        // Nothing scores higher, so the remaining candidates are not looked at; a dot-free match
        // has to go on, as a later candidate may still be exact.
        if (nc == nq)
            return 100;
        const std::string lc = withoutDots(nc);
        if (lc == lq) {
            best = std::max(best, 90);
            continue;
        }
        const int d = std::min(boundedEditDistance(nq, nc, k), boundedEditDistance(lq, lc, k));
        // One edit (22) beats the best text score of 20; two edits (14) fall between text costs 1
        // and 2. A budget of 0 lets nothing through here.
        if (d >= 1 && d <= k)
            best = std::max(best, d == 1 ? 22 : 14);
    }
    return best;
}

int textMatchScore(const QString &query, const QString &text)
{
    return textMatchScore(prepareQuery(query), text);
}

int textMatchScore(const PreparedQuery &query, const QString &text)
{
    const std::vector<std::string> &queryTokens = query.tokens;
    if (queryTokens.empty())
        return 0;
    const std::vector<std::string> docTokens = searchTokens(text);
    if (queryTokens.empty() || docTokens.empty())
        return 0;
    int total = 0;
    for (const std::string &q : queryTokens) {
        std::optional<int> best;
        for (const std::string &d : docTokens) {
            if (std::string_view(d).starts_with(q)) {
                best = 0;
                break;
            }
            const std::optional<int> cost = tokenMatchCost(q, d);
            if (!cost)
                continue;
            if (!best || *cost < *best)
                best = cost;
            if (*cost == 0)
                break;
        }
        // Every query word has to match. Run-together words are tried only after all single words
        // failed, and count as one edit.
        if (!best) {
            if (!isSplitCompound(q, docTokens))
                return 0;
            best = 1;
        }
        total += *best;
    }
    // Costs 0, 1 and 2 give 20, 16 and 12; from cost 4 on the score stays at 4, distinct from the
    // 0 that means no match.
    return std::max(20 - 4 * total, 4);
}

} // namespace qvn
