// SPDX-License-Identifier: MIT
#include "tools/campusgen/campuspathfinder.h"

#include <cmath>
#include <queue>

namespace qvn::campus {

// Builds a compact adjacency list from the model's edges once, then answers path queries with
// Dijkstra's algorithm over it. The constructor turns node ids into list indices and files each
// edge with two known ends under both of them, since edges are undirected. path() works on those
// indices, with distances and predecessors local to the call, and turns them back into ids at the
// end. Edge indices point into the model's own list, so they hold only while that list is
// unchanged.
CampusPathFinder::CampusPathFinder(const CampusModel &model)
    : m_model(model)
{
    const qsizetype n = model.nodes().size();
    const auto &edges = model.edges();
    m_adjStart.fill(0, n + 1);
    m_edgeA.reserve(edges.size());
    m_edgeB.reserve(edges.size());
    for (const CampusEdge &e : edges) {
        m_edgeA.append(model.nodeIndex(e.a));
        m_edgeB.append(model.nodeIndex(e.b));
        if (m_edgeA.last() < 0 || m_edgeB.last() < 0)
            continue; // an edge to an unknown node (unchecked data) is never walked
        ++m_adjStart[m_edgeA.last() + 1];
        ++m_adjStart[m_edgeB.last() + 1];
    }
    // Turns the per-node counts into start offsets: degrees 1, 2, 1 are stored as 0, 1, 2, 1 and
    // become 0, 1, 3, 4.
    for (qsizetype i = 0; i < n; ++i)
        m_adjStart[i + 1] += m_adjStart[i];
    m_adjEdge.resize(m_adjStart[n]);
    // A copy advances while the slots are filled, so m_adjStart keeps the offsets.
    QList<qsizetype> cursor = m_adjStart;
    for (qsizetype i = 0; i < edges.size(); ++i) {
        if (m_edgeA[i] < 0 || m_edgeB[i] < 0)
            continue;
        m_adjEdge[cursor[m_edgeA[i]]++] = i;
        m_adjEdge[cursor[m_edgeB[i]]++] = i;
    }
}

QList<qint64> CampusPathFinder::path(
    qint64 fromNode, qint64 toNode, const Options &options, double *lengthM) const
{
    const qsizetype from = m_model.nodeIndex(fromNode);
    const qsizetype to = m_model.nodeIndex(toNode);
    if (from < 0 || to < 0)
        return {};
    const auto &nodes = m_model.nodes();
    const auto &edges = m_model.edges();
    const QString &fromRoom = nodes[from].roomId;
    const QString &toRoom = nodes[to].roomId;
    auto usable = [&](const CampusEdge &e) {
        if (options.stepFree && (e.kind == EdgeKind::Stairs || e.kind == EdgeKind::StepsOut))
            return false;
        if (!options.roomsOpen && !e.roomId.isEmpty() && e.roomId != fromRoom && e.roomId != toRoom)
            return false;
        return true;
    };

    const qsizetype n = nodes.size();
    QList<double> dist(n, INFINITY);
    QList<qsizetype> prev(n, -1);
    using Item = std::pair<double, qsizetype>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    dist[from] = 0;
    queue.push({ 0, from });
    while (!queue.empty()) {
        const auto [d, v] = queue.top();
        queue.pop();
        // A node is queued again whenever its distance improves; this drops the outdated entries.
        if (d > dist[v])
            continue;
        // The first current entry popped for the target is final, provided no edge length is
        // negative.
        if (v == to)
            break;
        for (qsizetype k = m_adjStart[v]; k < m_adjStart[v + 1]; ++k) {
            const qsizetype ei = m_adjEdge[k];
            const CampusEdge &e = edges[ei];
            if (!usable(e))
                continue;
            const qsizetype w = m_edgeA[ei] == v ? m_edgeB[ei] : m_edgeA[ei];
            const double nd = d + e.lengthM;
            if (nd < dist[w]) {
                dist[w] = nd;
                prev[w] = v;
                queue.push({ nd, w });
            }
        }
    }
    if (!std::isfinite(dist[to]))
        return {};
    QList<qint64> out;
    // The start keeps predecessor -1, which ends the loop; equal ends give one id and length 0.
    for (qsizetype v = to; v >= 0; v = prev[v])
        out.prepend(nodes[v].id);
    if (lengthM)
        *lengthM = dist[to];
    return out;
}

} // namespace qvn::campus
