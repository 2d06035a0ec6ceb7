// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/sharingrecords.h"
#include "platform/keychain/keychainstore.h"
#include "sharing/crypto/ed25519privatekey.h"
#include "sharing/crypto/x25519privatekey.h"

#include <QLatin1StringView>
#include <QString>
#include <optional>

namespace qvn {

/// This device's own key material: the X25519 agreement key on which other devices seal
/// messages for it, the Ed25519 identity key that signs the published agreement key, and the
/// device id (a lower-case random UUID). All three live in the keychain, readable after the
/// first unlock on this device only, and are never rotated or deleted by the app.
///
/// A key is created only over an item the keychain says is missing. When the keychain fails
/// (locked, no Secret Service, a D-Bus error) nothing is created or overwritten and the error
/// is returned: sharing stays off with its text and asks again later, because a key made over
/// an item that could not be read would cut this device off from everything sealed to it.
///
/// `shared()` is the process-wide instance, loaded (or created) by the first call that
/// succeeds and immutable afterwards, so it may be read from any thread.
class VismoKeys
{
public:
    static constexpr QLatin1StringView kAgreementAccount { "qvn.vismo.x25519" };
    static constexpr QLatin1StringView kSigningAccount { "qvn.identity.ed25519" };
    static constexpr QLatin1StringView kDeviceIdAccount { "qvn.device.id" };
    static constexpr qsizetype kDeviceIdLength = 36;

    /// The process's keys, from the installed keychain store: never null when it succeeds. A
    /// call that fails (see load) keeps nothing, and the next call tries again; once a call
    /// has succeeded every later one returns the same instance. Thread-safe. The process stops
    /// only if the system has no randomness.
    [[nodiscard]] static KeychainResult<const VismoKeys *> shared();

    /// Loads the three items from `store`. All three are read before anything is written; an
    /// item the store says is missing is created, and one that does not decode (a key of the
    /// wrong length, an empty or non-UTF-8 id) is first kept aside under its account +
    /// ".unreadable" (keepUnreadableAside), then replaced. The others stay as they are.
    /// Fails, naming the item, when the store fails to read any item or to write an item
    /// that was to be created; an item that could not be written is left as it was.
    [[nodiscard]] static KeychainResult<VismoKeys> load(KeychainStore &store);

    [[nodiscard]] const X25519PrivateKey &agreement() const { return m_agreement; }
    [[nodiscard]] const Ed25519PrivateKey &signing() const { return m_signing; }
    [[nodiscard]] const QString &deviceId() const { return m_deviceId; }

    /// The body of PUT "/api/keys/devices": the device id, the Base64 of the agreement public
    /// key's 32 raw bytes, and the Base64 of the Ed25519 signature over exactly those bytes.
    /// None only when OpenSSL fails to sign.
    [[nodiscard]] std::optional<DeviceKeyBody> deviceKeyBody() const;
    /// Standard Base64 (with padding) of the identity key's 32 raw public bytes: the
    /// "device_pubkey_b64" of a password sign-in.
    [[nodiscard]] QString devicePubkeyB64() const;

private:
    VismoKeys(X25519PrivateKey agreement, Ed25519PrivateKey signing, QString deviceId);

    X25519PrivateKey m_agreement;
    Ed25519PrivateKey m_signing;
    QString m_deviceId;
};

} // namespace qvn
