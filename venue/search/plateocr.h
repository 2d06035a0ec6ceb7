// SPDX-License-Identifier: MIT
#pragma once

// Room codes in recognised text (door plates, timetable cells): a building code, a floor of one
// letter (or a letter and "O") and a room number, read from text that may hold spaces, hyphens,
// slashes and look-alike letters between them. Pure; any thread.

#include <QString>
#include <QStringList>
#include <optional>

namespace qvn::PlateOCR {

/// A room code as read: `code` is building, floor and room number joined by single spaces.
struct RoomCode
{
    QString code;
    QString building;
    QString floor;

    friend bool operator==(const RoomCode &, const RoomCode &) = default;
};

/// A floor and a room number split from a compact text.
struct FloorAndRoom
{
    QString floor;
    QString room;

    friend bool operator==(const FloorAndRoom &, const FloorAndRoom &) = default;
};

/// The room code in `text`: the text is folded (upper case, look-alikes replaced) and stripped of
/// white space, "-", "_" and "/"; then each of `codes` (upper case, in the caller's order) that
/// begins that compact text and is shorter than it is tried, and last the folded `hint` (a
/// plate showing no building) when it is non-empty; the first whose rest is a floor and room
/// number wins. Nothing when no candidate reads.
[[nodiscard]] std::optional<RoomCode> roomCode(
    const QString &text, const QStringList &codes, const QString &hint = {});

/// A compact text as floor letters and room number: one ASCII letter, or two of which the
/// second is "O", then a number that starts and ends with a digit and holds only digits and
/// single dots ("E12", "EO3.1"). Nothing otherwise ("EF12", "E.12", "E1..2", "E12.").
[[nodiscard]] std::optional<FloorAndRoom> floorAndRoom(const QString &text);

} // namespace qvn::PlateOCR
