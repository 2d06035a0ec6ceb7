// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>

namespace qvn::dev {

class DevState;

/// Location sharing on the dev server: each user's sharing targets and the sealed items
/// waiting in each user's inbox. The server relays envelopes only; it never sees a position.
/// Part of DevState: every access holds DevState::mutex.
struct DevVismo
{
    /// How long an inbox item is kept, so a leaked key opens only the last quarter hour.
    static constexpr qint64 kInboxLifetimeMs = 900'000;
    /// The largest request body the sharing routes read.
    static constexpr qsizetype kMaxBodyBytes = 1024 * 1024;

    struct Item
    {
        QString senderUserId;
        QString recipientDeviceId; ///< a device id or "acct:" + user id
        QString ciphertextB64;
        qint64 createdAtMs = 0;
    };

    /// owner user id → target key ("user:<id>" or "group:<id>") → enabled
    QHash<QString, QMap<QString, bool>> targets;
    /// recipient user id → items, oldest first
    QHash<QString, QList<Item>> inbox;
    /// The server's clock in ms since 1970; tests replace it to age inbox items.
    std::function<qint64()> nowMs;

    void reset();

    /// The users `owner` shares with now: enabled user targets and the members of enabled
    /// group targets `owner` belongs to, never `owner` itself.
    [[nodiscard]] QSet<QString> recipientsOf(const QString &owner, const DevState &state) const;
    /// The users who share with `userId` now.
    [[nodiscard]] QSet<QString> sharersWith(const QString &userId, const DevState &state) const;
    /// The user a recipient id names: "acct:<id>" or a published device id; empty when none.
    [[nodiscard]] static QString userOfRecipient(const QString &recipientId, const DevState &state);
    /// Drops every item older than kInboxLifetimeMs.
    void expire();

    [[nodiscard]] static QJsonObject itemJson(const Item &item);
};

} // namespace qvn::dev
