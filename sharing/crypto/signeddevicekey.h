// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/crypto/cryptoresult.h"
#include "sharing/crypto/ed25519privatekey.h"
#include "sharing/crypto/x25519privatekey.h"

#include <QJsonObject>
#include <QString>

namespace qvn {

/// A device's published agreement key: its id, the Base64 of the 32 raw bytes P of the X25519
/// public key, and the Base64 of the Ed25519 signature over exactly P (not its Base64 text,
/// nothing else). The JSON keys are "device_id", "pubkey_b64" and "signature_b64". Value type.
struct SignedDeviceKey
{
    QString deviceId;
    QString pubkeyB64;
    QString signatureB64;

    /// Signs the public key of `agreement` with `signing`; fails (badKey) only when OpenSSL does.
    [[nodiscard]] static CryptoResult<SignedDeviceKey> make(
        const QString &deviceId, const X25519PrivateKey &agreement, const Ed25519PrivateKey &signing);

    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const SignedDeviceKey &, const SignedDeviceKey &) = default;
};

} // namespace qvn
