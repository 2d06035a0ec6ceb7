// SPDX-License-Identifier: MIT
#include "platform/mapstyle/collisiongrid.h"

#include <algorithm>
#include <cmath>

namespace qvn::mapstyle {

namespace {
constexpr int kMaxCellsPerSide = 256;
}

CollisionGrid::CollisionGrid(const CollisionBox &area, double cellSize)
{
    const double width = area.x2 - area.x1;
    const double height = area.y2 - area.y1;
    if (std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0) {
        const double wanted = std::isfinite(cellSize) && cellSize > 0 ? cellSize : 64;
        m_cell = std::max({ wanted, width / kMaxCellsPerSide, height / kMaxCellsPerSide });
        m_x0 = area.x1;
        m_y0 = area.y1;
        m_columns = std::clamp(int(std::ceil(width / m_cell)), 1, kMaxCellsPerSide);
        m_rows = std::clamp(int(std::ceil(height / m_cell)), 1, kMaxCellsPerSide);
    }
    m_cells.resize(std::size_t(m_columns) * std::size_t(m_rows));
}

CollisionGrid::CellRange CollisionGrid::cells(const CollisionBox &box) const
{
    const auto clampIndex = [this](double v, int count) {
        const double i = std::floor(v / m_cell);
        return std::isnan(i) ? 0 : int(std::clamp(i, 0.0, double(count - 1)));
    };
    return { clampIndex(box.x1 - m_x0, m_columns), clampIndex(box.y1 - m_y0, m_rows),
        clampIndex(box.x2 - m_x0, m_columns), clampIndex(box.y2 - m_y0, m_rows) };
}

bool CollisionGrid::collides(const CollisionBox &box) const
{
    const CellRange range = cells(box);
    for (int r = range.r1; r <= range.r2; ++r) {
        for (int c = range.c1; c <= range.c2; ++c) {
            for (const std::uint32_t index :
                m_cells[std::size_t(r) * std::size_t(m_columns) + std::size_t(c)]) {
                if (m_boxes[index].overlaps(box))
                    return true;
            }
        }
    }
    return false;
}

void CollisionGrid::insert(const CollisionBox &box)
{
    const auto index = std::uint32_t(m_boxes.size());
    m_boxes.push_back(box);
    const CellRange range = cells(box);
    for (int r = range.r1; r <= range.r2; ++r) {
        for (int c = range.c1; c <= range.c2; ++c)
            m_cells[std::size_t(r) * std::size_t(m_columns) + std::size_t(c)].push_back(index);
    }
}

} // namespace qvn::mapstyle
