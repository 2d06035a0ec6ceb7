// SPDX-License-Identifier: MIT
// Location sharing: who shares with whom, and the relay of sealed positions. The server only
// moves envelopes; the sender of an item is always the session's user, and an item reaches only
// users the sender shares with at the moment it is posted.
#include "tools/devserver/devrelay.h"
#include "tools/devserver/devroutes.h"

#include <QDateTime>
#include <QJsonDocument>

namespace qvn::dev {

namespace {

// Handles the sharing choices, the posting of sealed positions and the inbox, with one relay
// channel per user. Bodies are checked in full before the state is touched, so a malformed request
// changes nothing. The state is then read and changed under its mutex, while outgoing messages are
// gathered in a list and published after the lock is released. Posted items go both to the
// recipient's inbox and to the channel, so a client that missed the live message can still fetch
// them.
QString vismoChannel(const QString &userId)
{
    return QStringLiteral("vismo:#") + userId;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

/// The body as a JSON object, or the reason it is refused (a 400 with that detail).
std::optional<QJsonObject> bodyObject(const DevRequest &request, QString &reason)
{
    // The size is checked before parsing, so an oversized body costs no JSON work.
    if (request.body.size() > DevVismo::kMaxBodyBytes) {
        reason = QStringLiteral("Body larger than 1 MB");
        return std::nullopt;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    // Valid JSON whose top level is an array or a plain value is refused too.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        reason = QStringLiteral("Body must be a JSON object");
        return std::nullopt;
    }
    return document.object();
}

bool isNonEmptyString(const QJsonValue &value)
{
    return value.isString() && !value.toString().isEmpty();
}

// Decodes only to test the text; the result is thrown away and callers keep the original string.
// Characters outside Latin-1 become question marks, which are not Base64, so the strict decoding
// rejects them as well.
bool isBase64Text(const QJsonValue &value)
{
    if (!isNonEmptyString(value))
        return false;
    const QByteArray text = value.toString().toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return bool(decoded);
}

/// "user:<id>" or "group:<id>" for a target object with exactly one of the two ids; empty when
/// the target is malformed.
QString targetKey(const QJsonValue &value)
{
    const QJsonObject target = value.toObject();
    const QJsonValue user = target.value(QStringLiteral("user_id"));
    const QJsonValue group = target.value(QStringLiteral("group_id"));
    // A null id counts as absent, so a user_id of "u-ada" beside a null group_id is a valid user
    // target. Both ids present, or neither, makes the two flags equal and the target malformed.
    const bool hasUser = !user.isUndefined() && !user.isNull();
    const bool hasGroup = !group.isUndefined() && !group.isNull();
    if (!value.isObject() || hasUser == hasGroup)
        return {};
    if (hasUser)
        return isNonEmptyString(user) ? QStringLiteral("user:") + user.toString() : QString();
    return isNonEmptyString(group) ? QStringLiteral("group:") + group.toString() : QString();
}

// Reverses targetKey: "user:u-ada" loses five characters and becomes a user_id of "u-ada".
// Anything without the user prefix is taken as a group, so pass only keys that targetKey made.
QJsonObject targetJson(const QString &key)
{
    if (key.startsWith(u"user:"))
        return { { QStringLiteral("user_id"), key.mid(5) } };
    return { { QStringLiteral("group_id"), key.mid(6) } };
}

// Takes no lock itself, so the caller must hold the state's mutex. "enabled" is not stored but
// follows from having at least one target switched on; a user with no choices yet gets false and
// two empty lists.
DevResponse sharingAnswer(const DevState &state, const QString &userId)
{
    QJsonArray on;
    QJsonArray off;
    const QMap<QString, bool> chosen = state.vismo.targets.value(userId);
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
        (it.value() ? on : off).append(targetJson(it.key()));
    return DevResponse::json(QJsonObject { { QStringLiteral("enabled"), !on.isEmpty() },
        { QStringLiteral("targets"), on }, { QStringLiteral("disabled_targets"), off } });
}

// A message prepared under the state's lock, to be sent once the lock is gone.
struct Publication
{
    QString channel;
    QByteArray data;
};

void publishAll(DevRelay &relay, const QList<Publication> &publications)
{
    for (const Publication &publication : publications)
        relay.hub().publish(publication.channel, publication.data);
}

DevResponse putSharing(DevState &state, DevRelay &relay, DevRequest &request)
{
    QString reason;
    const auto body = bodyObject(request, reason);
    if (!body)
        return DevResponse::error(400, reason);
    const QJsonValue enabled = body->value(QStringLiteral("enabled"));
    const QJsonValue targets = body->value(QStringLiteral("targets"));
    if (!enabled.isBool() || !targets.isArray())
        return DevResponse::error(400, QStringLiteral("targets (list) and enabled (bool) needed"));
    // All keys are gathered before any is stored, so one bad target late in the list leaves the
    // earlier ones unapplied.
    QStringList keys;
    for (const QJsonValue &target : targets.toArray()) {
        const QString key = targetKey(target);
        if (key.isEmpty())
            return DevResponse::error(
                400, QStringLiteral("A target needs exactly one of user_id and group_id"));
        keys.append(key);
    }
    QList<Publication> vanish;
    {
        QMutexLocker lock(&state.mutex);
        // Must be taken before the choices change. With recipients a, b and c before and only b
        // after, a and c get the vanish message and b gets none.
        const QSet<QString> before = state.vismo.recipientsOf(request.userId, state);
        QMap<QString, bool> &chosen = state.vismo.targets[request.userId];
        // Merges into the stored choices: targets the request does not name keep their setting,
        // and a target named twice ends up as one entry.
        for (const QString &key : std::as_const(keys))
            chosen.insert(key, enabled.toBool());
        // Whoever no longer receives this user's position drops the marker at once.
        QStringList gone = (before - state.vismo.recipientsOf(request.userId, state)).values();
        // A set has no fixed order; sorting makes the order of publishing repeatable.
        gone.sort();
        const QByteArray message = compact(QJsonObject { { QStringLiteral("type"), QStringLiteral("vanish") },
            { QStringLiteral("sender_user_id"), request.userId } });
        for (const QString &recipient : std::as_const(gone))
            vanish.append({ vismoChannel(recipient), message });
    }
    publishAll(relay, vanish);
    return DevResponse::empty();
}

DevResponse postBlobs(DevState &state, DevRelay &relay, DevRequest &request)
{
    QString reason;
    const auto body = bodyObject(request, reason);
    if (!body)
        return DevResponse::error(400, reason);
    const QJsonValue items = body->value(QStringLiteral("items"));
    if (!items.isArray())
        return DevResponse::error(400, QStringLiteral("items (list) needed"));
    // A malformed item refuses the whole post here, before anything is stored. A well-formed item
    // for someone out of reach is merely dropped in the second pass.
    for (const QJsonValue &value : items.toArray()) {
        const QJsonObject item = value.toObject();
        if (!value.isObject() || !isNonEmptyString(item.value(QStringLiteral("recipient_device_id")))
            || !isBase64Text(item.value(QStringLiteral("ciphertext_b64"))))
            return DevResponse::error(
                400, QStringLiteral("Each item needs recipient_device_id and Base64 ciphertext_b64"));
    }
    QList<Publication> relayed;
    int accepted = 0;
    {
        QMutexLocker lock(&state.mutex);
        // Worked out once under the same lock that guards the inbox writes, so a change of sharing
        // cannot slip in between items of one post.
        const QSet<QString> allowed = state.vismo.recipientsOf(request.userId, state);
        // The state may supply its own clock, else the system time is used; all items of one post
        // carry the same time.
        const qint64 now = state.vismo.nowMs ? state.vismo.nowMs() : QDateTime::currentMSecsSinceEpoch();
        for (const QJsonValue &value : items.toArray()) {
            const QJsonObject item = value.toObject();
            DevVismo::Item stored { request.userId,
                item.value(QStringLiteral("recipient_device_id")).toString(),
                item.value(QStringLiteral("ciphertext_b64")).toString(), now };
            const QString recipient = DevVismo::userOfRecipient(stored.recipientDeviceId, state);
            // Covers both an unknown device and a user the sender does not share with; the answer
            // counts the two alike and does not say which it was.
            if (recipient.isEmpty() || !allowed.contains(recipient))
                continue;
            state.vismo.inbox[recipient].append(stored);
            relayed.append({ vismoChannel(recipient), compact(DevVismo::itemJson(stored)) });
            ++accepted;
        }
    }
    publishAll(relay, relayed);
    // Five items of which three were accepted give 2 dropped.
    return DevResponse::json(QJsonObject { { QStringLiteral("accepted"), accepted },
        { QStringLiteral("dropped"), int(items.toArray().size()) - accepted } });
}

} // namespace

// Tells the users who share with this one that the keys changed. Takes the state's mutex itself
// for the lookup and lets go of it before publishing.
void publishKeysChanged(DevState &state, DevRelay &relay, const QString &userId)
{
    QStringList sharers;
    {
        QMutexLocker lock(&state.mutex);
        sharers = state.vismo.sharersWith(userId, state).values();
    }
    sharers.sort();
    const QByteArray message = compact(QJsonObject {
        { QStringLiteral("type"), QStringLiteral("keys_changed") }, { QStringLiteral("user_id"), userId } });
    for (const QString &sharer : std::as_const(sharers))
        relay.hub().publish(vismoChannel(sharer), message);
}

void addVismoRoutes(DevRouter &router, DevState &state, DevRelay &relay, bool admin)
{
    using Access = DevRouter::Access;

    // The handlers keep references to the state and the relay, so both must outlive the router's
    // use of them.
    router.add("GET", QStringLiteral("/api/vismo/sharing"), Access::SignedIn, [&state](DevRequest &request) {
        QMutexLocker lock(&state.mutex);
        return sharingAnswer(state, request.userId);
    });

    router.add("PUT", QStringLiteral("/api/vismo/sharing"), Access::SignedIn,
        [&state, &relay](DevRequest &request) { return putSharing(state, relay, request); });

    router.add("POST", QStringLiteral("/api/vismo/blobs"), Access::SignedIn,
        [&state, &relay](DevRequest &request) { return postBlobs(state, relay, request); });

    router.add("GET", QStringLiteral("/api/vismo/inbox"), Access::SignedIn, [&state](DevRequest &request) {
        QMutexLocker lock(&state.mutex);
        // Expiry runs under the same lock, before the items are gathered. Reading takes nothing
        // out of the inbox, so asking again can return the same items.
        state.vismo.expire();
        QJsonArray items;
        for (const DevVismo::Item &item : state.vismo.inbox.value(request.userId))
            items.append(DevVismo::itemJson(item));
        return DevResponse::json(QJsonObject { { QStringLiteral("items"), items } });
    });

    if (!admin)
        return;
    router.add("POST", QStringLiteral("/__dev/relay/drop"), Access::Public, [&relay](DevRequest &request) {
        // A body without "down" takes the relay down; bringing it back needs an explicit false.
        relay.setDown(request.jsonBody().value(QStringLiteral("down")).toBool(true));
        return DevResponse::json(QJsonObject { { QStringLiteral("down"), relay.isDown() } });
    });
}

} // namespace qvn::dev
