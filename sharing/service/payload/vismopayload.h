// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/sharingrecords.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// A control message of the location channel "vismo:#<user id>".
struct VismoControl
{
    enum class Kind {
        vanish, ///< drop `userId`'s position at once (the sender stopped sharing)
        keysChanged, ///< `userId`'s published keys changed; none: anyone's may have
    };
    Kind kind = Kind::vanish;
    std::optional<QString> userId; ///< vanish: always set and not empty
    friend bool operator==(const VismoControl &, const VismoControl &) = default;
};

/// What one relay payload or one inbox answer holds: a control message, or the sealed items
/// worth opening (never both).
struct VismoPayload
{
    std::optional<VismoControl> control;
    QList<InboxItemDTO> items;
    friend bool operator==(const VismoPayload &, const VismoPayload &) = default;
};

/// Reads what the server sends for location sharing. Everything here comes from the network
/// and may be hostile: what does not read is skipped, never thrown. Stateless; any thread.
///
/// Bounds, so one payload cannot stall the main thread that opens the items: at most
/// kMaxItems items are kept (the last ones, as the server lists the newest last), an item whose
/// ciphertext is longer than kMaxCiphertextChars or empty is skipped, and a payload longer than
/// kMaxPayloadBytes is ignored whole.
class VismoPayloadReader
{
public:
    static constexpr qsizetype kMaxItems = 1000;
    /// A sealed position is a few hundred characters; this leaves room for longer plaintexts.
    static constexpr qsizetype kMaxCiphertextChars = 8192;
    static constexpr qsizetype kMaxPayloadBytes = 8 * 1024 * 1024;

    /// A real-time payload, in this order: a control message ("vanish" with a sender, or
    /// "keys_changed" as its type or event); else one inbox item (an object carrying its
    /// ciphertext); else a list of items (a bare array, or an object holding it under one of the
    /// list keys of `ItemsOrArray`). Anything else gives an empty payload. Elements of a list that
    /// do not read as items are skipped one by one.
    [[nodiscard]] static VismoPayload readRelay(QByteArrayView bytes);
    /// The answer of GET "/api/vismo/inbox": a list of items as above (no control messages).
    [[nodiscard]] static QList<InboxItemDTO> readInbox(QByteArrayView bytes);
};

} // namespace qvn
