// SPDX-License-Identifier: MIT
// The open list of the route search (NavGraph::search), for that search only: its items and
// the priority queue that orders them. Single-threaded; one per running search.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvn::route {

struct HeapItem
{
    double f;
    double g;
    std::int32_t node;
    std::int32_t edge;
    std::int32_t state;
    std::int32_t slot;
};

// The open list: a d-ary min-heap ordered by f, g, node, edge, state (the slot takes no part).
//
// No two items are ever equal in that order (an item is only pushed for a state with a strictly
// lower g than any item pushed for it before, and items of different states differ in node or
// state), so the pop sequence is fully determined by the order and any correct priority queue
// yields the same search. That leaves the heap free to be fast:
// - eight children per node keep the tree shallow (a pop's walk down is a chain of dependent
//   loads, one per level);
// - f is kept as an unsigned integer with the same order (`orderKey`), in an array of its own, so
//   the eight children of a node are 64 contiguous bytes compared with integer instructions;
// - a pop picks the smallest child by that key in a tournament of conditional moves instead of
//   branches (the comparisons are unpredictable; mispredicting them cost more than anything
//   else in the search) and falls back to the full order only when two children tie on f;
// - a pop walks the hole left by the root down to a leaf and then sifts the last item up from
//   there (it almost never climbs), which saves a comparison per level.
class OpenList
{
public:
    OpenList()
    {
        m_key.reserve(4096);
        m_rest.reserve(4096);
    }
    [[nodiscard]] bool empty() const { return m_key.empty(); }
    /// Node of the item that the next pop returns; the list must not be empty.
    [[nodiscard]] std::int32_t topNode() const { return m_rest.front().node; }
    [[nodiscard]] std::int32_t topSlot() const { return m_rest.front().slot; }
    void clear()
    {
        m_key.clear();
        m_rest.clear();
    }

    [[gnu::always_inline]] void push(const HeapItem &item)
    {
        const std::uint64_t key = orderKey(item.f);
        const Rest rest { item.g, item.node, item.edge, item.state, item.slot };
        std::size_t i = m_key.size();
        m_key.push_back(key);
        m_rest.push_back(rest);
        while (i > 0) {
            const std::size_t parent = (i - 1) / kArity;
            if (!before(key, rest, parent))
                break;
            moveTo(i, parent);
            i = parent;
        }
        m_key[i] = key;
        m_rest[i] = rest;
    }

    HeapItem pop()
    {
        const Rest &r = m_rest.front();
        const HeapItem top { valueOf(m_key.front()), r.g, r.node, r.edge, r.state, r.slot };
        const std::uint64_t lastKey = m_key.back();
        const Rest last = m_rest.back();
        m_key.pop_back();
        m_rest.pop_back();
        const std::size_t n = m_key.size();
        if (n == 0)
            return top;
        // Walk the hole down along the smallest children ...
        std::size_t hole = 0;
        for (;;) {
            const std::size_t first = kArity * hole + 1;
            if (first >= n)
                break;
            const std::size_t child = first + kArity <= n ? smallestOfAll(first) : smallestOfFew(first, n);
            moveTo(hole, child);
            hole = child;
        }
        // ... and put the last item there, sifting it up while it orders before its parent.
        while (hole > 0) {
            const std::size_t parent = (hole - 1) / kArity;
            if (!before(lastKey, last, parent))
                break;
            moveTo(hole, parent);
            hole = parent;
        }
        m_key[hole] = lastKey;
        m_rest[hole] = last;
        return top;
    }

private:
    static constexpr std::size_t kArity = 8; // a power of two, for the tournament

    struct Rest
    {
        double g;
        std::int32_t node;
        std::int32_t edge;
        std::int32_t state;
        std::int32_t slot;
    };

    // An unsigned integer that orders as the double does: the bits of a non-negative value with
    // the sign bit set, those of a negative value inverted; −0 is first made +0 (they are equal
    // as doubles). f is never NaN: costs and heuristics are finite sums of finite graph data.
    [[nodiscard]] static std::uint64_t orderKey(double f)
    {
        const auto bits = std::bit_cast<std::uint64_t>(f + 0.0);
        const std::uint64_t flip = std::uint64_t(std::int64_t(bits) >> 63) | (std::uint64_t(1) << 63);
        return bits ^ flip;
    }

    [[nodiscard]] static double valueOf(std::uint64_t key)
    {
        const std::uint64_t flip = (key >> 63) ? (std::uint64_t(1) << 63) : ~std::uint64_t(0);
        return std::bit_cast<double>(key ^ flip);
    }

    void moveTo(std::size_t to, std::size_t from)
    {
        m_key[to] = m_key[from];
        m_rest[to] = m_rest[from];
    }

    // Whether the item (key, r) orders before the item at index j.
    [[nodiscard]] bool before(std::uint64_t key, const Rest &r, std::size_t j) const
    {
        const std::uint64_t kj = m_key[j];
        if (key != kj)
            return key < kj;
        const Rest &b = m_rest[j];
        if (r.g != b.g)
            return r.g < b.g;
        if (r.node != b.node)
            return r.node < b.node;
        if (r.edge != b.edge)
            return r.edge < b.edge;
        return r.state < b.state;
    }

    // The smallest of the kArity children from `first`: by key alone, in a tournament of
    // conditional moves, unless two of them tie on it (then the full order decides). Two equal
    // smallest keys always meet in the tournament, so the tie test sees them.
    [[nodiscard]] std::size_t smallestOfAll(std::size_t first) const
    {
        const std::uint64_t *k = m_key.data() + first;
        std::uint64_t m[kArity];
        std::size_t c[kArity];
        for (std::size_t i = 0; i < kArity; ++i) {
            m[i] = k[i];
            c[i] = i;
        }
        bool tie = false;
        for (std::size_t w = kArity; w > 1; w /= 2)
            for (std::size_t i = 0; i < w / 2; ++i) {
                const std::uint64_t a = m[2 * i], b = m[2 * i + 1];
                tie |= a == b;
                const bool lt = b < a;
                c[i] = lt ? c[2 * i + 1] : c[2 * i];
                m[i] = lt ? b : a;
            }
        if (tie) [[unlikely]]
            return smallestOfFew(first, first + kArity);
        return first + c[0];
    }

    [[nodiscard]] std::size_t smallestOfFew(std::size_t first, std::size_t end) const
    {
        std::size_t child = first;
        for (std::size_t c = first + 1; c < end; ++c)
            if (before(m_key[c], m_rest[c], child))
                child = c;
        return child;
    }

    std::vector<std::uint64_t> m_key;
    std::vector<Rest> m_rest;
};

} // namespace qvn::route
