// SPDX-License-Identifier: MIT
#include "shell/consolenotifications.h"

#include <QTextStream>

namespace qvn {

// Writes notices as text lines to a borrowed stream, which must outlive this object, and answers
// permission requests with yes.
ConsoleNotifications::ConsoleNotifications(QTextStream &out, QObject *parent)
    : LocalNotifications(parent)
    , m_out(out)
{
}

void ConsoleNotifications::post(const QString &title, const QString &body)
{
    m_out << "Notice: " << title;
    if (!body.isEmpty())
        m_out << " | " << body;
    // Qt::endl also flushes, so the notice appears at once.
    m_out << Qt::endl;
}

QCoro::Task<bool> ConsoleNotifications::requestPermission()
{
    co_return true;
}

} // namespace qvn

#include "moc_consolenotifications.cpp"
