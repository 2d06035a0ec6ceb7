// SPDX-License-Identifier: MIT
// timetable/courses.json: the course catalogue the dev server serves (lecture and exercise
// pairs sharing nine digits, lecturers, weekly slots in the campus's lecture and seminar
// rooms, semesters as ISO-week ranges that hold in every year), and timetable/calendars/*.ics:
// sample calendar files for the import, one per kind a user may pick (a Zurich zone with a
// weekly rule, UTC, floating times, a Windows zone name, all-day events, a broken file, a file
// naming no known course), with calendars/expected.json telling what each should import.
#include "tools/campusgen/campuswriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace qvn::campus;

// Makes an invented course catalogue and calendar files that refer to it. catalogue() walks
// subjects and parts with one running index and picks department, lecturer, room, day and hour
// from it by remainders, so nothing is random. writeTimetable() stores the catalogue first, then
// builds the calendars from numbers and titles of the same lectures, so that expected.json names
// matching courses. Reordering the tables therefore changes courses and samples together.
constexpr const char *kSubjects[] = { "Linear Algebra", "Analysis", "Discrete Mathematics", "Probability",
    "Statistics", "Numerical Methods", "Algorithms and Data Structures", "Programming",
    "Computer Architecture", "Operating Systems", "Databases", "Computer Networks", "Compiler Design",
    "Formal Methods", "Machine Learning", "Computer Vision", "Signal Processing", "Control Systems",
    "Electromagnetics", "Circuit Theory", "Mechanics", "Thermodynamics", "Fluid Dynamics",
    "Materials Science", "Quantum Physics", "Organic Chemistry", "Inorganic Chemistry", "Biochemistry",
    "Cell Biology", "Genetics", "Ecology", "Earth Sciences", "Climate Dynamics", "Structural Engineering",
    "Geotechnics", "Hydrology", "Transport Planning", "Urban Design", "Architecture History", "Economics",
    "Game Theory", "Finance", "Management Science", "Philosophy of Science", "Ethics in Technology",
    "Scientific Writing", "Optimisation", "Cryptography", "Robotics", "Information Theory" };
constexpr const char *kParts[] = { " I", " II", " for Engineers" };
// catalogue() indexes this table and the two name tables with the literal sizes 10, 16 and 18, so
// removing an entry without changing the literal there reads past the end.
constexpr const char *kDepartments[]
    = { "227", "252", "263", "401", "402", "529", "551", "651", "751", "851" };
constexpr const char *kGiven[] = { "Anna", "Beat", "Chiara", "Daniel", "Elena", "Fabian", "Greta", "Hans",
    "Ines", "Jonas", "Katrin", "Luca", "Mia", "Nico", "Olga", "Peter" };
constexpr const char *kFamily[] = { "Ammann", "Brunner", "Caflisch", "Dubois", "Egli", "Frei", "Gerber",
    "Huber", "Imhof", "Jaeger", "Keller", "Lüthi", "Meier", "Nef", "Oberli", "Pfister", "Rossi", "Steiner" };
// A slot ends on the full hour, two hours after its start hour: 8 gives 08:15 to 10:00 and 10
// gives 10:15 to 12:00, so slots with different start hours don't overlap.
constexpr int kStartHours[] = { 8, 10, 13, 15 };

/// A weekly slot, "day" 1 Monday … 5 Friday, 105 minutes from a quarter past the hour.
QJsonObject slot(int day, int hour, const CampusRoom &room, const QString &floor)
{
    // Takes what follows the last dot: "HG E.04" gives "04". A code without a dot is used whole.
    const QString roomPart = room.code.section(u'.', -1);
    return { { QStringLiteral("day"), day },
        { QStringLiteral("start"), QStringLiteral("%1:15").arg(hour, 2, 10, QLatin1Char('0')) },
        { QStringLiteral("end"), QStringLiteral("%1:00").arg(hour + 2, 2, 10, QLatin1Char('0')) },
        { QStringLiteral("building"), room.building }, { QStringLiteral("floor"), floor },
        { QStringLiteral("room"), roomPart }, { QStringLiteral("room_id"), room.id } };
}

struct Catalogue
{
    QJsonArray courses;
    QList<QJsonObject> lectures; ///< the lecture of each pair, for the sample calendars
};

Catalogue catalogue(const CampusModel &model)
{
    // Rooms without a code are left out, because slot() cuts the room part from the code.
    QList<const CampusRoom *> rooms;
    for (const CampusRoom &room : model.rooms()) {
        if ((room.kind == RoomKind::Lecture || room.kind == RoomKind::Seminar) && !room.code.isEmpty())
            rooms.append(&room);
    }
    QHash<QString, QString> floorOf;
    for (const CampusLevel &level : model.levels())
        floorOf.insert(level.id, level.name);

    Catalogue out;
    // Counts lecture and exercise pairs across both loops: 50 subjects with 3 parts give 150
    // pairs, so 300 courses.
    int pair = 0;
    for (const char *subject : kSubjects) {
        for (const char *part : kParts) {
            const QString title = QString::fromUtf8(subject) + QString::fromUtf8(part);
            // The middle number grows by 7 per pair, from 1001 to 2044 at pair 149, so it doesn't
            // repeat and the % 9000 has no effect at this size. Pair 3 becomes 401-1022-00.
            const QString digits = QStringLiteral("%1-%2-00")
                                       .arg(QString::fromLatin1(kDepartments[pair % 10]))
                                       .arg(1001 + pair * 7 % 9000, 4, 10, QLatin1Char('0'));
            const QStringList lecturers { QStringLiteral("%1 %2").arg(
                QString::fromUtf8(kGiven[pair % 16]), QString::fromUtf8(kFamily[pair * 5 % 18])) };
            const QString semester = pair % 2 == 0 ? QStringLiteral("autumn") : QStringLiteral("spring");
            QJsonArray lectureSlots;
            QJsonArray exerciseSlots;
            // Without rooms the courses still come out, with empty slot lists; the check also
            // keeps the remainders below from dividing by zero.
            if (!rooms.isEmpty()) {
                const CampusRoom &a = *rooms[pair % rooms.size()];
                const CampusRoom &b = *rooms[(pair * 3 + 1) % rooms.size()];
                // The second lecture falls two weekdays after the first and the exercise three,
                // wrapping from Friday to Monday, so a pair's slots are on three different days.
                // Pair 0 gets Monday 08:15, Wednesday 10:15 and Thursday 13:15.
                const int day = 1 + pair % 5;
                lectureSlots.append(slot(day, kStartHours[pair % 4], a, floorOf.value(a.levelId)));
                lectureSlots.append(
                    slot(1 + (day + 1) % 5, kStartHours[(pair + 1) % 4], a, floorOf.value(a.levelId)));
                exerciseSlots.append(
                    slot(1 + (day + 2) % 5, kStartHours[(pair + 2) % 4], b, floorOf.value(b.levelId)));
            }
            const QJsonObject lecture { { QStringLiteral("number"), digits + u'L' },
                { QStringLiteral("title"), title }, { QStringLiteral("type"), QStringLiteral("V") },
                { QStringLiteral("lecturers"), QJsonArray::fromStringList(lecturers) },
                { QStringLiteral("semester"), semester }, { QStringLiteral("slots"), lectureSlots } };
            const QJsonObject exercise { { QStringLiteral("number"), digits + u'U' },
                { QStringLiteral("title"), title + QStringLiteral(" Exercises") },
                { QStringLiteral("type"), QStringLiteral("U") },
                { QStringLiteral("lecturers"), QJsonArray::fromStringList(lecturers) },
                { QStringLiteral("semester"), semester }, { QStringLiteral("slots"), exerciseSlots } };
            out.courses.append(lecture);
            out.courses.append(exercise);
            out.lectures.append(lecture);
            ++pair;
        }
    }
    return out;
}

// The keys must stay the words catalogue() writes as a course's semester; they are what links a
// course to its weeks.
QByteArray coursesJson(const Catalogue &c)
{
    // Spring: mid-February to the end of May; autumn: mid-September to Christmas.
    const QJsonObject semesters {
        { QStringLiteral("spring"),
            QJsonObject { { QStringLiteral("first_week"), 8 }, { QStringLiteral("last_week"), 22 } } },
        { QStringLiteral("autumn"),
            QJsonObject { { QStringLiteral("first_week"), 38 }, { QStringLiteral("last_week"), 51 } } },
    };
    return QJsonDocument(
        QJsonObject { { QStringLiteral("semesters"), semesters }, { QStringLiteral("courses"), c.courses } })
        .toJson(QJsonDocument::Indented);
}

// Joins the pieces as they are, so events and extra must be whole lines ending in CRLF. extra goes
// ahead of the events and carries the time zone definition when there is one.
QByteArray calendar(const QByteArray &events, const QByteArray &extra = {})
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//QHV//campusgen//EN\r\n" + extra + events
        + "END:VCALENDAR\r\n";
}

// when and texts are property lines, each bringing its own CRLF. A constant DTSTAMP instead of the
// current time keeps the bytes the same on each run.
QByteArray event(const QByteArray &uid, const QByteArray &when, const QByteArray &texts)
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "@campusgen.qhv\r\nDTSTAMP:20250101T000000Z\r\n" + when + texts
        + "END:VEVENT\r\n";
}

QByteArray number(const QJsonObject &course)
{
    return course.value(QStringLiteral("number")).toString().toUtf8();
}

QByteArray title(const QJsonObject &course)
{
    return course.value(QStringLiteral("title")).toString().toUtf8();
}

bool writeTimetable(const CampusModel &model, const QString &outDir, QString *error)
{
    const Catalogue c = catalogue(model);
    if (!writeCampusFile(outDir, QStringLiteral("timetable/courses.json"), coursesJson(c), error))
        return false;
    // The samples use lectures 0 to 5, which exist even for a campus without rooms, as their count
    // depends on the tables alone.
    const auto &l = c.lectures;
    // Only the first sample includes this definition. The one with the Windows zone name has none,
    // so a reader has to know that zone by name.
    const QByteArray zurichZone
        = "BEGIN:VTIMEZONE\r\nTZID:Europe/Zurich\r\nBEGIN:STANDARD\r\n"
          "DTSTART:19701025T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
          "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\n"
          "DTSTART:19700329T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
          "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    struct Sample
    {
        const char *name;
        QByteArray bytes;
        QStringList added; ///< empty: refused with a "detail"
        // In the list below, 200 goes with a non-empty added and 422 with an empty one.
        int status;
    };
    // The importable samples give the course away in different ways. z1 has the number in the
    // summary, z2 in the description, with the comma escaped as iCalendar text requires. The UTC
    // file has only the title; 06:15Z on 6 October is 08:15 in Zurich. The floating file turns
    // 401-1022-00L into "401 1022 00 U", so the exercise 401-1022-00U is expected, not the
    // lecture. The all-day end date is exclusive, leaving 9 October alone. In the last file
    // 999-9999-99L has the form of a course number, but generated ones end in 00.
    const QList<Sample> samples {
        { "zurich-weekly.ics",
            calendar(event("z1",
                         "DTSTART;TZID=Europe/Zurich:20250303T081500\r\nDTEND;TZID=Europe/"
                         "Zurich:20250303T100000\r\n"
                         "RRULE:FREQ=WEEKLY;COUNT=14\r\n",
                         "SUMMARY:" + number(l[0]) + " " + title(l[0]) + "\r\n")
                    + event("z2",
                        "DTSTART;TZID=Europe/"
                        "Zurich:20250305T101500\r\nRRULE:FREQ=WEEKLY;UNTIL=20250530T000000Z\r\n",
                        "SUMMARY:Lecture\r\nDESCRIPTION:Course " + number(l[1]) + "\\, weekly\r\n"),
                zurichZone),
            { QString::fromUtf8(number(l[0])), QString::fromUtf8(number(l[1])) }, 200 },
        { "utc.ics",
            calendar(event("u1", "DTSTART:20251006T061500Z\r\nDTEND:20251006T080000Z\r\n",
                "SUMMARY:" + title(l[2]) + "\r\n")),
            { QString::fromUtf8(number(l[2])) }, 200 },
        { "floating.ics",
            calendar(event("f1", "DTSTART:20251007T131500\r\n",
                "SUMMARY:Exercise group\r\nDESCRIPTION:See " + number(l[3]).replace('-', ' ').chopped(1)
                    + " U\r\n")),
            { QString::fromUtf8(number(l[3]).chopped(1) + "U") }, 200 },
        { "windows-zone.ics",
            calendar(event("w1", "DTSTART;TZID=\"W. Europe Standard Time\":20251008T081500\r\n",
                "SUMMARY:" + number(l[4]) + " – " + title(l[4]) + "\r\n")),
            { QString::fromUtf8(number(l[4])) }, 200 },
        { "all-day.ics",
            calendar(event("a1", "DTSTART;VALUE=DATE:20251009\r\nDTEND;VALUE=DATE:20251010\r\n",
                "SUMMARY:Exam " + number(l[5]) + "\r\n")),
            { QString::fromUtf8(number(l[5])) }, 200 },
        { "broken.ics",
            QByteArray("BEGIN:VCALENDAR\r\nthis is not a calendar line\r\nBEGIN:VEVENT\r\nDTSTART:garbage\r\n"
                       "RRULE:FREQ=WEEKLY;COUNT=99999999999\r\n"),
            {}, 422 },
        { "no-known-course.ics",
            calendar(event("n1", "DTSTART:20251006T150000Z\r\n", "SUMMARY:Dentist\r\n")
                + event("n2", "DTSTART:20251007T150000Z\r\n", "SUMMARY:999-9999-99L Unknown seminar\r\n")),
            {}, 422 },
    };
    QJsonObject expected;
    for (const Sample &s : samples) {
        if (!writeCampusFile(
                outDir, QStringLiteral("timetable/calendars/") + QString::fromLatin1(s.name), s.bytes, error))
            return false;
        // Entered only after the calendar itself was written. QJsonObject keeps its keys sorted,
        // so expected.json doesn't follow the order of the list.
        expected.insert(QString::fromLatin1(s.name),
            QJsonObject { { QStringLiteral("status"), s.status },
                { QStringLiteral("added"), QJsonArray::fromStringList(s.added) } });
    }
    return writeCampusFile(outDir, QStringLiteral("timetable/calendars/expected.json"),
        QJsonDocument(expected).toJson(QJsonDocument::Indented), error);
}

} // namespace

QVN_CAMPUS_WRITER("timetable", writeTimetable)
