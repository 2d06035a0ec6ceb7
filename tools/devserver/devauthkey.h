// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qvn::dev {

/// What the dev server keeps of a user's sign-in key: a random 16-byte salt and SHA-256 of
/// salt ‖ the decoded key, never the key itself. The key is already a 256-bit derived value
/// (the client's PBKDF2 and HKDF), so one hash suffices; the salt keeps equal keys of two
/// users (or two servers) from showing as equal hashes. Value type; any thread.
struct DevAuthKey
{
    static constexpr qsizetype kSaltSize = 16;
    static constexpr qsizetype kKeySize = 32;

    QByteArray salt; ///< 16 bytes; empty: no key, nothing signs in
    QByteArray hash; ///< 32 bytes

    /// A fresh random salt and the hash of `key` (the decoded 32 bytes).
    [[nodiscard]] static DevAuthKey fromKey(QByteArrayView key);
    /// From the hexadecimal salt and hash written into the seed.
    [[nodiscard]] static DevAuthKey fromHex(const char *saltHex, const char *hashHex);
    /// The 32 bytes of a Base64 key; empty when the text is not strict Base64 of 32 bytes.
    [[nodiscard]] static QByteArray decodeKey(const QString &keyB64);

    /// Whether `keyB64` is the key: Base64 of exactly 32 bytes whose salted hash equals
    /// `hash`, compared in constant time. Anything else (empty, not Base64, another length)
    /// is simply a wrong key.
    [[nodiscard]] bool matches(const QString &keyB64) const;
};

} // namespace qvn::dev
