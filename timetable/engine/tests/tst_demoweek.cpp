// SPDX-License-Identifier: MIT
// The demo week placed on ordinary and daylight-saving weeks; the event labels.
#include "timetable/engine/demoweek.h"
#include "timetable/engine/scheduleeventlabels.h"
#include "timetable/engine/timetablecalendar.h"

#include <QtTest>

using namespace qvn;
using namespace qvn::timetable;

// Checks that the example week lands on the right wall-clock times and that events turn into the
// right labels and destinations. Demo events are built from a Monday midnight in the timetable's
// zone and read back through the calendar helpers; type labels and destinations are checked on
// events filled in by hand or taken from the demo week. Each data function supplies the rows for
// the test that shares its name.
class TestDemoWeek : public QObject
{
    Q_OBJECT
private slots:
    void thirteenLecturesOnTheWeek_data()
    {
        QTest::addColumn<QDate>("monday");
        QTest::newRow("plain week") << QDate(2025, 5, 5);
        QTest::newRow("spring change on its Sunday") << QDate(2025, 3, 24);
        QTest::newRow("autumn change on its Sunday") << QDate(2025, 10, 20);
    }
    void thirteenLecturesOnTheWeek()
    {
        QFETCH(QDate, monday);
        const QDateTime weekStart = monday.startOfDay(timetableTimeZone());
        const QList<ScheduleEventDTO> events = demoEvents(weekStart);
        QCOMPARE(events.size(), 13);
        for (const ScheduleEventDTO &event : events) {
            QCOMPARE(event.type, QStringLiteral("Demo"));
            QVERIFY(!event.roomId);
            QCOMPARE(startOfWeek(event.start), weekStart);
            // 105 minutes, i.e. 6300 s of elapsed time; secsTo() counts real seconds, so an hour
            // gained or lost by a clock change inside a lecture would show.
            QCOMPARE(event.start.secsTo(event.end), 105 * 60);
        }
        const QDateTime lastStart = inTimetableZone(events.last().start);
        const QDateTime lastEnd = inTimetableZone(events.last().end);
        // The last event is on Friday, Monday plus four days; 11:15 plus 105 minutes gives 13:00.
        QCOMPARE(lastStart.date(), monday.addDays(4));
        QCOMPARE(lastStart.time(), QTime(11, 15));
        QCOMPARE(lastEnd.time(), QTime(13, 0));
        QCOMPARE(events.last().courseNumber, QStringLiteral("920-0301-00P"));
        QCOMPARE(inTimetableZone(events[2].start).time(), QTime(13, 45));
    }

    void typeLabels_data()
    {
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<std::optional<QString>>("label");
        using O = std::optional<QString>;
        QTest::newRow("V") << O("V") << O("Lecture");
        QTest::newRow("Übung composed") << O(u"\u00dcbung"_qs) << O("Exercise");
        // U followed by a combining diaeresis reads as the same letter but is a different string,
        // so the two spellings must be brought together before they are matched.
        QTest::newRow("Übung decomposed") << O(u"U\u0308bung"_qs) << O("Exercise");
        QTest::newRow("G") << O("G") << O("Lecture + exercise");
        QTest::newRow("Lab") << O("Lab") << O("Lab");
        QTest::newRow("Colloquium") << O("Colloquium") << O("Colloquium");
        QTest::newRow("empty") << O("") << O();
        QTest::newRow("missing") << O() << O();
        // The text comes back unchanged, space included, rather than being trimmed and looked up.
        QTest::newRow("space before v") << O(" v") << O(" v");
    }
    void typeLabels()
    {
        QFETCH(std::optional<QString>, type);
        QFETCH(std::optional<QString>, label);
        ScheduleEventDTO event;
        event.type = type;
        QCOMPARE(typeLabel(event), label);
    }

    void destinationOfALecture()
    {
        ScheduleEventDTO event = demoEvents(QDate(2025, 5, 5).startOfDay(timetableTimeZone())).first();
        // Demo events carry no room, so one is put in; the part before the first dot is dropped
        // and the rest is joined with spaces to "KM F 1".
        event.roomId = QStringLiteral("QHV.KM.F.1");
        const Destination place = destination(event);
        QCOMPARE(place.title, QStringLiteral("Foundations of Calculus"));
        QCOMPARE(place.subtitle, QStringLiteral("KM F 1"));
        QCOMPARE(place.roomCode, QStringLiteral("KM F 1"));
        QCOMPARE(place.roomId, QStringLiteral("QHV.KM.F.1"));
        QCOMPARE(place.building, QStringLiteral("KM"));
        QVERIFY(!place.poiId && !place.levelId && !place.lon && !place.lat);
        ScheduleEventDTO bare;
        bare.title = QStringLiteral("Reading");
        QVERIFY(!destination(bare).subtitle && !destination(bare).roomCode);
    }
};

QTEST_GUILESS_MAIN(TestDemoWeek)
#include "tst_demoweek.moc"
