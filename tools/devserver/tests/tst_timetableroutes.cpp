// SPDX-License-Identifier: MIT
// The dev server's timetable routes through the API client over loopback: the sample
// calendars of the campus, lectures across both clock changes, request limits, search.
#include "core/apiclient.h"
#include "core/waitfortask.h"
#include "timetable/engine/timetablecalendar.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devtimetable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <memory>

using namespace qvn;

namespace {

// A catalogue small enough to predict every answer. Its semester spans weeks 1 to 53, so the
// tested dates all fall inside it. Only the lecture has a slot and a lecturer; the exercises have
// neither, which lets a search for the lecturer single out the lecture.
const char kMondayCourse[] = R"({"semesters": {"all": {"first_week": 1, "last_week": 53}},
  "courses": [{"number": "252-0027-00L", "title": "Programming", "lecturers": ["Ada Lovelace"], "semester": "all",
               "slots": [{"day": 1, "start": "08:15", "end": "10:00", "building": "HG", "floor": "E", "room": "01"}]},
              {"number": "252-0027-00U", "title": "Programming Exercises", "semester": "all", "slots": []}]})";

QString campusDir()
{
    // Without QVN_BUILD_DIR the path becomes "/campus", and the import test then stops at its
    // message about missing calendars.
    return qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus");
}

// The members depend on each other in order: the timetable pointer is obtained from the server and
// the client needs its address. The client is destroyed first, while the server still runs.
struct TimetableFixture
{
    dev::DevServerThread server;
    dev::DevTimetable *timetable = dev::DevTimetable::of(server.server());
    std::unique_ptr<APIClient> api;

    TimetableFixture()
    {
        AppConfig config;
        config.baseURL = server.baseURL();
        api = std::make_unique<APIClient>(config);
        api->setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
    }

    /// The status and JSON answer of a call, a failure's too.
    template <typename T> std::pair<int, QJsonValue> call(QCoro::Task<T> task)
    {
        try {
            // A task that yields raw bytes has them parsed, as an array or otherwise as an object.
            // For other result types the value is dropped and only success is reported, with a
            // null JSON value.
            if constexpr (std::is_same_v<T, QByteArray>) {
                const QByteArray body = waitForTask(std::move(task));
                const QJsonDocument doc = QJsonDocument::fromJson(body);
                // 200 here means that the task ended without a QVNAPIError; the status of a
                // successful answer is not visible at this point.
                return { 200, doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()) };
            } else {
                waitForTask(std::move(task));
                return { 200, {} };
            }
        } catch (const QVNAPIError &error) {
            return { error.status(), QJsonDocument::fromJson(error.body().toUtf8()).object() };
        }
    }
    std::pair<int, QJsonValue> upload(
        const QByteArray &calendar, const QString &field = QStringLiteral("file"))
    {
        // The name of the form part is a parameter so that refusedUploads can send a good calendar
        // under a name the route does not accept.
        return call(api->uploadMultipart(QStringLiteral("/api/me/courses/ics"), field,
            QStringLiteral("term.ics"), QStringLiteral("text/calendar"), calendar));
    }
};

QStringList texts(const QJsonValue &list)
{
    QStringList out;
    for (const QJsonValue &v : list.toArray())
        out << v.toString();
    return out;
}

} // namespace

class TestTimetableRoutes : public QObject
{
    Q_OBJECT
private slots:
    void sampleCalendarsImport_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("added");
        QFile expected(campusDir() + QStringLiteral("/timetable/calendars/expected.json"));
        QVERIFY2(expected.open(QIODevice::ReadOnly), "the sample campus has no calendars");
        const QJsonObject all = QJsonDocument::fromJson(expected.readAll()).object();
        // Fixes the number of calendars, so that an entry lost from the file fails the test
        // instead of quietly giving fewer rows.
        QCOMPARE(all.size(), 7);
        for (auto it = all.begin(); it != all.end(); ++it) {
            const QJsonObject e = it.value().toObject();
            // The key is the name of the calendar file and also names the row. An entry without
            // "added" yields an empty list, as texts() does for anything that is not an array.
            QTest::newRow(qPrintable(it.key())) << it.key() << e.value(QStringLiteral("status")).toInt()
                                                << texts(e.value(QStringLiteral("added")));
        }
    }
    void sampleCalendarsImport()
    {
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QStringList, added);
        TimetableFixture f;
        // Makes sure the sample catalogue is loaded, since the expected course numbers can only be
        // matched against it.
        QVERIFY(f.timetable->catalogueSize() >= 300);
        QFile in(campusDir() + QStringLiteral("/timetable/calendars/") + file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const auto [got, answer] = f.upload(in.readAll());
        QCOMPARE(got, status);
        if (status == 200) {
            QCOMPARE(texts(answer.toObject().value(QStringLiteral("added"))), added);
            // The user starts out following nothing, so the followed courses must be exactly the
            // added ones, in the same order.
            QCOMPARE(f.timetable->followedNumbers(QStringLiteral("u-ada")), added);
        } else {
            QVERIFY(!answer.toObject().value(QStringLiteral("detail")).toString().isEmpty());
            // A refused calendar must leave no course behind, not even a part of its list.
            QVERIFY(f.timetable->followedNumbers(QStringLiteral("u-ada")).isEmpty());
        }
    }

    void refusedUploads_data()
    {
        QTest::addColumn<QByteArray>("calendar");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("status");
        // A valid calendar naming a course of kMondayCourse, so the rows built on it can only fail
        // for their own reason: the wrong part name or the size.
        const QByteArray ok
            = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:252-0027-00L\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        QTest::newRow("not a calendar") << QByteArray("%PDF-1.7") << "file" << 400;
        QTest::newRow("no file part") << ok << "document" << 400;
        // The padding alone is 2,097,152 bytes, so together with the calendar text in front the
        // upload is just above that size.
        QTest::newRow("over 2 MB") << ok + QByteArray(2 * 1024 * 1024, ' ') << "file" << 413;
        QTest::newRow("no event text") << QByteArray("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n") << "file" << 422;
    }
    void refusedUploads()
    {
        QFETCH(QByteArray, calendar);
        QFETCH(QString, field);
        QFETCH(int, status);
        TimetableFixture f;
        f.timetable->setCatalogue(kMondayCourse);
        const auto [got, answer] = f.upload(calendar, field);
        QCOMPARE(got, status);
        QVERIFY(!answer.toObject().value(QStringLiteral("detail")).toString().isEmpty());
    }

    // A lecture on Monday 08:15 stays at 08:15 in Zurich across both clock changes.
    void lecturesAcrossClockChanges_data()
    {
        QTest::addColumn<QDate>("monday");
        QTest::addColumn<int>("utcHourBefore");
        QTest::addColumn<int>("utcHourAfter");
        // Summer time began on Sunday 30 March 2025. 08:15 in Zurich is 07:15 UTC on 24 March, at
        // UTC+1, and 06:15 UTC on 31 March, at UTC+2. In autumn the clocks went back on 26
        // October, so the hours are reversed.
        QTest::newRow("spring") << QDate(2025, 3, 24) << 7 << 6;
        QTest::newRow("autumn") << QDate(2025, 10, 20) << 6 << 7;
    }
    void lecturesAcrossClockChanges()
    {
        QFETCH(QDate, monday);
        QFETCH(int, utcHourBefore);
        QFETCH(int, utcHourAfter);
        TimetableFixture f;
        f.timetable->setCatalogue(kMondayCourse);
        QCOMPARE(f.timetable->follow(QStringLiteral("u-ada"), QStringLiteral("252-0027-00L")).status, 200);
        const QTimeZone zurich = timetable::timetableTimeZone();
        // Thirteen days after the Monday is the second Sunday, so the range holds two Mondays. One
        // day more would end on a third Monday.
        const QList<ScheduleEventDTO> events
            = waitForTask(f.api->schedule(monday.startOfDay(zurich), monday.addDays(13).startOfDay(zurich)));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].start.toUTC().time().hour(), utcHourBefore);
        QCOMPARE(events[1].start.toUTC().time().hour(), utcHourAfter);
        for (const ScheduleEventDTO &e : events) {
            QCOMPARE(e.start.toTimeZone(zurich).time(), QTime(8, 15));
            QCOMPARE(e.end.toTimeZone(zurich).time(), QTime(10, 0));
            QCOMPARE(e.courseNumber, QStringLiteral("252-0027-00L"));
            QCOMPARE(e.locationText(), QStringLiteral("HG E 01"));
        }
    }

    void scheduleRanges_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("status");
        // Both end days count: 31 days of March, 30 of April and 1 May make 62. Ending on 2 May
        // makes 63 and is refused.
        QTest::newRow("62 days") << "2025-03-01"
                                 << "2025-05-01" << 200;
        QTest::newRow("63 days") << "2025-03-01"
                                 << "2025-05-02" << 400;
        QTest::newRow("reversed") << "2025-03-30"
                                  << "2025-03-24" << 400;
        QTest::newRow("unreadable") << "2025-3-24"
                                    << "2025-03-30" << 400;
        QTest::newRow("no such day") << "2025-02-30"
                                     << "2025-03-02" << 400;
    }
    void scheduleRanges()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, status);
        TimetableFixture f;
        // Sent as plain text through getData, because the client's schedule() takes date-times and
        // could not express a date like 2025-02-30.
        const auto [got, answer] = f.call(f.api->getData(QStringLiteral("/api/me/schedule"),
            { { QStringLiteral("from"), from }, { QStringLiteral("to"), to } }));
        QCOMPARE(got, status);
        if (status != 200)
            QVERIFY(!answer.toObject().value(QStringLiteral("detail")).toString().isEmpty());
    }

    void followingAndSearching()
    {
        TimetableFixture f;
        f.timetable->setCatalogue(kMondayCourse);
        QCOMPARE(f.call(f.api->sendJSON("POST", QStringLiteral("/api/me/courses"),
                            CourseNumberBody { QStringLiteral("999-9999-99L") }))
                     .first,
            404);
        const CourseNumberBody body { QStringLiteral("252-0027-00U") };
        QCOMPARE(f.call(f.api->sendJSON("POST", QStringLiteral("/api/me/courses"), body)).first, 200);
        // Following a course again succeeds and changes nothing, as the list of one course shows.
        // Removing behaves alike: the second removal also gives 200, while a number that is not in
        // the catalogue gives 404 both ways.
        QCOMPARE(f.call(f.api->sendJSON("POST", QStringLiteral("/api/me/courses"), body)).first, 200);
        QCOMPARE(waitForTask(f.api->myCourses()).size(), 1);
        QCOMPARE(f.call(f.api->removeCourse(QStringLiteral("252-0027-00U"))).first, 200);
        QCOMPARE(f.call(f.api->removeCourse(QStringLiteral("252-0027-00U"))).first, 200);
        QCOMPARE(f.call(f.api->removeCourse(QStringLiteral("999-9999-99L"))).first, 404);

        const auto numbers = [&f](const QString &q) {
            QStringList out;
            for (const CourseDTO &c : waitForTask(f.api->searchCourses(q)))
                out << c.number;
            return out;
        };
        QCOMPARE(numbers(QStringLiteral("252 00")), (QStringList { "252-0027-00L", "252-0027-00U" }));
        // All words of the query have to match. Both titles contain "prog", but only "Programming
        // Exercises" also has "ex".
        QCOMPARE(numbers(QStringLiteral("prog ex")), QStringList { "252-0027-00U" });
        QCOMPARE(numbers(QStringLiteral("LOVELACE")), QStringList { "252-0027-00L" });
        QCOMPARE(numbers(QStringLiteral("chemistry")), QStringList {});
    }

    void searchAnswersAtMostThirty()
    {
        TimetableFixture f;
        // Uses the sample catalogue on purpose, since the two courses of kMondayCourse could never
        // reach the limit.
        QCOMPARE(waitForTask(f.api->searchCourses(QStringLiteral("2"))).size(), 30);
    }
};

QTEST_GUILESS_MAIN(TestTimetableRoutes)
#include "tst_timetableroutes.moc"
