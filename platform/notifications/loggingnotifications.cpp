// SPDX-License-Identifier: MIT
#include "platform/notifications/loggingnotifications.h"

#include "platform/notifications/logging.h"

namespace qvn {

// Writes each notice to the log and grants permission without asking anyone; noquote keeps Qt from
// putting quotation marks around the texts.
void LoggingNotifications::post(const QString &title, const QString &body)
{
    qCInfo(lcNotifications).noquote() << "notice:" << title << "|" << body;
}

QCoro::Task<bool> LoggingNotifications::requestPermission()
{
    co_return true;
}

} // namespace qvn

#include "moc_loggingnotifications.cpp"
