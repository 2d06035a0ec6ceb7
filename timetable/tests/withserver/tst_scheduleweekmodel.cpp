// SPDX-License-Identifier: MIT
// The timetable week model against the dev server over loopback, on a manual clock.
#include "core/apiclient.h"
#include "core/appsettings.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "timetable/engine/timetablecalendar.h"
#include "timetable/scheduleweekmodel.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devtimetable.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace qvn;
using namespace qvn::timetable;

namespace {

// Wednesday's lectures come in catalogue order, not by start: 16:15 first, then two at 08:15.
// Each course runs in every week of the year; "401-0131-00L" is listed twice (two semesters).
const char kCatalogue[] = R"({
  "semesters": {"all": {"first_week": 1, "last_week": 53}},
  "courses": [
    {"number": "252-0027-00U", "title": "Programming Exercises", "type": "U", "semester": "all",
     "slots": [{"day": 3, "start": "16:15", "end": "18:00", "building": "NW", "floor": "1", "room": "12"}]},
    {"number": "401-0131-00L", "title": "Linear Algebra", "type": "V", "semester": "all",
     "slots": [{"day": 3, "start": "08:15", "end": "10:00", "building": "HG", "floor": "1", "room": "7"}]},
    {"number": "252-0027-00L", "title": "Programming", "type": "V", "semester": "all",
     "slots": [{"day": 1, "start": "10:15", "end": "12:00", "building": "HG", "floor": "E", "room": "04",
                "room_id": "QHV.HG.E.04"},
               {"day": 3, "start": "08:15", "end": "10:00", "building": "HG", "floor": "E", "room": "04"}]},
    {"number": "401-0131-00L", "title": "Linear Algebra", "type": "V", "semester": "all", "slots": []}
  ]
})";

// The time zone is the timetable's own, so results do not depend on the machine's zone. With the
// time left out it gives midnight, the form in which the model keys its weeks and states the
// selected day.
QDateTime zurich(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), timetableTimeZone());
}

// The manual clock is set in seconds since the epoch; dividing the milliseconds as a double keeps
// any fraction.
double secondsAt(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

/// Wednesday 26 March 2025, 10:00 in Zurich: its week begins on Monday 24 March, and the
/// clocks change on its Sunday.
const QDateTime kWednesday = zurich(2025, 3, 26, 10);
// Midnight of the Monday, so it can be looked up directly as a key of eventsByWeek() and
// loadingWeeks().
const QDateTime kThisWeek = zurich(2025, 3, 24);

// One signed-in user with a fresh server, settings file and model. The order of the members
// matters: they are destroyed in reverse, so the model goes before the clock, client and settings
// it was given by reference, and the server goes last.
struct Fixture
{
    dev::DevServerThread server;
    // Looked up in the server by the constructor and not owned here.
    dev::DevTimetable *timetable = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<APIClient> api;
    ManualClock clock;
    std::unique_ptr<ScheduleWeekModel> model;

    // Everything the model reads must be in place before it is built: the in-memory keychain store
    // first, then the catalogue, the demo switch and the token. A test picks the model's starting
    // day with `now`, since the clock moves only when told to.
    explicit Fixture(const QDateTime &now = kWednesday, bool demo = false)
        : clock(secondsAt(now))
    {
        setKeychainStore(std::make_shared<MemoryKeychainStore>());
        timetable = dev::DevTimetable::of(server.server());
        // qFatal ends the run: a failed QVERIFY would only leave the constructor, and the test
        // would go on with a null model.
        if (!timetable || !timetable->setCatalogue(kCatalogue))
            qFatal("the dev server has no timetable");
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        // Saved before the model exists, because a new model takes its demo state from the
        // settings.
        settings->setDemoTimetable(demo);
        AppConfig config;
        config.baseURL = server.baseURL();
        api = std::make_unique<APIClient>(config);
        // The same user that follow() and the followedNumbers() checks name; another one would see
        // none of the followed courses.
        api->setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
        model = std::make_unique<ScheduleWeekModel>(*api, *settings, clock);
    }

    // Follows the courses on the server directly, behind the model's back, so the model shows them
    // only after its next load.
    void follow(const QStringList &numbers)
    {
        for (const QString &number : numbers)
            QCOMPARE(timetable->follow(QStringLiteral("u-ada"), number).status, 200);
    }
    // The weeks asked for since the server started, in order and repeats included, each as
    // "Monday..Sunday".
    [[nodiscard]] QStringList requests() const { return timetable->scheduleRequests(); }
    // Needed for selectDay() and showWeek(), whose loads are not awaited by the tests. It also
    // holds when no load has begun, so on its own it does not prove that one took place.
    [[nodiscard]] bool idle() const { return model->loadingWeeks().isEmpty(); }
};

// Keeps the order of the events, so comparing the result checks the sorting as well as the
// content.
QStringList titles(const QList<ScheduleEventDTO> &events)
{
    QStringList out;
    for (const ScheduleEventDTO &e : events)
        out << e.title;
    return out;
}

} // namespace

// Each test function builds its own Fixture, so followed courses, logged requests and saved
// settings do not carry over between tests or data rows. Calls that return a task are run to their
// end with waitForTask; loads started by selecting a day or week are polled with the QTRY macros.
class TestScheduleWeekModel : public QObject
{
    Q_OBJECT
private slots:
    void creation_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("selectedDay");
        QTest::addColumn<QDateTime>("baseMonday");
        QTest::newRow("Wednesday") << kWednesday << zurich(2025, 3, 26) << kThisWeek;
        // At a weekend the model opens on the coming Monday: from Saturday 29 March both the
        // selected day and the base Monday are 31 March. The Sunday row checks the last minute
        // before that Monday, on the day the clocks change.
        QTest::newRow("Saturday") << zurich(2025, 3, 29, 9) << zurich(2025, 3, 31) << zurich(2025, 3, 31);
        QTest::newRow("Sunday late") << zurich(2025, 3, 30, 23, 59) << zurich(2025, 3, 31)
                                     << zurich(2025, 3, 31);
    }
    void creation()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, selectedDay);
        QFETCH(QDateTime, baseMonday);
        Fixture f(now);
        QCOMPARE(f.model->selectedDay(), selectedDay);
        QCOMPARE(f.model->baseMonday(), baseMonday);
        // The offset counts from the base Monday and not from today's calendar week, so it is 0 in
        // the weekend rows too.
        QCOMPARE(f.model->weekOffset(), std::optional<int>(0));
        QVERIFY(f.model->eventsByWeek().isEmpty());
        QVERIFY(!f.model->error());
        QVERIFY(f.requests().isEmpty()); // nothing is loaded at creation
    }

    void visibleWeeksAreLoadedOnce()
    {
        Fixture f;
        waitForTask(f.model->loadVisibleWeeks());
        // The visible weeks are the selected one and the one after it.
        const QStringList twoWeeks { "2025-03-24..2025-03-30", "2025-03-31..2025-04-06" };
        QCOMPARE(f.requests(), twoWeeks);
        waitForTask(f.model->loadVisibleWeeks());
        QCOMPARE(f.requests(), twoWeeks);
        // The user follows nothing, yet both weeks have an entry: an empty week counts as loaded.
        // The second key also guards the clock change, since adding 7 × 24 hours to Monday 24
        // March 00:00 would give 31 March 01:00.
        QCOMPARE(f.model->eventsByWeek().keys(), (QList<QDateTime> { kThisWeek, zurich(2025, 3, 31) }));
    }

    // An empty `select` or `show` skips that step. `requests` lists the weeks fetched by both
    // steps together, in order.
    void selectingDaysAndWeeks_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("select");
        QTest::addColumn<std::optional<int>>("show");
        QTest::addColumn<QDateTime>("selectedDay");
        QTest::addColumn<int>("weekOffset");
        QTest::addColumn<QStringList>("requests");
        using D = std::optional<QDateTime>;
        using N = std::optional<int>;
        // The weekday is kept, 26 March becoming 2 April, and the offset is 0 again because it now
        // counts from the week shown. That week and the following one are loaded.
        QTest::newRow("next week keeps Wednesday")
            << D() << N(1) << zurich(2025, 4, 2) << 0
            << QStringList { "2025-03-31..2025-04-06", "2025-04-07..2025-04-13" };
        // Unlike at creation, a weekend day chosen by hand stays selected; only its time of day,
        // 15:00, is dropped.
        QTest::newRow("Sunday is selected itself") << D(zurich(2025, 3, 30, 15)) << N() << zurich(2025, 3, 30)
                                                   << 0 << QStringList { "2025-03-24..2025-03-30" };
        // Sunday is not carried over to the next week: the selection lands on Friday 4 April, not
        // on Sunday 6 April.
        QTest::newRow("from a Sunday to Friday")
            << D(zurich(2025, 3, 30)) << N(1) << zurich(2025, 4, 4) << 0
            << QStringList { "2025-03-24..2025-03-30", "2025-03-31..2025-04-06", "2025-04-07..2025-04-13" };
        // Showing the week already selected does nothing, so no request goes out although nothing
        // is cached yet.
        QTest::newRow("the selected week again") << D() << N(0) << zurich(2025, 3, 26) << 0 << QStringList {};
        // The week of 16 April begins on the 14th, 21 days after 24 March, hence offset 3.
        // Selecting a day loads its own week only.
        QTest::newRow("three weeks ahead") << D(zurich(2025, 4, 16)) << N() << zurich(2025, 4, 16) << 3
                                           << QStringList { "2025-04-14..2025-04-20" };
    }
    void selectingDaysAndWeeks()
    {
        QFETCH(std::optional<QDateTime>, select);
        QFETCH(std::optional<int>, show);
        QFETCH(QDateTime, selectedDay);
        QFETCH(int, weekOffset);
        QFETCH(QStringList, requests);
        Fixture f;
        // The selection's load must end before showWeek() starts others, or the order of the
        // requests would not be fixed.
        if (select) {
            f.model->selectDay(*select);
            QTRY_VERIFY(f.idle());
        }
        if (show)
            f.model->showWeek(*show);
        QCOMPARE(f.model->selectedDay(), selectedDay);
        QCOMPARE(f.model->weekOffset(), std::optional<int>(weekOffset));
        // The count is awaited before idle(), which would also hold before the loads have begun.
        QTRY_COMPARE(f.requests().size(), requests.size());
        QTRY_VERIFY(f.idle());
        QCOMPARE(f.requests(), requests);
    }

    void addingCoursesGoesOnAfterAFailure()
    {
        Fixture f;
        // Both weeks are cached as empty before any course is followed, so the lecture found below
        // can only come from a reload.
        waitForTask(f.model->loadVisibleWeeks());
        const QStringList none;
        QVERIFY(waitForTask(f.model->addCourses(none)));
        // The unknown number comes first: the second course is followed only if the loop goes on
        // after the failure. One failure is enough to make the whole result false.
        const QStringList numbers { "999-9999-99L", "252-0027-00L" };
        const bool ok = waitForTask(f.model->addCourses(numbers));
        QVERIFY(!ok);
        QCOMPARE(f.timetable->followedNumbers(QStringLiteral("u-ada")), QStringList { "252-0027-00L" });
        QVERIFY(
            f.model->error().value_or(QString()).startsWith(QStringLiteral("Couldn't add 999-9999-99L: ")));
        // The week reloads after the additions succeeded, and the failure text survived them.
        QCOMPARE(titles(f.model->eventsOn(kWednesday)), QStringList { "Programming" });
        QCOMPARE(f.model->eventsByWeek().size(), 2);
        QCOMPARE(f.model->myCourses().size(), 1);
    }

    void removingACourseListedTwice()
    {
        Fixture f;
        f.follow({ "252-0027-00L", "401-0131-00L" });
        waitForTask(f.model->loadMyCourses());
        // One entry for 252-0027-00L and two for 401-0131-00L, which the catalogue lists twice.
        // Removing that number once must take both away and leave one.
        QCOMPARE(f.model->myCourses().size(), 3);
        waitForTask(f.model->loadVisibleWeeks());
        waitForTask(f.model->removeCourse(QStringLiteral("401-0131-00L")));
        QCOMPARE(f.model->myCourses().size(), 1);
        QCOMPARE(f.model->myCourses().first().number, QStringLiteral("252-0027-00L"));
        // Linear Algebra also stood at 08:15 on this Wednesday, so its absence shows that the
        // cached week was refreshed.
        QCOMPARE(titles(f.model->eventsOn(kWednesday)), QStringList { "Programming" });
    }

    void importingACalendar_data()
    {
        QTest::addColumn<QByteArray>("calendar");
        QTest::addColumn<bool>("accepted");
        // The summary is the only place where this event names its course; the number found there
        // is enough to follow it.
        QTest::newRow("course number in the summary") << QByteArray(
            "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:252-0027-00L Programming\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n") << true;
        QTest::newRow("not a calendar") << QByteArray("hello") << false;
    }
    void importingACalendar()
    {
        QFETCH(QByteArray, calendar);
        QFETCH(bool, accepted);
        Fixture f;
        QCOMPARE(waitForTask(f.model->importICS(calendar, QStringLiteral("term.ics"))), accepted);
        QCOMPARE(f.model->myCourses().size(), accepted ? 1 : 0);
        QCOMPARE(f.model->error().has_value(), !accepted);
        // The user is told that the import failed, without the HTTP status.
        if (!accepted)
            QVERIFY(f.model->error()->startsWith(QStringLiteral("Import failed: "))
                && !f.model->error()->contains(u"400"));
    }

    void demoSwitch()
    {
        Fixture f;
        waitForTask(f.model->loadVisibleWeeks());
        // Adds a third cached week, that of 14 April, which lies outside the two visible ones.
        f.model->selectDay(zurich(2025, 4, 16));
        QTRY_COMPARE(f.model->eventsByWeek().size(), 3);
        QSignalSpy demoChanged(f.model.get(), &ScheduleWeekModel::demoActiveChanged);
        // Demo is off already, so this must neither signal a change nor load anything.
        waitForTask(f.model->setDemo(false));
        QCOMPARE(demoChanged.size(), 0);
        QCOMPARE(f.requests().size(), 3);

        waitForTask(f.model->setDemo(true));
        QCOMPARE(demoChanged.size(), 1);
        QCOMPARE(f.requests().size(), 6); // every cached week again
        QVERIFY(f.settings->demoTimetable());
        // The user follows no course, so all 13 events of each week are demo lectures.
        for (const QList<ScheduleEventDTO> &week : f.model->eventsByWeek())
            QCOMPARE(week.size(), 13);
        QVERIFY(ScheduleWeekModel(*f.api, *f.settings, f.clock).demoActive()); // kept for the next start
    }

    void eventsOfADayInStartOrder()
    {
        Fixture f;
        // Followed in an order that differs from the expected one, so the result cannot just echo
        // it.
        f.follow({ "252-0027-00L", "252-0027-00U", "401-0131-00L" });
        waitForTask(f.model->loadVisibleWeeks());
        // Equal starts keep the server's order; Monday's lecture is not Wednesday's.
        QCOMPARE(titles(f.model->eventsOn(kWednesday)),
            (QStringList { "Linear Algebra", "Programming", "Programming Exercises" }));
        // Any time of day names the whole day: at 18:00 the 10:15 lecture is still listed.
        QCOMPARE(titles(f.model->eventsOn(zurich(2025, 3, 24, 18))), QStringList { "Programming" });
        QVERIFY(f.model->eventsOn(zurich(2025, 3, 27)).isEmpty());
    }

    void nextLectureDayLooksAtCachedWeeksOnly()
    {
        Fixture f;
        f.follow({ "252-0027-00L" });
        waitForTask(f.model->loadVisibleWeeks());
        // The course runs on Mondays and Wednesdays. The search starts after the given day, so
        // Wednesday's own lecture is passed over and Monday 31 March is found.
        QCOMPARE(f.model->nextLectureDay(kWednesday), std::optional<QDateTime>(zurich(2025, 3, 31)));
        QCOMPARE(
            f.model->nextLectureDay(zurich(2025, 3, 31, 23)), std::optional<QDateTime>(zurich(2025, 4, 2)));
        // Later weeks hold lectures too, but they are not cached.
        QCOMPARE(f.model->nextLectureDay(zurich(2025, 4, 2)), std::optional<QDateTime>());
    }

    // A failed week is not an empty week: it stays unloaded, marked failed, with its error
    // kept while the next week loads, and the next unforced load tries it again.
    void aFailedWeekIsNotReportedAsEmpty_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::newRow("demo off") << false;
        QTest::newRow("demo on") << true;
    }
    void aFailedWeekIsNotReportedAsEmpty()
    {
        QFETCH(bool, demo);
        Fixture f(kWednesday, demo);
        f.follow({ "252-0027-00L" });
        dev::DevTimetableFaults faults;
        // Only this week's requests fail; the week of 31 March must still load.
        faults.failWeeks = { QDate(2025, 3, 24) };
        f.timetable->setFaults(faults);
        waitForTask(f.model->loadVisibleWeeks());
        QVERIFY(f.model->eventsByWeek().contains(zurich(2025, 3, 31)));
        // With demo on the test ends inside this branch; the checks after it are for demo off.
        if (demo) {
            // The demo lectures stand in, and the failure is not reported.
            QCOMPARE(f.model->eventsByWeek().value(kThisWeek).size(), 13);
            QVERIFY(!f.model->error());
            QVERIFY(!f.model->isSelectedWeekFailed());
            return;
        }
        QVERIFY(!f.model->eventsByWeek().contains(kThisWeek));
        QVERIFY(f.model->isSelectedWeekFailed());
        QVERIFY(!f.model->isLoadingSelectedWeek());
        // A sentence for the user: never the status or the server's JSON.
        const QString shown = f.model->error().value_or(QString());
        QVERIFY2(!shown.isEmpty() && !shown.contains(u"500") && !shown.contains(u'{'), qPrintable(shown));

        f.timetable->setFaults({});
        waitForTask(f.model->loadVisibleWeeks());
        // Two requests from the first load, the failed one included, and one for the retry.
        QCOMPARE(f.requests().size(), 3); // the failed week again, the cached one not
        QCOMPARE(titles(f.model->eventsOn(kWednesday)), QStringList { "Programming" });
        QVERIFY(!f.model->isSelectedWeekFailed());
        QVERIFY(!f.model->error());
    }

    // A week's answer from before a course change arrives after the reload that the change
    // caused: it must not overwrite the newer week.
    void anOvertakenAnswerIsDropped()
    {
        Fixture f;
        dev::DevTimetableFaults faults;
        faults.holds = { { QStringLiteral("/api/me/schedule"), QDate(2025, 3, 24), 0, 1 } };
        f.timetable->setFaults(faults);
        f.model->selectDay(kWednesday); // its load is answered (no lectures yet) but held back
        // The old answer must be made before the course is added; otherwise it could already hold
        // the lecture and the test would prove nothing.
        QTRY_COMPARE(f.server.server().heldCount(), 1);

        const QStringList numbers { "252-0027-00L" };
        QVERIFY(waitForTask(f.model->addCourses(numbers)));
        QCOMPARE(titles(f.model->eventsOn(kWednesday)), QStringList { "Programming" });
        // Two loads of one week overlapped, and the end of the newer one must not clear the week's
        // loading mark.
        QVERIFY(f.model->loadingWeeks().contains(kThisWeek)); // the old load still runs

        QCOMPARE(f.server.server().releaseHeld(), 1);
        // Once idle, the late answer has been dealt with, so the next check sees its effect if it
        // had any.
        QTRY_VERIFY(f.idle());
        QCOMPARE(titles(f.model->eventsOn(kWednesday)), QStringList { "Programming" });
        QVERIFY(!f.model->error());
    }
};

// No GUI is needed, only the event loop that the tasks and the QTRY macros run on.
QTEST_GUILESS_MAIN(TestScheduleWeekModel)
#include "tst_scheduleweekmodel.moc"
