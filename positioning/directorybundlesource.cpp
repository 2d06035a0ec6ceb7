// SPDX-License-Identifier: MIT
#include "positioning/directorybundlesource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvn {

// Serves bundle files by name from one directory. size() tells the caller how large a buffer to
// provide and read() fills it; each call looks the file up afresh.
DirectoryBundleSource::DirectoryBundleSource(QString directory)
    : m_directory(std::move(directory))
{
}

QString DirectoryBundleSource::path(const QString &name) const
{
    return QDir(m_directory).filePath(name);
}

std::optional<qint64> DirectoryBundleSource::size(const QString &name) const
{
    if (!isPlainName(name))
        return std::nullopt;
    const QFileInfo info(path(name));
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    return info.size();
}

bool DirectoryBundleSource::read(const QString &name, char *destination, qint64 bytes) const
{
    if (!isPlainName(name))
        return false;
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly) || file.size() != bytes)
        return false;
    qint64 done = 0;
    while (done < bytes) {
        const qint64 got = file.read(destination + done, bytes - done);
        // Zero means the file ended before the expected size; failing here also stops the loop
        // from spinning without progress.
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

} // namespace qvn
