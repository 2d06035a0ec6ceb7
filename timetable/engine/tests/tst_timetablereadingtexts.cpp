// SPDX-License-Identifier: MIT
// Texts of a reading (summary, slot labels, empty hints) and title matching (queries,
// tokens, scores).
#include "timetable/engine/timetablereadingtexts.h"

#include <QTest>

using namespace qvn::timetable;
using namespace qvn::timetable::TimetableOCR;

namespace {

// Checks the texts TimetableOCR shows for a reading and how it compares course titles, by pinning
// exact strings and scores. Rows made in a data slot flow into the check slot, which calls one
// function and compares its result with the expected column. placedEntry supplies the entries for
// the summary and slot label rows, so each row states just the weekday, hour and room it is about.
// titleTokens has no table and compares fixed inputs directly.
Entry placedEntry(std::optional<int> weekday, std::optional<int> hour, std::optional<QString> room = {})
{
    Entry e;
    e.weekday = weekday;
    e.hourRow = hour;
    e.room = room;
    return e;
}

} // namespace

// Qt Test runs the private slots and pairs each check with its table by name: summary_data fills
// the rows for summary, which then runs once per row. Renaming one of a pair means renaming the
// other.
class TestTimetableReadingTexts : public QObject
{
    Q_OBJECT

private slots:
    void summary_data()
    {
        QTest::addColumn<Reading>("reading");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << Reading {} << "Nothing found";
        // The sentence is built only from counts that are not zero: with no entries, "0 entries"
        // and "0 rooms" are left out. The 9 does not appear in the text either.
        QTest::newRow("loose numbers only") << Reading { {}, { "123-4567-89", "555-1234-56" }, 9, 0, 0 }
                                            << "Read 2 course numbers from the screenshot.";
        // Rooms are counted once per distinct code: two entries share KX E 1 and the third has
        // none, so three entries give one room.
        QTest::newRow("shared room, no room") << Reading {
            { placedEntry(1, 8, "KX E 1"), placedEntry(2, 9, "KX E 1"), placedEntry(3, 9) }, {}, 30, 5, 11
        } << "Read 3 entries, 1 room from the screenshot.";
        // Fixes the order entries, rooms, course numbers, and the singular for a count of one.
        QTest::newRow("all three") << Reading { { placedEntry(1, 8, "KX E 1"), placedEntry(2, 9, "KX E 2") },
            { "1" }, 30, 5, 11 } << "Read 2 entries, 2 rooms, 1 course number from the screenshot.";
        QTest::newRow("one entry") << Reading { { placedEntry(1, 8) }, {}, 30, 5, 11 }
                                   << "Read 1 entry from the screenshot.";
    }
    void summary()
    {
        // QFETCH looks a column up by the variable's name and type, so both must match the
        // addColumn call in the data slot.
        QFETCH(Reading, reading);
        QFETCH(QString, text);
        // The qualifier is needed: inside the class, plain summary would find this slot instead of
        // the function under test. The same holds for the other checks.
        QCOMPARE(TimetableOCR::summary(reading), text);
    }

    void slotLabel_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("label"); // empty: none
        QTest::newRow("Mon 08:00") << placedEntry(1, 8) << "Mon 08:00";
        QTest::newRow("Tue 14:00") << placedEntry(2, 14) << "Tue 14:00";
        QTest::newRow("Sunday without hour") << placedEntry(7, {}) << "Sun";
        QTest::newRow("hour without weekday") << placedEntry({}, 14) << "14:00";
        // Weekday 8 lies outside 1 to 7, so the day is dropped, but the hour is still shown.
        QTest::newRow("weekday 8 with hour") << placedEntry(8, 9) << "09:00";
        QTest::newRow("neither") << placedEntry({}, {}) << "";
    }
    void slotLabel()
    {
        QFETCH(Entry, entry);
        QFETCH(QString, label);
        // value_or turns a missing label into an empty string, which is how the table writes
        // "none".
        QCOMPARE(TimetableOCR::slotLabel(entry).value_or(QString()), label);
    }

    void emptyHint_data()
    {
        // Order of the counts: lines of text, day columns, hour labels. emptyHint passes them on
        // by position.
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QString>("hint");
        QTest::newRow("no text")
            << QList<int> { 0, 0, 0 }
            << "No text at all in that image. Screenshot your timetable at full width, without "
               "zooming out, so the room codes stay legible.";
        QTest::newRow("one line") << QList<int> { 1, 0, 0 }
                                  << QString::fromUtf8(
                                         "Read 1 line of text, but nothing that looks like a course: no "
                                         "room codes like “KX G 3”, no course titles and no course "
                                         "numbers. A Campus Portal week view works best.");
        // Five day columns with only two hour labels do not pass as a week grid, so the general
        // hint appears; the next row has 11 labels and does pass.
        QTest::newRow("two hour labels")
            << QList<int> { 40, 5, 2 }
            << QString::fromUtf8("Read 40 lines of text, but nothing that looks like a "
                                 "course: no room codes like “KX G 3”, no course titles "
                                 "and no course numbers. A Campus Portal week view "
                                 "works best.");
        QTest::newRow("grid") << QList<int> { 40, 5, 11 }
                              << QString::fromUtf8(
                                     "Found the week grid (5 day columns, 11 hour labels) but couldn't "
                                     "read anything inside the cells. Zoom in a little so the titles "
                                     "and room codes like “KX G 3” are legible.");
    }
    void emptyHint()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QString, hint);
        // The portal name is an argument, and the general hint repeats it in its last sentence.
        QCOMPARE(TimetableOCR::emptyHint(counts[0], counts[1], counts[2], "Campus Portal"), hint);
    }

    void titleQueries_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("queries");
        // Queries run from the most to the least specific: the whole title, the title without its
        // last word, then its first two words.
        QTest::newRow("five words") << "Introduction to Applied Widget Theory"
                                    << QStringList { "Introduction to Applied Widget Theory",
                                           "Introduction to Applied Widget", "Introduction to" };
        // Without its last word the title is already its first two words, so that query is listed
        // once.
        QTest::newRow("three words") << "Applied Widget Theory"
                                     << QStringList { "Applied Widget Theory", "Applied Widget" };
        QTest::newRow("two words") << "Widget Theory" << QStringList { "Widget Theory" };
        QTest::newRow("empty") << "" << QStringList {};
        QTest::newRow("spaces") << "   " << QStringList {};
    }
    void titleQueries()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, queries);
        QCOMPARE(TimetableOCR::titleQueries(title), queries);
    }

    void titleTokens()
    {
        // "in", "II" and "2" fall below three characters and go, while "die" just stays. The comma
        // and hyphen separate words, and ü becomes plain u.
        QCOMPARE(TimetableOCR::titleTokens(QString::fromUtf8("Einführung in die Theorie II, Teil-2")),
            (QStringList { "einfuhrung", "die", "theorie", "teil" }));
        // Repeated words are kept, so the list has one token per word and not per distinct word.
        QCOMPARE(
            TimetableOCR::titleTokens(QString::fromUtf8("ÉCOLE École")), (QStringList { "ecole", "ecole" }));
        // Tokens of at least three characters as a user counts them: a letter beyond the Basic
        // Multilingual Plane is one letter, and a word of such letters is one token.
        QCOMPARE(TimetableOCR::titleTokens(QString::fromUtf8("Ab\U0001D402 \U0001D400\U0001D401 Theory")),
            (QStringList { QString::fromUtf8("ab\U0001D402"), "theory" }));
    }

    void titleMatchScore_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<double>("score");
        // The last read word may match as a prefix: "theo" fits "theory", so all four tokens match
        // and the score is 4/4.
        QTest::newRow("cut-off last word") << "Introduction to Applied Widget Theo"
                                           << "Introduction to Applied Widget Theory" << 1.0;
        // The score divides by the tokens read: "widget" and "theo" match out of four, giving 2/4.
        QTest::newRow("half") << "Introduction to Applied Widget Theo"
                              << "Widget Theory" << 0.5;
        // "Intro" is not the last word, so it must match in full and does not; 1 of 2 remains.
        QTest::newRow("prefix only for the last") << "Intro Widget"
                                                  << "Introduction Widget" << 0.5;
        QTest::newRow("short cut-off dropped") << "Widget Theory Th"
                                               << "Widget Theory" << 1.0;
        // No word reaches three characters, so there are no tokens at all and the score is 0.
        QTest::newRow("short tokens never count") << "I II of"
                                                  << "I II of" << 0.0;
        QTest::newRow("empty catalogue") << "Widget"
                                         << "" << 0.0;
        // The unmatched catalogue word "Theory" costs nothing, since only the read tokens are
        // counted.
        QTest::newRow("asymmetric") << "Widget"
                                    << "Widget Theory" << 1.0;
    }
    void titleMatchScore()
    {
        QFETCH(QString, read);
        QFETCH(QString, catalogue);
        QFETCH(double, score);
        // QCOMPARE on doubles allows a small relative error, but against 0.0 only an exact zero
        // passes.
        QCOMPARE(TimetableOCR::titleMatchScore(read, catalogue), score);
    }
};

// Starts a QCoreApplication, so the tests need no display. The moc include below is required
// because a Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTimetableReadingTexts)
#include "tst_timetablereadingtexts.moc"
