// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QStringView>

namespace qvn {

/// True when the text holds a UTF-16 surrogate without its partner. UTF-8 cannot carry one, so
/// the fast JSON writers (which take UTF-8) hand such a text to `escapedJsonString` instead.
[[nodiscard]] bool hasLoneSurrogate(QStringView text);

/// The text as one JSON string literal, quotes included, written as Qt's own JSON writes it:
/// each lone surrogate escaped as a backslash, "u" and four hex digits. For texts where
/// `hasLoneSurrogate` holds; any text is accepted.
[[nodiscard]] QByteArray escapedJsonString(QStringView text);

} // namespace qvn
