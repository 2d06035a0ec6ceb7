// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// Where a localizer bundle's files come from: a directory on disk, or memory in tests and
/// the fuzzer. Sizes are asked first so that the loader never allocates for a file whose
/// size does not match what meta.json promises.
class BundleFileSource
{
public:
    virtual ~BundleFileSource() = default;
    /// Size in bytes of the named file, or nothing when it cannot be read.
    [[nodiscard]] virtual std::optional<qint64> size(const QString &name) const = 0;
    /// Reads the whole file (exactly `bytes` bytes) into `destination`; false on failure.
    [[nodiscard]] virtual bool read(const QString &name, char *destination, qint64 bytes) const = 0;
    /// A plain file name: not empty, no path separator, not "." or "..". Names that fail this
    /// (a hostile "lut" entry such as "../x") are treated as absent by every source.
    [[nodiscard]] static bool isPlainName(const QString &name);
};

} // namespace qvn
