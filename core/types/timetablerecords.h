// SPDX-License-Identifier: MIT
#pragma once

// Records of courses and timetable events.

#include "core/types/jsoncodec.h"

namespace qvn {

/// One weekly slot of a course.
struct CourseSlotDTO
{
    std::optional<QString> building;
    std::optional<QString> floor;
    std::optional<QString> room;
    friend bool operator==(const CourseSlotDTO &, const CourseSlotDTO &) = default;
};

/// One catalogue course. Reading is tolerant: `number` from "number" or "course_number" ("?"
/// when neither), `title` defaults to the number, a single lecturer text is a one-item list,
/// a missing or malformed list is empty.
struct CourseDTO
{
    QString number = QStringLiteral("?");
    QString title;
    std::optional<QString> type;
    QList<QString> lecturers;
    /// The course's "slots" (`slots` itself is a Qt keyword in C++).
    QList<CourseSlotDTO> courseSlots;
    friend bool operator==(const CourseDTO &, const CourseDTO &) = default;
};

/// One timetable event.
struct ScheduleEventDTO
{
    std::optional<QString> courseNumber;
    QString title;
    std::optional<QString> type;
    QDateTime start;
    QDateTime end;
    std::optional<QString> building;
    std::optional<QString> floor;
    std::optional<QString> room;
    std::optional<QString> roomId;

    /// Course number (else title), "-", the start in seconds since 1970 as the shortest exact
    /// decimal with at least one fraction digit ("1700000000.0").
    [[nodiscard]] QString id() const;
    /// The non-empty ones of building, floor and room joined with one space.
    [[nodiscard]] QString locationText() const;
    /// "1 h", "45 min" or "1 h 30 min" (no-break spaces) of end − start.
    [[nodiscard]] QString durationText() const;
    friend bool operator==(const ScheduleEventDTO &, const ScheduleEventDTO &) = default;
};

/// Body of POST "/api/me/courses": follow one course ({"course_number": …} on the wire).
struct CourseNumberBody
{
    QString courseNumber;
    friend bool operator==(const CourseNumberBody &, const CourseNumberBody &) = default;
};

template <> struct JsonCodec<CourseDTO>
{
    static QJsonValue encode(const CourseDTO &course, JsonKeyStyle style);
    static CourseDTO decode(const QJsonValue &json);
};

// Codable records: their field tables and codecs are compiled once, in timetablerecords.cpp.
QVN_JSON_RECORD(CourseNumberBody);
QVN_JSON_RECORD(CourseSlotDTO);
QVN_JSON_RECORD(ScheduleEventDTO);

} // namespace qvn
