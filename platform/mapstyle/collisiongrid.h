// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace qvn::mapstyle {

/// An axis-aligned box in screen pixels (x grows right, y down); x1 <= x2, y1 <= y2.
struct CollisionBox
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    /// Overlap with a positive area; boxes that only touch do not collide.
    [[nodiscard]] bool overlaps(const CollisionBox &o) const
    {
        return x1 < o.x2 && o.x1 < x2 && y1 < o.y2 && o.y1 < y2;
    }
};

/// The boxes placed so far, bucketed in a uniform grid of square cells so a query looks only at
/// the boxes in the cells it covers. Boxes outside the grid's area count in its border cells, so
/// answers are exact wherever the boxes lie; the area only decides how well they spread.
/// Not thread-safe; one per placement pass.
class CollisionGrid
{
public:
    /// Covers [x1, x2] × [y1, y2] with cells of about `cellSize` pixels, at most 256 × 256 of them.
    CollisionGrid(const CollisionBox &area, double cellSize);

    /// The cells a box counts in (inclusive column and row ranges).
    struct CellRange
    {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    };
    [[nodiscard]] CellRange cells(const CollisionBox &box) const
    {
        // Truncation is floor for the positive values that get that far; NaN lands in cell 0.
        const auto index = [](double v, int count) { return v > 0 ? (v < count ? int(v) : count - 1) : 0; };
        return { index((box.x1 - m_x0) * m_inverseCell, m_columns),
            index((box.y1 - m_y0) * m_inverseCell, m_rows), index((box.x2 - m_x0) * m_inverseCell, m_columns),
            index((box.y2 - m_y0) * m_inverseCell, m_rows) };
    }

    /// Whether `box` overlaps a box inserted earlier.
    [[nodiscard]] bool collides(const CollisionBox &box) const { return collides(box, cells(box)); }
    void insert(const CollisionBox &box) { insert(box, cells(box)); }
    /// The same with `range` = cells(box) worked out once by the caller, who may ask both.
    [[nodiscard]] bool collides(const CollisionBox &box, const CellRange &range) const;
    void insert(const CollisionBox &box, const CellRange &range);

private:
    // Each cell is a list threaded through `m_entries` (newest first), so inserting allocates
    // nothing per cell and a query reads the boxes it tests from one array.
    struct Entry
    {
        CollisionBox box;
        std::int32_t next; // the cell's next entry, -1 at the end
    };

    double m_x0 = 0, m_y0 = 0, m_cell = 1, m_inverseCell = 1;
    int m_columns = 1, m_rows = 1;
    std::vector<std::int32_t> m_heads; // first entry per cell, row by row; -1 when empty
    std::vector<Entry> m_entries;
};

} // namespace qvn::mapstyle
