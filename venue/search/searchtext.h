// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string>
#include <vector>

/// Normal forms of search text and room codes. Pure functions, callable from any thread.
/// Case, compatibility and diacritic folding use ICU's root (locale-independent) mappings.
namespace qvn {

/// Full lower-casing, "ß" → "ss", compatibility decomposition (NFKD), then every scalar with a
/// non-zero canonical combining class dropped: "Café" → "cafe", "ﬁ" → "fi", "Ａ" → "a".
QString searchFold(const QString &text);

/// Room-code normal form, plain ASCII of "A"–"Z", "0"–"9" and ".": the folded, upper-cased text
/// with everything else dropped and the leading zeros of numbers after a letter removed
/// ("ab f 007" → "ABF7", "ab.f.07" → "AB.F.07", "100" → "100").
std::string normalizeCode(const QString &text);

/// True when the normal form without dots has 3 to 14 bytes with at least one digit and one letter.
bool looksLikeRoomCode(const QString &text);

/// The maximal runs of "a"–"z" and "0"–"9" of the folded text, in order ("Café-Nord" → cafe, nord).
std::vector<std::string> searchTokens(const QString &text);

/// Case- and diacritic-insensitive fold used for alias keys and title matching: full lower-casing,
/// canonical decomposition, combining marks dropped, recomposed. Unlike `searchFold` it keeps
/// compatibility characters and "ß", and letters without a decomposition (ø, ł, đ) stay as they are.
QString caseDiacriticFold(const QString &text);

/// Full Unicode upper-casing, independent of locale ("ß" → "SS").
QString upperCaseFull(const QString &text);

/// Full Unicode lower-casing, independent of locale.
QString lowerCaseFull(const QString &text);

/// Number of user-perceived characters (extended grapheme clusters).
qsizetype graphemeCount(const QString &text);

/// The grapheme clusters of a text, in order.
std::vector<QString> graphemes(const QString &text);

/// True when the text holds a Unicode decimal digit (general category Nd).
bool containsDecimalDigit(const QString &text);

} // namespace qvn
