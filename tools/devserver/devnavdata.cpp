// SPDX-License-Identifier: MIT
#include "tools/devserver/devnavdata.h"

#include "tools/devserver/devserver.h"
#include "tools/devserver/devvenuefiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace qvn::dev {

namespace {

// Loads the search database, walk graph and level table of one campus folder and caches them
// together with the root they came from. Each accessor locks the mutex, lets refresh() compare the
// current root with the cached one, and then returns its member. The object is a named child of
// the server, which is how later calls of of() find it again.
const QString kObjectName = QStringLiteral("qvn.dev.navData");

std::shared_ptr<NavSearchDB> openSearch(const QString &root)
{
    const QString path = root + QStringLiteral("/venue/search.sqlite");
    // With an empty root the path would be "/venue/search.sqlite" on the machine itself, so that
    // case counts as no database.
    if (root.isEmpty() || !QFile::exists(path))
        return nullptr;
    auto db = std::make_shared<NavSearchDB>();
    if (!db->open(QUrl::fromLocalFile(path)))
        return nullptr;
    return db;
}

std::shared_ptr<const NavGraph> loadGraph(const QString &root)
{
    QFile file(root + QStringLiteral("/graph/tavrin.v2.json"));
    if (root.isEmpty() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    return NavGraph::fromJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

QHash<QString, DevNavData::Level> readLevels(const QString &root)
{
    QHash<QString, DevNavData::Level> levels;
    QFile file(root + QStringLiteral("/venue/index.json"));
    if (root.isEmpty() || !file.open(QIODevice::ReadOnly))
        return levels;
    const QJsonObject index = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue &building : index.value(QStringLiteral("buildings")).toArray()) {
        for (const QJsonValue &value : building.toObject().value(QStringLiteral("levels")).toArray()) {
            const QJsonObject level = value.toObject();
            const QString id = level.value(QStringLiteral("id")).toString();
            // A level without an id can't be looked up and is left out; when an id occurs twice,
            // the later entry replaces the earlier one.
            if (!id.isEmpty())
                levels.insert(id,
                    { level.value(QStringLiteral("name")).toString(),
                        level.value(QStringLiteral("verticalOrder")).toInt() });
        }
    }
    return levels;
}

} // namespace

DevNavData::DevNavData(DevServer &server)
    : QObject(&server)
    , m_server(server)
{
    setObjectName(kObjectName);
}

DevNavData *DevNavData::of(DevServer &server)
{
    if (auto *data = server.findChild<DevNavData *>(kObjectName, Qt::FindDirectChildrenOnly))
        return data;
    return new DevNavData(server);
}

// Expects the caller to hold m_mutex.
void DevNavData::refresh()
{
    DevVenueFiles *files = DevVenueFiles::of(m_server);
    const QString root = files ? files->root() : DevVenueFiles::defaultRoot();
    // m_root starts without a value, which differs even from an empty root, so the first call gets
    // past this check. A file that was missing stays missing here until the root changes.
    if (m_root == root)
        return;
    m_root = root;
    // Callers that still hold the previous database or graph keep it alive through their shared
    // pointer.
    m_search = openSearch(root);
    m_graph = loadGraph(root);
    m_levels = readLevels(root);
}

std::shared_ptr<NavSearchDB> DevNavData::search()
{
    QMutexLocker lock(&m_mutex);
    refresh();
    return m_search;
}

std::shared_ptr<const NavGraph> DevNavData::graph()
{
    QMutexLocker lock(&m_mutex);
    refresh();
    return m_graph;
}

QHash<QString, DevNavData::Level> DevNavData::levels()
{
    QMutexLocker lock(&m_mutex);
    refresh();
    return m_levels;
}

} // namespace qvn::dev

#include "moc_devnavdata.cpp"
