// SPDX-License-Identifier: MIT
#pragma once

#include "platform/share/filesharing.h"

#include <QObject>

namespace qvn {

/// The desktop's `FileSharing`: asks the session's file manager to show the file selected
/// (D-Bus `org.freedesktop.FileManager1.ShowItems`); when no file manager answers, the file's
/// folder opens through `QDesktopServices`. The call is asynchronous, so the main thread never
/// waits on the bus.
class DesktopFileSharing : public QObject, public FileSharing
{
    Q_OBJECT
public:
    explicit DesktopFileSharing(QObject *parent = nullptr);

    void shareFile(const QString &path) override;
};

} // namespace qvn
