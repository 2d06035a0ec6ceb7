// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/crypto/cryptoresult.h"
#include "sharing/crypto/secretarray.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <cstddef>
#include <optional>

namespace qvn {

/// From a password or passphrase to the account's keys: PBKDF2-HMAC-SHA256 (RFC 8018) to a
/// 32-byte master, then HKDF-SHA256 (RFC 5869, empty salt) to the login key and the wrapping key.
/// The round count is a parameter; the app passes kRounds. Costly (hundreds of milliseconds at
/// kRounds): call it off the UI thread. Stateless; any thread. Secrets are returned in wiped
/// buffers; the password bytes are wiped after use where this class made a copy of them.
class KeyDerivation
{
public:
    using CryptoError = qvn::CryptoError;
    /// KDFError.pbkdf2Failed and BlobError.badFormat are cases of the engine's one error type.
    using KDFError = qvn::CryptoError;
    using BlobError = qvn::CryptoError;

    static constexpr int kRounds = 600000;
    static constexpr std::size_t kMasterSize = 32;
    static constexpr std::size_t kKeySize = 32;
    static constexpr QLatin1StringView kPasswordSaltPrefix { "ruduradov:q7:" };
    static constexpr QLatin1StringView kSsoSaltPrefix { "ruduradov:q7:vuz:" };
    static constexpr QByteArrayView kAuthInfo { "qvn-auth" };
    static constexpr QByteArrayView kEncInfo { "qvn-enc" };

    using Master = SecretArray<kMasterSize>;
    using SymmetricKey = SecretArray<kKeySize>;

    /// The two keys that one master yields.
    struct Keys
    {
        QString authKeyB64; ///< Base64 (44 characters) of HKDF(master, info "qvn-auth"); sent at sign-in
        SymmetricKey encKey; ///< HKDF(master, info "qvn-enc"); the AES-256-GCM key of the account-key wrap

        /// Both keys of `master`; none only when OpenSSL fails.
        [[nodiscard]] static std::optional<Keys> fromMaster(const Master &master);
    };

    /// The password salt: "ruduradov:q7:" + the user name trimmed of white space and line
    /// breaks at both ends and lower-cased, as UTF-8.
    [[nodiscard]] static QByteArray passwordSalt(const QString &username);
    /// The single sign-on salt: "ruduradov:q7:vuz:" + the user id exactly as given, as UTF-8.
    [[nodiscard]] static QByteArray ssoSalt(const QString &userId);

    /// 32 bytes of PBKDF2-HMAC-SHA256 over the password's exact bytes; pbkdf2Failed when the
    /// primitive fails, which includes a round count below 1.
    [[nodiscard]] static CryptoResult<Master> pbkdf2(
        QByteArrayView passwordUtf8, QByteArrayView salt, int rounds);
    [[nodiscard]] static CryptoResult<Master> pbkdf2(
        const QString &password, QByteArrayView salt, int rounds);

    /// PBKDF2-HMAC-SHA256 with any output length into `out`; false (and `out` zeroed) on failure.
    [[nodiscard]] static bool pbkdf2Into(
        QByteArrayView passwordUtf8, QByteArrayView salt, int rounds, std::uint8_t *out, std::size_t length);

    /// The master of a password sign-in: pbkdf2(password as typed, passwordSalt(username)).
    [[nodiscard]] static CryptoResult<Master> passwordMaster(
        const QString &username, const QString &password, int rounds);
    [[nodiscard]] static CryptoResult<Master> passwordMaster(
        const QString &username, QByteArrayView passwordUtf8, int rounds);

    /// The wrapping key of a single sign-on passphrase: pbkdf2 over ssoSalt(userId), then
    /// Keys::fromMaster, of which only encKey is returned.
    [[nodiscard]] static CryptoResult<SymmetricKey> ssoKeys(
        const QString &userId, const QString &passphrase, int rounds);
};

} // namespace qvn
