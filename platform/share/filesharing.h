// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn {

/// Shows one file to the user so they can send it on (the system share sheet on a phone, the
/// file manager on a desktop). Fire and forget: nothing reports whether the user sent it.
///
/// Threads: main thread. Ownership: the program owns one and hands out pointers.
class FileSharing
{
public:
    virtual ~FileSharing() = default;

    /// `path` is an absolute path of an existing file.
    virtual void shareFile(const QString &path) = 0;
};

} // namespace qvn
