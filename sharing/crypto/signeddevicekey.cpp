// SPDX-License-Identifier: MIT
#include "sharing/crypto/signeddevicekey.h"

#include "sharing/crypto/base64.h"

namespace qvn {

// Signs a device's raw X25519 public key with its Ed25519 key and packs id, key and signature as
// text ready for JSON.
CryptoResult<SignedDeviceKey> SignedDeviceKey::make(
    const QString &deviceId, const X25519PrivateKey &agreement, const Ed25519PrivateKey &signing)
{
    // The view points into agreement, which outlives this call.
    const QByteArrayView publicKey = agreement.publicKey().view();
    const QByteArray signature = signing.sign(publicKey);
    // A signature of any other length, an empty one included, counts as a failed signing.
    if (signature.size() != qsizetype(Ed25519PublicKey::kSignatureSize))
        return CryptoError::badKey;
    return SignedDeviceKey { deviceId, Base64::encode(publicKey), Base64::encode(signature) };
}

QJsonObject SignedDeviceKey::toJson() const
{
    return QJsonObject { { QLatin1StringView("device_id"), deviceId },
        { QLatin1StringView("pubkey_b64"), pubkeyB64 },
        { QLatin1StringView("signature_b64"), signatureB64 } };
}

} // namespace qvn
