// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <unordered_map>
#include <vector>

namespace qvn {

/// A grid over a bundle's walkable points, one grid per level slot: radius and nearest
/// queries in a few cell look-ups. Cells are `cell` metres, counted from one metre below
/// the smallest coordinates; a level spans at most 4096 × 4096 cells and cells beyond are
/// never visited. Built once, then immutable: safe to read from any thread.
///
/// Small grids are kept as one dense table of cell starts (the common case: a building is a
/// few hundred metres across); sparse ones fall back to a hash of the occupied cells. Both
/// answer identically.
class WalkableIndex
{
public:
    /// `points` holds x, y per point (2 per `level` entry), `level` the level slot per point.
    /// Extra point values are ignored; missing ones make the index empty.
    WalkableIndex(std::span<const float> points, std::span<const uint8_t> level, double cell);

    /// Calls `body(i)` for every point of `level` within distance r (inclusive) of (x, y),
    /// cell by cell (x outer, y inner), ascending index inside a cell.
    template <typename Body> void within(int level, double x, double y, double r, Body &&body) const
    {
        forEachCandidate(level, x, y, r, [&](int32_t i) {
            const double dx = m_px[size_t(i)] - x;
            const double dy = m_py[size_t(i)] - y;
            if (dx * dx + dy * dy <= r * r)
                body(int(i));
        });
    }

    /// The nearest point of `level` strictly closer than r to (x, y) (lower index on equal
    /// distance), or -1.
    [[nodiscard]] int nearest(int level, double x, double y, double r) const;

    [[nodiscard]] double cell() const { return m_cell; }
    [[nodiscard]] const std::vector<double> &px() const { return m_px; }
    [[nodiscard]] const std::vector<double> &py() const { return m_py; }
    [[nodiscard]] const std::vector<uint8_t> &lv() const { return m_lv; }
    [[nodiscard]] double minX() const { return m_minX; }
    [[nodiscard]] double minY() const { return m_minY; }
    [[nodiscard]] int size() const { return int(m_px.size()); }

private:
    static constexpr int64_t kCells = 4096;

    /// Calls `fn(i)` for every point index in the cells a query of radius r visits. In the
    /// dense form a column of cells is passed over whole when `skipColumn(level, cx)` says so.
    template <typename Fn, typename Skip = bool (*)(int, int64_t)>
    void forEachCandidate(
        int level, double x, double y, double r, Fn &&fn,
        Skip &&skipColumn = [](int, int64_t) { return false; }) const
    {
        if (m_px.empty() || level < 0 || level > 255 || !std::isfinite(x) || !std::isfinite(y) || !(r >= 0)
            || !std::isfinite(r))
            return;
        const double fx = std::floor((x - m_minX) / m_cell);
        const double fy = std::floor((y - m_minY) / m_cell);
        const double k = std::ceil(r / m_cell);
        // Clamped in floating point first: far-away queries must not overflow the casts.
        const int64_t x0 = int64_t(std::clamp(fx - k, 0.0, double(kCells)));
        const int64_t x1 = int64_t(std::clamp(fx + k, -1.0, double(kCells - 1)));
        const int64_t y0 = int64_t(std::clamp(fy - k, 0.0, double(kCells)));
        const int64_t y1 = int64_t(std::clamp(fy + k, -1.0, double(kCells - 1)));
        for (int64_t cx = x0; cx <= x1; ++cx) {
            if (m_dense) {
                if (skipColumn(level, cx))
                    continue;
                for (int32_t i : denseColumn(level, cx, y0, y1))
                    fn(i);
                continue;
            }
            for (int64_t cy = y0; cy <= y1; ++cy) {
                for (int32_t i : bucket(level, cx, cy))
                    fn(i);
            }
        }
    }

    /// The points of cells cy0…cy1 of column cx in the dense table, in the order of a cell
    /// by cell walk. The cells of a column sit next to each other in the table, so their
    /// points are one run of m_order: one look-up instead of one per cell, which is what a
    /// belief shift's tens of thousands of nearest queries per scan spend most time on.
    [[nodiscard]] std::span<const int32_t> denseColumn(int level, int64_t cx, int64_t cy0, int64_t cy1) const
    {
        cy1 = std::min(cy1, m_ny - 1);
        if (level >= m_levels || cx >= m_nx || cy0 > cy1)
            return {};
        const size_t column = size_t((int64_t(level) * m_nx + cx) * m_ny);
        const uint32_t begin = m_cellStart[column + size_t(cy0)];
        const uint32_t end = m_cellStart[column + size_t(cy1) + 1];
        return { m_order.data() + begin, end - begin };
    }

    /// At least how far x lies from every point of dense column cx (0 when between them,
    /// infinite for an empty column), computed as a point's own offset is, so never more
    /// than it; 0 without column bounds.
    [[nodiscard]] double columnGap(int level, int64_t cx, double x) const
    {
        if (m_columnMinX.empty() || level >= m_levels || cx >= m_nx)
            return 0;
        const size_t column = size_t(int64_t(level) * m_nx + cx);
        // px ≥ min gives px − x ≥ min − x after rounding too, and x − px = −(px − x) exactly.
        return std::max({ 0.0, m_columnMinX[column] - x, x - m_columnMaxX[column] });
    }

    [[nodiscard]] std::span<const int32_t> bucket(int level, int64_t cx, int64_t cy) const;
    [[nodiscard]] static int64_t key(int64_t level, int64_t cx, int64_t cy)
    {
        return (level * kCells + cx) * kCells + cy;
    }

    double m_cell = 1;
    std::vector<double> m_px;
    std::vector<double> m_py;
    std::vector<uint8_t> m_lv;
    double m_minX = std::numeric_limits<double>::infinity();
    double m_minY = std::numeric_limits<double>::infinity();

    // Dense form: per level slot a table of nx × ny cell starts into m_order.
    bool m_dense = false;
    int64_t m_nx = 0;
    int64_t m_ny = 0;
    int m_levels = 0;
    std::vector<uint32_t> m_cellStart; ///< levels·nx·ny + 1 entries
    std::vector<int32_t> m_order; ///< point indices grouped by cell, ascending inside
    // Smallest and largest x of the points per level slot and column (levels·nx entries;
    // empty when that would be large): lets a nearest query pass over columns too far away.
    std::vector<double> m_columnMinX;
    std::vector<double> m_columnMaxX;
    // Sparse form: cell key → point indices, ascending.
    std::unordered_map<int64_t, std::vector<int32_t>> m_buckets;
};

} // namespace qvn
