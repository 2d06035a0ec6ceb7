// SPDX-License-Identifier: MIT
#include "tools/devserver/devwalkgraph.h"

#include "guidance/routing/navgraph.h"

#include <QFile>
#include <QtDebug>
#include <algorithm>

namespace qvn::dev {

// Loads the walk graph on the first call of graph() and hands out the same pointer afterwards. A
// failed attempt is remembered too, so a file added later is not noticed by this object; knowsEdge
// then answers false.
DevWalkGraph::DevWalkGraph(QString campusDir)
    : m_campusDir(std::move(campusDir))
{
}

std::shared_ptr<const NavGraph> DevWalkGraph::graph()
{
    QMutexLocker lock(&m_mutex);
    if (m_tried)
        return m_graph;
    m_tried = true;
    QFile in(m_campusDir + QStringLiteral("/graph/tavrin.v2.json"));
    // With an empty folder the path would become "/graph/tavrin.v2.json" at the file system root,
    // hence the extra check.
    if (m_campusDir.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        qWarning("quorvane-devserver: no walk graph in %s", qPrintable(m_campusDir));
        return nullptr;
    }
    const QByteArray bytes = in.readAll();
    std::string error;
    m_graph = NavGraph::fromJson(std::string_view(bytes.constData(), std::size_t(bytes.size())), &error);
    if (!m_graph)
        qWarning("quorvane-devserver: walk graph unreadable: %s", error.c_str());
    return m_graph;
}

bool DevWalkGraph::knowsEdge(const QString &edgeId)
{
    const auto walkGraph = graph();
    if (!walkGraph)
        return false;
    const auto mask = walkGraph->avoidMask({ edgeId.toStdString() });
    // An edge is known when at least one mask entry is true.
    return mask && std::find(mask->begin(), mask->end(), true) != mask->end();
}

} // namespace qvn::dev
