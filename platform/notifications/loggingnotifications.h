// SPDX-License-Identifier: MIT
#pragma once

#include "platform/notifications/localnotifications.h"

namespace qvn {

/// Notifications for the console program and tools that have no desktop to show them on: each
/// notice is written to the log at info level (category "qvn.platform.notifications") as
/// "notice: <title> | <body>". Permission is always granted; no push token ever comes.
class LoggingNotifications final : public LocalNotifications
{
    Q_OBJECT

public:
    using LocalNotifications::LocalNotifications;

    void post(const QString &title, const QString &body) override;
    QCoro::Task<bool> requestPermission() override;
};

} // namespace qvn
