// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QStringView>
#include <QTimeZone>
#include <optional>

namespace qvn {

/// The server's local time zone, "Europe/Zurich": dates without an offset are read in it and
/// day texts are written in it.
[[nodiscard]] QTimeZone serverTimeZone();

/// Reads a server date text. Tried in order: an ISO 8601 date-time with an offset ("Z" or
/// "+01:00"; fraction optional, honoured to the millisecond), then the local forms
/// "yyyy-MM-dd'T'HH:mm:ss[.fraction]", "yyyy-MM-dd'T'HH:mm", "yyyy-MM-dd HH:mm:ss" and
/// "yyyy-MM-dd" read in Europe/Zurich. A local time inside a spring-forward gap is moved forward
/// by the gap; one that occurs twice in autumn is the first (summer time) occurrence.
/// Nothing when no form matches or a field is out of range.
[[nodiscard]] std::optional<QDateTime> parseServerDate(QStringView text);

/// A date from a number since 1970: seconds, or milliseconds when the value is above 1e12.
/// Nothing for a value that is not finite or out of the representable range.
[[nodiscard]] std::optional<QDateTime> dateFromEpochNumber(double value);

/// "yyyy-MM-dd" of the date's calendar day in Europe/Zurich (digits only, any locale).
[[nodiscard]] QString dayString(const QDateTime &date);

/// ISO 8601 UTC text of a date, whole seconds: "2025-03-30T01:30:00Z".
[[nodiscard]] QString iso8601String(const QDateTime &date);

} // namespace qvn
