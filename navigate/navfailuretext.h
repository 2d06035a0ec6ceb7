// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <exception>

namespace qvn {

/// What the navigate screen tells the user when a server call failed: always a sentence, never
/// a status number, JSON or the transport's wording. An http failure whose JSON body carries
/// a "detail" (else "reason") that reads as a sentence says that; any other http failure and
/// an answer that could not be read say `fallback`; a failure that already speaks to the user
/// (no connection, a timeout) keeps its text; anything else says "Something went wrong.".
/// Pure; any thread.
[[nodiscard]] QString navFailureText(const std::exception &error, const QString &fallback);

/// Whether a server's text reads as a sentence a user can be shown: starts with a letter,
/// holds a space, ends in ".", "!" or "?", is at most 200 characters and holds no braces,
/// brackets or angle brackets (no JSON, no markup).
[[nodiscard]] bool readsAsSentence(const QString &text);

} // namespace qvn
