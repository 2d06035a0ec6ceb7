// SPDX-License-Identifier: MIT
#include "platform/mapstyle/symbolplacement.h"

#include "platform/mapstyle/collisiongrid.h"

#include <algorithm>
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

// The smallest and largest finite key (+infinity and -infinity when there is none). Out of
// line: inlined into its caller, the compiler kept the bounds in memory, a store and a reload
// on every key.
[[gnu::noinline]] std::pair<double, double> finiteRange(const std::vector<double> &keys)
{
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (const double key : keys) {
        if (std::isfinite(key)) {
            low = key < low ? key : low;
            high = key > high ? key : high;
        }
    }
    return { low, high };
}

// Placement order: ascending key, ties in the order given; a key that is not a number counts as
// +infinity (the caller maps it). Keys usually arrive sorted (often all equal), which costs one
// pass. Otherwise a bucket sort: finite keys are spread over about one bucket per candidate by
// their place between the smallest and largest finite key (a monotonic map, so buckets are in key
// order), -infinity before them and +infinity after; a stable scatter keeps the given order
// within a bucket, and each bucket is then sorted by its exact keys, by insertion while it is
// small. Typical keys (areas, ranks) leave a candidate or two per bucket, so the pass is about two
// sweeps over the keys, with no data-dependent comparisons to speak of.
std::vector<std::uint32_t> placementOrder(const std::vector<double> &keys)
{
    const std::size_t count = keys.size();
    std::vector<std::uint32_t> order(count);
    if (std::is_sorted(keys.begin(), keys.end())) {
        std::iota(order.begin(), order.end(), 0u);
        return order;
    }
    // Plain names, not a structured binding: lambdas below capture them.
    const auto finite = finiteRange(keys);
    const double low = finite.first;
    const double high = finite.second;
    const std::size_t inner = count; // buckets for finite keys
    const double range = high - low; // not finite when the keys span more than a double holds
    const double scale = std::isfinite(range) && range > 0 ? double(inner - 1) / range : 0;
    const auto bucket = [low, scale, inner](double key) -> std::size_t {
        if (key == -std::numeric_limits<double>::infinity())
            return 0;
        if (key == std::numeric_limits<double>::infinity())
            return inner + 1;
        if (scale == 0)
            return 1; // all finite keys equal, or their span overflows: key - low may too
        return 1 + std::min(std::size_t((key - low) * scale), inner - 1);
    };
    std::vector<std::uint32_t> starts(inner + 3, 0);
    std::vector<std::uint32_t> buckets(count);
    for (std::size_t i = 0; i < count; ++i) {
        buckets[i] = std::uint32_t(bucket(keys[i]));
        ++starts[buckets[i] + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t i = 0; i < count; ++i)
        order[next[buckets[i]]++] = std::uint32_t(i);
    const auto byKey = [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; };
    for (std::size_t b = 0; b + 1 < starts.size(); ++b) {
        std::uint32_t *first = order.data() + starts[b];
        std::uint32_t *last = order.data() + starts[b + 1];
        if (last - first > 32) {
            std::stable_sort(first, last, byKey);
            continue;
        }
        for (std::uint32_t *i = first + 1; i < last; ++i) {
            const std::uint32_t value = *i;
            std::uint32_t *j = i;
            for (; j > first && byKey(value, *(j - 1)); --j)
                *j = *(j - 1);
            *j = value;
        }
    }
    return order;
}

constexpr std::size_t kPrefetchAhead = 8;

// One part of a candidate as the pass needs it.
struct Part
{
    CollisionBox box;
    CollisionGrid::CellRange cells;
    bool possible = false; ///< present, a usable box, and inside the edges where that is asked
    bool tested = false; ///< must be clear of the placed boxes (no allow-overlap)
    bool blocks = false; ///< blocks later parts once shown (no ignore-placement)
};

// How a candidate's parts depend on each other.
enum class Pairing : std::uint8_t {
    independent, ///< each part shows on its own (one part only, or both optional)
    together, ///< both or neither
    textNeedsIcon, ///< the icon may show alone, the text only with the icon
    iconNeedsText, ///< the text may show alone, the icon only with the text
};

// Fills `out` in place: building a Part and copying it made the CPU reread freshly written
// bytes as one wide value, which stalled the pass more than all its collision tests.
void preparePart(Part &out, const std::optional<SymbolBox> &part, const SymbolCandidate &candidate,
    const SymbolPlacement::Options &options, const CollisionGrid *grid)
{
    if (!part)
        return;
    const std::optional<CollisionBox> box = collisionBox(*part);
    if (!box || (candidate.avoidEdges && !inside(*box, options.edges)))
        return;
    out.box = *box;
    if (grid)
        out.cells = grid->cells(*box);
    out.possible = true;
    out.tested = !part->allowOverlap;
    out.blocks = !part->ignorePlacement;
}

Pairing pairing(const SymbolCandidate &c)
{
    // Parts go together unless one may be left out.
    const bool iconWithoutText = !c.text || c.text->optional;
    const bool textWithoutIcon = !c.icon || c.icon->optional;
    if (!iconWithoutText && !textWithoutIcon)
        return Pairing::together;
    if (!textWithoutIcon)
        return Pairing::textNeedsIcon;
    if (!iconWithoutText)
        return Pairing::iconNeedsText;
    return Pairing::independent;
}

// The placed boxes, kept either in the grid or in one list tested in full.
class Placed
{
public:
    explicit Placed(const SymbolPlacement::Options &options)
        : m_pairwise(options.index == SymbolPlacement::Index::pairwise)
        , m_grid(CollisionBox { options.edges.left(), options.edges.top(), options.edges.right(),
                     options.edges.bottom() },
              options.cellSize)
    {
    }

    [[nodiscard]] const CollisionGrid *grid() const { return m_pairwise ? nullptr : &m_grid; }

    // Whether the part may show as far as the boxes placed so far go.
    [[nodiscard]] bool clear(const Part &part) const
    {
        if (!part.possible)
            return false;
        if (!part.tested)
            return true;
        if (!m_pairwise)
            return !m_grid.collides(part.box, part.cells);
        return std::none_of(
            m_list.begin(), m_list.end(), [&part](const CollisionBox &o) { return o.overlaps(part.box); });
    }

    void show(const Part &part)
    {
        if (!part.blocks)
            return;
        if (m_pairwise)
            m_list.push_back(part.box);
        else
            m_grid.insert(part.box, part.cells);
    }

private:
    bool m_pairwise;
    CollisionGrid m_grid;
    std::vector<CollisionBox> m_list;
};

} // namespace

std::vector<SymbolPlacementResult> SymbolPlacement::place(
    const std::vector<SymbolCandidate> &candidates, const Options &options)
{
    std::vector<SymbolPlacementResult> results(candidates.size());
    Placed placed(options);
    std::vector<double> keys(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const double key = candidates[i].sortKey;
        keys[i] = std::isnan(key) ? std::numeric_limits<double>::infinity() : key;
    }
    const CollisionGrid *grid = placed.grid();
    const std::vector<std::uint32_t> order = placementOrder(keys);
    for (std::size_t k = 0; k < order.size(); ++k) {
        // Sort order visits the candidates all over memory: fetch a few ahead, or the pass spends
        // a good part of its time waiting for them.
        if (k + kPrefetchAhead < order.size()) {
            const char *ahead = reinterpret_cast<const char *>(&candidates[order[k + kPrefetchAhead]]);
            for (std::size_t offset = 0; offset < sizeof(SymbolCandidate); offset += 64)
                __builtin_prefetch(ahead + offset);
            __builtin_prefetch(ahead + sizeof(SymbolCandidate) - 1);
        }
        const std::uint32_t i = order[k];
        const SymbolCandidate &c = candidates[i];
        // A part whose partner decides against it is not looked at.
        Part text, icon;
        const auto clearText = [&] {
            preparePart(text, c.text, c, options, grid);
            return placed.clear(text);
        };
        const auto clearIcon = [&] {
            preparePart(icon, c.icon, c, options, grid);
            return placed.clear(icon);
        };
        bool showText = false, showIcon = false;
        switch (pairing(c)) {
        case Pairing::independent:
            showText = clearText();
            showIcon = clearIcon();
            break;
        case Pairing::together:
            showText = showIcon = clearText() && clearIcon();
            break;
        case Pairing::textNeedsIcon:
            showIcon = clearIcon();
            showText = showIcon && clearText();
            break;
        case Pairing::iconNeedsText:
            showText = clearText();
            showIcon = showText && clearIcon();
            break;
        }
        if (showText)
            placed.show(text);
        if (showIcon)
            placed.show(icon);
        results[i] = { showText, showIcon };
    }
    return results;
}

} // namespace qvn::mapstyle
