// SPDX-License-Identifier: MIT
#include "timetable/engine/screenshotcoursegroups.h"

#include "timetable/engine/coursenumbers.h"
#include "timetable/engine/timetablereadingtexts.h"

#include <QHash>

namespace qvn::timetable {

namespace {

// Gathers the entries of one screenshot reading into course groups and helps settle which
// catalogue course each stands for. groupKey decides which entries belong together, and
// courseGroups collects them under that key. courseWithNumber and bestTitleMatch pick one course
// from a catalogue answer, by digits or by title and rooms, and mergeRows joins rows that arrived
// at the same course. Throughout, the first value read stays: later ones fill gaps or extend
// lists.
template <typename T> void setOnce(std::optional<T> &field, const std::optional<T> &value)
{
    if (!field)
        field = value;
}

void appendOnce(QStringList &list, const QString &text)
{
    if (!text.isEmpty() && !list.contains(text))
        list.append(text);
}

// Missing parts leave no double space: building KM, no floor and room 1 give "KM 1".
// bestTitleMatch compares this text exactly with the rooms that were read.
QString placeText(const CourseSlotDTO &slot)
{
    QStringList parts;
    for (const std::optional<QString> &part : { slot.building, slot.floor, slot.room }) {
        if (part && !part->isEmpty())
            parts.append(*part);
    }
    return parts.join(u' ');
}

} // namespace

// The strongest evidence decides: number, then title, then room. The prefixes keep the kinds
// apart, so a title made of digits cannot fall into a number's group.
QString groupKey(const TimetableOCR::Entry &entry)
{
    // Letters after the digits are dropped, so 910-0101-00L and 910-0101-00U both give
    // "n:910010100" and a lecture shares a group with its exercise.
    if (entry.courseNumber)
        return QStringLiteral("n:") + courseNumberDigits(*entry.courseNumber);
    if (entry.title) {
        QString kept;
        // Without spaces and punctuation, "Graph-Algorithms" and "Graph Algorithms" give the same
        // key.
        for (const QChar c : TimetableOCR::foldCaseAndMarks(*entry.title)) {
            if (c.isLetterOrNumber())
                kept.append(c);
        }
        return QStringLiteral("t:") + kept;
    }
    if (entry.room)
        return QStringLiteral("r:") + *entry.room;
    // Entries with no number, title or room all share this one group.
    return QStringLiteral("?");
}

QString slotText(const TimetableOCR::Entry &entry)
{
    QStringList parts;
    if (const std::optional<QString> label = TimetableOCR::slotLabel(entry))
        parts.append(*label);
    if (entry.room)
        parts.append(*entry.room);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QList<std::pair<QString, CourseGroup>> courseGroups(const TimetableOCR::Reading &reading)
{
    QList<std::pair<QString, CourseGroup>> groups;
    // Maps a key to a position in groups, not to an element, because appending may move the
    // elements.
    QHash<QString, qsizetype> index;
    for (const TimetableOCR::Entry &entry : reading.entries) {
        const QString key = groupKey(entry);
        auto found = index.constFind(key);
        if (found == index.cend()) {
            found = index.insert(key, groups.size());
            groups.append({ key, CourseGroup {} });
        }
        // Taken after the append above, which could have invalidated an earlier reference.
        CourseGroup &group = groups[*found].second;
        setOnce(group.readTitle, entry.title);
        setOnce(group.readNumber, entry.courseNumber);
        setOnce(group.lecturer, entry.lecturer);
        appendOnce(group.slotTexts, slotText(entry));
        if (entry.room)
            appendOnce(group.rooms, *entry.room);
    }
    // Loose numbers come last and get a group only when no entry or earlier loose number has the
    // same digits. Such a group holds nothing but its number.
    for (const QString &number : reading.looseCourseNumbers) {
        const QString key = QStringLiteral("n:") + courseNumberDigits(number);
        if (index.contains(key))
            continue;
        index.insert(key, groups.size());
        CourseGroup group;
        group.readNumber = number;
        groups.append({ key, group });
    }
    return groups;
}

std::optional<CourseDTO> courseWithNumber(const QList<CourseDTO> &answer, const QString &readNumber)
{
    const QString digits = courseNumberDigits(readNumber);
    for (const CourseDTO &course : answer) {
        if (courseNumberDigits(course.number) == digits)
            return course;
    }
    return std::nullopt;
}

std::optional<CourseDTO> bestTitleMatch(
    const QList<CourseDTO> &answer, const QString &readTitle, const QStringList &rooms)
{
    std::optional<CourseDTO> best;
    // Below a score of zero, so the first course is taken as a candidate even when its title does
    // not match at all.
    double bestScore = -1;
    for (const CourseDTO &course : answer) {
        double score = TimetableOCR::titleMatchScore(readTitle, course.title);
        const bool inReadRoom = std::any_of(course.courseSlots.cbegin(), course.courseSlots.cend(),
            [&](const CourseSlotDTO &slot) { return rooms.contains(placeText(slot)); });
        // Separates courses with like titles: of two that score 0.7, the one held in a room that
        // was read rises to 0.8 and wins.
        if (inReadRoom)
            score += 0.1;
        // Strictly greater, so on a tie the course earlier in the answer stays.
        if (score > bestScore) {
            bestScore = score;
            best = course;
        }
    }
    // A score that reaches 0.6 through the room bonus (0.5 + 0.1) must pass like 3 of 5 tokens.
    if (!best || bestScore < 0.6 - 1e-9)
        return std::nullopt;
    return best;
}

QList<ScheduleReviewRow> mergeRows(const QList<ScheduleReviewRow> &rows)
{
    QList<ScheduleReviewRow> merged;
    for (const ScheduleReviewRow &row : rows) {
        // The end iterator means no earlier row. Rows without a course keep it and are therefore
        // never merged, even when their texts are equal.
        auto earlier = merged.end();
        if (row.course) {
            earlier = std::find_if(merged.begin(), merged.end(), [&](const ScheduleReviewRow &m) {
                return m.course && m.course->number == row.course->number;
            });
        }
        if (earlier == merged.end()) {
            merged.append(row);
            continue;
        }
        // Only slot texts and a missing lecturer are taken over; everything else in the later row
        // is dropped.
        for (const QString &slot : row.slotTexts)
            appendOnce(earlier->slotTexts, slot);
        setOnce(earlier->lecturer, row.lecturer);
    }
    return merged;
}

int placeholderCount(const TimetableOCR::Reading &reading)
{
    // No entries still give one placeholder, and nine give four.
    return int(std::clamp<qsizetype>(reading.entries.size(), 1, 4));
}

QString footerText(const TimetableOCR::Reading &reading)
{
    QStringList sentences { QStringLiteral("Read on your phone \u2014 the screenshot is not uploaded.") };
    // The sentence about the grid appears only when at least two weekday columns and three hour
    // labels were recognised.
    if (reading.weekdayColumns >= 2 && reading.hourLabels >= 3)
        sentences.append(
            QStringLiteral("The day and hour are read off the grid to the nearest hour; the exact "
                           "times come from the course catalogue once you add the course."));
    if (!reading.looseCourseNumbers.isEmpty())
        sentences.append(QStringLiteral("Course numbers printed on the page were looked up directly."));
    return sentences.join(u' ');
}

} // namespace qvn::timetable
