// SPDX-License-Identifier: MIT
#pragma once

// The courses of a timetable reading for the review sheet: entries grouped by course number,
// else title, else room; loose course numbers as groups of their own; the catalogue answer
// that matches a group; rows merged when two groups found one course; the footer text.
// Pure; any thread.

#include "core/types/timetablerecords.h"
#include "timetable/engine/timetableocr.h"

#include <utility>

namespace qvn::timetable {

/// One course found in a reading.
struct CourseGroup
{
    std::optional<QString> readTitle; ///< first title among the group's entries
    std::optional<QString> readNumber; ///< first course number, as read
    std::optional<QString> lecturer;
    QStringList slotTexts; ///< the slots: distinct slot texts, in order of first appearance
    QStringList rooms; ///< distinct rooms, in order of first appearance

    friend bool operator==(const CourseGroup &, const CourseGroup &) = default;
};

/// One row of the review sheet: a group and the catalogue course found for it.
struct ScheduleReviewRow
{
    QString id; ///< the group key, unique among the rows
    std::optional<QString> readTitle;
    std::optional<QString> readNumber;
    std::optional<QString> lecturer;
    QStringList slotTexts; ///< the slots (`slots` is a Qt keyword in C++)
    std::optional<CourseDTO> course; ///< none when the lookup found nothing
    bool checked = false; ///< ticked for adding; only matched rows can be ticked

    [[nodiscard]] bool isMatched() const { return course.has_value(); }

    friend bool operator==(const ScheduleReviewRow &, const ScheduleReviewRow &) = default;
};

/// "n:" + the number's first nine digits, else "t:" + the title's folded letters and digits,
/// else "r:" + the room, else "?".
[[nodiscard]] QString groupKey(const TimetableOCR::Entry &entry);

/// The slot label and the room, those that exist, joined with " · "; empty when neither.
[[nodiscard]] QString slotText(const TimetableOCR::Entry &entry);

/// The groups of a reading with their keys: the entries' courses first, in order, then the
/// loose course numbers whose nine digits no earlier group holds.
[[nodiscard]] QList<std::pair<QString, CourseGroup>> courseGroups(const TimetableOCR::Reading &reading);

/// The first course of a number search's answer whose nine digits equal the read number's.
[[nodiscard]] std::optional<CourseDTO> courseWithNumber(
    const QList<CourseDTO> &answer, const QString &readNumber);

/// The best course of a title search's answer: title match score plus 0.1 once when a slot's
/// place text ("building floor room") equals one of the group's rooms; the earlier course on
/// equal scores; nothing when the answer is empty or the best score is below 0.6.
[[nodiscard]] std::optional<CourseDTO> bestTitleMatch(
    const QList<CourseDTO> &answer, const QString &readTitle, const QStringList &rooms);

/// Rows that found a course already found by an earlier row fold into it: new slot texts are
/// appended, a missing lecturer is taken. Rows without a course stay.
[[nodiscard]] QList<ScheduleReviewRow> mergeRows(const QList<ScheduleReviewRow> &rows);

/// The number of placeholder rows while the lookups run: the entries, limited to 1…4.
[[nodiscard]] int placeholderCount(const TimetableOCR::Reading &reading);

/// The list's footer: that nothing is uploaded, how day and hour were read (with a grid), and
/// that printed course numbers were looked up (when there are loose ones).
[[nodiscard]] QString footerText(const TimetableOCR::Reading &reading);

} // namespace qvn::timetable
