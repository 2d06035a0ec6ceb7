// SPDX-License-Identifier: MIT
// A screenshot read on the device and reviewed against the dev server: the reading sends
// nothing, the lookups send only catalogue searches, the ticked courses are then added.
#include "core/apiclient.h"
#include "core/appsettings.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/textrecognition/fixturetextrecognizer.h"
#include "timetable/schedulereviewmodel.h"
#include "timetable/scheduleweekmodel.h"
#include "timetable/timetableocrreader.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devtimetable.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using namespace qvn::timetable;

namespace {

// The courses agree with screenshotLines() in day, time and room, so each of the two readings has
// exactly one course to be matched with.
const char kReviewCatalogue[] = R"({
  "semesters": {"all": {"first_week": 1, "last_week": 53}},
  "courses": [
    {"number": "252-0027-00L", "title": "Programming", "type": "V", "semester": "all",
     "slots": [{"day": 1, "start": "08:15", "end": "10:00", "building": "HG", "floor": "E", "room": "04"}]},
    {"number": "401-0131-00L", "title": "Linear Algebra", "type": "V", "semester": "all",
     "slots": [{"day": 3, "start": "10:15", "end": "12:00", "building": "HG", "floor": "E", "room": "7"}]}
  ]
})";

// `top` is measured down from the upper edge as a fraction of the height, while the box has its
// origin at the bottom. A line at top 0.1 and 0.012 high therefore gets y = 1 - 0.1 - 0.012 =
// 0.888.
RecognizedLine line(const QString &text, double left, double top)
{
    return { text, 0.9, QRectF(left, 1 - top - 0.012, 0.15, 0.012) };
}

/// A grid the recogniser "saw": Monday's lecture by number, Wednesday's by title only.
QList<RecognizedLine> screenshotLines()
{
    QList<RecognizedLine> lines { line("Mo", 0.13, 0.1), line("Di", 0.31, 0.1), line("Mi", 0.49, 0.1),
        line("Do", 0.67, 0.1), line("Fr", 0.85, 0.1) };
    // One hour is 0.07 of the height, and 08:00 stands at 0.15, so 10:00 stands at 0.29. The
    // lecture blocks below are placed on this scale.
    for (int h = 8; h <= 18; ++h)
        lines.append({ QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')), 0.9,
            QRectF(0.01, 1 - (0.15 + (h - 8) * 0.07) - 0.012, 0.05, 0.012) });
    // The block starts at 0.17, about 17 minutes below the 08:00 label, in the Monday column: the
    // 08:15 lecture.
    lines += { line("252-0027-00L", 0.1, 0.17), line("HG E 04", 0.1, 0.183) };
    // The title is split over two lines after the type letter and no number is given, so the
    // course has to be found by title. The top at 0.31 is just after 10:00.
    lines += { line("V Linear", 0.46, 0.31), line("Algebra", 0.46, 0.323), line("HG E 7", 0.46, 0.336) };
    return lines;
}

} // namespace

class TestScreenshotReviewServer : public QObject
{
    Q_OBJECT

private slots:
    // Follows one screenshot from reading to followed courses. The request count is checked
    // between the steps, so their order is part of the test.
    void readLookUpAndAdd()
    {
        setKeychainStore(std::make_shared<MemoryKeychainStore>());
        dev::DevServerThread server;
        dev::DevTimetable *catalogue = dev::DevTimetable::of(server.server());
        QVERIFY(catalogue && catalogue->setCatalogue(kReviewCatalogue));
        QTemporaryDir dir;
        AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
        AppConfig config;
        config.baseURL = server.baseURL();
        APIClient api(config);
        api.setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
        ManualClock clock(1'742'980'000);
        ScheduleWeekModel week(api, settings, clock);
        // Taken after the set-up, so that only requests made by the reading would change it.
        const int before = server.server().requestCount();

        // The recogniser returns the fixed lines, so the pixels of the blank picture do not
        // matter. It must only not be null, since readScreenshot() gives nothing for a null image.
        auto recognizer = std::make_shared<FixtureTextRecognizer>(screenshotLines());
        const std::optional<TimetableOCR::Reading> reading
            = waitForTask(readScreenshot(recognizer, QImage(390, 844, QImage::Format_RGB32), 1, { "HG" }));
        QVERIFY(reading);
        QCOMPARE(reading->entries.size(), 2);
        QCOMPARE(server.server().requestCount(), before); // the picture never left the device

        // The review keeps these two functions and calls them later. They hold plain pointers, so
        // the client and the week model must outlive it, which their earlier declaration ensures.
        APIClient *client = &api;
        ScheduleWeekModel *model = &week;
        ScheduleReviewModel review(
            *reading, [client](QString q) { return client->searchCourses(std::move(q)); },
            [model](QStringList n) { return model->addCourses(std::move(n)); },
            QStringLiteral("Campus Portal"));
        waitForTask(review.loadRows());
        const QHash<QString, int> counts = server.server().requestCountsByPath();
        QCOMPARE(counts.keys(), QStringList { "/api/courses/search" });
        // One search for each of the two entries. The counts cover the server's whole life, so the
        // set-up and the reading sent nothing either.
        QCOMPARE(counts.value("/api/courses/search"), 2);
        QCOMPARE(review.rows().size(), 2);
        QCOMPARE(review.rows().at(0).course->number, "252-0027-00L");
        // Rows keep the order of the entries, and this one was matched without a number in the
        // picture.
        QCOMPARE(review.rows().at(1).course->number, "401-0131-00L");

        QSignalSpy dismissed(&review, &ScheduleReviewModel::dismissRequested);
        // No row is ticked by the test: rows with a matched course are already selected when
        // loaded.
        waitForTask(review.addSelected());
        QCOMPARE(dismissed.count(), 1);
        // The additions went through the week model, so its own course list is up to date without
        // another load.
        QCOMPARE(week.myCourses().size(), 2);
    }
};

QTEST_MAIN(TestScreenshotReviewServer)
#include "tst_screenshotreviewserver.moc"
