// SPDX-License-Identifier: MIT
// The grid analysis on exact line fixtures: kept lines, header row, hour axis, columns,
// placement, entry survival and order, loose course numbers, the word list; a property over
// random grids; hostile lines.
#include "linefixture.h"
#include "randomgrid.h"
#include "timetable/engine/timetableocr.h"

#include <QTest>
#include <limits>

using namespace qvn::timetable;
using namespace qvn::timetable::TimetableOCR;
using qvn::timetable::testing::line;
using qvn::timetable::testing::placed;

namespace {

const QStringList kOcrCodes { QStringLiteral("KX"), QStringLiteral("HG") };

/// Column centres 0.15 + 0.18 k for Monday to Friday.
double centre(int weekday)
{
    // Friday's centre is 0.15 + 0.18 × 4 = 0.87.
    return 0.15 + 0.18 * (weekday - 1);
}

/// Top of the hour label of an hour; labels 0.07 apart from 08:00 at 0.15.
double hourTop(double hour)
{
    // The label for 18:00 sits at 0.15 + 10 × 0.07 = 0.85, which leaves the whole default axis
    // inside the page.
    return 0.15 + (hour - 8) * 0.07;
}

QList<Line> header(const QStringList &labels = { "Mo", "Di", "Mi", "Do", "Fr" })
{
    QList<Line> lines;
    // Each label is 0.04 wide and starts 0.02 left of the centre, so its middle falls exactly on
    // the column.
    for (qsizetype i = 0; i < labels.size(); ++i)
        lines.append(line(labels[i], centre(int(i) + 1) - 0.02, 0.1, 0.04));
    return lines;
}

QList<Line> hourLabels(int first = 8, int last = 18)
{
    QList<Line> lines;
    // Padding to two digits gives "08:00". The labels end at 0.06, well left of Monday's centre at
    // 0.15.
    for (int h = first; h <= last; ++h)
        lines.append(line(QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')), 0.01, hourTop(h), 0.05));
    return lines;
}

/// A two-line slot (title, room) in a weekday column, its top at a fractional hour.
QList<Line> slot(int weekday, double hour, const QString &title, const QString &room)
{
    // For hour 9 the top is 0.22 + 0.006 = 0.226. A fractional hour moves the slot in proportion,
    // which lets a test aim just above or below a rounding limit.
    const double top = hourTop(hour) + 0.006; // the label's centre is the hour's line
    return { line(title, centre(weekday) - 0.06, top), line(room, centre(weekday) - 0.06, top + 0.013) };
}

// An id puts weekday and hour first, with 0 for no weekday and -1 for no hour, followed further on
// by room and title. Comparing ids checks placement, content and order in one step.
QStringList ids(const Reading &reading)
{
    QStringList out;
    for (const Entry &entry : reading.entries)
        out.append(entry.id());
    return out;
}

} // namespace

// Most tests build a page from header(), hourLabels() and slot(), which share one geometry, pass
// it to analyze() and compare the resulting ids. The header, column and hour label tests call the
// single stages directly, so a failure there points to the stage. Changing centre() or hourTop()
// shifts the fixtures together, but several rows also contain positions written out as numbers,
// and these must then be adapted by hand.
class TestTimetableOcr : public QObject
{
    Q_OBJECT

private slots:
    void keptLines_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<int>("entries");
        QTest::newRow("nothing") << QList<Line> {} << 0;
        QTest::newRow("confidence 0.24 and blank")
            << QList<Line> { line("KX E 12", 0.3, 0.3, 0.1, 0.01, 0.24), line(" \n ", 0.3, 0.4) } << 0;
        // The limit of 0.25 is itself accepted. A room alone makes an entry, even on a page with
        // neither header nor hour labels.
        QTest::newRow("confidence 0.25") << QList<Line> { line("KX E 12", 0.3, 0.3, 0.1, 0.01, 0.25) } << 1;
    }
    void keptLines()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(int, entries);
        const Reading reading = analyze(lines, kOcrCodes);
        // The count includes the lines dropped for low confidence or blank text.
        QCOMPARE(reading.linesRead, int(lines.size()));
        QCOMPARE(reading.entries.size(), entries);
    }

    void headerRow_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QList<int>>("weekdays");
        QTest::addColumn<double>("top");
        // The dates lie only 0.015 below the labels, but they name no weekday and must not disturb
        // the row or its top.
        QList<Line> withDates = header();
        for (int d = 1; d <= 5; ++d)
            withDates.append(line(QStringLiteral("%1.3.").arg(10 + d), centre(d) - 0.02, 0.115, 0.04));
        QTest::newRow("Mo-Fr with dates below") << withDates << QList<int> { 1, 2, 3, 4, 5 } << 0.1;
        QList<Line> twoRows = header({ "Mo", "Di", "Mi" });
        for (qsizetype i = 0; i < 3; ++i)
            twoRows.append(
                line(QStringList { "MON", "TUE", "WED" }[i], centre(int(i) + 1) - 0.02, 0.5, 0.04));
        // Reversing the list shows that the higher row wins by its position on the page, not by
        // coming first in the input.
        std::reverse(twoRows.begin(), twoRows.end()); // the lower row comes first
        QTest::newRow("two rows, the higher wins") << twoRows << QList<int> { 1, 2, 3 } << 0.1;
        // From left to right the weekdays would be 1, 3, 2. Such a row is rejected as a whole
        // instead of being sorted.
        QTest::newRow("not increasing") << header({ "Mo", "Mi", "Di" }) << QList<int> {} << 0.0;
        // A date after the label, a full stop, the full German name and the English short form are
        // all accepted.
        QTest::newRow("label forms") << header({ "Mo 12.3.", "Di.", "MITTWOCH", "Do, 15.03.", "FRI" })
                                     << QList<int> { 1, 2, 3, 4, 5 } << 0.1;
        QTest::newRow("too long") << header({ "Montag 12.3. - Freitag" }) << QList<int> {} << 0.0;
        // Fourteen characters as a user counts them, more in UTF-16 units: still labels.
        QTest::newRow("14 characters with a combining mark")
            << header({ "Mo", "Di", "Mi", QString::fromUtf8("Do, 15.3. Su\u0308d."), "Fr" })
            << QList<int> { 1, 2, 3, 4, 5 } << 0.1;
        QTest::newRow("12 characters with a flag")
            << header({ "Mo", "Di", "Mi", QString::fromUtf8("Do, 15.03. \U0001F1E8\U0001F1ED"), "Fr" })
            << QList<int> { 1, 2, 3, 4, 5 } << 0.1;
        QTest::newRow("English full names are not labels")
            << header({ "MONDAY", "TUESDAY" }) << QList<int> {} << 0.0;
        QList<Line> leftmost = header({ "Mo", "Di" });
        // Its middle is at 0.02 + 0.02 = 0.04, against 0.15 for the other Monday.
        leftmost.append(line("Mo", 0.02, 0.1, 0.04)); // a second Monday further left wins
        QTest::newRow("leftmost of a weekday") << leftmost << QList<int> { 1, 2 } << 0.1;
    }
    void headerRow()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QList<int>, weekdays);
        QFETCH(double, top);
        QList<Placed> kept;
        // place() returns an optional that is dereferenced unchecked, so the lines in this table
        // must be ones it accepts.
        for (qsizetype i = 0; i < lines.size(); ++i)
            kept.append(*place(lines[i], int(i)));
        QList<int> got;
        for (const Header &h : findHeaderRow(kept)) {
            got.append(h.weekday);
            // Rows without a header give a top of 0.0 that is not compared, since the loop body
            // does not run for them.
            QCOMPARE(h.top, top);
        }
        QCOMPARE(got, weekdays);
        if (QTest::currentDataTag() == QByteArray("leftmost of a weekday"))
            QCOMPARE(findHeaderRow(kept).front().midX, 0.04);
    }

    void columns_data()
    {
        QTest::addColumn<QList<int>>("headerDays");
        QTest::addColumn<QList<double>>("headerMids");
        QTest::addColumn<double>("leftLimit");
        QTest::addColumn<QList<int>>("days");
        QTest::newRow("Mo-Fr at 0.15 + 0.18k")
            << QList<int> { 1, 2, 3, 4, 5 } << QList<double> { 0.15, 0.33, 0.51, 0.69, 0.87 } << 0.0
            << QList<int> { 1, 2, 3, 4, 5 };
        // The four headers fix a pitch of 0.18, which puts the missing Wednesday at 0.51.
        QTest::newRow("unread Wednesday predicted")
            << QList<int> { 1, 2, 4, 5 } << QList<double> { 0.15, 0.33, 0.69, 0.87 } << 0.0
            << QList<int> { 1, 2, 3, 4, 5 };
        // The pitch is 0.5 - 0.3 = 0.2, so Thursday at 0.7 and Friday at 0.9 are added although
        // they were not read.
        QTest::newRow("left of the labels dropped")
            << QList<int> { 2, 3 } << QList<double> { 0.3, 0.5 } << 0.15
            << QList<int> { 2, 3, 4, 5 }; // Monday at 0.1 is left of the limit, Saturday at 1.1 outside
        // One header gives no pitch, so no other weekday can be predicted from it.
        QTest::newRow("one header") << QList<int> { 3 } << QList<double> { 0.5 } << 0.0 << QList<int> { 3 };
        // A pitch of 0.01 is not used for prediction, and only the two headers that were read
        // remain.
        QTest::newRow("pitch too small")
            << QList<int> { 1, 2 } << QList<double> { 0.5, 0.51 } << 0.0 << QList<int> { 1, 2 };
    }
    void columns()
    {
        QFETCH(QList<int>, headerDays);
        QFETCH(QList<double>, headerMids);
        QFETCH(double, leftLimit);
        QFETCH(QList<int>, days);
        QList<Header> headers;
        for (qsizetype i = 0; i < headerDays.size(); ++i)
            headers.append({ headerDays[i], headerMids[i], 0.1, QString::number(i) });
        QList<int> got;
        for (const Column &column : makeColumns(headers, leftLimit))
            got.append(column.weekday);
        QCOMPARE(got, days);
    }

    void hourLabelValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hour"); // -1: none
        QTest::newRow("08:00") << "08:00" << 8;
        // The value is the hour alone; the minutes after the full stop are dropped and not
        // rounded.
        QTest::newRow("8.15") << "8.15" << 8;
        QTest::newRow("8") << "8" << 8;
        QTest::newRow("8-9") << "8-9" << 8;
        QTest::newRow("8 Uhr") << "8 Uhr" << 8;
        QTest::newRow("8h") << "8h" << 8;
        QTest::newRow("23") << "23" << 23;
        // An hour of 5 is too early to count as a label, just as 24 is too late, while 23 still
        // counts.
        QTest::newRow("5:00") << "5:00" << -1;
        QTest::newRow("24:00") << "24:00" << -1;
        // A range of plain hours gives its start, but one written with minutes is not taken as a
        // label.
        QTest::newRow("range with times") << "8:00 - 9:00" << -1;
        QTest::newRow("word") << "Analysis" << -1;
    }
    void hourLabelValue()
    {
        QFETCH(QString, text);
        QFETCH(int, hour);
        QCOMPARE(TimetableOCR::hourLabelValue(text).value_or(-1), hour);
    }

    void hours_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<int>("labels");
        QTest::addColumn<QStringList>("ids");
        QList<Line> late = header() + hourLabels();
        late += slot(1, 18.6, "Widget", "KX E 12");
        late += slot(2, 19.6, "Widget", "HG F 3");
        // 18.6 rounds to 19, one past the last label: kept; 19.6 rounds to 20: no hour.
        QTest::newRow("08:00 to 18:00")
            << late << 11 << QStringList { "1|19||KX E 12|Widget|", "2|-1||HG F 3|Widget|" };
        // Two labels are too few for an hour axis. The count is then reported as 0, and the slot
        // keeps its weekday but gets no hour.
        QList<Line> two = header() + hourLabels(8, 9) + slot(3, 9, "Widget", "KX E 12");
        QTest::newRow("two labels, no fit") << two << 0 << QStringList { "3|-1||KX E 12|Widget|" };
        // Hours 10 and 10.4 both round to 10, so the two slots have the same id and only one
        // remains.
        QList<Line> twice
            = header() + hourLabels() + slot(2, 10, "Widget", "KX E 12") + slot(2, 10.4, "Widget", "KX E 12");
        QTest::newRow("duplicates once") << twice << 11 << QStringList { "2|10||KX E 12|Widget|" };
        QList<Line> prefixed = header() + hourLabels();
        // The time is removed from the title, and the line does not count as a twelfth hour label.
        // The entry's hour comes from its position: 8.25 rounds to 8.
        prefixed.append(line("8:15 Analysis", 0.03, hourTop(8.25), 0.2));
        prefixed.append(line("KX E 12", 0.09, hourTop(8.25) + 0.013));
        QTest::newRow("hour prefix dropped") << prefixed << 11 << QStringList { "1|8||KX E 12|Analysis|" };
        // Without a room or a number, a title survives here because its block has two lines.
        QList<Line> titles = header() + hourLabels() + slot(4, 13, "Widget Theory", "for Beginners");
        titles.append(line("Gadgets", centre(5) - 0.06, hourTop(13))); // one line: dropped
        QTest::newRow("title-only entries")
            << titles << 11 << QStringList { "4|13|||Widget Theory for Beginners|" };
        // A title needs more than 3 characters as a user counts them.
        const QString oko = QString::fromUtf8("O\u0308ko"), okon = QString::fromUtf8("O\u0308kon");
        // The title is 4 UTF-16 units long but only 3 characters to a reader, so counting with
        // QString::size() would let it through.
        QTest::newRow("decomposed 3-character title dropped")
            << header() + hourLabels() + slot(4, 13, oko, "A. Muster") << 11 << QStringList {};
        QTest::newRow("3 characters beyond the BMP dropped")
            << header() + hourLabels() + slot(4, 13, QString::fromUtf8("Ab\U0001D402"), "A. Muster") << 11
            << QStringList {};
        // Four characters are enough. The title keeps its decomposed form in the id, so the
        // expected text is built from the same string.
        QTest::newRow("decomposed 4-character title kept")
            << header() + hourLabels() + slot(4, 13, okon, "A. Muster") << 11
            << QStringList { QStringLiteral("4|13|||") + okon + u'|' };
        // The slots are added out of order. The result is sorted by weekday and then by hour, with
        // the entry that has no weekday at the end.
        QList<Line> order
            = header() + hourLabels() + slot(3, 14, "Widget", "KX E 1") + slot(1, 15, "Widget", "KX E 2");
        order += slot(1, 9, "Widget", "KX E 3");
        // Its centre at 0.98 is 0.11 away from Friday's 0.87. The hour is still found: the line's
        // middle is 0.35 below that of 08:00, and 0.35 / 0.07 = 5 hours later is 13.
        order.append(line("KX E 4", 0.96, 0.5, 0.04)); // right of Friday's reach, hour 13
        QTest::newRow("order") << order << 11
                               << QStringList { "1|9||KX E 3|Widget|", "1|15||KX E 2|Widget|",
                                      "3|14||KX E 1|Widget|", "0|13||KX E 4||" };
        QList<Line> above = header() + hourLabels() + slot(1, 9, "Widget", "KX E 12");
        above.append(line("Week KX E 99", 0.3, 0.02, 0.3)); // a page title above the grid
        QTest::newRow("above the header dropped") << above << 11 << QStringList { "1|9||KX E 12|Widget|" };
    }
    void hours()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(int, labels);
        QFETCH(QStringList, ids);
        const Reading reading = analyze(lines, kOcrCodes);
        QCOMPARE(reading.hourLabels, labels);
        QCOMPARE(reading.weekdayColumns, 5);
        // The leading colons pick the helper at file level, since the fetched column named ids
        // hides it here.
        QCOMPARE(::ids(reading), ids);
    }

    void oneHeader()
    {
        // One column at 0.5; lines within 0.6 × 0.2 of it are Wednesday's, others unplaced.
        const QList<Line> lines { line("Mi", 0.48, 0.1, 0.04), line("KX E 1", 0.5 + 0.11 - 0.05, 0.3, 0.1),
            line("KX E 2", 0.5 + 0.13 - 0.05, 0.5, 0.1) };
        // The two lines have their centres at 0.61 and 0.63, that is 0.11 and 0.13 from the
        // column, on either side of the limit 0.12.
        const Reading reading = analyze(lines, kOcrCodes);
        QCOMPARE(reading.weekdayColumns, 1);
        QCOMPARE(::ids(reading), (QStringList { "3|-1||KX E 1||", "0|-1||KX E 2||" }));
    }

    void looseCourseNumbers()
    {
        QList<Line> lines = header() + hourLabels();
        lines += slot(1, 9, "123-4567-89L Analysis", "KX E 12");
        // Both lines lie above the header at 0.1. They make no entries there, but their course
        // numbers are still collected.
        lines.append(line("123 4567 89", 0.3, 0.05, 0.2)); // the entry's number, other separators
        lines.append(line("555.1234.56", 0.3, 0.06, 0.2));
        const Reading reading = analyze(lines, kOcrCodes);
        QCOMPARE(reading.entries.size(), 1);
        QCOMPARE(reading.entries.front().courseNumber, std::optional<QString>("123-4567-89L"));
        // Numbers are compared by their digits, so the first line repeats the entry's number
        // despite its missing letter. The other is returned in the form with hyphens.
        QCOMPARE(reading.looseCourseNumbers, QStringList { "555-1234-56" });
    }

    void wordList()
    {
        const QStringList words
            = customWords({ "ab", "AB", "cd-e", "x1", QString::fromUtf8("кх") }, { "HGX", "NW" });
        // "ab" and "AB" become one word, words with a hyphen or digit are left out, and the
        // Cyrillic letters turn into "KX". The longer "HGX" comes before the two-letter words
        // although it was given later.
        QCOMPARE(words, (QStringList { "HGX", "AB", "KX", "NW" }));
    }

    void randomGrids()
    {
        // The seeds are fixed, and the failure message names the one in use, so a failing grid can
        // be looked at on its own.
        for (quint32 seed = 1; seed <= 60; ++seed) {
            const testing::RandomGrid grid = testing::randomGrid(seed);
            const Reading reading = analyze(grid.lines, { "HG", "NW", "FO" });
            for (const testing::PlacedCourse &course : grid.courses) {
                const bool found
                    = std::any_of(reading.entries.cbegin(), reading.entries.cend(), [&](const Entry &e) {
                          // An empty optional does not equal a plain value, so an entry without a
                          // weekday or hour cannot pass as the course.
                          return e.room == course.room && e.weekday == course.weekday
                              && e.hourRow == course.hour;
                      });
                if (!found)
                    QFAIL(qPrintable(QStringLiteral("seed %1: %2 on day %3 at %4 not read back")
                                         .arg(seed)
                                         .arg(course.room)
                                         .arg(course.weekday)
                                         .arg(course.hour)));
            }
            // The search above finds missing courses; this count finds extra entries, such as a
            // slot split in two.
            QCOMPARE(reading.entries.size(), grid.courses.size());
        }
    }

    void hostileLines()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QList<Line> lines = header() + hourLabels();
        // The text is a valid hour label, so only the check of its rectangle keeps the NaN out of
        // the hour axis.
        lines.append({ "08:00", 0.9, QRectF(nan, 0.5, 0.05, 0.01) });
        // Comparisons with NaN are false, so a plain test for confidence below the limit would not
        // drop this line.
        lines.append({ "KX E 12", nan, QRectF(0.3, 0.5, 0.1, 0.01) });
        lines.append({ "KX E 13", 0.9, QRectF(0.3, 0.5, inf, 0.01) });
        lines.append({ "KX E 14", 0.9, QRectF(2.0, -3.0, -0.5, -0.2) }); // outside, negative size
        // Ten thousand letters without a space form neither a room nor an entry.
        lines.append({ QString(10000, u'K'), 0.9, QRectF(0.3, 0.4, 0.1, 0.01) });
        const Reading reading = analyze(lines, kOcrCodes);
        // The dropped lines still count as read.
        QCOMPARE(reading.linesRead, int(lines.size()));
        // The grid's own labels give no entries, so the clamped line is the only one left, with
        // neither weekday nor hour.
        QCOMPARE(::ids(reading), QStringList { "0|-1||KX E 14||" }); // clamped to the right edge
    }
};

QTEST_GUILESS_MAIN(TestTimetableOcr)
#include "tst_timetableocr.moc"
