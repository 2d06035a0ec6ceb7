// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/friendlocation.h"
#include "core/types/sharingrecords.h"

#include <QDateTime>
#include <optional>

namespace qvn {

/// What one opened plaintext from a friend means: a position to show, or an arrival record to
/// announce (its position, if any, is not used).
struct VismoReceipt
{
    enum class Kind { fix, arrival };
    Kind kind = Kind::fix;
    /// fix: the whole position; arrival: `userId`, `building` and `timestamp` only.
    FriendLocation location;
    /// The sender stamped the plaintext with a usable `ts`; without it the time is the receipt
    /// time, so a replayed unstamped arrival must not be announced again.
    bool stamped = false;
    friend bool operator==(const VismoReceipt &, const VismoReceipt &) = default;
};

/// Turns a friend's opened plaintext into a receipt, received at `receivedAt` from `senderId`.
/// None (skip the item) when the sender is empty, or when a position lacks `lon` or `lat`, or
/// has one that is not finite or off the globe (|lon| > 180°, |lat| > 90°). The time is `ts`
/// (seconds since 1970) but never later than `receivedAt`, so a sender's far-future stamp cannot
/// pin its position over every later one; a `ts` that is not finite, negative or past the year
/// 9999 counts as absent, and an absent one gives `receivedAt`. A non-finite or negative
/// `accuracyM` is dropped. An `event` of "arrived" makes an arrival whatever else it carries.
[[nodiscard]] std::optional<VismoReceipt> vismoReceipt(
    const VismoPlaintext &plaintext, const QString &senderId, const QDateTime &receivedAt);

} // namespace qvn
