// SPDX-License-Identifier: MIT
// Day labels of past lunches, with the present, the device zone and the locale pinned.
#include "food/grouplunchhistory.h"
#include "food/lunchdaylabel.h"
#include "platform/clock/manualclock.h"

#include <QtTest>

using namespace qvn;

namespace {

/// Wednesday 18 March 2026, 07:30 in Zurich and still Tuesday 17 March (23:30) in Los Angeles.
const QDateTime kNow = QDateTime(QDate(2026, 3, 18), QTime(6, 30), QTimeZone::utc());

// An empty string leaves the optional date unset, so the "no date" row tests a lunch without a
// date and not one whose date is an empty text.
FoodLunchDTO lunchOn(const QString &date)
{
    FoodLunchDTO lunch;
    lunch.id = QStringLiteral("l1");
    if (!date.isEmpty())
        lunch.date = date;
    return lunch;
}

} // namespace

// The label depends on four inputs: the lunch's date, the present, the zone and the locale. The
// tests pass or inject all of them, so the results do not change with the machine or the day they
// run on.
class TestLunchDayLabel : public QObject
{
    Q_OBJECT
private slots:
    // One instant is labelled in two zones whose calendars differ: at kNow it is the 18th in
    // Zurich and the 17th in Los Angeles. Noon in Zurich is 04:00 the same day in Los Angeles, so
    // the lunch's own date agrees and the difference comes from "today".
    void labels_data()
    {
        QTest::addColumn<QString>("date"); // at noon in Zurich; empty: no date
        QTest::addColumn<QString>("zurich"); // empty: no label
        QTest::addColumn<QString>("losAngeles");
        // In Los Angeles this lunch lies one day ahead, and a future day gets its date, not a
        // word.
        QTest::newRow("today") << "2026-03-18T12:00:00"
                               << "today"
                               << "18 Mar";
        QTest::newRow("yesterday") << "2026-03-17T12:00:00"
                                   << "yesterday"
                                   << "today";
        QTest::newRow("3 days ago") << "2026-03-15T12:00:00"
                                    << "Sun"
                                    << "Sun";
        QTest::newRow("6 days ago") << "2026-03-12T12:00:00"
                                    << "Thu"
                                    << "Thu";
        // Weekday names stop at six days, since a seventh would repeat today's name. From the 18th
        // the 11th is seven days back and shows as a date; from the 17th it is six and shows as
        // Wed.
        QTest::newRow("7 days ago") << "2026-03-11T12:00:00"
                                    << "11 Mar"
                                    << "Wed";
        QTest::newRow("tomorrow") << "2026-03-19T12:00:00"
                                  << "19 Mar"
                                  << "19 Mar";
        // A bare day must not be shifted between zones. Taken as midnight in Zurich it would be
        // the 15th in Los Angeles and read Sun there instead of yesterday.
        QTest::newRow("a day without time is that day everywhere") << "2026-03-16"
                                                                   << "Mon"
                                                                   << "yesterday";
        QTest::newRow("a day without time, today") << "2026-03-18"
                                                   << "today"
                                                   << "18 Mar";
        QTest::newRow("unreadable") << "18.03.2026"
                                    << ""
                                    << "";
        QTest::newRow("no date") << ""
                                 << ""
                                 << "";
    }
    void labels()
    {
        QFETCH(QString, date);
        QFETCH(QString, zurich);
        QFETCH(QString, losAngeles);
        const QLocale british(QLocale::English, QLocale::UnitedKingdom);
        const double now = kNow.toMSecsSinceEpoch() / 1000.0;
        // The table writes "no label" as an empty string, while the function returns nullopt; an
        // optional holding an empty string would not compare equal to that.
        const auto expect
            = [](const QString &label) { return label.isEmpty() ? std::nullopt : std::optional(label); };
        QCOMPARE(lunchDayLabel(lunchOn(date), now, QTimeZone("Europe/Zurich"), british), expect(zurich));
        QCOMPARE(
            lunchDayLabel(lunchOn(date), now, QTimeZone("America/Los_Angeles"), british), expect(losAngeles));
    }

    // The 11th is seven days before the 18th in Zurich, which forces the date form, where order,
    // punctuation and month name come from the locale.
    void dayAndMonthFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("label");
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "11 Mar";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "Mar 11";
        QTest::newRow("de_CH") << QLocale(QLocale::German, QLocale::Switzerland) << "11. März";
    }
    void dayAndMonthFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, label);
        const double now = kNow.toMSecsSinceEpoch() / 1000.0;
        QCOMPARE(lunchDayLabel(lunchOn("2026-03-11"), now, QTimeZone("Europe/Zurich"), locale),
            std::optional(label));
    }

    void historyTakesTheInjectedSource()
    {
        ManualClock clock(kNow.toMSecsSinceEpoch() / 1000.0);
        GroupLunchHistory history(
            GroupLunchHistory::DaySource { &clock, [] { return QTimeZone("America/Los_Angeles"); },
                [] { return QLocale(QLocale::English, QLocale::UnitedKingdom); } });
        QCOMPARE(history.dayLabel(lunchOn("2026-03-17T12:00:00")), std::optional<QString>("today"));
        // The same history object must read the clock again: 24 hours on it is the 18th, 23:30, in
        // Los Angeles, so the lunch of the 17th becomes yesterday.
        clock.advance(24 * 3600);
        QCOMPARE(history.dayLabel(lunchOn("2026-03-17T12:00:00")), std::optional<QString>("yesterday"));
    }

    void decidedLunchesNameACanteen()
    {
        const auto lunch = [](const char *id, std::optional<QString> name, bool result) {
            FoodLunchDTO l;
            l.id = QLatin1String(id);
            if (result)
                l.result = FoodLunchDTO::Result { std::nullopt, name, std::nullopt };
            return l;
        };
        // Besides the two named lunches, the list has one without a result, one whose result has
        // no name, and one whose name is present but empty. All three must be dropped, and the
        // order kept.
        const QList<FoodLunchDTO> all = { lunch("a", "Forum", true), lunch("b", std::nullopt, false),
            lunch("c", std::nullopt, true), lunch("d", QString(), true), lunch("e", "Linde", true) };
        QStringList kept;
        for (const FoodLunchDTO &l : GroupLunchHistory::decidedOnly(all))
            kept.append(l.id);
        QCOMPARE(kept, (QStringList { "a", "e" }));
    }
};

QTEST_GUILESS_MAIN(TestLunchDayLabel)
#include "tst_lunchdaylabel.moc"
