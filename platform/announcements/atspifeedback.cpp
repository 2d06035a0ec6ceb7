// SPDX-License-Identifier: MIT
#include "platform/announcements/atspifeedback.h"

#include "platform/announcements/logging.h"

namespace qvn {

// Logs each announcement and then hands it to the accessibility announcer; the given bus serves
// only to follow the screen reader's flag.
AtSpiFeedback::AtSpiFeedback(QDBusConnection bus)
    : m_status(std::move(bus))
{
}

void AtSpiFeedback::postAnnouncement(const QString &text)
{
    qCDebug(lcAnnouncements).noquote() << "announce:" << text;
    m_announcer.announce(text);
}

} // namespace qvn
