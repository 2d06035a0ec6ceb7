// SPDX-License-Identifier: MIT
#pragma once

// Cutting the sorted lines of one weekday column into blocks, one per course slot, and reading
// each block as an entry: course type letter, course number, room code, lecturer and title.
// Pure; the course type table is built once per process and shared read-only.

#include "timetable/engine/timetableocrsteps.h"
#include "venue/search/plateocr.h"

namespace qvn::timetable::TimetableOCR {

/// The seven course type letters: "V", "U", "G", "P", "S", "K", "A".
[[nodiscard]] const QStringList &courseKindLetters();

/// The course type a text stands for when it holds exactly one letter of the table ('V', 'v',
/// '(V)', 'ü' → "U"); nothing otherwise ('VU', 'X', 'V Widget').
[[nodiscard]] std::optional<QString> courseKind(const QString &text);

/// The room code in a line: the whole line when it is short (≤ 14 characters), else the
/// first window of up to three words that starts at a word beginning with a building code.
[[nodiscard]] std::optional<PlateOCR::RoomCode> findRoom(
    const QString &text, const QStringList &buildingCodes);

/// Blocks of one column's lines (sorted by top): a new block after a gap above the threshold
/// (1.4 line heights, or a fifth of an hour when that is more and a fit exists), at a lone
/// type letter (a course number ending in one is a number), and at the first line without a
/// room after a room line. None is empty.
[[nodiscard]] QList<QList<Placed>> splitIntoBlocks(
    const QList<Placed> &lines, const QStringList &buildingCodes, double hourHeight, bool noHourFit);

/// One block as an entry, weekday and hour left missing; the first value of each field wins.
[[nodiscard]] Entry makeEntry(const QList<Placed> &block, const QStringList &buildingCodes);

} // namespace qvn::timetable::TimetableOCR
