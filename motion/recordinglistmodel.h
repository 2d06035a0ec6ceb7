// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>

namespace qvn {

class MotionUploader;

/// The measuring screen's "Past recordings": one row per recording file, newest first, with
/// its name, size text and upload status. The statuses follow the uploader live (a change
/// of its statuses refreshes every row). Roles: path, fileName, sizeText, statusText,
/// statusColor (a palette token).
///
/// Threads: main thread. The uploader may be null (every file then reads as waiting) and
/// may die first.
class RecordingListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { PathRole = Qt::UserRole + 1, FileNameRole, SizeTextRole, StatusTextRole, StatusColorRole };

    explicit RecordingListModel(MotionUploader *uploader, QObject *parent = nullptr);

    /// Shows `paths` in the given order.
    void setPaths(const QStringList &paths);
    [[nodiscard]] const QStringList &paths() const { return m_paths; }
    [[nodiscard]] int count() const { return static_cast<int>(m_paths.size()); }

    /// The file's size for people ("322 kB"); 0 bytes when it cannot be read.
    [[nodiscard]] static QString fileSizeText(const QString &path);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QPointer<MotionUploader> m_uploader;
    QStringList m_paths;
};

} // namespace qvn
