// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace qvn {

/// A status pill as the sheets show it: text, look ("neutral", "tint", "green", "amber",
/// "red") and symbol name.
struct DetailPill
{
    QString text;
    QString kind;
    QString symbol;
    friend bool operator==(const DetailPill &, const DetailPill &) = default;
};

/// The pill of a room's occupancy band, compared exactly: "empty" → "Empty", "quiet" →
/// "Quiet", "busy" → "Busy", "full" → "Full"; any other word (a capitalised one too) and no
/// record at all → "Occupancy unknown". Pure.
[[nodiscard]] DetailPill occupancyBandPill(const std::optional<QString> &band);

/// "Free until 14:30": the server's date text read by `parseServerDate`, written on the
/// campus clock (`campusClockText`, as the study list does); nothing when it does not read.
[[nodiscard]] std::optional<QString> freeUntilText(const std::optional<QString> &freeUntil);

/// A "Wi-Fi as of" time only in the strict internet form "2026-03-02T14:05:00Z" or with an
/// offset "+01:00": whole seconds (no fraction) and a zone, else nothing. Pure.
[[nodiscard]] std::optional<QDateTime> strictInternetDateTime(const QString &text);

/// "12 seats", "1 seat" (`formatSeats`); nothing for no count or a negative one.
[[nodiscard]] std::optional<QString> seatsText(std::optional<qint64> seats);
/// "48 m²" ("1,250 m²" in English), the area truncated toward zero, written in the default
/// locale's form; nothing for no area, a non-finite one, a negative
/// one or one of a billion square metres or more (no room is that large). Pure.
[[nodiscard]] std::optional<QString> areaText(std::optional<double> areaM2);

} // namespace qvn
