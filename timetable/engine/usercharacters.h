// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn::timetable {

/// How the screenshot reader counts characters: as a user sees them. Its length rules ("a title
/// of more than 3 characters", "at most 14 characters") count extended grapheme clusters, so a
/// decomposed "Öko" (O, a combining diaeresis, k, o) is three characters and "Ab𝐂" (a letter
/// outside the Basic Multilingual Plane, two UTF-16 units) three as well. Pure; any thread.

/// Characters as a user counts them.
[[nodiscard]] qsizetype userLength(const QString &text);

/// The letters a user sees: characters (clusters) that begin with a letter.
[[nodiscard]] qsizetype userLetterCount(const QString &text);

/// The text's letters, code point by code point (a letter outside the Basic Multilingual Plane
/// is kept whole; marks, digits, spaces and punctuation are dropped).
[[nodiscard]] QString lettersOnly(const QString &text);

/// True when the text is not empty and every code point is a letter.
[[nodiscard]] bool onlyLetters(const QString &text);

} // namespace qvn::timetable
