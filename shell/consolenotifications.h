// SPDX-License-Identifier: MIT
#pragma once

#include "platform/notifications/localnotifications.h"

class QTextStream;

namespace qvn {

/// The command-line program's notices: each one printed as "Notice: <title> | <body>" (the
/// title alone when the body is empty) on a stream the caller keeps alive. Permission is always
/// granted; no push token comes. Main thread.
class ConsoleNotifications final : public LocalNotifications
{
    Q_OBJECT

public:
    explicit ConsoleNotifications(QTextStream &out, QObject *parent = nullptr);

    void post(const QString &title, const QString &body) override;
    QCoro::Task<bool> requestPermission() override;

private:
    QTextStream &m_out;
};

} // namespace qvn
