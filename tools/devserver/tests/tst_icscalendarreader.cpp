// SPDX-License-Identifier: MIT
// The calendar reader on ordinary and hostile files: bounded work, no crash, the texts kept.
#include "tools/devserver/icscalendarreader.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace qvn::dev;

namespace {

// The inner text must end with a line break of its own, or END:VCALENDAR would run into its last
// line.
QByteArray wrap(const QByteArray &inner)
{
    return "BEGIN:VCALENDAR\r\n" + inner + "END:VCALENDAR\r\n";
}

// Numbers the summaries from E0 to E(count - 1), so the last event kept tells where reading
// stopped.
QByteArray manyEvents(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "BEGIN:VEVENT\r\nSUMMARY:E" + QByteArray::number(i) + "\r\nEND:VEVENT\r\n";
    return wrap(out);
}

} // namespace

// The rows of reads() each pair raw bytes with the expected reading; the limit on events has a
// test of its own because it needs more fields.
class TestIcsCalendarReader : public QObject
{
    Q_OBJECT
private slots:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("calendar");
        QTest::addColumn<int>("events");
        QTest::addColumn<QString>("firstSummary");
        QTest::addColumn<QString>("firstDescription");
        // Of the two spaces after the line break the first marks the fold and goes, the second is
        // text: "line" and " two" become "line two". The backslash sequences turn into a comma and
        // a newline.
        QTest::newRow("escapes and folding") << wrap("BEGIN:VEVENT\r\nSUMMARY;LANGUAGE=de:Analysis\\, Teil "
                                                     "1\r\nDESCRIPTION:line one\\nline\r\n  two\r\n"
                                                     "END:VEVENT\r\n")
                                             << true << 1 << "Analysis, Teil 1"
                                             << "line one\nline two";
        // The byte 0xDC followed by "b" is not valid UTF-8 and must read as Latin-1. The literal
        // is split because C++ would otherwise take the "b" as another hex digit.
        QTest::newRow("not UTF-8") << wrap("BEGIN:VEVENT\r\nSUMMARY:\xdc"
                                           "bung\r\nEND:VEVENT\r\n")
                                   << true << 1 << u"\u00dcbung"_qs << "";
        // The count does not fit into 32 bits. One event is expected, not one per repetition, and
        // the unknown zone must not cost its summary.
        QTest::newRow("huge COUNT, unknown zone")
            << wrap("BEGIN:VEVENT\r\nDTSTART;TZID=Mars/Olympus:20250101T000000\r\nRRULE:FREQ=SECONDLY;COUNT="
                    "999999999999\r\nSUMMARY:Lab\r\nEND:VEVENT\r\n")
            << true << 1 << "Lab"
            << "";
        QTest::newRow("alarm texts are not the event's") << wrap(
            "BEGIN:VEVENT\r\nBEGIN:VALARM\r\nDESCRIPTION:Reminder\r\nEND:VALARM\r\nSUMMARY:"
            "Seminar\r\nEND:VEVENT\r\n") << true << 1 << "Seminar"
                                                         << "";
        // A reader that recursed once per level could run out of stack here. The summary inside
        // the nesting is not the event's; the one after the last END:X is.
        QTest::newRow("deep nesting") << wrap(QByteArray("BEGIN:VEVENT\r\n")
            + QByteArray("BEGIN:X\r\n").repeated(100000) + "SUMMARY:deep\r\n"
            + QByteArray("END:X\r\n").repeated(100000) + "SUMMARY:Top\r\nEND:VEVENT\r\n")
                                      << true << 1 << "Top"
                                      << "";
        // Bare LF line ends, no END lines and no final line break: the event still counts.
        QTest::newRow("unclosed event")
            << QByteArray("BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Open") << true << 1 << "Open"
            << "";
        // With neither a readable start nor a text the event is dropped, yet the file remains a
        // calendar.
        QTest::newRow("nothing readable")
            << wrap("BEGIN:VEVENT\r\nDTSTART:x\r\nEND:VEVENT\r\n") << true << 0 << ""
            << "";
        // The length is given because the data holds zero bytes, at which a plain C string would
        // end.
        QTest::newRow("not a calendar") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << false << 0 << ""
                                        << "";
        QTest::newRow("empty") << QByteArray() << false << 0 << ""
                               << "";
    }
    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, calendar);
        QFETCH(int, events);
        QFETCH(QString, firstSummary);
        QFETCH(QString, firstDescription);
        const IcsReading reading = readIcsCalendar(bytes);
        QCOMPARE(reading.isCalendar, calendar);
        QCOMPARE(reading.events.size(), events);
        // first() needs a non-empty list, so rows without events leave their text columns
        // unchecked.
        if (events > 0) {
            QCOMPARE(reading.events.first().summary, firstSummary);
            QCOMPARE(reading.events.first().description, firstDescription);
        }
    }

    void aHundredThousandEventsAreCutAtTheLimit()
    {
        // The count of events read stops at the limit too, so the remaining 90,000 are not read
        // and then thrown away. Counting from 0, the last one kept is E9999.
        const IcsReading reading = readIcsCalendar(manyEvents(100'000));
        QCOMPARE(reading.eventsRead, 10'000);
        QCOMPARE(reading.events.size(), 10'000);
        QVERIFY(reading.truncated);
        QCOMPARE(reading.events.last().summary, QStringLiteral("E9999"));
    }
};

// No network or window is involved; a core application is enough.
QTEST_GUILESS_MAIN(TestIcsCalendarReader)
#include "tst_icscalendarreader.moc"
