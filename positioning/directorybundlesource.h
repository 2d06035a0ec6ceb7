// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/bundlefilesource.h"

namespace qvn {

/// Bundle files read from one directory. Only plain file names inside it are ever opened.
class DirectoryBundleSource final : public BundleFileSource
{
public:
    explicit DirectoryBundleSource(QString directory);
    [[nodiscard]] std::optional<qint64> size(const QString &name) const override;
    [[nodiscard]] bool read(const QString &name, char *destination, qint64 bytes) const override;
    [[nodiscard]] const QString &directory() const { return m_directory; }

private:
    [[nodiscard]] QString path(const QString &name) const;
    QString m_directory;
};

} // namespace qvn
