// SPDX-License-Identifier: MIT
#include "timetable/pickedfile.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

namespace qvn::timetable {

namespace {

QString sizeText(qint64 bytes)
{
    constexpr qint64 mb = 1024 * 1024;
    if (bytes >= mb && bytes % mb == 0)
        return QStringLiteral("%1 MB").arg(bytes / mb);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

PickedFile readPickedFile(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("The file doesn't exist.");
    if (info.isDir())
        return QStringLiteral("It is a folder, not a file.");
    // Pipes, sockets and devices could block the read or never end.
    if (!info.isFile())
        return QStringLiteral("It is not a regular file.");
    if (info.size() > maxBytes)
        return QStringLiteral("The file is larger than %1.").arg(sizeText(maxBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // One byte past the limit tells a file that grew since it was measured.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    if (bytes.size() > maxBytes)
        return QStringLiteral("The file is larger than %1.").arg(sizeText(maxBytes));
    return bytes;
}

QCoro::Task<PickedFile> readPickedFileInBackground(QString path, qint64 maxBytes)
{
    // Named, not a temporary inside the co_await: GCC 12 would destroy that temporary twice.
    QFuture<PickedFile> work = QtConcurrent::run([path, maxBytes] { return readPickedFile(path, maxBytes); });
    co_return co_await work;
}

} // namespace qvn::timetable
