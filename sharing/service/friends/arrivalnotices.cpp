// SPDX-License-Identifier: MIT
#include "sharing/service/friends/arrivalnotices.h"

namespace qvn {

bool ArrivalNotices::admit(const QString &userId, const QDateTime &time, bool stamped, const QDateTime &now)
{
    if (!stamped || time.msecsTo(now) >= kFreshForMs)
        return false;
    const auto last = m_counted.constFind(userId);
    if (last != m_counted.cend() && last->msecsTo(time) < kQuietForMs)
        return false;
    m_counted.insert(userId, time);
    return true;
}

ArrivalNotice ArrivalNotices::notice(
    const std::optional<UserDTO> &sender, const std::optional<QString> &building)
{
    const QString name = sender ? sender->shownName() : QStringLiteral("A friend");
    return { name + QStringLiteral(" arrived on campus"),
        building ? QStringLiteral("Now at ") + *building : QString() };
}

} // namespace qvn
