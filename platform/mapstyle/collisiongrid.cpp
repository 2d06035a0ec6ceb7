// SPDX-License-Identifier: MIT
#include "platform/mapstyle/collisiongrid.h"

#include <algorithm>
#include <cmath>

namespace qvn::mapstyle {

namespace {
// Files each box under every cell it covers, as linked lists that share one entry array, and
// answers queries by walking the lists of the cells asked about. Both sides take their cells from
// the same mapping, so overlapping boxes always meet in at least one cell.
constexpr int kMaxCellsPerSide = 256;
}

CollisionGrid::CollisionGrid(const CollisionBox &area, double cellSize)
{
    const double width = area.x2 - area.x1;
    const double height = area.y2 - area.y1;
    // An empty or non-finite area keeps the single default cell: answers stay right, but each
    // query may test every box.
    if (std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0) {
        const double wanted = std::isfinite(cellSize) && cellSize > 0 ? cellSize : 64;
        // Cells grow when the cap demands it: 10,000 pixels at a wanted 20 gives about 39.
        m_cell = std::max({ wanted, width / kMaxCellsPerSide, height / kMaxCellsPerSide });
        m_x0 = area.x1;
        m_y0 = area.y1;
        m_columns = std::clamp(int(std::ceil(width / m_cell)), 1, kMaxCellsPerSide);
        m_rows = std::clamp(int(std::ceil(height / m_cell)), 1, kMaxCellsPerSide);
    }
    m_inverseCell = 1 / m_cell;
    m_heads.assign(std::size_t(m_columns) * std::size_t(m_rows), -1);
    m_entries.reserve(m_heads.size());
}

// `range` indexes the table unchecked, so it must come from cells() of this grid.
bool CollisionGrid::collides(const CollisionBox &box, const CellRange &range) const
{
    const Entry *entries = m_entries.data();
    for (int r = range.r1; r <= range.r2; ++r) {
        const std::int32_t *row = m_heads.data() + std::size_t(r) * std::size_t(m_columns);
        for (int c = range.c1; c <= range.c2; ++c) {
            for (std::int32_t e = row[c]; e >= 0; e = entries[e].next) {
                // All four comparisons at once: taken one by one, the first of them goes either
                // way at random and costs a mispredicted branch per box.
                const CollisionBox &o = entries[e].box;
                if ((o.x1 < box.x2) & (box.x1 < o.x2) & (o.y1 < box.y2) & (box.y1 < o.y2))
                    return true;
            }
        }
    }
    return false;
}

void CollisionGrid::insert(const CollisionBox &box, const CellRange &range)
{
    for (int r = range.r1; r <= range.r2; ++r) {
        std::int32_t *row = m_heads.data() + std::size_t(r) * std::size_t(m_columns);
        for (int c = range.c1; c <= range.c2; ++c) {
            // The old head is saved as `next` before being replaced; the other order would link
            // the entry to itself.
            m_entries.push_back(Entry { box, row[c] });
            row[c] = std::int32_t(m_entries.size() - 1);
        }
    }
}

} // namespace qvn::mapstyle
