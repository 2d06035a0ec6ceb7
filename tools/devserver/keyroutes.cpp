// SPDX-License-Identifier: MIT
// The key directory: account keys (public key and wrapped private key) and the devices'
// published agreement keys. The server stores what it is given after a shape check; it never
// sees a private key in the clear and does not verify the device-key signatures.
#include "tools/devserver/devrelay.h"
#include "tools/devserver/devroutes.h"

#include <QJsonArray>

namespace qvn::dev {

namespace {

// True when `value` is a padded standard-alphabet Base64 text of exactly `size` bytes.
bool isBase64Of(const QJsonValue &value, qsizetype size)
{
    if (!value.isString())
        return false;
    const QByteArray text = value.toString().toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding the bytes again and comparing catches what the decoder lets through. 32 bytes make
    // 44 characters ending in one "="; the same text without the "=" still decodes to 32 bytes but
    // differs from the re-encoded form, so it is refused. Likewise "QB==" decodes to one byte that
    // encodes as "QA==".
    return decoded && decoded.decoded.size() == size && decoded.decoded.toBase64() == text;
}

// The same round trip as isBase64Of but with no length rule, so an empty string passes too.
bool isBase64(const QJsonValue &value)
{
    // A field the body lacks reads as an undefined value, not a string, so this check also refuses
    // missing fields.
    if (!value.isString())
        return false;
    const QByteArray text = value.toString().toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.toBase64() == text;
}

} // namespace

// The handlers keep references to `state` and `relay`, so both must outlive the router's use of
// these routes.
void addKeyRoutes(DevRouter &router, DevState &state, DevRelay &relay)
{
    using Access = DevRouter::Access;

    router.add("GET", QStringLiteral("/api/keys/account"), Access::SignedIn, [&state](DevRequest &request) {
        // Held until the answer is built, because `it` points into the shared map.
        QMutexLocker lock(&state.mutex);
        const auto it = state.accountKeys.constFind(request.userId);
        if (it == state.accountKeys.cend())
            return DevResponse::error(404, QStringLiteral("No account key"));
        return DevResponse::json(*it);
    });

    router.add(
        "PUT", QStringLiteral("/api/keys/account"), Access::SignedIn, [&state, &relay](DevRequest &request) {
            const QJsonObject body = request.jsonBody();
            // A missing or non-object key_blob becomes an empty object, which then fails the nonce
            // check below and ends in the 422.
            const QJsonObject blob = body.value(QStringLiteral("key_blob")).toObject();
            if (!isBase64Of(body.value(QStringLiteral("pubkey_b64")), 32)
                || !isBase64(blob.value(QStringLiteral("nonce_b64")))
                || !isBase64(blob.value(QStringLiteral("ct_b64")))) {
                return DevResponse::error(
                    422, QStringLiteral("pubkey_b64 and key_blob.nonce_b64/ct_b64 must be Base64"));
            }
            // Only a JSON true replaces a key; a missing value, 1 or "true" counts as false.
            const bool replace = body.value(QStringLiteral("replace")).toBool(false);
            QMutexLocker lock(&state.mutex);
            // Fault switches: another device's key lands first, or the upload fails outright.
            if (const auto race = state.accountKeyRace.constFind(request.userId);
                race != state.accountKeyRace.cend()) {
                // The rival key goes in before the conflict check, so this upload gets the 409
                // unless it asked to replace. Erasing the entry makes the race happen once.
                state.accountKeys.insert(request.userId, *race);
                state.accountKeyRace.erase(race);
            }
            if (state.accountKeyUploadStatus != 0) {
                // Reading the status also resets it to 0, so one upload fails, whichever user
                // sends it, and the next goes through. A race key inserted above stays stored.
                const int status = std::exchange(state.accountKeyUploadStatus, 0);
                return DevResponse::error(status, QStringLiteral("injected upload failure"));
            }
            if (state.accountKeys.contains(request.userId) && !replace)
                return DevResponse::error(409, QStringLiteral("An account key already exists"));
            state.accountKeys.insert(request.userId,
                QJsonObject { { QStringLiteral("pubkey_b64"), body.value(QStringLiteral("pubkey_b64")) },
                    { QStringLiteral("key_blob"), blob } });
            // The key is stored and the mutex free before anyone hears of the change, so a client
            // that reacts by fetching keys finds the new one.
            lock.unlock();
            publishKeysChanged(state, relay, request.userId);
            return DevResponse::empty();
        });

    router.add(
        "PUT", QStringLiteral("/api/keys/devices"), Access::SignedIn, [&state, &relay](DevRequest &request) {
            const QJsonObject body = request.jsonBody();
            const QString deviceId = body.value(QStringLiteral("device_id")).toString();
            if (deviceId.isEmpty() || !isBase64Of(body.value(QStringLiteral("pubkey_b64")), 32)
                || !isBase64Of(body.value(QStringLiteral("signature_b64")), 64)) {
                return DevResponse::error(422,
                    QStringLiteral("device_id, pubkey_b64 (32 bytes) and signature_b64 (64 bytes) needed"));
            }
            const QJsonObject entry { { QStringLiteral("device_id"), deviceId },
                { QStringLiteral("pubkey_b64"), body.value(QStringLiteral("pubkey_b64")) },
                { QStringLiteral("signature_b64"), body.value(QStringLiteral("signature_b64")) } };
            QMutexLocker lock(&state.mutex);
            // Creates an empty list for a user's first device. The reference is into shared state
            // and must not be used after the unlock.
            QList<QJsonObject> &devices = state.deviceKeys[request.userId];
            const auto same = std::find_if(devices.begin(), devices.end(), [&](const QJsonObject &device) {
                return device.value(QStringLiteral("device_id")).toString() == deviceId;
            });
            // A device that publishes again overwrites its entry in place, so a user has at most
            // one entry for each device_id and the order stays.
            if (same != devices.end())
                *same = entry;
            else
                devices.append(entry);
            lock.unlock();
            publishKeysChanged(state, relay, request.userId);
            return DevResponse::empty();
        });

    router.add(
        "GET", QStringLiteral("/api/keys/users/{id}"), Access::SignedIn, [&state](DevRequest &request) {
            const QString userId = request.args.value(QStringLiteral("id"));
            QMutexLocker lock(&state.mutex);
            // Tells an unknown user (404) from a known one without keys, who gets an empty list.
            if (!state.users.contains(userId))
                return DevResponse::error(404, QStringLiteral("No such user"));
            // The account key leads as the pseudo-device "acct:<id>", so a sender reaches the
            // user's every device that holds the account key, even one that published no key.
            QJsonArray devices;
            if (const auto account = state.accountKeys.constFind(userId);
                account != state.accountKeys.cend()) {
                // For user "u7" the entry is "acct:u7" with the public key alone; the wrapped
                // key_blob is left out.
                devices.append(
                    QJsonObject { { QStringLiteral("device_id"), QStringLiteral("acct:") + userId },
                        { QStringLiteral("pubkey_b64"), account->value(QStringLiteral("pubkey_b64")) } });
            }
            // Unlike operator[], value() adds nothing to the map when the user has no devices.
            for (const QJsonObject &device : state.deviceKeys.value(userId)) {
                devices.append(
                    QJsonObject { { QStringLiteral("device_id"), device.value(QStringLiteral("device_id")) },
                        { QStringLiteral("pubkey_b64"), device.value(QStringLiteral("pubkey_b64")) } });
            }
            return DevResponse::json(QJsonObject { { QStringLiteral("devices"), devices } });
        });
}

} // namespace qvn::dev
