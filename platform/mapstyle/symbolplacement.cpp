// SPDX-License-Identifier: MIT
#include "platform/mapstyle/symbolplacement.h"

#include "platform/mapstyle/collisiongrid.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

namespace qvn::mapstyle {

namespace {

// The part's padded box, or none when the box is not finite or has no positive size.
std::optional<CollisionBox> collisionBox(const SymbolBox &part)
{
    const double pad = std::isfinite(part.padding) ? part.padding : 0;
    const double x = part.rect.x(), y = part.rect.y(), width = part.rect.width(), height = part.rect.height();
    const CollisionBox box { x - pad, y - pad, x + width + pad, y + height + pad };
    const bool finite
        = std::isfinite(box.x1) && std::isfinite(box.y1) && std::isfinite(box.x2) && std::isfinite(box.y2);
    if (!finite || !(width > 0) || !(height > 0) || !(box.x2 > box.x1) || !(box.y2 > box.y1))
        return std::nullopt;
    return box;
}

bool inside(const CollisionBox &box, const QRectF &edges)
{
    return box.x1 >= edges.left() && box.x2 <= edges.right() && box.y1 >= edges.top()
        && box.y2 <= edges.bottom();
}

// The placed boxes, kept either in the grid or in one list tested in full.
class Placed
{
public:
    Placed(const SymbolPlacement::Options &options)
        : m_pairwise(options.index == SymbolPlacement::Index::pairwise)
        , m_grid(CollisionBox { options.edges.left(), options.edges.top(), options.edges.right(),
                     options.edges.bottom() },
              options.cellSize)
    {
    }

    [[nodiscard]] bool collides(const CollisionBox &box) const
    {
        if (!m_pairwise)
            return m_grid.collides(box);
        return std::any_of(
            m_list.begin(), m_list.end(), [&box](const CollisionBox &o) { return o.overlaps(box); });
    }

    void insert(const CollisionBox &box)
    {
        if (m_pairwise)
            m_list.push_back(box);
        else
            m_grid.insert(box);
    }

private:
    bool m_pairwise;
    CollisionGrid m_grid;
    std::vector<CollisionBox> m_list;
};

// A float's bits as an unsigned integer that sorts like the float; -0 and +0 are one key.
std::uint32_t orderedBits(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value == 0 ? 0.0f : value);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Sorts (key << 32 | index) values by their key half, keeping the given order of equal keys:
// a least-significant-digit radix sort, one byte at a time, skipping bytes all keys share.
// Unlike a comparison sort it takes no data-dependent branches, which is what a pass over a few
// thousand labels would otherwise spend most of its time on.
void radixSortByKey(std::vector<std::uint64_t> &values)
{
    std::vector<std::uint64_t> scratch(values.size());
    std::array<std::array<std::uint32_t, 256>, 4> counts {};
    for (const std::uint64_t v : values) {
        for (int digit = 0; digit < 4; ++digit)
            ++counts[digit][(v >> (32 + 8 * digit)) & 0xff];
    }
    for (int digit = 0; digit < 4; ++digit) {
        std::array<std::uint32_t, 256> &count = counts[digit];
        if (std::find(count.begin(), count.end(), std::uint32_t(values.size())) != count.end())
            continue; // every key has the same byte here
        std::uint32_t offset = 0;
        for (std::uint32_t &c : count)
            offset += std::exchange(c, offset);
        for (const std::uint64_t v : values)
            scratch[count[(v >> (32 + 8 * digit)) & 0xff]++] = v;
        values.swap(scratch);
    }
}

// Placement order: ascending key, ties in the order given; a key that is not a number counts as
// +infinity. Keys usually arrive sorted (often all equal), which costs one pass. Otherwise the
// keys are sorted rounded to float; rounding keeps the order of distinct floats, and the rare
// runs that distinct doubles share one float in are sorted again exactly.
std::vector<std::uint32_t> placementOrder(const std::vector<SymbolCandidate> &candidates)
{
    const std::size_t count = candidates.size();
    std::vector<double> keys(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double key = candidates[i].sortKey;
        keys[i] = std::isnan(key) ? std::numeric_limits<double>::infinity() : key;
    }
    std::vector<std::uint32_t> order(count);
    if (std::is_sorted(keys.begin(), keys.end())) {
        std::iota(order.begin(), order.end(), 0u);
        return order;
    }
    std::vector<std::uint64_t> packed(count);
    for (std::size_t i = 0; i < count; ++i)
        packed[i] = std::uint64_t(orderedBits(float(keys[i]))) << 32 | std::uint32_t(i);
    radixSortByKey(packed);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = std::uint32_t(packed[i]);
    for (std::size_t begin = 0; begin < count;) {
        std::size_t end = begin + 1;
        while (end < count && packed[end] >> 32 == packed[begin] >> 32)
            ++end;
        if (end - begin > 1) {
            std::stable_sort(order.begin() + std::ptrdiff_t(begin), order.begin() + std::ptrdiff_t(end),
                [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        }
        begin = end;
    }
    return order;
}

} // namespace

std::vector<SymbolPlacementResult> SymbolPlacement::place(
    const std::vector<SymbolCandidate> &candidates, const Options &options)
{
    std::vector<SymbolPlacementResult> results(candidates.size());
    Placed placed(options);
    for (const std::uint32_t i : placementOrder(candidates)) {
        const SymbolCandidate &candidate = candidates[i];
        const std::optional<CollisionBox> textBox
            = candidate.text ? collisionBox(*candidate.text) : std::nullopt;
        const std::optional<CollisionBox> iconBox
            = candidate.icon ? collisionBox(*candidate.icon) : std::nullopt;
        const auto fits = [&](const std::optional<CollisionBox> &box, const SymbolBox &part) {
            if (!box)
                return false;
            if (candidate.avoidEdges && !inside(*box, options.edges))
                return false;
            return part.allowOverlap || !placed.collides(*box);
        };
        bool showText = candidate.text && fits(textBox, *candidate.text);
        bool showIcon = candidate.icon && fits(iconBox, *candidate.icon);

        // Parts go together unless one may be left out.
        const bool iconWithoutText = !candidate.text || candidate.text->optional;
        const bool textWithoutIcon = !candidate.icon || candidate.icon->optional;
        if (!iconWithoutText && !textWithoutIcon) {
            showText = showIcon = showText && showIcon;
        } else if (!textWithoutIcon) {
            showText = showText && showIcon;
        } else if (!iconWithoutText) {
            showIcon = showIcon && showText;
        }

        if (showText && !candidate.text->ignorePlacement)
            placed.insert(*textBox);
        if (showIcon && !candidate.icon->ignorePlacement)
            placed.insert(*iconBox);
        results[i] = { showText, showIcon };
    }
    return results;
}

} // namespace qvn::mapstyle
