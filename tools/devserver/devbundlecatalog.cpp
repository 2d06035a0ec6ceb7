// SPDX-License-Identifier: MIT
#include "tools/devserver/devbundlecatalog.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>

namespace qvn::dev {

namespace {

// Turns the localizer folders of a campus directory into a table keyed by building code, and
// answers from it both the manifest's locations and the bytes of bundle files. Construction and
// reset fill the table by a scan; configure then lays revisions and locations over it. Each scan
// rebuilds the table, so those changes last only until the next one. One mutex guards the table,
// the directory and the truncation name.
QString defaultCampusDir()
{
    const auto env = QProcessEnvironment::systemEnvironment();
    if (env.contains(QStringLiteral("QVN_CAMPUS_DIR")))
        return env.value(QStringLiteral("QVN_CAMPUS_DIR"));
    return env.value(QStringLiteral("QVN_BUILD_DIR")) + QStringLiteral("/campus");
}

} // namespace

DevBundleCatalog::DevBundleCatalog()
{
    reset();
}

void DevBundleCatalog::reset()
{
    QMutexLocker lock(&m_lock);
    m_campusDir = defaultCampusDir();
    m_truncate.clear();
    scan();
}

// The caller must hold m_lock: the mutex is not recursive, so locking it again here would
// deadlock.
void DevBundleCatalog::scan()
{
    m_entries.clear();
    const QDir localizer(m_campusDir + QStringLiteral("/localizer"));
    // Sorting by name makes the choice among variants repeatable: for code "b", folder "a" is
    // taken first, "b" replaces it, and "c" is ignored.
    for (const QString &folder : localizer.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile meta(localizer.filePath(folder + QStringLiteral("/meta.json")));
        if (!meta.open(QIODevice::ReadOnly))
            continue;
        // Unparsable JSON yields an empty object and so an empty code, which skips the folder.
        const QString code
            = QJsonDocument::fromJson(meta.readAll()).object().value(QStringLiteral("building")).toString();
        if (code.isEmpty())
            continue;
        // Several variants of one building: the folder named after the building wins.
        if (!m_entries.contains(code) || folder == code)
            m_entries.insert(code, Entry { folder, 1, std::nullopt });
    }
}

QJsonObject DevBundleCatalog::buildings() const
{
    QMutexLocker lock(&m_lock);
    QJsonObject out;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        // A location override changes only this advertised text; file() still matches on folder
        // and revision.
        const QString location
            = it->location.value_or(QStringLiteral("/bundles/%1/r%2/").arg(it->folder).arg(it->revision));
        out.insert(it.key(),
            QJsonObject { { QStringLiteral("localizer"), location },
                { QStringLiteral("venue_version"), it->revision } });
    }
    return out;
}

std::optional<QByteArray> DevBundleCatalog::file(
    const QString &folder, const QString &revision, const QString &name) const
{
    QMutexLocker lock(&m_lock);
    // The revision must be the current one: once it goes from 1 to 2, "r1" finds nothing.
    const bool known = std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const Entry &e) {
        return e.folder == folder && revision == QStringLiteral("r%1").arg(e.revision);
    });
    // Plain names only: the router already splits on "/", so ".." is the one trap left.
    if (!known || name.isEmpty() || name.startsWith(u'.'))
        return std::nullopt;
    QFile f(m_campusDir + QStringLiteral("/localizer/") + folder + u'/' + name);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.readAll();
    // Matches by name in whichever folder is asked for; 5 bytes become 2.
    if (name == m_truncate)
        bytes.truncate(bytes.size() / 2);
    return bytes;
}

void DevBundleCatalog::configure(const QJsonObject &request)
{
    // Has to come before the locker below, because reset() takes the same lock.
    if (request.value(QStringLiteral("reset")).toBool())
        reset();
    QMutexLocker lock(&m_lock);
    // Rescans before the overrides are applied, as scan() would discard them.
    if (request.contains(QStringLiteral("campus_dir"))) {
        m_campusDir = request.value(QStringLiteral("campus_dir")).toString();
        scan();
    }
    const QJsonObject revisions = request.value(QStringLiteral("revision")).toObject();
    for (auto it = revisions.begin(); it != revisions.end(); ++it)
        if (m_entries.contains(it.key()))
            m_entries[it.key()].revision = it.value().toInt(1);
    const QJsonObject locations = request.value(QStringLiteral("locations")).toObject();
    // A null value drops the override, bringing back the location built from folder and revision.
    for (auto it = locations.begin(); it != locations.end(); ++it)
        if (m_entries.contains(it.key()))
            m_entries[it.key()].location
                = it.value().isNull() ? std::nullopt : std::optional(it.value().toString());
    if (request.contains(QStringLiteral("truncate")))
        m_truncate = request.value(QStringLiteral("truncate")).toString();
}

} // namespace qvn::dev
