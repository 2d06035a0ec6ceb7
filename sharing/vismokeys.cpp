// SPDX-License-Identifier: MIT
#include "sharing/vismokeys.h"

#include "sharing/crypto/base64.h"
#include "sharing/crypto/signeddevicekey.h"
#include "sharing/logging.h"

#include <QMutex>
#include <QUtf8StringView>
#include <QUuid>
#include <openssl/crypto.h>

namespace qvn {

namespace {

// Loads the device's two private keys and its id from the keychain and creates what is absent.
// Each item passes through a slot: readSlot fills it from the store, fill gives an empty one a new
// stored value, and load moves the three values into one object. Reads finish before the first
// write, so a store that fails to read is left untouched. The shared instance is built this way
// once, and the upload body and public key text are derived from it. New items and those kept
// aside use this same accessibility.
constexpr auto kAccessibility = KeychainAccessibility::AfterFirstUnlockThisDeviceOnly;

// A fresh key; a generator that cannot draw randomness leaves nothing safe to do.
template <typename Key> Key freshKey(const char *what)
{
    auto key = Key::generate();
    // qFatal ends the process, so the value taken below exists.
    if (!key)
        qFatal("sharing: no system randomness for the %s key", what);
    return std::move(key).value();
}

// One item as read: its decoded value, or nothing, with the stored bytes when they did not
// decode (they are kept aside before a new value takes the account).
template <typename Value> struct Slot
{
    // A view, not a copy: the text must outlive the slot, as the class's constant account names
    // do.
    QLatin1StringView account;
    const char *what;
    // Three states follow from the two optionals: a value means usable, unreadable bytes mean
    // present but not decoded, and neither means the item is missing.
    std::optional<Value> value;
    std::optional<QByteArray> unreadable;

    Slot(QLatin1StringView account, const char *what)
        : account(account)
        , what(what)
    {
    }
    // Copying is barred so that the stored bytes are not spread over several slots. The destructor
    // suppresses the implicit move, which is therefore asked for explicitly; readSlot needs it to
    // return the slot inside a result.
    Slot(const Slot &) = delete;
    Slot(Slot &&) = default;
    ~Slot()
    {
        if (unreadable)
            OPENSSL_cleanse(unreadable->data(), std::size_t(unreadable->size()));
    }
};

template <typename Value, typename Decode>
KeychainResult<Slot<Value>> readSlot(
    KeychainStore &store, QLatin1StringView account, const char *what, Decode decode)
{
    // Two levels of absence: a failed result means the keychain could not answer and is returned
    // as an error, while a successful result without bytes means there is no item.
    auto item = store.read(QString(account));
    if (!item) {
        return KeychainError { QStringLiteral("the %1 could not be read from the keychain: %2")
                                   .arg(QLatin1String(what), item.error()) };
    }
    Slot<Value> slot(account, what);
    if (auto &bytes = item.value()) {
        slot.value = decode(*bytes);
        if (!slot.value)
            slot.unreadable = *bytes;
        // If the slot took the bytes as unreadable, both arrays share one buffer. The non-const
        // data() detaches first, so this wipe leaves the slot's bytes intact for keeping aside;
        // the slot's destructor wipes those.
        OPENSSL_cleanse(bytes->data(), std::size_t(bytes->size()));
    }
    return slot;
}

// Gives a slot without a value a new one: an unreadable item is kept aside first, then the new
// value is stored. Nothing is written over the account unless the item was kept aside.
template <typename Value, typename Make, typename BytesOf>
KeychainResult<void> fill(KeychainStore &store, Slot<Value> &slot, Make make, BytesOf bytesOf)
{
    if (slot.value)
        return {};
    const QString account(slot.account);
    if (slot.unreadable) {
        auto kept = keepUnreadableAside(store, account, *slot.unreadable, kAccessibility);
        if (!kept)
            return KeychainError { kept.error() };
    }
    Value fresh = make();
    QByteArray bytes = bytesOf(fresh);
    auto written = store.write(bytes, account, kAccessibility);
    // Wiped before the result is looked at, so a failed write does not leave the key bytes in this
    // buffer.
    OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size()));
    if (!written) {
        return KeychainError { QStringLiteral("a new %1 could not be stored in the keychain: %2")
                                   .arg(QLatin1String(slot.what), written.error()) };
    }
    if (slot.unreadable)
        qCWarning(lcSharing) << "created a new" << slot.what << "in place of an unreadable one";
    else
        qCInfo(lcSharing) << "created a new" << slot.what;
    // Set only after the write succeeded: a key that would be gone at the next start is not handed
    // out.
    slot.value = std::move(fresh);
    return {};
}

std::optional<QString> decodeDeviceId(const QByteArray &bytes)
{
    // Empty input is valid UTF-8 and needs its own test. Invalid bytes are refused because
    // fromUtf8 would put replacement characters in their place and yield a different id.
    if (bytes.isEmpty() || !QUtf8StringView(bytes).isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

} // namespace

VismoKeys::VismoKeys(X25519PrivateKey agreement, Ed25519PrivateKey signing, QString deviceId)
    : m_agreement(std::move(agreement))
    , m_signing(std::move(signing))
    , m_deviceId(std::move(deviceId))
{
}

KeychainResult<const VismoKeys *> VismoKeys::shared()
{
    // Kept only once loaded: a keychain that failed (locked, not yet running) is asked again
    // on the next call instead of being written over.
    static QMutex mutex;
    static std::optional<VismoKeys> keys;
    // Held through the load, so two threads making the first call cannot both create keys; the
    // second waits and finds them.
    QMutexLocker lock(&mutex);
    if (!keys) {
        auto loaded = load(*keychainStore());
        if (!loaded)
            return KeychainError { loaded.error() };
        keys.emplace(std::move(loaded).value());
    }
    // The pointer stays valid for later callers because the optional is filled once and not reset
    // here.
    return &*keys;
}

KeychainResult<VismoKeys> VismoKeys::load(KeychainStore &store)
{
    auto agreement = readSlot<X25519PrivateKey>(store, kAgreementAccount, "device agreement key",
        [](const QByteArray &raw) { return X25519PrivateKey::fromRaw(raw); });
    if (!agreement)
        return KeychainError { agreement.error() };
    // This key is stored as its seed, which is also what the matching fill below writes.
    auto signing = readSlot<Ed25519PrivateKey>(store, kSigningAccount, "device identity key",
        [](const QByteArray &raw) { return Ed25519PrivateKey::fromSeed(raw); });
    if (!signing)
        return KeychainError { signing.error() };
    auto deviceId = readSlot<QString>(store, kDeviceIdAccount, "device id", decodeDeviceId);
    if (!deviceId)
        return KeychainError { deviceId.error() };

    // The slots are filled one after another. If the second fails, a first key just created stays
    // stored, and the next load reads it instead of making another.
    if (auto filled = fill(
            store, agreement.value(), [] { return freshKey<X25519PrivateKey>("device agreement"); },
            [](const X25519PrivateKey &key) { return key.raw().view().toByteArray(); });
        !filled)
        return KeychainError { filled.error() };
    if (auto filled = fill(
            store, signing.value(), [] { return freshKey<Ed25519PrivateKey>("device identity"); },
            [](const Ed25519PrivateKey &key) { return key.seed().view().toByteArray(); });
        !filled)
        return KeychainError { filled.error() };
    if (auto filled = fill(
            store, deviceId.value(),
            [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); },
            [](const QString &id) { return id.toUtf8(); });
        !filled)
        return KeychainError { filled.error() };

    // A successful fill leaves its slot with a value, so the three dereferences hold.
    return VismoKeys(std::move(*agreement.value().value), std::move(*signing.value().value),
        std::move(*deviceId.value().value));
}

QString VismoKeys::devicePubkeyB64() const
{
    // The identity key's public half, not the agreement key that messages are sealed to.
    return Base64::encode(m_signing.publicKey().view());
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
