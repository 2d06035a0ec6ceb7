// SPDX-License-Identifier: MIT
#pragma once

// What a timetable reading says in words (summary, slot labels, the hint for an empty
// reading) and how read titles meet catalogue titles (search texts, tokens, match score).
// Pure; locale-independent; any thread.

#include "timetable/engine/timetableocr.h"

namespace qvn::timetable::TimetableOCR {

/// "Read 3 entries, 2 rooms, 1 course number from the screenshot." or "Nothing found".
[[nodiscard]] QString summary(const Reading &reading);

/// "Tue 09:00", "Sun", "14:00"; nothing without weekday (1…7) and hour.
[[nodiscard]] std::optional<QString> slotLabel(const Entry &entry);

/// The hint shown when a reading gives nothing to review, chosen from its three counts;
/// `studentPortalName` names the portal whose week view reads best.
[[nodiscard]] QString emptyHint(
    int linesRead, int weekdayColumns, int hourLabels, const QString &studentPortalName);

/// Up to three catalogue search texts for a title: the title, its first four words, its first
/// two words (each only when shorter than the one before and not yet listed).
[[nodiscard]] QStringList titleQueries(const QString &title);

/// Lower case without diacritics, the same for every locale ('Einführung' → 'einfuhrung').
[[nodiscard]] QString foldCaseAndMarks(const QString &text);

/// The folded words of a text of at least three characters, in order, duplicates kept.
[[nodiscard]] QStringList titleTokens(const QString &text);

/// The share (0…1) of the read title's tokens found among the catalogue title's; the read
/// title's last token also counts when a catalogue token begins with it (a cut-off word).
[[nodiscard]] double titleMatchScore(const QString &readTitle, const QString &catalogueTitle);

} // namespace qvn::timetable::TimetableOCR
