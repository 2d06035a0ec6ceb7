// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn {

/// The sign-in form's rules. Pure functions; any thread.
namespace loginform {

/// Lower-cases the text (full Unicode lower-casing), keeps only "a"–"z", "0"–"9", ".", "_"
/// and "-" (every other code point is dropped) and cuts the result to 24 characters.
[[nodiscard]] QString sanitizeUsername(const QString &text);

/// A user name of 2 to 24 characters and a password that is not empty.
[[nodiscard]] bool canSubmitLogin(const QString &username, const QString &password);

/// Characters as the user sees them (grapheme clusters), for length rules on typed secrets.
[[nodiscard]] qsizetype perceivedLength(const QString &text);

} // namespace loginform

} // namespace qvn
