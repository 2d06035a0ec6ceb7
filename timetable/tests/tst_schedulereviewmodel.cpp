// SPDX-License-Identifier: MIT
// The review sheet's model over a scripted catalogue: lookups by number and title, one at a
// time; merged rows; ticking; adding with success and failure; closing ends the lookups.
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "timetable/schedulereviewmodel.h"

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace qvn;
using namespace qvn::timetable;
using TimetableOCR::Entry;
using TimetableOCR::Reading;

namespace {

// The slots stay empty unless a test compares rooms, as numberFailureFallsBackToTitle() does.
CourseDTO course(const QString &number, const QString &title, const QList<CourseSlotDTO> &courseSlots = {})
{
    CourseDTO c;
    c.number = number;
    c.title = title;
    c.courseSlots = courseSlots;
    return c;
}

// An argument of {} stands for a part that was not read, which is not the same as empty text.
// Weekday 1 with hour 8 shows up as "Mon 08:00" in the row's slot text.
Entry entry(std::optional<QString> number, std::optional<QString> title, std::optional<QString> room,
    int weekday, int hour)
{
    Entry e;
    e.courseNumber = number;
    e.title = title;
    e.room = room;
    e.weekday = weekday;
    e.hourRow = hour;
    return e;
}

/// A catalogue whose every answer takes one second of the manual clock; a query without an
/// answer fails.
class ScriptedCatalogue
{
public:
    explicit ScriptedCatalogue(Clock &clock)
        : m_clock(clock)
    {
    }

    QHash<QString, QList<CourseDTO>> answers;
    QStringList queries;
    // Counts the searches between their start and the end of their sleep. mostInFlight keeps the
    // peak, so a test can tell after the run whether two lookups ever overlapped.
    int inFlight = 0;
    int mostInFlight = 0;

    // The text is taken by value because the coroutine uses it again after the sleep, when a
    // caller's string could be gone. The body runs at once up to that sleep, so a query is
    // recorded as soon as search() is called; closingEndsLookups() relies on this.
    QCoro::Task<QList<CourseDTO>> search(QString text)
    {
        queries.append(text);
        mostInFlight = std::max(mostInFlight, ++inFlight);
        co_await qvn::sleep(m_clock, 1);
        // Comes before the throw, so a failed lookup does not leave the count one too high for the
        // next one.
        --inFlight;
        // Asks for the key instead of an empty value: a text scripted with an empty list is a
        // successful search without a hit, while a text without an entry is a failure.
        if (!answers.contains(text))
            throw std::runtime_error("Unexpected server answer (no such query).");
        co_return answers.value(text);
    }

private:
    Clock &m_clock;
};

/// The timetable model's addition, answering from a script.
class ScriptedTimetable
{
public:
    // One result is taken from the front for each call, so a test has to script at least as many
    // as the calls it causes; takeFirst() must not run on an empty list.
    QList<bool> results;
    QList<QStringList> calls;

    QCoro::Task<bool> addCourses(QStringList numbers)
    {
        calls.append(numbers);
        co_return results.takeFirst();
    }
};

// The order of the members matters. The clock is built before the catalogue that keeps a reference
// to it, and the model comes last, so it is destroyed first, while the objects its callbacks point
// to still exist.
struct Fixture
{
    ManualClock clock;
    ScriptedCatalogue catalogue { clock };
    ScriptedTimetable timetable;
    RecordingFeedback feedback;
    std::unique_ptr<ScheduleReviewModel> model;

    // The callbacks hold plain pointers into this fixture, so it has to stay in place while the
    // model lives. The lambdas are not coroutines themselves: they hand back the task, and the
    // moved text lives on in that task's own parameter.
    void make(const Reading &reading)
    {
        ScriptedCatalogue *c = &catalogue;
        ScriptedTimetable *t = &timetable;
        model = std::make_unique<ScheduleReviewModel>(
            reading, [c](QString q) { return c->search(std::move(q)); },
            [t](QStringList n) { return t->addCourses(std::move(n)); }, QStringLiteral("Campus Portal"),
            &feedback);
    }

    /// Runs the lookups to their end, one clock second per request.
    void load()
    {
        qvn::detach(model->loadRows());
        // The bound of 50 makes a model that never finishes fail in the test's checks instead of
        // hanging the run; the longest script here needs five requests.
        for (int i = 0; i < 50 && model->loading(); ++i)
            clock.advance(1);
    }
};

// A row's id tells how it was grouped: "n:" and the nine digits of the number, "t:" and the title
// in lower case without spaces, "r:" and the room, or "?" when nothing was read.
QStringList rowIds(const ScheduleReviewModel &model)
{
    QStringList ids;
    for (const ScheduleReviewRow &row : model.rows())
        ids.append(row.id);
    return ids;
}

} // namespace

// Each test builds its own fixture, so no state passes between them. Catalogue answers arrive only
// when the manual clock is advanced, which lets a test stop in the middle of a lookup.
class TestScheduleReviewModel : public QObject
{
    Q_OBJECT

private slots:
    void lookups()
    {
        Fixture f;
        // The scores noted below count five tokens in this title: "Applied" and "Theory" make 2 of
        // 5, while "Introduction", "Applied" and "Widget" make 3 of 5, enough for a match.
        const QString longTitle = "Introduction to Applied Widget Theory Basics";
        Reading reading;
        reading.entries = {
            entry("123-4567-89L", "Widget Theory", "KX E 1", 1, 8),
            entry("123-4567-89U", {}, "KX F 2", 3, 10), // the exercise: one group with the lecture
            entry({}, longTitle, "HG E 3", 2, 13),
            entry({}, {}, {}, 4, 9), // nothing read: the "?" group, never looked up
            entry({}, "Gadgets", {}, 5, 15), // found as the lecture's course: merged into its row
        };
        reading.looseCourseNumbers = { "123 4567 89", "555-1234-56" }; // the first has a group already
        const CourseDTO lecture = course("123-4567-89L", "Widget Theory");
        f.catalogue.answers = {
            // The first course with the same nine digits, whatever its letter.
            { "123-4567-89L",
                { course("999-9999-99", "Other"), lecture, course("123-4567-89U", "Exercises") } },
            // 2 of 5 tokens: 0.4, too low; the four-word text finds 0.6.
            { longTitle, { course("227-0001-00", "Applied Theory") } },
            { "Introduction to Applied Widget", { course("227-0002-00", "Introduction Applied Widget") } },
            { "Gadgets", { course("123-4567-89L", "Gadgets and Widget Theory") } },
            // "555-1234-56" fails: no title to fall back on, so the row stays unmatched.
        };
        f.make(reading);
        QCOMPARE(f.model->placeholderCount(), 4);
        QSignalSpy loading(f.model.get(), &ScheduleReviewModel::loadingChanged);
        f.load();
        QVERIFY(!f.model->loading());
        QCOMPARE(loading.count(), 1);
        QCOMPARE(f.catalogue.mostInFlight, 1);
        // Five queries for five entries and two loose numbers: the exercise and the first loose
        // number share the lecture's group, the "?" group sends nothing, and the long title is
        // asked twice, the second time with its first four words. Loose numbers come after the
        // entries.
        QCOMPARE(f.catalogue.queries,
            (QStringList {
                "123-4567-89L", longTitle, "Introduction to Applied Widget", "Gadgets", "555-1234-56" }));
        // "Gadgets" had a group of its own during the lookups but has no row here, because its
        // course was already found by the first row.
        QCOMPARE(rowIds(*f.model),
            (QStringList { "n:123456789", "t:introductiontoappliedwidgettheorybasics", "?", "n:555123456" }));
        const ScheduleReviewRow &first = f.model->rows().at(0);
        QCOMPARE(first.course, std::optional<CourseDTO>(lecture));
        // The first two texts come from the group's own entries and the third from the merged one,
        // which had no room and so has no dot either.
        QCOMPARE(first.slotTexts,
            (QStringList { QString::fromUtf8("Mon 08:00 · KX E 1"), QString::fromUtf8("Wed 10:00 · KX F 2"),
                "Fri 15:00" }));
        QCOMPARE(f.model->rows().at(1).course->number, "227-0002-00");
        QVERIFY(!f.model->rows().at(2).isMatched() && !f.model->rows().at(3).isMatched());
        // Matched rows start out ticked, so two of the four count.
        QCOMPARE(f.model->selectedCount(), 2);
        QCOMPARE(f.model->addButtonTitle(), "Add 2");
    }

    void numberFailureFallsBackToTitle()
    {
        Fixture f;
        Reading reading;
        reading.entries = { entry("123-4567-89L", "Widget Theory", "KX E 1", 1, 8) };
        // The number has no answer, so its lookup throws and the title is tried. The course
        // expected to win stands second, so taking the first of two equal scores would fail the
        // test.
        f.catalogue.answers = { { "Widget Theory",
            { course("1", "Widget Theory"), course("2", "Widget Theory", { { "KX", "E", "1" } }) } } };
        f.make(reading);
        f.load();
        // Equal title scores; the course with a slot in the read room gets the bonus.
        QCOMPARE(f.model->rows().at(0).course->number, "2");
        QCOMPARE(f.catalogue.queries, (QStringList { "123-4567-89L", "Widget Theory" }));
    }

    void ticksAndAdding()
    {
        Fixture f;
        Reading reading;
        reading.entries = { entry("123-4567-89L", {}, {}, 1, 8), entry("555-1234-56", {}, {}, 2, 9),
            entry({}, {}, "KX E 1", 3, 9) };
        f.catalogue.answers = { { "123-4567-89L", { course("123-4567-89L", "Widget") } },
            { "555-1234-56", { course("555-1234-56", "Gadgets") } } };
        f.make(reading);
        f.load();
        QSignalSpy dismissed(f.model.get(), &ScheduleReviewModel::dismissRequested);
        QSignalSpy titles(f.model.get(), &ScheduleReviewModel::addButtonTitleChanged);

        f.model->toggleRow("r:KX E 1"); // unmatched: no reaction
        QCOMPARE(titles.count(), 0);
        // Both matched rows are ticked after loading, so this toggle takes one away and the count
        // goes from 2 to 1.
        f.model->toggleRow("n:555123456");
        QCOMPARE(f.model->addButtonTitle(), "Add 1");
        QCOMPARE(f.feedback.log(), QStringList { "selection" });

        // Two results for three presses of the button: the third must not reach the timetable,
        // where the list would be empty by then.
        f.timetable.results = { false, true };
        waitForTask(f.model->addSelected());
        QCOMPARE(f.timetable.calls, (QList<QStringList> { { "123-4567-89L" } }));
        QCOMPARE(dismissed.count(), 0); // failed: the sheet stays with its ticks
        QCOMPARE(f.model->selectedCount(), 1);
        QVERIFY(!f.model->adding());
        waitForTask(f.model->addSelected());
        QCOMPARE(f.timetable.calls.size(), 2);
        QCOMPARE(dismissed.count(), 1);
        // The failed attempt added nothing to the log; "selection" is still the one from the
        // toggle above.
        QCOMPARE(f.feedback.log(), (QStringList { "selection", "notify success" }));

        // The added row is still ticked after the success, so toggling it brings the count to 0.
        f.model->toggleRow("n:123456789");
        QCOMPARE(f.model->addButtonTitle(), "Add 0");
        waitForTask(f.model->addSelected()); // nothing ticked: nothing sent
        QCOMPARE(f.timetable.calls.size(), 2);
    }

    void closingEndsLookups()
    {
        Fixture f;
        Reading reading;
        reading.entries = { entry("123-4567-89L", {}, {}, 1, 8), entry("555-1234-56", {}, {}, 2, 9) };
        f.catalogue.answers = { { "123-4567-89L", { course("123-4567-89L", "Widget") } },
            { "555-1234-56", { course("555-1234-56", "Gadgets") } } };
        f.make(reading);
        QSignalSpy rows(f.model.get(), &ScheduleReviewModel::rowsChanged);
        qvn::detach(f.model->loadRows());
        // The first lookup has been sent and now sleeps on the clock, so close() falls in the
        // middle of it.
        QCOMPARE(f.catalogue.queries.size(), 1);
        f.model->close();
        // Five seconds are more than the two lookups would need. A loop on loading() alone would
        // not end here, because a closed model stays in its loading state.
        for (int i = 0; i < 5; ++i)
            f.clock.advance(1);
        QCOMPARE(f.catalogue.queries.size(), 1);
        QCOMPARE(rows.count(), 0);
        QVERIFY(f.model->loading());
    }

    void texts()
    {
        Fixture f;
        // A reading without entries or loose numbers; the 40 is the count of text lines that the
        // hint quotes.
        f.make(Reading { {}, {}, 40, 5, 2 });
        QCOMPARE(f.model->summary(), "Nothing found");
        QVERIFY(f.model->emptyHint().startsWith("Read 40 lines of text"));
        // The name is the one that make() passes to the model.
        QVERIFY(f.model->emptyHint().contains("A Campus Portal week view"));
        QCOMPARE(
            f.model->footerText(), QString::fromUtf8("Read on your phone — the screenshot is not uploaded."));
        // One placeholder remains even when there is nothing to look up.
        QCOMPARE(f.model->placeholderCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestScheduleReviewModel)
#include "tst_schedulereviewmodel.moc"
