// SPDX-License-Identifier: MIT
#include "tools/devserver/devroominfo.h"

#include "tools/devserver/devserver.h"
#include "tools/devserver/devvenuefiles.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace qvn::dev {

// Finds record and picture files under the campus folder, and keeps request counts and a number of
// answers to hold. Both lookups test the name first and then that the file exists, giving an empty
// string otherwise. One mutex guards the counts and the hold number. The object name set here is
// what `of` searches for among the server's direct children.
DevRoomInfo::DevRoomInfo(const DevVenueFiles *files, QObject *parent)
    : QObject(parent)
    , m_files(files)
{
    setObjectName(QStringLiteral("qvn.dev.roomInfo"));
}

QString DevRoomInfo::root() const
{
    return (m_files ? m_files->root() : DevVenueFiles::defaultRoot()) + QStringLiteral("/roominfo");
}

DevRoomInfo *DevRoomInfo::of(DevServer &server)
{
    return server.findChild<DevRoomInfo *>(QStringLiteral("qvn.dev.roomInfo"), Qt::FindDirectChildrenOnly);
}

QString DevRoomInfo::recordFile(const QString &key) const
{
    // Keys are letters, digits, spaces and points; nothing that could leave the folder.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9 .]{0,63}$"));
    // The pattern lets points through, so "A..1" matches it and only the second test turns it
    // down.
    if (!safe.match(key).hasMatch() || key.contains(QStringLiteral("..")))
        return {};
    const QString file = root() + QStringLiteral("/rooms/") + key + QStringLiteral(".json");
    return QFileInfo(file).isFile() ? file : QString();
}

QString DevRoomInfo::imageFile(const QString &id) const
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,12}$"));
    if (!digits.match(id).hasMatch())
        return {};
    const QString file = root() + QStringLiteral("/files/") + id + QStringLiteral(".png");
    return QFileInfo(file).isFile() ? file : QString();
}

void DevRoomInfo::count(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    ++m_counts[key];
}

int DevRoomInfo::requests(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_counts.value(key);
}

void DevRoomInfo::holdNext(int count)
{
    QMutexLocker lock(&m_mutex);
    // Replaces what was left instead of adding to it; a negative count becomes 0, the value
    // takeHold stops at.
    m_hold = std::max(0, count);
}

bool DevRoomInfo::takeHold()
{
    QMutexLocker lock(&m_mutex);
    if (m_hold == 0)
        return false;
    --m_hold;
    return true;
}

} // namespace qvn::dev

#include "moc_devroominfo.cpp"
