// SPDX-License-Identifier: MIT
#include "platform/mapstyle/symbolplacement.h"

#include "platform/mapstyle/collisiongrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace qvn::mapstyle {

namespace {

std::optional<CollisionBox> collisionBox(const SymbolBox &part)
{
    const double pad = std::isfinite(part.padding) ? part.padding : 0;
    const QRectF r = part.rect;
    const CollisionBox box { r.left() - pad, r.top() - pad, r.right() + pad, r.bottom() + pad };
    const bool finite
        = std::isfinite(box.x1) && std::isfinite(box.y1) && std::isfinite(box.x2) && std::isfinite(box.y2);
    if (!finite || !(r.width() > 0) || !(r.height() > 0) || !(box.x2 > box.x1) || !(box.y2 > box.y1))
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

} // namespace

std::vector<SymbolPlacementResult> SymbolPlacement::place(
    const std::vector<SymbolCandidate> &candidates, const Options &options)
{
    std::vector<SymbolPlacementResult> results(candidates.size());
    // Placement order: ascending key, ties in the order given (the index breaks them); a key
    // that is not a number counts as +infinity.
    std::vector<std::pair<double, std::size_t>> order;
    order.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const double key = candidates[i].sortKey;
        order.emplace_back(std::isnan(key) ? std::numeric_limits<double>::infinity() : key, i);
    }
    std::sort(order.begin(), order.end());

    Placed placed(options);
    for (const auto &[key, i] : order) {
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
