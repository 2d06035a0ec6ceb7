// SPDX-License-Identifier: MIT
// The course search sheet's model against the dev server over loopback, on a manual clock:
// the pause before a search, the trim and length rules, stale answers, failures, adding and
// removing.
#include "core/apiclient.h"
#include "core/appsettings.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "timetable/coursesearchmodel.h"
#include "timetable/engine/timetablecalendar.h"
#include "timetable/scheduleweekmodel.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devtimetable.h"

#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>
#include <memory>

using namespace qvn;

namespace {

// Two titles share "Linear" and one of them goes on with "Alg", so a longer query narrows two rows
// to one. The semester spans weeks 1 to 53, so the courses do not depend on the week the clock is
// set to.
const char kSearchCatalogue[] = R"({
  "semesters": {"all": {"first_week": 1, "last_week": 53}},
  "courses": [
    {"number": "401-0131-00L", "title": "Linear Algebra", "type": "V", "semester": "all",
     "lecturers": ["A. Euler"], "slots": []},
    {"number": "401-0141-00L", "title": "Linear Models", "type": "V", "semester": "all", "slots": []},
    {"number": "252-0027-00L", "title": "Programming", "type": "V", "semester": "all", "slots": []}
  ]
})";

const QString kSearch = QStringLiteral("/api/courses/search");

// Members are destroyed from the last to the first: the search model goes before the week model,
// the client and the clock it was built on, and the server goes last.
struct SearchFixture
{
    dev::DevServerThread server;
    dev::DevTimetable *timetable = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<APIClient> api;
    // A fixed moment, so the result does not depend on the day the tests run.
    ManualClock clock { double(
        QDateTime(QDate(2025, 3, 26), QTime(9, 0), QTimeZone::utc()).toSecsSinceEpoch()) };
    RecordingFeedback feedback;
    std::unique_ptr<ScheduleWeekModel> week;
    std::unique_ptr<CourseSearchModel> search;

    SearchFixture()
    {
        // Installed before the client is built and given its token, so that the test works with a
        // store in memory instead of the system's.
        setKeychainStore(std::make_shared<MemoryKeychainStore>());
        timetable = dev::DevTimetable::of(server.server());
        if (!timetable || !timetable->setCatalogue(kSearchCatalogue))
            qFatal("the dev server has no timetable");
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        AppConfig config;
        config.baseURL = server.baseURL();
        api = std::make_unique<APIClient>(config);
        // The same user id is used for follow() and followedNumbers() further down; with another
        // one the model and those checks would look at different course lists.
        api->setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
        week = std::make_unique<ScheduleWeekModel>(*api, *settings, clock);
        search = std::make_unique<CourseSearchModel>(*week, *api, clock, &feedback);
    }

    /// Types the text and lets `seconds` of the clock pass.
    void type(const QString &text, double seconds)
    {
        search->setQuery(text);
        clock.advance(seconds);
        QCoreApplication::processEvents();
    }
    [[nodiscard]] int searches() { return server.server().requests(kSearch); }
    /// The "q" of every held catalogue answer, oldest first.
    [[nodiscard]] QStringList held()
    {
        QStringList out;
        // The query arrives percent-encoded; decoding it fully makes it comparable with the typed
        // text.
        for (const auto &answer : server.server().heldAnswers())
            out << QUrlQuery(answer.query).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        return out;
    }
    [[nodiscard]] QStringList titles() const
    {
        QStringList out;
        for (const QVariant &row : search->results())
            out << row.toMap().value(QStringLiteral("title")).toString();
        return out;
    }
    [[nodiscard]] QStringList states() const
    {
        QStringList out;
        for (const QVariant &row : search->results())
            out << row.toMap().value(QStringLiteral("state")).toString();
        return out;
    }
};

} // namespace

// Two kinds of time meet here: the pause before a search follows the manual clock, while requests
// over loopback take real time and are polled for. Holding answers on the server freezes a request
// in flight, so the states in between can be checked without a race.
class TestCourseSearchModel : public QObject
{
    Q_OBJECT
private slots:
    void typingPausesBeforeOneSearch()
    {
        SearchFixture f;
        f.type(QStringLiteral("L"), 1);
        QCOMPARE(f.searches(), 0); // one letter sends nothing
        QCOMPARE(f.search->noneText(), QStringLiteral("No courses found for “L”."));

        f.server.server().holdAnswers(kSearch);
        f.type(QStringLiteral("Li"), 0.2);
        // 0.2 and 0.34 seconds add up to more than the pause of 0.35, so a search here would mean
        // that the new letter had not restarted the pause.
        f.type(QStringLiteral("Lin"), 0.34);
        QVERIFY(!f.search->searching()); // still within the pause after the third letter
        QCOMPARE(f.search->pendingRequests(), 0);
        // Setting the same text again does not restart the pause: 0.34 + 0.01 reaches 0.35 and the
        // search goes out. "Li" never reached the server, as the next line shows.
        f.type(QStringLiteral("Lin"), 0.01);
        QTRY_COMPARE(f.held(), QStringList { "Lin" });
        QVERIFY(f.search->searching());
        QCOMPARE(f.search->pendingRequests(), 1);
        f.server.server().releaseHeld();
        QTRY_COMPARE(f.titles(), (QStringList { "Linear Algebra", "Linear Models" }));
        QVERIFY(!f.search->searching());
    }

    void aStaleAnswerIsDroppedWhileTheCurrentOneComes()
    {
        SearchFixture f;
        f.server.server().holdAnswers(kSearch);
        f.type(QStringLiteral("Pro"), 0.35);
        // Waits until "Pro" has reached the server before the next text is typed, so the order of
        // the held answers is certain.
        QTRY_COMPARE(f.held(), QStringList { "Pro" });
        f.type(QStringLiteral("Linear"), 0.35);
        QTRY_COMPARE(f.held(), (QStringList { "Pro", "Linear" }));
        // Created after both searches have started, so it counts only what the released answers
        // cause.
        QSignalSpy rows(f.search.get(), &CourseSearchModel::rowsChanged);
        f.server.server().releaseHeld(1);
        // The drop from 2 to 1 proves that the old answer has been received. Without this wait,
        // the zero signals checked next could just mean that it had not arrived yet.
        QTRY_COMPARE(f.search->pendingRequests(), 1); // the answer for "Pro" came
        QCOMPARE(rows.count(), 0);
        QVERIFY(f.search->results().isEmpty());
        QVERIFY(f.search->searching()); // the answer for "Linear" is still on its way
        f.server.server().releaseHeld();
        QTRY_COMPARE(f.titles(), (QStringList { "Linear Algebra", "Linear Models" }));
        QVERIFY(!f.search->searching());
    }

    void spacesAreTrimmedButQuoted()
    {
        SearchFixture f;
        f.server.server().holdAnswers(kSearch);
        f.type(QStringLiteral("  Programming "), 0.35);
        QTRY_COMPARE(f.held(), QStringList { "Programming" });
        QCOMPARE(f.search->noneText(), QStringLiteral("No courses found for “  Programming ”."));
        f.server.server().releaseHeld();
        QTRY_COMPARE(f.titles(), QStringList { "Programming" });
        // Three characters, but one letter after trimming, so the length rule applies to the
        // trimmed text.
        f.type(QStringLiteral(" P "), 0.35);
        QVERIFY(f.search->results().isEmpty()); // under two letters: the results empty at once
    }

    void aFailedSearchKeepsItsResults()
    {
        SearchFixture f;
        f.type(QStringLiteral("Linear"), 0.35);
        QTRY_COMPARE(f.titles().size(), 2);
        dev::DevTimetableFaults faults;
        // The fault hits one request, which is why the retry further down gets a proper answer.
        faults.statuses.append({ "GET", kSearch, 500, 1 });
        f.timetable->setFaults(faults);
        f.type(QStringLiteral("Linear Alg"), 0.35);
        QTRY_VERIFY(!f.search->error().isEmpty());
        QVERIFY(!f.search->searching());
        // The two rows are those of the earlier search for "Linear".
        QCOMPARE(f.titles().size(), 2);
        // The clock is not advanced here, so the retry goes out without the pause, with the text
        // already typed.
        f.search->runSearch(); // the pill's retry, at once
        QTRY_COMPARE(f.titles(), QStringList { "Linear Algebra" });
        QVERIFY(f.search->error().isEmpty());
    }

    void twoAdditionsAtOnce()
    {
        SearchFixture f;
        f.type(QStringLiteral("Linear"), 0.35);
        QTRY_COMPARE(f.states(), (QStringList { "add", "add" }));
        f.search->addCourse(QStringLiteral("401-0131-00L"));
        f.search->addCourse(QStringLiteral("401-0141-00L"));
        // Checked before any event is handled, so no answer can have come: both rows are on their
        // way at the same time, and the second addition did not wait for the first.
        QCOMPARE(f.states(), (QStringList { "adding", "adding" }));
        QTRY_COMPARE(f.states(), (QStringList { "added", "added" }));
        QTRY_COMPARE(f.feedback.log().count(QStringLiteral("notify success")), 2);

        // This number is not in the catalogue, so the addition fails and the message names the
        // course.
        f.search->addCourse(QStringLiteral("999-0000-00L"));
        QTRY_VERIFY(f.search->error().startsWith(QStringLiteral("Couldn't add 999-0000-00L: ")));
    }

    void removalsOneAfterTheOtherInRowOrder()
    {
        SearchFixture f;
        for (const char *number : { "401-0131-00L", "401-0141-00L", "252-0027-00L" })
            QCOMPARE(f.timetable->follow(QStringLiteral("u-ada"), QString::fromLatin1(number)).status, 200);
        // The courses were followed directly on the server, so the model knows nothing of them
        // until it loads the list.
        waitForTask(f.week->loadMyCourses());
        QCOMPARE(f.search->myCourses().size(), 3);
        f.server.server().holdAnswers(QStringLiteral("/api/me/courses/"));
        // Row 0 is 401-0131-00L and row 2 is 252-0027-00L. They are given in reverse, yet the
        // deletions checked below go out in row order.
        f.search->removeCourses({ 2, 0 }); // rows in the order of the list
        const auto deletes = [&f] {
            QStringList out;
            for (const auto &answer : f.server.server().heldAnswers())
                out << answer.path.section(QLatin1Char('/'), -1);
            return out;
        };
        QTRY_COMPARE(deletes(), QStringList { "401-0131-00L" });
        // A row leaves the list once its deletion has been answered, not when it is sent.
        QCOMPARE(f.search->myCourses().size(), 3);
        // The second is sent only once the first has been answered.
        f.server.server().releaseHeld();
        QTRY_COMPARE(deletes(), QStringList { "252-0027-00L" });
        QCOMPARE(f.search->myCourses().size(), 2);
        // Holding ends before the last answer is released, so nothing sent after it gets stuck.
        f.server.server().stopHolding();
        f.server.server().releaseHeld();
        // Asks the server's own list, which shows that the deletions took effect there and not
        // just in the model.
        QTRY_COMPARE(f.timetable->followedNumbers(QStringLiteral("u-ada")), QStringList { "401-0141-00L" });
    }
};

QTEST_GUILESS_MAIN(TestCourseSearchModel)
#include "tst_coursesearchmodel.moc"
