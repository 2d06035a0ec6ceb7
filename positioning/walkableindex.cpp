// SPDX-License-Identifier: MIT
#include "positioning/walkableindex.h"

#include <algorithm>

namespace qvn {

namespace {

// Above this many cells in the dense table the sparse hash is used instead.
constexpr int64_t kDenseCellLimit = int64_t(1) << 23;
// Above this many columns (levels · nx) no column bounds are kept: 16 bytes per column.
constexpr int64_t kColumnBoundsLimit = int64_t(1) << 20;

} // namespace

// Copies the points as doubles, finds their bounds, then files each index under its cell in either
// the dense table or the hash. Input that is empty or too short returns early, leaving m_px empty,
// which is what makes later queries return at once.
WalkableIndex::WalkableIndex(std::span<const float> points, std::span<const uint8_t> level, double cell)
    : m_cell(cell > 0 && std::isfinite(cell) ? cell : 1.0)
{
    const size_t n = level.size();
    if (n == 0 || points.size() < 2 * n)
        return;
    m_px.resize(n);
    m_py.resize(n);
    m_lv.assign(level.begin(), level.end());
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = maxX;
    for (size_t i = 0; i < n; ++i) {
        m_px[i] = points[2 * i];
        m_py[i] = points[2 * i + 1];
        m_minX = std::min(m_minX, m_px[i]);
        m_minY = std::min(m_minY, m_py[i]);
        maxX = std::max(maxX, m_px[i]);
        maxY = std::max(maxY, m_py[i]);
    }
    m_minX -= 1;
    m_minY -= 1;

    // Cells of a point; points beyond the 4096-cell range are never visited by a query.
    auto cellOf = [&](size_t i, int64_t &cx, int64_t &cy) {
        const double fx = std::floor((m_px[i] - m_minX) / m_cell);
        const double fy = std::floor((m_py[i] - m_minY) / m_cell);
        // Written as a negated test so that NaN, which fails every comparison, is rejected too,
        // and the casts below see only values from 0 to 4095.
        if (!(fx >= 0 && fx < double(kCells) && fy >= 0 && fy < double(kCells)))
            return false;
        cx = int64_t(fx);
        cy = int64_t(fy);
        return true;
    };

    int maxLevel = 0;
    for (uint8_t l : m_lv)
        maxLevel = std::max(maxLevel, int(l));
    m_levels = maxLevel + 1;
    m_nx = std::min<int64_t>(int64_t(std::floor((maxX - m_minX) / m_cell)) + 1, kCells);
    m_ny = std::min<int64_t>(int64_t(std::floor((maxY - m_minY) / m_cell)) + 1, kCells);
    // With 256 levels of 4096 × 4096 cells the product reaches 2^32, so it has to be computed in
    // 64 bits.
    m_dense
        = std::isfinite(maxX) && std::isfinite(maxY) && int64_t(m_levels) * m_nx * m_ny <= kDenseCellLimit;

    if (m_dense) {
        const size_t cells = size_t(int64_t(m_levels) * m_nx * m_ny);
        m_cellStart.assign(cells + 1, 0);
        std::vector<int64_t> slot(n, -1);
        for (size_t i = 0; i < n; ++i) {
            int64_t cx, cy;
            if (!cellOf(i, cx, cy))
                continue;
            // Level is the outermost part and cy the innermost, so the cells of a column are
            // adjacent; denseColumn relies on this. With nx = 4 and ny = 3, level 1, cx 2, cy 1
            // gives (4 + 2) · 3 + 1 = 19.
            slot[i] = (int64_t(m_lv[i]) * m_nx + cx) * m_ny + cy;
            // Counting one place ahead lets the running sum below turn counts into starts: cells
            // holding 2, 0 and 1 points give 0, 2, 0, 1 and then 0, 2, 2, 3.
            ++m_cellStart[size_t(slot[i]) + 1];
        }
        for (size_t c = 0; c < cells; ++c)
            m_cellStart[c + 1] += m_cellStart[c];
        m_order.resize(m_cellStart[cells]);
        // Write positions are a separate copy, because m_cellStart must keep the starts for
        // queries. Filling by rising i keeps indices ascending inside a cell.
        std::vector<uint32_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
        for (size_t i = 0; i < n; ++i) {
            if (slot[i] >= 0)
                m_order[fill[size_t(slot[i])]++] = int32_t(i);
        }
        const int64_t columns = int64_t(m_levels) * m_nx;
        if (columns <= kColumnBoundsLimit) {
            // A column without points keeps these infinities, so its gap is infinite and a nearest
            // query skips it.
            m_columnMinX.assign(size_t(columns), std::numeric_limits<double>::infinity());
            m_columnMaxX.assign(size_t(columns), -std::numeric_limits<double>::infinity());
            for (size_t i = 0; i < n; ++i) {
                if (slot[i] < 0)
                    continue;
                // Dividing by m_ny drops cy and leaves level · nx + cx, the index columnGap uses.
                const size_t column = size_t(slot[i] / m_ny);
                m_columnMinX[column] = std::min(m_columnMinX[column], m_px[i]);
                m_columnMaxX[column] = std::max(m_columnMaxX[column], m_px[i]);
            }
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            int64_t cx, cy;
            if (cellOf(i, cx, cy))
                m_buckets[key(m_lv[i], cx, cy)].push_back(int32_t(i));
        }
    }
}

std::span<const int32_t> WalkableIndex::bucket(int level, int64_t cx, int64_t cy) const
{
    if (m_dense) {
        // Only upper bounds are tested; forEachCandidate already rejects negative levels and
        // clamps cells to 0 or more.
        if (level >= m_levels || cx >= m_nx || cy >= m_ny)
            return {};
        const size_t c = size_t((int64_t(level) * m_nx + cx) * m_ny + cy);
        return { m_order.data() + m_cellStart[c], m_cellStart[c + 1] - m_cellStart[c] };
    }
    // A lookup with find adds no entry for an unoccupied cell, so queries leave the index
    // unchanged.
    const auto it = m_buckets.find(key(level, cx, cy));
    if (it == m_buckets.end())
        return {};
    return it->second;
}

int WalkableIndex::nearest(int level, double x, double y, double r) const
{
    double best = r * r;
    int bestIndex = -1;
    // The nearest point is the least (distance, index) whatever the visiting order, so a
    // column whose every point lies farther than the best so far cannot change the answer.
    const auto tooFar = [&](int l, int64_t cx) {
        const double gap = columnGap(l, cx, x);
        // Must stay strict: a column exactly as far as the best may hold a lower index. With
        // points 1 at x = 2 and 2 at x = -2 queried from 0, point 2 sets best to 4, and 4 > 4 is
        // false, so point 1 is still seen and wins.
        return gap * gap > best;
    };
    forEachCandidate(
        level, x, y, r,
        [&](int32_t i) {
            const double dx = m_px[size_t(i)] - x;
            const double dy = m_py[size_t(i)] - y;
            const double d = dx * dx + dy * dy;
            // While nothing is found, best is still r², so the bestIndex test stops a point at
            // exactly r from passing as a tie.
            if (d < best || (d == best && bestIndex >= 0 && i < bestIndex)) {
                best = d;
                bestIndex = int(i);
            }
        },
        tooFar);
    return bestIndex;
}

} // namespace qvn
