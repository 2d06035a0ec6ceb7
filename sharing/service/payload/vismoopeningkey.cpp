// SPDX-License-Identifier: MIT
#include "sharing/service/payload/vismoopeningkey.h"

namespace qvn {

// Picks the key by the first check that matches: no recipient, own account, own device; the
// empty-id checks keep a bare "acct:" or an empty recipient from matching an own id that is
// missing.
VismoOpeningKey vismoOpeningKey(const std::optional<QString> &recipientId, const QString &ownDeviceId,
    const QString &ownUserId, bool haveAccountKey)
{
    if (!recipientId)
        return haveAccountKey ? VismoOpeningKey::account : VismoOpeningKey::device;
    if (!ownUserId.isEmpty() && *recipientId == QStringLiteral("acct:") + ownUserId)
        return haveAccountKey ? VismoOpeningKey::account : VismoOpeningKey::none;
    if (!ownDeviceId.isEmpty() && *recipientId == ownDeviceId)
        return VismoOpeningKey::device;
    return VismoOpeningKey::none;
}

} // namespace qvn
