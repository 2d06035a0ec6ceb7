// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace qvn {

/// Base64 of the key and envelope formats: RFC 4648 standard alphabet, "=" padding, no line
/// breaks. Pure functions, any thread.
class Base64
{
public:
    /// The padded Base64 text of `bytes`, without line breaks.
    [[nodiscard]] static QString encode(QByteArrayView bytes);

    /// Strict decoding: the text must be a whole number of 4-character groups of the standard
    /// alphabet, with "=" only as one or two padding characters at the very end. Anything else
    /// (spaces, line breaks, the URL-safe alphabet, missing or misplaced padding, non-ASCII) gives
    /// none. Unused low bits of the last character are ignored, as RFC 4648 section 3.5 allows:
    /// such a text decodes to the same bytes as its canonical form.
    [[nodiscard]] static std::optional<QByteArray> decode(QByteArrayView text);
    [[nodiscard]] static std::optional<QByteArray> decode(const QString &text);
};

} // namespace qvn
