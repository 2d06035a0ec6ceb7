// SPDX-License-Identifier: MIT
#pragma once

#include "platform/share/filesharing.h"

#include <QStringList>

namespace qvn {

/// A `FileSharing` for tests and screenshots: keeps every path it was handed.
class RecordingFileSharing : public FileSharing
{
public:
    void shareFile(const QString &path) override { m_shared.append(path); }
    [[nodiscard]] const QStringList &shared() const { return m_shared; }

private:
    QStringList m_shared;
};

} // namespace qvn
