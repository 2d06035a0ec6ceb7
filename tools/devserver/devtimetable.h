// SPDX-License-Identifier: MIT
#pragma once

#include "tools/devserver/icscalendarreader.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <optional>

namespace qvn::dev {

class DevServer;

/// One weekly slot of a catalogue course.
struct DevCourseSlot
{
    int weekday = 1; ///< 1 Monday … 7 Sunday
    QTime start;
    QTime end;
    QJsonObject place; ///< "building", "floor", "room", "room_id" as the catalogue has them
};

/// One catalogue course; `wire` is its catalogue entry, served unchanged.
struct DevCourse
{
    QString number;
    QString title;
    QString type;
    QStringList lecturers;
    QList<DevCourseSlot> weeklySlots; /// the wire's "slots"
    int firstWeek = 1; ///< ISO weeks of the course's semester, in every year
    int lastWeek = 53;
    QJsonObject wire;
};

/// Switches for tests and demos ("/__dev/timetable").
struct DevTimetableFaults
{
    /// Schedule requests whose first day lies in the week of one of these Mondays fail.
    QSet<QDate> failWeeks;
    int failStatus = 500;

    /// Requests answered with a status instead (after `count` of them, -1: every one).
    struct Status
    {
        QByteArray method; ///< empty: any
        QString path; ///< path prefix
        int status = 500;
        int count = -1;
    };
    QList<Status> statuses;

    /// Answers held back (DevResponse::holdMs): computed when the request arrives, sent after
    /// `delayMs` or, with 0, when released.
    struct Hold
    {
        QString path; ///< path prefix
        std::optional<QDate> from; ///< schedule requests only: just this first day
        int delayMs = 0;
        int count = 1; ///< -1: every one
    };
    QList<Hold> holds;

    /// From the hook's JSON: "fail_weeks" (day texts), "fail_status", "statuses" [{"method",
    /// "path", "status", "count"}], "holds" [{"path", "from", "delay_ms", "count"}].
    [[nodiscard]] static DevTimetableFaults fromJson(const QJsonObject &object);
};

/// The dev server's timetable: the course catalogue of the sample campus, the courses each
/// user follows, their weekly lectures, calendar imports, and the fault switches. One instance
/// per server (a child of it, made by its timetable routes); safe to use from any thread.
///
/// The catalogue is read at start from "timetable/courses.json" of the campus folder
/// ($QVN_CAMPUS_DIR, else "$QVN_BUILD_DIR/campus"); without it the catalogue is empty.
/// Lectures are expanded in Europe/Zurich: a slot is at the same wall-clock time every week
/// of its semester, across daylight-saving changes.
class DevTimetable : public QObject
{
    Q_OBJECT
public:
    /// Largest calendar upload, bytes.
    static constexpr qsizetype kMaxCalendarBytes = 2 * 1024 * 1024;
    /// Longest schedule request, days (both ends counted).
    static constexpr int kMaxScheduleDays = 62;
    static constexpr int kMaxSearchResults = 30;

    explicit DevTimetable(QObject *parent = nullptr);

    [[nodiscard]] static DevTimetable *of(DevServer &server);
    [[nodiscard]] static QString defaultCataloguePath();

    /// Replaces the catalogue with a "courses.json" document ({"courses": [...]} or a bare
    /// list). False, and the catalogue empty, when it does not read.
    bool setCatalogue(const QByteArray &json);
    [[nodiscard]] int catalogueSize() const;

    void setFaults(const DevTimetableFaults &faults);
    /// Back to no followed courses, no faults and an empty request log.
    void reset();

    struct Answer
    {
        int status = 200;
        QJsonValue body;
    };

    [[nodiscard]] Answer search(const QString &query) const;
    [[nodiscard]] Answer followed(const QString &userId) const;
    [[nodiscard]] Answer follow(const QString &userId, const QString &number);
    [[nodiscard]] Answer unfollow(const QString &userId, const QString &number);
    /// "from" and "to" as "yyyy-MM-dd" day texts, both days included.
    [[nodiscard]] Answer schedule(const QString &userId, const QString &from, const QString &to);
    /// Follows the courses a calendar file names: {"added": [...], "unknown": [...]}.
    [[nodiscard]] Answer importCalendar(const QString &userId, const QByteArray &calendar);

    /// The courses a user follows, in the order they were followed.
    [[nodiscard]] QStringList followedNumbers(const QString &userId) const;
    /// Every schedule request so far as "from..to", in arrival order.
    [[nodiscard]] QStringList scheduleRequests() const;

    /// The status a fault switch calls for, if any (counts it).
    [[nodiscard]] std::optional<int> faultStatus(const QByteArray &method, const QString &path);
    /// How long to hold the answer to this request, if at all (counts it).
    [[nodiscard]] std::optional<int> holdFor(const QString &path, const QString &from);

    /// The matching key of a title: look-alike letters folded, case and diacritics dropped,
    /// white space runs made one space.
    [[nodiscard]] static QString foldTitle(const QString &text);

private:
    [[nodiscard]] const DevCourse *course(const QString &number) const;

    mutable QMutex m_mutex;
    QList<DevCourse> m_courses;
    QHash<QString, qsizetype> m_byNumber;
    QHash<QString, QStringList> m_followed;
    DevTimetableFaults m_faults;
    QStringList m_scheduleRequests;
};

} // namespace qvn::dev
