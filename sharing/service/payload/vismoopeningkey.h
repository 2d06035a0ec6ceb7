// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// Which of the own keys opens an item, from the recipient id it was sealed for.
enum class VismoOpeningKey {
    none, ///< not for this phone: skip the item
    device, ///< the device's agreement key
    account, ///< the signed-in user's account key
};

/// The key for an item addressed to `recipientId`: none given → the account key when one is
/// held, else the device key; "acct:" + the signed-in user's id → the account key (none without
/// one); the own device id → the device key; anything else (another device, another account,
/// or an account item while nobody is signed in) → none. `ownUserId` empty: nobody signed in.
[[nodiscard]] VismoOpeningKey vismoOpeningKey(const std::optional<QString> &recipientId,
    const QString &ownDeviceId, const QString &ownUserId, bool haveAccountKey);

} // namespace qvn
