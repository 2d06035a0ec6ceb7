// SPDX-License-Identifier: MIT
// The review sheet's courses: group keys, slot texts, groups of a reading, picking a course
// from a catalogue answer, merged rows, placeholder count and footer.
#include "timetable/engine/screenshotcoursegroups.h"

#include <QTest>

using namespace qvn;
using namespace qvn::timetable;
using TimetableOCR::Entry;
using TimetableOCR::Reading;

namespace {

// Unread fields stay empty optionals, so a data row spells out just the fields its case depends on
// and passes {} to skip one in the middle. The hour comes before the lecturer in the argument
// list.
Entry entry(std::optional<QString> number, std::optional<QString> title = {},
    std::optional<QString> room = {}, std::optional<int> weekday = {}, std::optional<int> hour = {},
    std::optional<QString> lecturer = {})
{
    Entry e;
    e.courseNumber = number;
    e.title = title;
    e.room = room;
    e.weekday = weekday;
    e.hourRow = hour;
    e.lecturer = lecturer;
    return e;
}

CourseDTO course(const QString &number, const QString &title, const QList<CourseSlotDTO> &courseSlots = {})
{
    CourseDTO c;
    c.number = number;
    c.title = title;
    c.courseSlots = courseSlots;
    return c;
}

// The checkbox follows the course: a row built with std::nullopt starts unchecked, one with a
// course starts checked.
ScheduleReviewRow row(const QString &id, std::optional<CourseDTO> found, const QStringList &slotTexts,
    std::optional<QString> lecturer = {})
{
    ScheduleReviewRow r;
    r.id = id;
    r.slotTexts = slotTexts;
    r.course = found;
    r.lecturer = lecturer;
    r.checked = found.has_value();
    return r;
}

} // namespace

// Qt Test calls each private slot as a test and pairs it with the slot of the same name plus
// "_data". That slot fills a table, and the test then runs once per row, reading the columns by
// name through QFETCH. The readings here are built by hand, so no picture is analysed. The data
// tables feed one function each, while groups() and merge() check how several entries or rows
// collapse into one.
class TestScreenshotCourseGroups : public QObject
{
    Q_OBJECT

private slots:
    // The rows fix the precedence of the key: number before title, title before room, and "?" when
    // none was read. The first row has a title and the second a room as well, and both are
    // ignored.
    void groupKey_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("key");
        QTest::newRow("number") << entry("123-4567-89L", "Widget") << "n:123456789";
        // Folding drops the umlaut's dots, the comma, the spaces and the capitals, so small
        // differences in reading still lead to the same group.
        QTest::newRow("title folded")
            << entry({}, QString::fromUtf8("Einführung, Teil 2"), "KX E 1") << "t:einfuhrungteil2";
        QTest::newRow("room") << entry({}, {}, "KX E 1") << "r:KX E 1";
        QTest::newRow("nothing") << entry({}) << "?";
    }
    void groupKey()
    {
        QFETCH(Entry, entry);
        QFETCH(QString, key);
        // The qualifier is needed because this slot has the same name as the function under test
        // and hides it inside the class.
        QCOMPARE(timetable::groupKey(entry), key);
    }

    void slotText_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("text");
        // Weekday 2 and hour 9 become "Tue 09:00". The middle dot stands only between two parts
        // that are both present, as the next rows show.
        QTest::newRow("label and room")
            << entry({}, {}, "KX E 1", 2, 9) << QString::fromUtf8("Tue 09:00 · KX E 1");
        QTest::newRow("room only") << entry({}, {}, "KX E 1") << "KX E 1";
        QTest::newRow("label only") << entry({}, {}, {}, 1) << "Mon";
        QTest::newRow("neither") << entry({}) << "";
    }
    void slotText()
    {
        QFETCH(Entry, entry);
        QFETCH(QString, text);
        QCOMPARE(timetable::slotText(entry), text);
    }

    void groups()
    {
        Reading reading;
        reading.entries = {
            entry("123-4567-89L", "Widget Theory", "KX E 1", 1, 8, "A. Muster"),
            entry("123-4567-89U", {}, "KX F 2", 3, 10), // its exercise: the same group
            entry({}, {}, {}, 2, 9), // nothing read: "?"
            entry({}, {}, {}, 4, 9), // also "?"
            entry({}, "Gadgets", "HG E 3", 5, 13),
        };
        // The first number has the digits 123456789 of an existing group, so it adds nothing. The
        // second is new and gets its own group at the end.
        reading.looseCourseNumbers = { "123 4567 89", "555-1234-56" };
        const auto groups = courseGroups(reading);
        QStringList keys;
        for (const auto &[key, group] : groups)
            keys.append(key);
        // Groups keep the order in which their keys first appear, which is why "?" stands before
        // the gadgets. A failed QCOMPARE leaves the test, so this check also guards the fixed
        // indexes below.
        QCOMPARE(keys, (QStringList { "n:123456789", "?", "t:gadgets", "n:555123456" }));
        const CourseGroup &lecture = groups[0].second;
        // The first entry's number stays although the exercise of the same group ends in "U".
        QCOMPARE(lecture.readNumber, std::optional<QString>("123-4567-89L"));
        QCOMPARE(lecture.readTitle, std::optional<QString>("Widget Theory"));
        QCOMPARE(lecture.lecturer, std::optional<QString>("A. Muster"));
        QCOMPARE(lecture.slotTexts,
            (QStringList {
                QString::fromUtf8("Mon 08:00 · KX E 1"), QString::fromUtf8("Wed 10:00 · KX F 2") }));
        QCOMPARE(lecture.rooms, (QStringList { "KX E 1", "KX F 2" }));
        // Two entries without number, title or room share one group, and both their times are
        // kept.
        QCOMPARE(groups[1].second.slotTexts, (QStringList { "Tue 09:00", "Thu 09:00" }));
        // A loose number brings no title, room, slot or lecturer, and it is stored as printed
        // rather than as bare digits.
        const CourseGroup loose { {}, "555-1234-56", {}, {}, {} };
        QCOMPARE(groups[3].second, loose);
    }

    void numberAnswer()
    {
        // The first course whose nine digits match, whatever its letter.
        const QList<CourseDTO> answer { course("999-1111-22", "Other"),
            course("123-4567-89U", "Widget Exercises"), course("123-4567-89L", "Widget Theory") };
        // Only the digits decide: "89U" is returned because it comes before "89L" in the answer,
        // even though the letter asked for is "L".
        QCOMPARE(courseWithNumber(answer, "123 4567 89L")->number, "123-4567-89U");
        QVERIFY(!courseWithNumber(answer, "555-1234-56"));
    }

    void titleAnswer_data()
    {
        QTest::addColumn<QList<CourseDTO>>("answer");
        QTest::addColumn<QString>("readTitle");
        QTest::addColumn<QStringList>("rooms");
        QTest::addColumn<QString>("number"); // empty: none
        const CourseSlotDTO inRoom { "KX", "E", "1" };
        // Read tokens: introduction, applied, widget, theory, basics (5).
        const QString read = "Introduction to Applied Widget Theory Basics";
        // The score is the share of read tokens found in the course title: 3 of 5 is 0.6, and the
        // limit itself is accepted.
        QTest::newRow("0.6 accepted") << QList<CourseDTO> { course("1", "Introduction Applied Widget") }
                                      << read << QStringList {} << "1";
        // Here 2 of 5 tokens match, which gives 0.4 and no course.
        QTest::newRow("below 0.6") << QList<CourseDTO> { course("1", "Introduction Applied") } << read
                                   << QStringList {} << "";
        // Two of the four read tokens match, giving 0.5. The shared room adds 0.1 and just reaches
        // 0.6.
        QTest::newRow("room bonus lifts 0.5")
            << QList<CourseDTO> { course("1", "Widget Theory", { inRoom }) } << "Widget Theory Gadget Basics"
            << QStringList { "KX E 1" } << "1";
        // Two slots in the read room still add 0.1 only: 0.4 + 0.1 stays below 0.6.
        QTest::newRow("room bonus once")
            << QList<CourseDTO> { course("1", "Applied Widget", { inRoom, inRoom }) } << read
            << QStringList { "KX E 1" } << "";
        // Both titles contain both read tokens. The extra "II" costs the second course nothing, so
        // the order of the answer decides.
        QTest::newRow("equal scores, earlier wins")
            << QList<CourseDTO> { course("1", "Widget Theory"), course("2", "Widget Theory II") }
            << "Widget Theory" << QStringList {} << "1";
        // The first course scores 1 of 2 and the second 2 of 2, so the search must not stop at an
        // earlier, weaker candidate.
        QTest::newRow("higher score later")
            << QList<CourseDTO> { course("1", "Widget"), course("2", "Widget Theory") } << "Widget Theory"
            << QStringList {} << "2";
        QTest::newRow("empty answer") << QList<CourseDTO> {} << "Widget" << QStringList {} << "";
    }
    void titleAnswer()
    {
        QFETCH(QList<CourseDTO>, answer);
        QFETCH(QString, readTitle);
        QFETCH(QStringList, rooms);
        QFETCH(QString, number);
        const std::optional<CourseDTO> found = bestTitleMatch(answer, readTitle, rooms);
        // QString treats null and empty as equal, so "no course" matches the empty text in the
        // table.
        QCOMPARE(found ? found->number : QString(), number);
    }

    void merge()
    {
        const CourseDTO widget = course("123-4567-89L", "Widget Theory");
        const QList<ScheduleReviewRow> rows { row("n:123456789", widget, { "Mon 08:00" }),
            row("t:gadgets", std::nullopt, { "Fri 13:00" }),
            row("t:widgettheory", widget, { "Mon 08:00", "Wed 10:00" }, "A. Muster"),
            row("?", std::nullopt, {}) };
        // The first and third rows hold the same course under different keys and become one. It
        // keeps the first row's place and id, lists "Mon 08:00" once, and takes the lecturer from
        // the later row because the first has none.
        const QList<ScheduleReviewRow> merged = mergeRows(rows);
        QCOMPARE(merged.size(), 3);
        QCOMPARE(merged[0].slotTexts, (QStringList { "Mon 08:00", "Wed 10:00" }));
        QCOMPARE(merged[0].lecturer, std::optional<QString>("A. Muster"));
        QCOMPARE(merged[0].id, "n:123456789");
        // Rows without a course stay apart: two empty optionals do not count as the same course.
        QCOMPARE(merged[1].id, "t:gadgets");
        QCOMPARE(merged[2].id, "?");
    }

    void placeholder_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("count");
        // The count is held between 1 and 4: an empty reading still shows one placeholder, and
        // seven entries show four.
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("seven") << 7 << 4;
    }
    void placeholder()
    {
        QFETCH(int, entries);
        QFETCH(int, count);
        Reading reading;
        reading.entries.resize(entries);
        QCOMPARE(placeholderCount(reading), count);
    }

    void footer_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("labels");
        QTest::addColumn<bool>("loose");
        QTest::addColumn<QString>("text");
        const QString uploaded = QString::fromUtf8("Read on your phone — the screenshot is not uploaded.");
        // The optional sentences begin with a space so that they can be appended directly to the
        // first one.
        const QString grid
            = " The day and hour are read off the grid to the nearest hour; the exact times come from "
              "the course catalogue once you add the course.";
        const QString numbers = " Course numbers printed on the page were looked up directly.";
        // Two weekday columns and three hour labels are the least that bring in the grid sentence.
        // The next two rows each miss one of these limits while the other value is ample.
        QTest::newRow("grid") << 2 << 3 << false << uploaded + grid;
        QTest::newRow("one column") << 1 << 11 << false << uploaded;
        QTest::newRow("two labels, loose numbers") << 5 << 2 << true << uploaded + numbers;
        QTest::newRow("all") << 5 << 11 << true << uploaded + grid + numbers;
    }
    void footer()
    {
        QFETCH(int, columns);
        QFETCH(int, labels);
        QFETCH(bool, loose);
        QFETCH(QString, text);
        Reading reading;
        reading.weekdayColumns = columns;
        reading.hourLabels = labels;
        if (loose)
            reading.looseCourseNumbers = { "555-1234-56" };
        QCOMPARE(footerText(reading), text);
    }
};

QTEST_GUILESS_MAIN(TestScreenshotCourseGroups)
#include "tst_screenshotcoursegroups.moc"
