// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qvn {

/// A gram index over a list of UTF-8 terms that finds the terms within a small edit distance
/// of a query. Grams are the runs of 3 Unicode scalars of "#" + text; one edit destroys at most
/// 4 of a text's distinct grams, so a term within k edits shares at least |grams(q)| - 4k of the
/// query's grams. A plain value: build once, then search from any number of threads.
class FuzzyTermIndex
{
public:
    /// One search result: the term's position in `terms()` and its edit distance to the query.
    struct Match
    {
        int term = 0;
        int distance = 0;
        friend bool operator==(const Match &, const Match &) = default;
    };

    /// An index over the terms, in order (term index i is terms[i]). No normalisation here.
    static FuzzyTermIndex build(std::vector<std::string> terms);

    /// The terms within `k` edits (optimal string alignment over UTF-8 bytes) of the query that
    /// share enough grams, best gram overlap first, equal overlaps by term index; at most
    /// `limit` of them. Empty when k < 1 or the query has no grams.
    std::vector<Match> search(std::string_view query, int k, int limit) const;

    /// The gram set of a text: every run of 3 scalars of "#" + text, as UTF-8.
    static std::set<std::string> grams(std::string_view text);

    const std::vector<std::string> &terms() const { return m_terms; }

private:
    static std::vector<uint64_t> gramKeys(std::string_view text);

    std::vector<std::string> m_terms;
    std::unordered_map<uint64_t, std::vector<int>> m_post; ///< gram → ascending term indices
};

} // namespace qvn
