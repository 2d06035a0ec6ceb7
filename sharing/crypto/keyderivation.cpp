// SPDX-License-Identifier: MIT
#include "sharing/crypto/keyderivation.h"

#include "sharing/crypto/base64.h"
#include "sharing/crypto/hkdf.h"

#include <limits>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace qvn {

namespace {

// A UTF-8 copy of a password that is wiped when it goes out of scope.
class WipedUtf8
{
public:
    explicit WipedUtf8(const QString &text)
        : m_bytes(text.toUtf8())
    {
    }
    // The copy operations are deleted because QByteArray shares its data implicitly: with a second
    // owner, data() would detach and this would wipe a fresh duplicate while the password bytes
    // stayed in memory.
    ~WipedUtf8() { OPENSSL_cleanse(m_bytes.data(), std::size_t(m_bytes.size())); }
    WipedUtf8(const WipedUtf8 &) = delete;
    WipedUtf8 &operator=(const WipedUtf8 &) = delete;
    [[nodiscard]] QByteArrayView view() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace

// One extract turns the master into a pseudorandom key, and two expands with different info
// strings draw from it. The differing info is what keeps the login key, which leaves the device,
// from revealing the wrapping key.
std::optional<KeyDerivation::Keys> KeyDerivation::Keys::fromMaster(const Master &master)
{
    const auto prk = Hkdf::extract({}, { master.view() });
    if (!prk)
        return std::nullopt;
    const auto authKey = Hkdf::expand<kKeySize>(*prk, { kAuthInfo });
    auto encKey = Hkdf::expand<kKeySize>(*prk, { kEncInfo });
    if (!authKey || !encKey)
        return std::nullopt;
    return Keys { Base64::encode(authKey->view()), std::move(*encKey) };
}

QByteArray KeyDerivation::passwordSalt(const QString &username)
{
    // " Anna " and "anna" both give "ruduradov:q7:anna", so the typed case and outer spaces do not
    // matter. Any change to this normalisation gives existing users a different master and so
    // different keys.
    return (QString(kPasswordSaltPrefix) + username.trimmed().toLower()).toUtf8();
}

QByteArray KeyDerivation::ssoSalt(const QString &userId)
{
    return (QString(kSsoSaltPrefix) + userId).toUtf8();
}

bool KeyDerivation::pbkdf2Into(
    QByteArrayView passwordUtf8, QByteArrayView salt, int rounds, std::uint8_t *out, std::size_t length)
{
    constexpr auto kIntMax = std::size_t(std::numeric_limits<int>::max());
    static constexpr char kEmpty[] = "";
    // The size limits are tested before the int casts in the call, which short-circuiting skips
    // when a limit is broken; a larger size would otherwise be truncated.
    const bool ok = rounds >= 1 && std::size_t(passwordUtf8.size()) <= kIntMax
        && std::size_t(salt.size()) <= kIntMax && length > 0 && length <= kIntMax
        && PKCS5_PBKDF2_HMAC(passwordUtf8.isEmpty() ? kEmpty : passwordUtf8.data(), int(passwordUtf8.size()),
               reinterpret_cast<const unsigned char *>(salt.isEmpty() ? kEmpty : salt.data()),
               int(salt.size()), rounds, EVP_sha256(), int(length), out)
            == 1;
    if (!ok) {
        // OpenSSL's error queue is per thread, and entries left in it could be mistaken for the
        // failure of a later call.
        ERR_clear_error();
        OPENSSL_cleanse(out, length);
    }
    return ok;
}

CryptoResult<KeyDerivation::Master> KeyDerivation::pbkdf2(
    QByteArrayView passwordUtf8, QByteArrayView salt, int rounds)
{
    Master master;
    // Deriving straight into the secret buffer avoids an intermediate copy that would need its own
    // wipe.
    if (!pbkdf2Into(passwordUtf8, salt, rounds, master.data(), master.size()))
        return CryptoError::pbkdf2Failed;
    return master;
}

CryptoResult<KeyDerivation::Master> KeyDerivation::pbkdf2(
    const QString &password, QByteArrayView salt, int rounds)
{
    // This must be a named local: the view points into it, and it has to outlive the derivation.
    const WipedUtf8 bytes(password);
    return pbkdf2(bytes.view(), salt, rounds);
}

CryptoResult<KeyDerivation::Master> KeyDerivation::passwordMaster(
    const QString &username, const QString &password, int rounds)
{
    const WipedUtf8 bytes(password);
    return passwordMaster(username, bytes.view(), rounds);
}

// Only the user name is normalised, through the salt; the password bytes go in untouched, so case
// and spaces in them count.
CryptoResult<KeyDerivation::Master> KeyDerivation::passwordMaster(
    const QString &username, QByteArrayView passwordUtf8, int rounds)
{
    return pbkdf2(passwordUtf8, passwordSalt(username), rounds);
}

CryptoResult<KeyDerivation::SymmetricKey> KeyDerivation::ssoKeys(
    const QString &userId, const QString &passphrase, int rounds)
{
    const auto master = pbkdf2(passphrase, ssoSalt(userId), rounds);
    if (!master)
        return master.error();
    auto keys = Keys::fromMaster(master.value());
    // A failure in the HKDF step is reported under the same code as one in PBKDF2, so callers
    // cannot tell the two apart.
    if (!keys)
        return CryptoError::pbkdf2Failed;
    // SecretArray declares no move constructor, so this copies the key; the local original is
    // wiped when keys is destroyed.
    return std::move(keys->encKey);
}

} // namespace qvn
