// SPDX-License-Identifier: MIT
#include "venue/search/fuzzytermindex.h"

#include "venue/search/editdistance.h"

#include <algorithm>

namespace qvn {

namespace {

// Decodes UTF-8 leniently: every byte that does not start a well-formed sequence reads as
// U+FFFD, so any byte string has a defined gram set.
std::vector<uint32_t> scalars(std::string_view text)
{
    std::vector<uint32_t> out;
    // The spare slot is for the "#" that gramKeys inserts at the front, so that insert needs no
    // reallocation.
    out.reserve(text.size() + 1);
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        int len = 0;
        uint32_t cp = 0;
        uint32_t min = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
            min = 0x10000;
        }
        // The length is checked before the continuation bytes are read, so a sequence cut off at
        // the end never reads past it. A stray continuation byte leaves len at 0 and fails here
        // too.
        bool ok = len > 0 && i + size_t(len) <= n;
        for (int j = 1; ok && j < len; ++j) {
            if ((s[i + size_t(j)] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + size_t(j)] & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below its minimum of 0x80), surrogates and
        // values above U+10FFFF.
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        out.push_back(ok ? cp : 0xFFFD);
        // A bad sequence consumes one byte only, so what follows is still decoded: E2 41 gives
        // U+FFFD, then "A".
        i += ok ? size_t(len) : 1;
    }
    return out;
}

void appendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// A scalar needs 21 bits, so a gram packs into one 64-bit key.
uint64_t packGram(uint32_t a, uint32_t b, uint32_t c)
{
    // The first scalar sits in bits 42 and up, the second in bits 21 to 41, the third in bits 0 to
    // 20. grams() unpacks with the same shifts, so both must change together.
    return (uint64_t(a) << 42) | (uint64_t(b) << 21) | uint64_t(c);
}

} // namespace

std::vector<uint64_t> FuzzyTermIndex::gramKeys(std::string_view text)
{
    std::vector<uint32_t> s = scalars(text);
    // The mark ties the first gram to the start of the text and lets two scalars form a gram: "ab"
    // gives "#ab". A text of one scalar or none has no gram, so it can neither be found nor find
    // anything.
    s.insert(s.begin(), uint32_t('#'));
    std::vector<uint64_t> keys;
    if (s.size() < 3)
        return keys;
    keys.reserve(s.size() - 2);
    for (size_t i = 0; i + 2 < s.size(); ++i)
        keys.push_back(packGram(s[i], s[i + 1], s[i + 2]));
    // Duplicates must go: build() then lists a term once per gram, and search() counts distinct
    // grams, which its threshold relies on.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

std::set<std::string> FuzzyTermIndex::grams(std::string_view text)
{
    std::set<std::string> out;
    for (uint64_t key : gramKeys(text)) {
        std::string gram;
        appendUtf8(gram, uint32_t(key >> 42));
        appendUtf8(gram, uint32_t((key >> 21) & 0x1FFFFF));
        appendUtf8(gram, uint32_t(key & 0x1FFFFF));
        out.insert(std::move(gram));
    }
    return out;
}

FuzzyTermIndex FuzzyTermIndex::build(std::vector<std::string> terms)
{
    FuzzyTermIndex index;
    index.m_terms = std::move(terms);
    // Reads the terms from the index, since the parameter has been moved from. Going upwards keeps
    // each posting list ascending.
    for (size_t i = 0; i < index.m_terms.size(); ++i) {
        for (uint64_t key : gramKeys(index.m_terms[i]))
            index.m_post[key].push_back(int(i));
    }
    return index;
}

std::vector<FuzzyTermIndex::Match> FuzzyTermIndex::search(std::string_view query, int k, int limit) const
{
    std::vector<Match> result;
    // With k below 1 even an identical term is not returned; callers have to find exact matches by
    // other means.
    if (k < 1 || limit <= 0)
        return result;
    const std::vector<uint64_t> queryGrams = gramKeys(query);
    // Shared-gram counts of every term that shares at least one gram; a flat array indexed by
    // term (posting lists of common grams are long, so this beats a hash map by far).
    std::vector<uint32_t> shared(m_terms.size(), 0);
    std::vector<int> touched;
    for (uint64_t key : queryGrams) {
        const auto it = m_post.find(key);
        if (it == m_post.end())
            continue;
        for (int term : it->second) {
            // The old count is 0 only on the first shared gram, so a term enters the touched list
            // once and the later steps need not scan all terms.
            if (shared[size_t(term)]++ == 0)
                touched.push_back(term);
        }
    }
    // "bibliothek" has 9 grams, so k = 1 demands 5 shared ones and k = 2 demands 1. The floor of 1
    // matters for short queries: "ab" does not find "xb" at k = 1, because they share no gram.
    const int minShared = std::max(int(queryGrams.size()) - 4 * k, 1);
    std::vector<std::pair<int, int>> ordered; // (term, count)
    for (int term : touched) {
        const int count = shared[size_t(term)];
        if (count >= minShared)
            ordered.emplace_back(term, count);
    }
    // Touched terms arrive in posting-list order; the tie-break on the term index makes the order,
    // and so what the limit cuts off, well defined.
    std::sort(ordered.begin(), ordered.end(), [](const auto &x, const auto &y) {
        return x.second != y.second ? x.second > y.second : x.first < y.first;
    });
    for (const auto &[term, count] : ordered) {
        // Only accepted matches count towards the limit. The result stays in overlap order, so a
        // later match may have a smaller distance than an earlier one.
        if (int(result.size()) >= limit)
            break;
        const int d = boundedEditDistance(query, m_terms[size_t(term)], k);
        if (d <= k)
            result.push_back({ term, d });
    }
    return result;
}

} // namespace qvn
