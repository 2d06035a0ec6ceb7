// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <optional>

namespace qvn {

/// The account private key wrapped with AES-256-GCM, as the engine sees it: the same four
/// fields as the REST record of the key endpoints. Its JSON keys are "v", "alg", "nonce_b64"
/// and "ct_b64". Value type.
struct KeyBlob
{
    static constexpr int kVersion = 1;
    static constexpr QLatin1StringView kAlgorithm { "AES-256-GCM" };

    std::optional<int> v; ///< written as 1; never examined when reading
    std::optional<QString> alg; ///< written as "AES-256-GCM"; absent or exactly that when reading
    QString nonceB64; ///< Base64 of the AES-GCM nonce (12 bytes when written)
    QString ctB64; ///< Base64 of the ciphertext followed by the 16-byte tag

    /// The object with the snake_case keys; absent optionals are left out.
    [[nodiscard]] QJsonObject toJson() const;

    /// Reads the object the way the API client's decoder does: snake_case keys, camelCase
    /// accepted as well; "nonce_b64" and "ct_b64" must be strings, "v" an integer and "alg"
    /// a string when present (null counts as absent). Anything else gives none.
    [[nodiscard]] static std::optional<KeyBlob> fromJson(const QJsonObject &object);
    /// The same from JSON text; none unless the text is one JSON object.
    [[nodiscard]] static std::optional<KeyBlob> fromJson(QByteArrayView json);

    friend bool operator==(const KeyBlob &, const KeyBlob &) = default;
};

} // namespace qvn
