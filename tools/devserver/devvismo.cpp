// SPDX-License-Identifier: MIT
#include "tools/devserver/devvismo.h"

#include "tools/devserver/devstate.h"

#include <QDateTime>

namespace qvn::dev {

// Works out who shares with whom and ages the inbox. No result is stored: recipientsOf reads the
// targets and the current group members on each call, so a membership change counts at once, and
// sharersWith answers the reverse question by running it for each owner. A reset keeps nowMs, so a
// replaced clock stays in place.
void DevVismo::reset()
{
    targets.clear();
    inbox.clear();
}

QSet<QString> DevVismo::recipientsOf(const QString &owner, const DevState &state) const
{
    QSet<QString> recipients;
    const QMap<QString, bool> chosen = targets.value(owner);
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it) {
        // A switched-off target stays in the map with the value false.
        if (!it.value())
            continue;
        if (it.key().startsWith(u"user:")) {
            recipients.insert(it.key().mid(5));
        } else if (it.key().startsWith(u"group:")) {
            const auto group = state.groups.constFind(it.key().mid(6));
            // Only a member's group targets reach the group, so nobody can address strangers
            // by naming a group they are not in.
            if (group != state.groups.cend() && group->memberIds.contains(owner))
                recipients.unite(QSet<QString>(group->memberIds.cbegin(), group->memberIds.cend()));
        }
    }
    // The owner is also in the member list of their own groups, so this has to follow the whole
    // loop.
    recipients.remove(owner);
    return recipients;
}

QSet<QString> DevVismo::sharersWith(const QString &userId, const DevState &state) const
{
    QSet<QString> sharers;
    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        if (recipientsOf(it.key(), state).contains(userId))
            sharers.insert(it.key());
    }
    return sharers;
}

QString DevVismo::userOfRecipient(const QString &recipientId, const DevState &state)
{
    if (recipientId.startsWith(u"acct:")) {
        // An account id counts only when the user exists; other ids are searched among the
        // published device keys.
        const QString userId = recipientId.mid(5);
        return state.users.contains(userId) ? userId : QString();
    }
    for (auto it = state.deviceKeys.cbegin(); it != state.deviceKeys.cend(); ++it) {
        for (const QJsonObject &device : it.value()) {
            if (device.value(QStringLiteral("device_id")).toString() == recipientId)
                return it.key();
        }
    }
    return {};
}

void DevVismo::expire()
{
    // With the clock at 1,000,000 the limit is 100,000: an item created at 100,000 stays, one at
    // 99,999 goes.
    const qint64 oldest = (nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch()) - kInboxLifetimeMs;
    for (auto it = inbox.begin(); it != inbox.end();) {
        it->removeIf([oldest](const Item &item) { return item.createdAtMs < oldest; });
        // erase already returns the next entry, which is why the loop header does not advance.
        it = it->isEmpty() ? inbox.erase(it) : std::next(it);
    }
}

QJsonObject DevVismo::itemJson(const Item &item)
{
    return { { QStringLiteral("sender_user_id"), item.senderUserId },
        { QStringLiteral("recipient_device_id"), item.recipientDeviceId },
        { QStringLiteral("ciphertext_b64"), item.ciphertextB64 },
        { QStringLiteral("created_at"),
            QDateTime::fromMSecsSinceEpoch(item.createdAtMs, Qt::UTC).toString(Qt::ISODateWithMs) } };
}

} // namespace qvn::dev
