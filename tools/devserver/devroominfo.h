// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>

namespace qvn::dev {

class DevServer;
class DevVenueFiles;

/// The dev server's stand-in for the university's room-information service, serving the
/// campus folder's "roominfo/" (campusgen's "roominfo" writer; the folder the venue files come
/// from) at "/roominfo?path=…". Counts
/// the requests per room key so tests can tell answers from memory and from the service. One
/// instance per server (a child of it); safe to use from any thread.
class DevRoomInfo : public QObject
{
    Q_OBJECT
public:
    explicit DevRoomInfo(const DevVenueFiles *files, QObject *parent = nullptr);
    [[nodiscard]] static DevRoomInfo *of(DevServer &server);

    /// The record file of a room key, or empty when it has none or the key is unsafe.
    [[nodiscard]] QString recordFile(const QString &key) const;
    /// The picture file of an image id, or empty.
    [[nodiscard]] QString imageFile(const QString &id) const;

    void count(const QString &key);
    [[nodiscard]] int requests(const QString &key) const;

    /// The next `count` answers are held until `DevServer::releaseHeld` (without blocking the
    /// server's thread); an answer whose client has gone meanwhile is dropped.
    void holdNext(int count);
    /// Whether this answer is to be held (counts one down).
    bool takeHold();

private:
    [[nodiscard]] QString root() const;

    const DevVenueFiles *m_files;
    mutable QMutex m_mutex;
    QHash<QString, int> m_counts;
    int m_hold = 0;
};

} // namespace qvn::dev
