// SPDX-License-Identifier: MIT
#include "motion/recordinglistmodel.h"

#include "motion/motionscreentexts.h"
#include "motion/motionuploader.h"

#include <QFileInfo>
#include <QLocale>

namespace qvn {

// Presents a list of file paths as rows whose name, size and upload status are worked out on each
// data() call, so only the paths are stored. A status signal from the uploader marks the two
// status roles of the whole list as changed, and views then ask again. Status is looked up by file
// name, not path, because that is the uploader's key. Change signals need at least one row, since
// an empty list has no valid index to name.
RecordingListModel::RecordingListModel(MotionUploader *uploader, QObject *parent)
    : QAbstractListModel(parent)
    , m_uploader(uploader)
{
    if (uploader) {
        connect(uploader, &MotionUploader::statusesChanged, this, [this] {
            if (!m_paths.isEmpty())
                emit dataChanged(index(0), index(count() - 1), { StatusTextRole, StatusColorRole });
        });
    }
}

void RecordingListModel::setPaths(const QStringList &paths)
{
    if (paths == m_paths) {
        // Same files, perhaps grown: sizes are read again.
        if (!m_paths.isEmpty())
            emit dataChanged(index(0), index(count() - 1), { SizeTextRole });
        return;
    }
    // Taken before the reset, so swapping two files for two others resets the rows without a
    // `countChanged`.
    const int before = count();
    beginResetModel();
    m_paths = paths;
    endResetModel();
    if (count() != before)
        emit countChanged();
}

QString RecordingListModel::fileSizeText(const QString &path)
{
    const QFileInfo info(path);
    const qint64 bytes = info.exists() ? info.size() : 0;
    // Decimal units, as a file manager counts a file's bytes.
    return QLocale().formattedDataSize(bytes, 0, QLocale::DataSizeSIFormat);
}

int RecordingListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant RecordingListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const QString &path = m_paths.at(index.row());
    const QString name = QFileInfo(path).fileName();
    // The QPointer turns null when the uploader is destroyed, so late calls fall back to `Waiting`
    // instead of reading a dead object.
    const auto status = m_uploader ? m_uploader->status(name) : MotionUploader::Status::Waiting;
    switch (role) {
    case PathRole:
        return path;
    case FileNameRole:
        return name;
    case SizeTextRole:
        return fileSizeText(path);
    case StatusTextRole:
        return MotionScreenTexts::statusText(status);
    case StatusColorRole:
        return MotionScreenTexts::statusColor(status);
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordingListModel::roleNames() const
{
    // QML delegates reach the roles by these names, so renaming one breaks its bindings.
    return { { PathRole, "path" }, { FileNameRole, "fileName" }, { SizeTextRole, "sizeText" },
        { StatusTextRole, "statusText" }, { StatusColorRole, "statusColor" } };
}

} // namespace qvn

#include "moc_recordinglistmodel.cpp"
