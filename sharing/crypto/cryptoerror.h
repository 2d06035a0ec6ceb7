// SPDX-License-Identifier: MIT
#pragma once

#include <QLatin1StringView>

namespace qvn {

/// Every way the sharing-key engine can fail. The names are stable: the command-line tool
/// prints them as the first word of its error line and callers may switch on them.
enum class CryptoError {
    badBase64, ///< an envelope text is not strict Base64
    tooShort, ///< an envelope decodes to 32 bytes or fewer
    hpke, ///< the HPKE sender or recipient failed (bad key agreement, tag mismatch, …)
    badFormat, ///< a wrapped key blob has an unknown algorithm, bad Base64 or a short ciphertext
    aead, ///< AES-256-GCM refused the blob (authentication failed, nonce not accepted)
    badKey, ///< bytes that should be a 32-byte private key are not
    pbkdf2Failed, ///< PBKDF2 reported a failure (for instance a round count below 1)
    randomFailed, ///< the system random generator failed
};

/// The case name of `error`, as written in the enumeration ("badBase64", "hpke", …).
[[nodiscard]] constexpr QLatin1StringView cryptoErrorName(CryptoError error) noexcept
{
    switch (error) {
    case CryptoError::badBase64:
        return QLatin1StringView("badBase64");
    case CryptoError::tooShort:
        return QLatin1StringView("tooShort");
    case CryptoError::hpke:
        return QLatin1StringView("hpke");
    case CryptoError::badFormat:
        return QLatin1StringView("badFormat");
    case CryptoError::aead:
        return QLatin1StringView("aead");
    case CryptoError::badKey:
        return QLatin1StringView("badKey");
    case CryptoError::pbkdf2Failed:
        return QLatin1StringView("pbkdf2Failed");
    case CryptoError::randomFailed:
        return QLatin1StringView("randomFailed");
    }
    return QLatin1StringView("unknown");
}

} // namespace qvn
