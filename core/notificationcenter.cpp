// SPDX-License-Identifier: MIT
#include "core/notificationcenter.h"

namespace qvn {

// Relays a posted name to the connected receivers through one instance, built on the first
// instance() call.
NotificationCenter &NotificationCenter::instance()
{
    static NotificationCenter centre;
    return centre;
}

void NotificationCenter::post(const QString &name)
{
    emit posted(name);
}

} // namespace qvn

#include "moc_notificationcenter.cpp"
