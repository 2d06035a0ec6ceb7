// SPDX-License-Identifier: MIT
#include "positioning/memorybundlesource.h"

#include <cstring>

namespace qvn {

// Serves bundle files from a map in memory. Both methods refuse a name that `isPlainName` rejects,
// even if the map holds it, and `read` requires `bytes` to equal the stored size exactly.
std::optional<qint64> MemoryBundleSource::size(const QString &name) const
{
    const auto it = m_files.find(name);
    if (!isPlainName(name) || it == m_files.end())
        return std::nullopt;
    return it->second.size();
}

bool MemoryBundleSource::read(const QString &name, char *destination, qint64 bytes) const
{
    const auto it = m_files.find(name);
    if (!isPlainName(name) || it == m_files.end() || it->second.size() != bytes)
        return false;
    // An empty file succeeds without touching `destination`.
    if (bytes > 0)
        std::memcpy(destination, it->second.constData(), size_t(bytes));
    return true;
}

} // namespace qvn
