// SPDX-License-Identifier: MIT
#include "sharing/vismokeys.h"

#include "sharing/crypto/signeddevicekey.h"
#include "sharing/logging.h"

#include <QUtf8StringView>
#include <QUuid>
#include <openssl/crypto.h>

namespace qvn {

namespace {

constexpr auto kAccessibility = KeychainAccessibility::AfterFirstUnlockThisDeviceOnly;

// A fresh key; a generator that cannot draw randomness leaves nothing safe to do.
template <typename Key> Key freshKey(const char *what)
{
    auto key = Key::generate();
    if (!key)
        qFatal("sharing: no system randomness for the %s key", what);
    return std::move(key).value();
}

// Stores raw key bytes. The temporary copy is wiped; the store's own copies are its business.
void storeKey(KeychainStore &store, QLatin1StringView account, QByteArrayView raw)
{
    QByteArray bytes = raw.toByteArray();
    store.write(bytes, QString(account), kAccessibility);
    OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size()));
}

template <typename Key, typename FromRaw>
Key loadOrCreate(
    KeychainStore &store, QLatin1StringView account, FromRaw fromRaw, const char *what, auto rawOf)
{
    if (auto bytes = store.read(QString(account))) {
        auto key = fromRaw(QByteArrayView(*bytes));
        OPENSSL_cleanse(bytes->data(), std::size_t(bytes->size()));
        if (key)
            return std::move(*key);
    }
    Key key = freshKey<Key>(what);
    storeKey(store, account, rawOf(key));
    qCInfo(lcSharing) << "created a new" << what << "key";
    return key;
}

} // namespace

VismoKeys::VismoKeys(X25519PrivateKey agreement, Ed25519PrivateKey signing, QString deviceId)
    : m_agreement(std::move(agreement))
    , m_signing(std::move(signing))
    , m_deviceId(std::move(deviceId))
{
}

const VismoKeys &VismoKeys::shared()
{
    // A function-local static is initialised exactly once, even when first reached from
    // several threads at the same time.
    static const VismoKeys keys = load(*keychainStore());
    return keys;
}

VismoKeys VismoKeys::load(KeychainStore &store)
{
    auto agreement = loadOrCreate<X25519PrivateKey>(
        store, kAgreementAccount, [](QByteArrayView raw) { return X25519PrivateKey::fromRaw(raw); },
        "device agreement", [](const X25519PrivateKey &key) { return key.raw().view(); });
    auto signing = loadOrCreate<Ed25519PrivateKey>(
        store, kSigningAccount, [](QByteArrayView raw) { return Ed25519PrivateKey::fromSeed(raw); },
        "device identity", [](const Ed25519PrivateKey &key) { return key.seed().view(); });

    QString deviceId;
    if (const auto bytes = store.read(QString(kDeviceIdAccount))) {
        if (!bytes->isEmpty() && QUtf8StringView(*bytes).isValidUtf8())
            deviceId = QString::fromUtf8(*bytes);
    }
    if (deviceId.isEmpty()) {
        deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        store.write(deviceId.toUtf8(), QString(kDeviceIdAccount), kAccessibility);
        qCInfo(lcSharing) << "created a new device id";
    }
    return VismoKeys(std::move(agreement), std::move(signing), std::move(deviceId));
}

std::optional<DeviceKeyBody> VismoKeys::deviceKeyBody() const
{
    const auto signedKey = SignedDeviceKey::make(m_deviceId, m_agreement, m_signing);
    if (!signedKey)
        return std::nullopt;
    return DeviceKeyBody { signedKey.value().deviceId, signedKey.value().pubkeyB64,
        signedKey.value().signatureB64 };
}

} // namespace qvn
