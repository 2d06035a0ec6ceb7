// SPDX-License-Identifier: MIT
#pragma once

#include "tools/campusgen/campusmodel.h"

namespace qvn::campus {

/// Shortest walks over a campus's walk graph by edge length (Dijkstra), for writers that need
/// plausible walks (recorded traces, route fixtures) and for tests that compare routes.
/// Holds the adjacency of one model, which must outlive it. Deterministic: ties go to the
/// lower node index. Not thread-safe for concurrent calls on one instance.
class CampusPathFinder
{
public:
    struct Options
    {
        bool stepFree = false; // no "stairs" or "steps_out" edges
        bool roomsOpen = true; // false: no edge with a room, except into the two end rooms
    };

    explicit CampusPathFinder(const CampusModel &model);

    /// Node ids from `fromNode` to `toNode` inclusive; empty when either is unknown or no walk
    /// exists. `lengthM`, when given, receives the walk's length.
    [[nodiscard]] QList<qint64> path(
        qint64 fromNode, qint64 toNode, const Options &options, double *lengthM = nullptr) const;
    [[nodiscard]] QList<qint64> path(qint64 fromNode, qint64 toNode) const
    {
        return path(fromNode, toNode, Options {});
    }

private:
    const CampusModel &m_model;
    QList<qsizetype> m_adjStart; // n + 1 offsets into m_adjEdge
    QList<qsizetype> m_adjEdge; // edge indices per node
    QList<qsizetype> m_edgeA; // node index of each edge's ends
    QList<qsizetype> m_edgeB;
};

} // namespace qvn::campus
