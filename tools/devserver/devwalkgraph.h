// SPDX-License-Identifier: MIT
#pragma once

#include <QMutex>
#include <QString>
#include <memory>

namespace qvn {
class NavGraph;
}

namespace qvn::dev {

/// The campus walk graph ("graph/tavrin.v2.json" of the campus folder), read once on first use
/// and shared by the routes that need it. Safe to use from any thread.
class DevWalkGraph
{
public:
    explicit DevWalkGraph(QString campusDir);
    /// The graph, or nullptr when the folder has none or it cannot be read (logged once).
    [[nodiscard]] std::shared_ptr<const NavGraph> graph();
    /// Whether the graph has an edge with this route edge id ("<campus>:<idA>~<idB>").
    [[nodiscard]] bool knowsEdge(const QString &edgeId);

private:
    QMutex m_mutex;
    QString m_campusDir;
    bool m_tried = false;
    std::shared_ptr<const NavGraph> m_graph;
};

} // namespace qvn::dev
