// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

namespace qvn {

/// What a screen tells the user when a server call failed: always a sentence, never a status
/// number, JSON or the transport's wording. An http failure whose JSON body carries a "detail"
/// (else "reason") that reads as a sentence says that; any other http failure and an answer
/// that could not be read say `fallback`; a failure that already speaks to the user (no
/// connection, a timeout) keeps its text; anything else says "Something went wrong.".
/// Pure; any thread.
[[nodiscard]] QString failureText(const std::exception &error, const QString &fallback);

/// Whether a server's text reads as a sentence a user can be shown: starts with a letter,
/// holds a space, ends in ".", "!" or "?", is at most 200 characters and holds no braces,
/// brackets or angle brackets (no JSON, no markup).
[[nodiscard]] bool readsAsSentence(const QString &text);

/// The server's explanation in the body of a refused request: the JSON object's text "detail",
/// else its "reason", when it has characters besides spaces and tabs. Nothing for anything
/// else, and for bodies that are not UTF-8, larger than `kMaxDetailBody` or nested deeper than
/// `kMaxDetailDepth` (a hostile body costs no deep parse). Pure; any thread.
[[nodiscard]] std::optional<QString> serverDetail(const QByteArray &body);

constexpr qsizetype kMaxDetailBody = 64 * 1024;
constexpr int kMaxDetailDepth = 32;

} // namespace qvn
