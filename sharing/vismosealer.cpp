// SPDX-License-Identifier: MIT
#include "sharing/vismosealer.h"

#include "sharing/crypto/base64.h"
#include "sharing/crypto/vismocrypto.h"
#include "sharing/crypto/x25519publickey.h"
#include "sharing/vismoplaintextcodec.h"

namespace qvn {

// Encodes the records first, then walks keys and records as a grid: 2 keys and 3 records give up
// to 6 items, the first key's three before the second's. A bad key skips its whole row, a bad
// record its column, and a failed seal one item.
QList<BlobItem> VismoSealer::sealAll(const QList<DeviceKeyDTO> &keys, const QList<VismoPlaintext> &plaintexts)
{
    // Each record is encoded once, not once per key.
    QList<QByteArray> encoded;
    for (const VismoPlaintext &plaintext : plaintexts)
        encoded.append(VismoPlaintextCodec::encode(plaintext).value_or(QByteArray()));
    QList<BlobItem> items;
    for (const DeviceKeyDTO &key : keys) {
        if (key.pubkeyB64.isEmpty())
            continue;
        const std::optional<QByteArray> raw = Base64::decode(key.pubkeyB64);
        const std::optional<X25519PublicKey> publicKey = raw ? X25519PublicKey::fromRaw(*raw) : std::nullopt;
        if (!publicKey)
            continue;
        for (const QByteArray &bytes : std::as_const(encoded)) {
            if (bytes.isEmpty())
                continue;
            auto sealed = VismoCrypto::seal(bytes, *publicKey);
            if (sealed.ok())
                items.append(BlobItem { key.deviceId, sealed.value() });
        }
    }
    return items;
}

} // namespace qvn
