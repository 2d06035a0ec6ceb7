// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

namespace qvn {

/// Keeps a stored file that cannot be used out of the way of the next save, so a file that
/// could not be read, did not decode or was too large is never overwritten by the empty state
/// the app then starts with: it is renamed to "<path>.bad" (one kept copy per file; a newer
/// bad file replaces an older one, atomically) with a warning naming the reason.
///
/// Only for files that hold the user's own data; caches that are simply fetched again need no
/// kept copy. File system calls only: any thread, as long as no other writer uses the path.
class CorruptFileQuarantine
{
public:
    /// "<path>.bad".
    [[nodiscard]] static QString badPath(const QString &path);

    /// Moves `path` to badPath(path). `reason` ends the log line ("does not decode").
    /// True when it moved; false (logged) when it stays where it is, e.g. in a read-only folder.
    static bool setAside(const QString &path, QStringView reason);
};

} // namespace qvn
