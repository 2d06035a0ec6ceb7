// SPDX-License-Identifier: MIT
#include "sharing/service/friends/arrivalnotices.h"

#include <QCoreApplication>

namespace qvn {

// Decides whether a friend's arrival is announced and builds its text; the time of the last
// counted arrival per friend is the state that links one call to the next.
bool ArrivalNotices::admit(const QString &userId, const QDateTime &time, bool stamped, const QDateTime &now)
{
    // A time ahead of `now` gives a negative age and passes as fresh.
    if (!stamped || time.msecsTo(now) >= kFreshForMs)
        return false;
    const auto last = m_counted.constFind(userId);
    // A record stamped before the last counted one gives a negative gap, so it is refused too.
    if (last != m_counted.cend() && last->msecsTo(time) < kQuietForMs)
        return false;
    m_counted.insert(userId, time);
    return true;
}

ArrivalNotice ArrivalNotices::notice(
    const std::optional<UserDTO> &sender, const std::optional<QString> &building)
{
    return { sender
            ? QCoreApplication::translate("ArrivalNotices", "%1 arrived on campus").arg(sender->shownName())
            : QCoreApplication::translate("ArrivalNotices", "A friend arrived on campus"),
        building ? QCoreApplication::translate("ArrivalNotices", "Now at %1").arg(*building) : QString() };
}

} // namespace qvn
