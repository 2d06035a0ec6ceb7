// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/searchhitdto.h"
#include "guidance/routing/navgraph.h"
#include "venue/search/navsearchdb.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace qvn::dev {

class DevServer;

/// What the dev server's search and route endpoints read from the campus folder that its venue
/// files come from (DevVenueFiles::root): the place-search database "venue/search.sqlite", the
/// walk graph "graph/tavrin.v2.json" and the levels of "venue/index.json" (display name and
/// vertical order). Each is opened on first use and opened again when the root changes.
///
/// One instance per server (a child of it, made by the first route group that uses it); any thread. The
/// search database serialises its own calls; the graph is immutable once loaded.
class DevNavData : public QObject
{
    Q_OBJECT
public:
    explicit DevNavData(DevServer &server);

    /// The server's instance, made on first call (call it first on the server's thread).
    [[nodiscard]] static DevNavData *of(DevServer &server);

    /// The campus's place-search database, or nullptr when the folder has none.
    [[nodiscard]] std::shared_ptr<NavSearchDB> search();
    /// The campus's walk graph, or nullptr when the folder has none that loads.
    [[nodiscard]] std::shared_ptr<const NavGraph> graph();

    struct Level
    {
        QString name;
        int verticalOrder = 0;
    };
    /// The levels named by the venue index, by id (empty without one).
    [[nodiscard]] QHash<QString, Level> levels();

private:
    /// Opens everything again when the campus folder changed since the last call.
    void refresh();

    DevServer &m_server;
    QMutex m_mutex;
    std::optional<QString> m_root;
    std::shared_ptr<NavSearchDB> m_search;
    std::shared_ptr<const NavGraph> m_graph;
    QHash<QString, Level> m_levels;
};

} // namespace qvn::dev
