// SPDX-License-Identifier: MIT
#pragma once

// Small helpers shared by the campus tests: graph reachability and point-in-ring.

#include "tools/campusgen/campusmodel.h"

#include <QSet>
#include <functional>

namespace qvn::campus::test {

/// Indices of the nodes reachable from node index `start` over edges accepted by `usable`.
inline QList<bool> reachable(
    const CampusModel &m, qsizetype start, const std::function<bool(const CampusEdge &)> &usable = {})
{
    const qsizetype n = m.nodes().size();
    QList<QList<qsizetype>> adj(n);
    for (const CampusEdge &e : m.edges()) {
        if (usable && !usable(e))
            continue;
        const qsizetype a = m.nodeIndex(e.a), b = m.nodeIndex(e.b);
        adj[a].append(b);
        adj[b].append(a);
    }
    QList<bool> seen(n, false);
    QList<qsizetype> stack { start };
    seen[start] = true;
    while (!stack.isEmpty()) {
        const qsizetype v = stack.takeLast();
        for (qsizetype w : std::as_const(adj[v])) {
            if (!seen[w]) {
                seen[w] = true;
                stack.append(w);
            }
        }
    }
    return seen;
}

/// Even-odd test in the campus frame; points on the boundary may go either way.
inline bool insideRing(const CampusModel &m, const CampusRing &ring, NavLonLat p)
{
    const CampusFrame f = m.frame();
    const CampusXY q = f.toXY(p);
    bool in = false;
    for (qsizetype i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const CampusXY a = f.toXY(ring[i]), b = f.toXY(ring[j]);
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

} // namespace qvn::campus::test
