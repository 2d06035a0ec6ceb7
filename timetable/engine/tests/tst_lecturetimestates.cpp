// SPDX-License-Identifier: MIT
// Lecture time states against the current minute, and the two duration texts.
#include "timetable/engine/lecturetimestates.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>

using namespace qvn;
using namespace qvn::timetable;

namespace {

// Pins down how a lecture's state follows from its start, its end and a fixed current time, and
// how durations are worded. Events are placed by offsets in seconds from this moment, so no test
// depends on the real clock. The state tests go from single lectures at exact boundaries to a
// mixed day and then to random days whose input order is changed; the text tests compare the short
// and the spoken form with fixed strings.
const QDateTime kNow(QDate(2025, 3, 26), QTime(10, 0), QTimeZone::utc());

// The number doubles as the title. Offsets count from kNow, so -3600 and 1800 make a lecture that
// began an hour ago and has half an hour left.
ScheduleEventDTO lecture(const QString &number, qint64 startSecs, qint64 endSecs)
{
    ScheduleEventDTO event;
    event.courseNumber = number;
    event.title = number;
    event.start = kNow.addSecs(startSecs);
    event.end = kNow.addSecs(endSecs);
    return event;
}

using State = ScheduleTimeState;

} // namespace

class TestLectureTimeStates : public QObject
{
    Q_OBJECT
private slots:
    void boundaries_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<State>("state");
        // The end is exclusive: a lecture whose end equals the current time is over, while one
        // whose start equals it is already running.
        QTest::newRow("ends now") << qint64(-3600) << qint64(0) << State::pastState();
        QTest::newRow("starts now") << qint64(0) << qint64(3600) << State::inProgressState(0, 60);
        // Start and end both equal now; the end decides, so progress is not worked out as 0 / 0.
        QTest::newRow("zero length at its start") << qint64(0) << qint64(0) << State::pastState();
        QTest::newRow("halfway") << qint64(-1800) << qint64(1800) << State::inProgressState(0.5, 30);
        // Progress is elapsed over total time, 600 / (600 + 30). Minutes left are rounded up, so
        // 30 s and 60 s both give 1 and 61 s gives 2.
        QTest::newRow("30 s left") << qint64(-600) << qint64(30) << State::inProgressState(600.0 / 630.0, 1);
        QTest::newRow("60 s left") << qint64(-600) << qint64(60) << State::inProgressState(600.0 / 660.0, 1);
        QTest::newRow("61 s left") << qint64(-600) << qint64(61) << State::inProgressState(600.0 / 661.0, 2);
        // 5400 s is exactly 90 minutes and still gets a number; at 91 minutes the lecture is next
        // without one.
        QTest::newRow("5400 s ahead") << qint64(5400) << qint64(9000) << State::nextState(90);
        QTest::newRow("91 min ahead")
            << qint64(91 * 60) << qint64(200 * 60) << State::nextState(std::nullopt);
        QTest::newRow("30 s ahead") << qint64(30) << qint64(3600) << State::nextState(1);
    }
    void boundaries()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(State, state);
        const auto states = timeStates({ lecture(QStringLiteral("A"), start, end) }, kNow);
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.begin().value(), state);
    }

    void onlyTheFirstUpcomingIsNext()
    {
        // Running lectures (one overlapping an earlier one) and ended ones do not change which
        // lecture is next; of two at the same future time the first in the input is.
        const QList<ScheduleEventDTO> day { lecture(QStringLiteral("late"), 7200, 9000),
            lecture(QStringLiteral("twinA"), 3600, 5400), lecture(QStringLiteral("twinB"), 3600, 5400),
            lecture(QStringLiteral("long"), -3600, 1800), lecture(QStringLiteral("short"), -600, 600),
            lecture(QStringLiteral("over"), -7200, -3600) };
        const auto states = timeStates(day, kNow);
        // 3600 s is 60 minutes. The event listed first starts at 7200 s, so the start time decides
        // before the position in the input does.
        QCOMPARE(states.value(day[1].id()), State::nextState(60));
        QCOMPARE(states.value(day[2].id()), State::laterState());
        QCOMPARE(states.value(day[0].id()), State::laterState());
        QCOMPARE(states.value(day[3].id()).kind, State::Kind::inProgress);
        QCOMPARE(states.value(day[4].id()).kind, State::Kind::inProgress);
        QCOMPARE(states.value(day[5].id()), State::pastState());
        // Without a current time there is no state to give, so the map is empty rather than filled
        // with a default.
        QVERIFY(timeStates(day, std::nullopt).isEmpty());
        QVERIFY(timeStates({}, kNow).isEmpty());
    }

    // Random days: the map does not depend on the order the events come in, and at most one
    // lecture is next.
    void independentOfInputOrder()
    {
        // A fixed seed repeats the same days on each run, so a failure can be reproduced.
        QRandomGenerator random(122);
        for (int round = 0; round < 200; ++round) {
            QList<ScheduleEventDTO> day;
            const int count = 1 + int(random.bounded(8));
            for (int i = 0; i < count; ++i) {
                // Distinct starts, so every event has an id of its own.
                const qint64 start = qint64(i) * 1800 - 14400 + qint64(random.bounded(1700));
                // Starts fall in steps of 1800 s with less than 1700 s added, so neighbours are at
                // least 101 s apart; lengths run from 0 to 7199 s, so lectures may overlap.
                day.append(
                    lecture(QStringLiteral("C%1").arg(i), start, start + qint64(random.bounded(7200))));
            }
            const auto expected = timeStates(day, kNow);
            std::shuffle(day.begin(), day.end(), random);
            QCOMPARE(timeStates(day, kNow), expected);
            QVERIFY(std::count_if(expected.cbegin(), expected.cend(), [](const State &s) {
                return s.kind == State::Kind::next;
            }) <= 1);
        }
    }

    void shortTexts_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        // A zero part is left out unless nothing else remains: 60 shows no minutes, but 0 still
        // shows its minutes.
        QTest::newRow("0") << 0 << u"0\u00a0min"_qs;
        QTest::newRow("5") << 5 << u"5\u00a0min"_qs;
        QTest::newRow("59") << 59 << u"59\u00a0min"_qs;
        QTest::newRow("60") << 60 << u"1\u00a0h"_qs;
        QTest::newRow("125") << 125 << u"2\u00a0h\u00a05\u00a0min"_qs;
        QTest::newRow("180") << 180 << u"3\u00a0h"_qs;
        QTest::newRow("1440") << 1440 << u"24\u00a0h"_qs;
    }
    void shortTexts()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(shortDurationText(minutes), text);
    }

    void spokenTexts_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0 minutes";
        QTest::newRow("1") << 1 << "1 minute";
        QTest::newRow("45") << 45 << "45 minutes";
        QTest::newRow("60") << 60 << "1 hour";
        // Singular and plural are chosen for each unit on its own: 61 is 1 hour and 1 minute, 135
        // is 2 hours and 15 minutes.
        QTest::newRow("61") << 61 << "1 hour 1 minute";
        QTest::newRow("120") << 120 << "2 hours";
        QTest::newRow("135") << 135 << "2 hours 15 minutes";
    }
    void spokenTexts()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(spokenDurationText(minutes), text);
    }
};

QTEST_GUILESS_MAIN(TestLectureTimeStates)
#include "tst_lecturetimestates.moc"
