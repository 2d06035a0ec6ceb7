// SPDX-License-Identifier: MIT
#include "core/types/corruptfilequarantine.h"

#include <QFile>
#include <QLoggingCategory>
#include <filesystem>
#include <system_error>

Q_LOGGING_CATEGORY(lcStoredFiles, "qvn.files")

namespace qvn {

QString CorruptFileQuarantine::badPath(const QString &path)
{
    return path + QStringLiteral(".bad");
}

bool CorruptFileQuarantine::setAside(const QString &path, QStringView reason)
{
    const QString bad = badPath(path);
    // POSIX rename replaces an older bad copy in one step (QFile::rename refuses to), so at
    // every moment one of the two is on disk.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(path).toStdString()),
        std::filesystem::path(QFile::encodeName(bad).toStdString()), error);
    if (error) {
        qCWarning(lcStoredFiles).noquote()
            << path << reason << "and could not be set aside:" << QString::fromStdString(error.message());
        return false;
    }
    qCWarning(lcStoredFiles).noquote()
        << path << reason << "- set aside as" << bad << "; starting without it";
    return true;
}

} // namespace qvn
