// SPDX-License-Identifier: MIT
#include "navigate/navunitindex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvn {

namespace {

// Sorts unit bounding boxes into a square grid once, then answers point lookups from the few cells
// around the point. The constructor computes the boxes, sizes the grid to the usable ones, and
// packs the unit indices of all cells into one flat array. Units that do not suit the grid go into
// a separate list that each lookup with finite input starts from. column and row map coordinates
// to cells for both building and lookup, so the two agree on where a box lies.
constexpr int kMaxSide = 256;
constexpr int kMaxCellsPerUnit = 64;

} // namespace

NavUnitIndex::NavUnitIndex(const QList<NavRouteDisplay::Unit> &units)
{
    const double inf = std::numeric_limits<double>::infinity();
    double lon0 = inf, lon1 = -inf, lat0 = inf, lat1 = -inf;
    m_boxes.reserve(std::size_t(units.size()));
    for (const NavRouteDisplay::Unit &unit : units) {
        Box box { inf, -inf, inf, -inf };
        for (const QList<NavLonLat> &ring : unit.rings) {
            for (const NavLonLat &v : ring) {
                box.hasVertices = true;
                // Once false it stays false for the unit. The flag is needed because std::min and
                // std::max skip a NaN vertex here, leaving a box that looks normal but is too
                // small.
                box.usable = box.usable && std::isfinite(v.lon) && std::isfinite(v.lat);
                box.minLon = std::min(box.minLon, v.lon);
                box.maxLon = std::max(box.maxLon, v.lon);
                box.minLat = std::min(box.minLat, v.lat);
                box.maxLat = std::max(box.maxLat, v.lat);
            }
        }
        // Only finite boxes stretch the grid; one infinite vertex would otherwise make the cell
        // size infinite.
        if (box.hasVertices && box.usable) {
            lon0 = std::min(lon0, box.minLon);
            lon1 = std::max(lon1, box.maxLon);
            lat0 = std::min(lat0, box.minLat);
            lat1 = std::max(lat1, box.maxLat);
        }
        m_boxes.push_back(box);
    }
    // Without a usable box the bounds are still inverted infinities, so the grid collapses to the
    // origin.
    if (lon0 > lon1)
        lon0 = lon1 = lat0 = lat1 = 0;
    // About one cell per unit: 10 units give 4 by 4 cells, no units give a single cell, and the
    // cap holds from 65536 units on.
    const int side = std::clamp(int(std::ceil(std::sqrt(double(m_boxes.size())))), 1, kMaxSide);
    m_lon0 = lon0;
    m_lat0 = lat0;
    m_columns = m_rows = side;
    // If all boxes share one longitude the width is 0; a cell size of 1 avoids dividing by zero in
    // column.
    m_cellLon = lon1 > lon0 ? (lon1 - lon0) / side : 1;
    m_cellLat = lat1 > lat0 ? (lat1 - lat0) / side : 1;
    // Two passes over the boxes: count per cell, then fill one flat array.
    const std::size_t cellCount = std::size_t(side) * std::size_t(side);
    m_cellStart.assign(cellCount + 1, 0);
    const auto forCells = [this, side](const Box &box, auto &&visit) {
        const int c0 = column(box.minLon), c1 = column(box.maxLon);
        const int r0 = row(box.minLat), r1 = row(box.maxLat);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c)
                visit(std::size_t(r) * std::size_t(side) + std::size_t(c));
        }
    };
    std::vector<bool> gridded(m_boxes.size(), false);
    for (int i = 0; i < int(m_boxes.size()); ++i) {
        const Box &box = m_boxes[std::size_t(i)];
        if (!box.hasVertices)
            continue;
        // usable is tested first, so column and row never convert a non-finite coordinate to int.
        // A box over 8 by 8 cells still fits, one over 9 by 8 does not.
        const bool small = box.usable
            && (column(box.maxLon) - column(box.minLon) + 1) * (row(box.maxLat) - row(box.minLat) + 1)
                <= kMaxCellsPerUnit;
        if (!small) {
            m_always.push_back(i);
            continue;
        }
        gridded[std::size_t(i)] = true;
        // Counts go one slot to the right, so the running sum below turns them into start offsets:
        // counts 2, 0, 3 become 0, 2, 2, 5.
        forCells(box, [this](std::size_t cell) { ++m_cellStart[cell + 1]; });
    }
    for (std::size_t k = 0; k < cellCount; ++k)
        m_cellStart[k + 1] += m_cellStart[k];
    m_cellUnits.resize(std::size_t(m_cellStart[cellCount]));
    // A write cursor per cell, copied so that m_cellStart keeps the starts. Visiting units in
    // index order leaves each cell ascending.
    std::vector<int> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (int i = 0; i < int(m_boxes.size()); ++i) {
        if (gridded[std::size_t(i)])
            forCells(m_boxes[std::size_t(i)],
                [&](std::size_t cell) { m_cellUnits[std::size_t(fill[cell]++)] = i; });
    }
}

int NavUnitIndex::column(double lon) const
{
    // Clamped while still a double, so a far-off value cannot overflow the int. With 4 columns the
    // grid's upper edge floors to 4 and lands in column 3.
    return int(std::clamp(std::floor((lon - m_lon0) / m_cellLon), 0.0, double(m_columns - 1)));
}

int NavUnitIndex::row(double lat) const
{
    return int(std::clamp(std::floor((lat - m_lat0) / m_cellLat), 0.0, double(m_rows - 1)));
}

void NavUnitIndex::candidates(NavLonLat p, double marginLon, double marginLat, std::vector<int> &found) const
{
    found.clear();
    if (!std::isfinite(p.lon) || !std::isfinite(p.lat) || !std::isfinite(marginLon)
        || !std::isfinite(marginLat)) {
        for (int i = 0; i < int(m_boxes.size()); ++i) {
            if (m_boxes[std::size_t(i)].hasVertices)
                found.push_back(i);
        }
        return;
    }
    // These units skip the box test below, since their boxes are either unreliable or too wide to
    // be worth gridding.
    found.assign(m_always.begin(), m_always.end());
    // Cells are clamped at the grid's edges, and every box lies inside the grid: a query
    // beyond an edge still reaches the boxes along it.
    const int c0 = column(p.lon - marginLon), c1 = column(p.lon + marginLon);
    const int r0 = row(p.lat - marginLat), r1 = row(p.lat + marginLat);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const std::size_t cell = std::size_t(r) * std::size_t(m_columns) + std::size_t(c);
            for (int k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
                const int i = m_cellUnits[std::size_t(k)];
                const Box &box = m_boxes[std::size_t(i)];
                // A shared cell only means near, so the box itself, widened by the margins,
                // decides; its edges count as inside.
                if (p.lon >= box.minLon - marginLon && p.lon <= box.maxLon + marginLon
                    && p.lat >= box.minLat - marginLat && p.lat <= box.maxLat + marginLat)
                    found.push_back(i);
            }
        }
    }
    // A unit spanning several visited cells was added once per cell. unique removes only
    // neighbouring duplicates, so the sort must come first.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
}

} // namespace qvn
