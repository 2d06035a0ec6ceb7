// SPDX-License-Identifier: MIT
#include "tools/devserver/devvenuefiles.h"

#include "tools/devserver/devserver.h"

#include <QDir>
#include <QFileInfo>

namespace qvn::dev {

namespace {

// Turns the segments of a request path into a file on disk and counts requests by URL path. Both
// lookups, resolve and resolveUnder, first require each segment to be a plain name, then let
// fileUnder follow links and check that the result still lies below the root. The roots and the
// counters share one mutex, which is released before the disk is read.
bool safeSegment(const QString &segment)
{
    return !segment.isEmpty() && segment != u"." && segment != u".." && !segment.contains(u'/')
        && !segment.contains(u'\\') && !segment.contains(QChar(0));
}

/// `relative` under `root`, only when it exists as a file and stays inside `root` after
/// resolving links.
std::optional<QString> fileUnder(const QString &root, const QString &relative)
{
    if (root.isEmpty())
        return std::nullopt;
    // canonicalFilePath gives an empty text for a folder that does not exist; without the check
    // below, the prefix would shrink to "/" and match any absolute path.
    const QString rootPath = QFileInfo(root).canonicalFilePath();
    const QFileInfo info(root + u'/' + relative);
    if (rootPath.isEmpty() || !info.isFile())
        return std::nullopt;
    const QString path = info.canonicalFilePath();
    // The added slash ends the comparison at a folder boundary: with the root "/srv/campus", the
    // file "/srv/campus2/a.json" is turned away.
    if (!path.startsWith(rootPath + u'/'))
        return std::nullopt;
    return path;
}

} // namespace

DevVenueFiles::DevVenueFiles(QObject *parent)
    : QObject(parent)
    , m_root(defaultRoot())
{
    setObjectName(QStringLiteral("qvn.dev.venueFiles"));
}

DevVenueFiles *DevVenueFiles::of(DevServer &server)
{
    // The name must stay the one the constructor sets, or the lookup finds nothing.
    return server.findChild<DevVenueFiles *>(
        QStringLiteral("qvn.dev.venueFiles"), Qt::FindDirectChildrenOnly);
}

QString DevVenueFiles::defaultRoot()
{
    const QString explicitDir = qEnvironmentVariable("QVN_CAMPUS_DIR");
    if (!explicitDir.isEmpty())
        return explicitDir;
    const QString buildDir = qEnvironmentVariable("QVN_BUILD_DIR");
    return buildDir.isEmpty() ? QString() : buildDir + QStringLiteral("/campus");
}

void DevVenueFiles::setRoot(const QString &dir)
{
    QMutexLocker lock(&m_mutex);
    m_root = dir;
}

QString DevVenueFiles::root() const
{
    QMutexLocker lock(&m_mutex);
    return m_root;
}

void DevVenueFiles::setVersionRoot(const QString &version, const QString &dir)
{
    QMutexLocker lock(&m_mutex);
    m_versionRoots.insert(version, dir);
}

std::optional<QString> DevVenueFiles::resolve(const QStringList &segments) const
{
    if (segments.isEmpty())
        return std::nullopt;
    for (const QString &segment : segments) {
        if (!safeSegment(segment))
            return std::nullopt;
    }
    QMutexLocker lock(&m_mutex);
    QString root = m_root;
    QStringList rest = segments;
    // A version needs a segment after it, so a lone "v2" is looked up as a file. For
    // "v2/map/a.json", takeFirst leaves "map/a.json" to find in the folder of "v2".
    if (rest.size() > 1 && m_versionRoots.contains(rest.first()))
        root = m_versionRoots.value(rest.takeFirst());
    lock.unlock();
    const QString relative = rest.join(u'/');
    if (auto file = fileUnder(root, QStringLiteral("venue/") + relative))
        return file;
    return fileUnder(root, relative);
}

std::optional<QString> DevVenueFiles::resolveUnder(const QString &folder, const QStringList &segments) const
{
    if (segments.isEmpty() || !safeSegment(folder))
        return std::nullopt;
    for (const QString &segment : segments) {
        if (!safeSegment(segment))
            return std::nullopt;
    }
    // root() locks m_mutex itself, so the mutex must not be held here.
    const QString root = this->root();
    if (root.isEmpty())
        return std::nullopt;
    return fileUnder(root + u'/' + folder, segments.join(u'/'));
}

void DevVenueFiles::count(const QString &urlPath)
{
    QMutexLocker lock(&m_mutex);
    ++m_counts[urlPath];
}

int DevVenueFiles::requests(const QString &urlPath) const
{
    QMutexLocker lock(&m_mutex);
    return m_counts.value(urlPath);
}

int DevVenueFiles::totalRequests() const
{
    QMutexLocker lock(&m_mutex);
    int total = 0;
    for (int n : m_counts)
        total += n;
    return total;
}

void DevVenueFiles::resetCounts()
{
    QMutexLocker lock(&m_mutex);
    m_counts.clear();
}

} // namespace qvn::dev

#include "moc_devvenuefiles.cpp"
