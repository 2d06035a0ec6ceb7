// SPDX-License-Identifier: MIT
// The schedule tab's row, tile, heading and empty-day texts and colours.
#include "timetable/engine/scheduledayrules.h"
#include "timetable/engine/timetablecalendar.h"

#include <QTranslator>
#include <QtTest>

using namespace qvn;
using namespace qvn::timetable;

namespace {

using State = ScheduleTimeState;
// Compares the schedule tab's wording, colour names and day choices with fixed values, mostly
// through data tables. Dates are built as wall-clock times in the timetable's zone, so the
// machine's own zone does not matter to them. Expected durations are pieced together with this
// non-breaking space, since an ordinary space would look the same on screen but fail the
// comparison. The translation check differs from the others: it calls the rules while its table is
// being filled, because the bracketing translator is installed only for that time.
const QString nbsp(QChar(0x00A0));

// Left out, the hour and minute give midnight, the form in which a whole day is passed below.
QDateTime zurich(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), timetableTimeZone());
}

// Stands in for a translation of the schedule's texts: each one comes back in brackets, so a
// text that reached the screen without asking the translator shows plainly.
class BracketingTranslator final : public QTranslator
{
public:
    // Answers for one context only; the null string returned for others tells Qt to look further
    // and in the end use the source text.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "ScheduleDayRules") != 0)
            return {};
        return QLatin1Char('[') + QString::fromUtf8(source) + QLatin1Char(']');
    }
    // QTranslator reports itself empty until data is loaded, and installTranslator() returns false
    // for an empty translator, so the override is needed with no file behind it.
    bool isEmpty() const override { return false; }
};

} // namespace

class TestScheduleDayRules : public QObject
{
    Q_OBJECT
private slots:
    void status_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("spoken");
        // The minutes that count down in the text; 0 where the text has no countdown.
        QTest::addColumn<int>("rolling");
        QTest::addColumn<QString>("hint");
        const QString length = QStringLiteral("1") + nbsp + QStringLiteral("h") + nbsp + QStringLiteral("45")
            + nbsp + QStringLiteral("min");
        const QString opens = QStringLiteral("Opens details.");
        const QString nextHint = QStringLiteral("Your next lecture. Opens details.");
        QTest::newRow("next in 5 min")
            << State::nextState(5) << QStringLiteral("in 5") + nbsp + QStringLiteral("min") << "accentDeep"
            << "starts in 5 minutes" << 5 << nextHint;
        QTest::newRow("running, 12 min left")
            << State::inProgressState(0.8, 12) << QStringLiteral("12") + nbsp + QStringLiteral("min left")
            << "accentDeep"
            << "happening now, 12 minutes left" << 12 << opens;
        // 125 minutes are split into 2 h 5 min in the text, while the rolling number keeps the
        // total.
        QTest::newRow("running, 2 h 5 min left")
            << State::inProgressState(0.1, 125)
            << QStringLiteral("2") + nbsp + "h" + nbsp + "5" + nbsp + QStringLiteral("min left")
            << "accentDeep"
            << "happening now, 2 hours 5 minutes left" << 125 << opens;
        QTest::newRow("past") << State::pastState() << "Finished"
                              << "textTertiary"
                              << "finished" << 0 << opens;
        QTest::newRow("later") << State::laterState() << length << "textSecondary" << length << 0 << opens;
        // Without minutes the row reads like a later one, showing and speaking the lecture's
        // length; only the hint still tells that it is next.
        QTest::newRow("next 91 min away")
            << State::nextState(std::nullopt) << length << "textSecondary" << length << 0 << nextHint;
    }
    void status()
    {
        QFETCH(State, state);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QFETCH(QString, spoken);
        QFETCH(int, rolling);
        QFETCH(QString, hint);
        // Must spell the same length as status_data(), whose rows without a countdown expect to
        // get it back.
        const QString length = QStringLiteral("1") + nbsp + QStringLiteral("h") + nbsp + QStringLiteral("45")
            + nbsp + QStringLiteral("min");
        QCOMPARE(rowStatus(state, length), (RowStatus { text, colour, spoken, rolling }));
        QCOMPARE(rowHint(state), hint);
    }

    void colours_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("type");
        QTest::addColumn<RowCard>("card");
        QTest::newRow("running") << State::inProgressState(0.5, 30) << "accentDeep"
                                 << "accentDeep"
                                 << "textSecondary" << RowCard::running;
        // The start takes the accent only while a number of minutes is known; the next row has
        // none and looks like a later lecture.
        QTest::newRow("next with minutes") << State::nextState(20) << "accentDeep"
                                           << "textPrimary"
                                           << "textSecondary" << RowCard::plain;
        QTest::newRow("next without minutes") << State::nextState(std::nullopt) << "textPrimary"
                                              << "textPrimary"
                                              << "textSecondary" << RowCard::plain;
        QTest::newRow("later") << State::laterState() << "textPrimary"
                               << "textPrimary"
                               << "textSecondary" << RowCard::plain;
        QTest::newRow("past") << State::pastState() << "textTertiary"
                              << "textSecondary"
                              << "textTertiary" << RowCard::past;
    }
    void colours()
    {
        QFETCH(State, state);
        QFETCH(QString, start);
        QFETCH(QString, title);
        QFETCH(QString, type);
        QFETCH(RowCard, card);
        QCOMPARE(rowColours(state), (RowColours { start, title, type }));
        QCOMPARE(rowCard(state), card);
    }

    void tiles_data()
    {
        QTest::addColumn<bool>("today");
        QTest::addColumn<bool>("events");
        QTest::addColumn<QString>("label");
        QTest::newRow("plain") << false << false << "Tuesday 14 October";
        QTest::newRow("today") << true << false << "Tuesday 14 October, today";
        QTest::newRow("lectures") << false << true << "Tuesday 14 October, has lectures";
        // Both additions can apply at once; "today" comes before the lectures.
        QTest::newRow("both") << true << true << "Tuesday 14 October, today, has lectures";
    }
    void tiles()
    {
        QFETCH(bool, today);
        QFETCH(bool, events);
        QFETCH(QString, label);
        QCOMPARE(tileLabel(zurich(2025, 10, 14), today, events), label);
    }

    void heading_data()
    {
        QTest::addColumn<QDateTime>("selected");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        // Now: Wednesday 5 March 2025, 23:30 in Zurich (22:30 UTC).
        QTest::newRow("today") << zurich(2025, 3, 5) << "Today"
                               << "Wednesday, 5 March 2025";
        // Days other than today put the weekday in the title, so the subtitle drops it.
        QTest::newRow("another day") << zurich(2025, 3, 10) << "Monday"
                                     << "10 March 2025";
        // Midnight of 6 March in Zurich is 23:00 UTC on 5 March, the same UTC date as now;
        // comparing dates in UTC would give "Today" here.
        QTest::newRow("tomorrow in UTC is still today") << zurich(2025, 3, 6) << "Thursday"
                                                        << "6 March 2025";
    }
    void heading()
    {
        QFETCH(QDateTime, selected);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        // Midnight of the 6th is only 30 minutes ahead of now and midnight of the 5th is 23.5
        // hours behind, so the calendar date decides, not the distance.
        QCOMPARE(dayHeading(selected, zurich(2025, 3, 5, 23, 30)), (DayHeading { title, subtitle }));
        QCOMPARE(monthTitle(selected), QStringLiteral("March 2025"));
    }

    void emptyDays_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("next");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("action");
        QTest::addColumn<EmptyDayAction>("kind");
        // A later lecture adds a second line naming its day, and the button leads there.
        QTest::newRow("a later lecture")
            << std::optional(zurich(2025, 3, 6)) << false << "No lectures today.\nNext: Thursday 6 March."
            << "Show next lecture day" << EmptyDayAction::showNextDay;
        // With the demo in use, the demo is not offered again and the button adds courses instead.
        QTest::newRow("demo, nothing later") << std::optional<QDateTime>() << true << "No lectures today."
                                             << "Add courses" << EmptyDayAction::addCourses;
        QTest::newRow("nothing at all")
            << std::optional<QDateTime>() << false
            << "Nothing in your schedule yet.\nAdd your courses from + — or fill a "
               "week with example lectures to try it out."
            << "Use a demo timetable" << EmptyDayAction::useDemo;
    }
    void emptyDays()
    {
        QFETCH(std::optional<QDateTime>, next);
        QFETCH(bool, demo);
        QFETCH(QString, message);
        QFETCH(QString, action);
        QFETCH(EmptyDayAction, kind);
        QCOMPARE(emptyDay(next, demo), (EmptyDay { message, action, kind }));
    }

    void todayTargets_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("target");
        // The time of day is dropped: 14:00 becomes midnight of the same date.
        QTest::newRow("Wednesday") << zurich(2025, 3, 5, 14) << zurich(2025, 3, 5);
        // Weekends move on to the Monday after: 8 March is a Saturday, so the target is midnight
        // on the 10th.
        QTest::newRow("Saturday") << zurich(2025, 3, 8, 9) << zurich(2025, 3, 10);
        QTest::newRow("Sunday night") << zurich(2025, 3, 9, 23, 59) << zurich(2025, 3, 10);
    }
    void todayTargets()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, target);
        QCOMPARE(todayTarget(now), target);
    }

    void textsAskTheTranslator_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("translated");
        BracketingTranslator translator;
        // The rows below store finished strings, so the rules must run between this call and the
        // removal; the test function runs after the table is filled and only compares. Installing
        // needs the application object that QTEST_GUILESS_MAIN creates.
        QCoreApplication::installTranslator(&translator);
        const QDateTime tuesday = zurich(2025, 10, 14, 9);
        QTest::newRow("status") << rowStatus(State::pastState(), {}).text << "[Finished]";
        QTest::newRow("spoken") << rowStatus(State::nextState(5), {}).spoken << "[starts in 5 minutes]";
        QTest::newRow("hint") << rowHint(State::laterState()) << "[Opens details.]";
        // One pair of brackets around the whole label shows that it is translated as one sentence;
        // pieces translated apart would leave brackets inside it.
        QTest::newRow("tile") << tileLabel(tuesday, true, false) << "[Tuesday 14 October, today]";
        QTest::newRow("heading") << dayHeading(tuesday, tuesday).title << "[Today]";
        QTest::newRow("empty day") << emptyDay(std::nullopt, true).actionTitle << "[Add courses]";
        QTest::newRow("picker") << chooseDateLabel(tuesday) << "[Choose date, Tuesday 14 October]";
        // The translator is a local and the test below compares texts without brackets, so it has
        // to go before the function ends.
        QCoreApplication::removeTranslator(&translator);
    }
    void textsAskTheTranslator()
    {
        QFETCH(QString, shown);
        // QTEST compares with the current row's value in the column named here.
        QTEST(shown, "translated");
    }

    void sheetTimeAndTitleLabel()
    {
        ScheduleEventDTO event;
        event.title = QStringLiteral("Analysis I");
        event.start = zurich(2025, 10, 14, 8, 15);
        event.end = zurich(2025, 10, 14, 10, 0);
        // 08:15 to 10:00 is 105 minutes, i.e. 1 h 45 min; the day is named once for both times.
        QCOMPARE(lectureTimeText(event),
            QStringLiteral("Tuesday 14 October, 08:15–10:00 · 1") + nbsp + "h" + nbsp + "45" + nbsp + "min");
        QCOMPARE(chooseDateLabel(event.start), QStringLiteral("Choose date, Tuesday 14 October"));
    }
};

QTEST_GUILESS_MAIN(TestScheduleDayRules)
#include "tst_scheduledayrules.moc"
