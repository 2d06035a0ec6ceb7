// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/bundlefilesource.h"

#include <QByteArray>
#include <map>

namespace qvn {

/// Bundle files held in memory (tests, the fuzzer, tools that build bundles on the fly).
class MemoryBundleSource final : public BundleFileSource
{
public:
    MemoryBundleSource() = default;
    explicit MemoryBundleSource(std::map<QString, QByteArray> files)
        : m_files(std::move(files))
    {
    }

    void setFile(const QString &name, QByteArray bytes) { m_files[name] = std::move(bytes); }
    void removeFile(const QString &name) { m_files.erase(name); }
    [[nodiscard]] const std::map<QString, QByteArray> &files() const { return m_files; }

    [[nodiscard]] std::optional<qint64> size(const QString &name) const override;
    [[nodiscard]] bool read(const QString &name, char *destination, qint64 bytes) const override;

private:
    std::map<QString, QByteArray> m_files;
};

} // namespace qvn
