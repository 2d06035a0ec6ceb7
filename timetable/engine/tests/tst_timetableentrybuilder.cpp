// SPDX-License-Identifier: MIT
// Entry blocks of one weekday column and the entries read from them: type letters, course
// numbers, rooms (short lines and word windows), lecturers, titles.
#include "linefixture.h"
#include "timetable/engine/timetableentrybuilder.h"

#include <QTest>

using namespace qvn::timetable;
using namespace qvn::timetable::TimetableOCR;
using qvn::timetable::testing::placed;

namespace {

// Room recognition depends on these building codes, so the fixtures use rooms in KX and HG only.
const QStringList kCodes { QStringLiteral("KX"), QStringLiteral("HG") };

/// Lines stacked downwards without gaps, one line height apart.
QList<Placed> stacked(const QStringList &texts, double top = 0.2)
{
    QList<Placed> lines;
    // The step equals the line height: tops of 0.2, 0.212 and 0.224 make the lines touch, so no
    // split can come from a gap.
    for (qsizetype i = 0; i < texts.size(); ++i)
        lines.append(placed(texts[i], 0.3, top + double(i) * 0.012, 0.12, 0.012, int(i)));
    return lines;
}

QStringList texts(const QList<Placed> &block)
{
    QStringList out;
    for (const Placed &line : block)
        out.append(line.text);
    return out;
}

} // namespace

// The tests follow the steps from lines to an entry. splitIntoBlocks() cuts a weekday column into
// blocks, makeEntry() reads the fields of one block, and courseKind() and findRoom() judge a
// single line. The same line can matter in both stages: a room line fills a field and also ends a
// slot, and a lone type letter gives the kind and also opens a block. A change to how such lines
// are recognised can therefore move block borders as well as field values.
class TestTimetableEntryBuilder : public QObject
{
    Q_OBJECT

private slots:
    void courseKind_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind"); // empty: none
        QTest::newRow("V") << "V"
                           << "V";
        QTest::newRow("lower case") << "v"
                                    << "V";
        QTest::newRow("in brackets") << "(V)"
                                     << "V";
        // The umlaut is folded to its base letter, so a misread "U" still counts as a type.
        QTest::newRow("umlaut") << QString::fromUtf8("ü") << "U";
        QTest::newRow("Cyrillic look-alike") << QString::fromUtf8("К") << "K";
        // The whole line must be one type letter. Two letters, or a letter followed by a title,
        // give no kind here.
        QTest::newRow("two letters") << "VU"
                                     << "";
        QTest::newRow("not a type") << "X"
                                    << "";
        QTest::newRow("with a title") << "V Widget"
                                      << "";
        QTest::newRow("no letter") << "12"
                                   << "";
    }
    void courseKind()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        // The qualifier reaches the function under test, which this slot of the same name would
        // otherwise hide.
        QCOMPARE(TimetableOCR::courseKind(text).value_or(QString()), kind);
    }

    void entryFromBlock_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("lecturer");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("number");
        QTest::newRow("full slot") << QStringList { "V", "Widget Theory I", "A. Muster", "KX E 12" } << "V"
                                   << "Widget Theory I"
                                   << "A. Muster"
                                   << "KX E 12"
                                   << "";
        // makeEntry() does take the type from the front of a title line, which courseKind() alone
        // refuses, and removes it from the title.
        QTest::newRow("type prefix") << QStringList { "V Widget Theory I" } << "V"
                                     << "Widget Theory I"
                                     << ""
                                     << ""
                                     << "";
        // A line made up of the number alone does not count as a title, so the title stays empty.
        QTest::newRow("number alone") << QStringList { "123-4567-89L" } << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "123-4567-89L";
        // The line is a course number and, having words, also a title part.
        QTest::newRow("number with a title") << QStringList { "123-4567-89L Widget Theory I" } << ""
                                             << "123-4567-89L Widget Theory I"
                                             << ""
                                             << ""
                                             << "123-4567-89L";
        // An exercise's number ends in "U", its only letter: still a number, not a type.
        QTest::newRow("exercise number")
            << QStringList { "U Widget Theory", "123-4567-89U", "KX E 12" } << "U"
            << "Widget Theory"
            << ""
            << "KX E 12"
            << "123-4567-89U";
        // The first room wins. The second room line is left out of the title too.
        QTest::newRow("second room line") << QStringList { "Widget", "KX E 12", "HG F 3" } << ""
                                          << "Widget"
                                          << ""
                                          << "KX E 12"
                                          << "";
        // Without initials a name cannot be told from a title, so both lines end up there, joined
        // by a space.
        QTest::newRow("no initials") << QStringList { "Prof. Muster", "Muster" } << ""
                                     << "Prof. Muster Muster"
                                     << ""
                                     << ""
                                     << "";
        // Initials mark the lecturer, and a lower-case particle or a hyphenated surname does not
        // break the match.
        QTest::newRow("particle") << QStringList { "A. B. von Muster-Lüthi" } << ""
                                  << ""
                                  << "A. B. von Muster-Lüthi"
                                  << ""
                                  << "";
        // Once a room has been found inside a longer line, the words around it are not used as a
        // title.
        QTest::newRow("long room line") << QStringList { "Lecture hall KX E 12 (main building)" } << ""
                                        << ""
                                        << ""
                                        << "KX E 12"
                                        << "";
        // Runs of spaces shrink to one, and title parts on separate lines are joined by a single
        // space.
        QTest::newRow("whitespace runs") << QStringList { "Widget  Theory", "for Beginners" } << ""
                                         << "Widget Theory for Beginners"
                                         << ""
                                         << ""
                                         << "";
    }
    void entryFromBlock()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, lecturer);
        QFETCH(QString, room);
        QFETCH(QString, number);
        const Entry entry = makeEntry(stacked(lines), kCodes);
        QCOMPARE(entry.kind.value_or(QString()), kind);
        QCOMPARE(entry.title.value_or(QString()), title);
        QCOMPARE(entry.lecturer.value_or(QString()), lecturer);
        QCOMPARE(entry.room.value_or(QString()), room);
        QCOMPARE(entry.courseNumber.value_or(QString()), number);
        // The count covers all lines of the block, including a second room line that filled no
        // field.
        QCOMPARE(entry.lineCount, int(lines.size()));
        // A block knows nothing of the grid, so weekday and hour are still unset at this point.
        QVERIFY(!entry.weekday && !entry.hourRow);
        if (!room.isEmpty()) {
            // Building and floor must agree with the room text: "KX E 12" gives "KX" and "E".
            QCOMPARE(entry.building, std::optional<QString>(room.section(u' ', 0, 0)));
            QCOMPARE(entry.floor, std::optional<QString>(room.section(u' ', 1, 1)));
        }
    }

    void confidenceIsTheMean()
    {
        QList<Placed> block = stacked({ "Widget", "KX E 12" });
        // The two values average to (0.5 + 1.0) / 2 = 0.75, so one poor line lowers the whole
        // entry's confidence without deciding it.
        block[0].confidence = 0.5;
        block[1].confidence = 1.0;
        QCOMPARE(makeEntry(block, kCodes).confidence, 0.75);
    }

    void blocks_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<double>>("tops"); // empty: stacked without gaps
        QTest::addColumn<double>("hourHeight");
        QTest::addColumn<QStringList>("expected"); // blocks joined with "|", lines with "/"
        // Only a type letter on a line of its own opens a block. As a prefix it belongs to the
        // title that follows it.
        QTest::newRow("prefix does not open a block") << QStringList { "V Widget Theory I",
            "KX E 12" } << QList<double> {} << 0.0 << QStringList { "V Widget Theory I/KX E 12" };
        // The lines touch, so the room line is the sole sign that the first slot is over.
        QTest::newRow("room ends a slot without a gap") << QStringList { "Widget", "KX E 12", "Gadgets",
            "HG F 3" } << QList<double> {} << 0.0 << QStringList { "Widget/KX E 12", "Gadgets/HG F 3" };
        // "U" is the only letter in this line, but the digits show that it is a number and not a
        // type.
        QTest::newRow("exercise number does not open") << QStringList { "Widget", "123-4567-89U",
            "KX E 12" } << QList<double> {} << 0.0 << QStringList { "Widget/123-4567-89U/KX E 12" };
        QTest::newRow("lone type letter opens")
            << QStringList { "Widget", "V", "Gadgets" } << QList<double> {} << 0.0
            << QStringList { "Widget", "V/Gadgets" };
        // A room line ends the slot only when something other than a room follows, so a slot with
        // two rooms stays whole.
        QTest::newRow("two room lines stay together") << QStringList { "Widget", "KX E 12",
            "HG F 3" } << QList<double> {} << 0.0 << QStringList { "Widget/KX E 12/HG F 3" };
        // Gap 0.02 against a line height 0.012: above 1.4 × 0.012 without a fit…
        QTest::newRow("gap without fit")
            << QStringList { "Widget", "Gadgets" } << QList<double> { 0.2, 0.232 } << 0.0
            << QStringList { "Widget", "Gadgets" };
        // …but below a fifth of an hour 0.15 high (0.03) with one.
        QTest::newRow("gap below a fifth of an hour")
            << QStringList { "Widget", "Gadgets" } << QList<double> { 0.2, 0.232 } << 0.15
            << QStringList { "Widget/Gadgets" };
    }
    void blocks()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<double>, tops);
        QFETCH(double, hourHeight);
        QFETCH(QStringList, expected);
        QList<Placed> column = stacked(lines);
        // Given tops replace the gapless stacking. With an empty list the loop does nothing and
        // the lines keep touching.
        for (qsizetype i = 0; i < tops.size(); ++i)
            column[i] = placed(lines[i], 0.3, tops[i], 0.12, 0.012, int(i));
        QStringList got;
        // An hour height of 0 stands for "no hour fit", and the last argument says so explicitly.
        // The zeros come straight from the table, so the exact comparison holds.
        for (const QList<Placed> &block : splitIntoBlocks(column, kCodes, hourHeight, hourHeight == 0))
            got.append(texts(block).join(u'/'));
        QCOMPARE(got, expected);
    }

    void roomInLongLine()
    {
        // The window starts at the word that begins with a building code.
        QCOMPARE(findRoom("Raum KX E 12 (Hauptgebäude)", kCodes)->code, "KX E 12");
        // A number alone is no room: no word here begins with KX or HG.
        QVERIFY(!findRoom("Lecture hall 12 (main building)", kCodes));
        // The text begins with a known code, yet without spaces there is no shorter window of
        // words to try.
        QVERIFY(!findRoom("KXE12-Seminar-room-in-the-main-building", kCodes)); // one word, too long
    }
};

QTEST_GUILESS_MAIN(TestTimetableEntryBuilder)
#include "tst_timetableentrybuilder.moc"
