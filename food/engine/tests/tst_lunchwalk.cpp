// SPDX-License-Identifier: MIT
// Walking texts and the three walk rules, with the limits of their range.
#include "food/engine/lunchwalk.h"

#include <QtTest>

using namespace qvn;

// Checks walkText, which turns metres and seconds into a label, and the three rules that build a
// LunchWalk from minutes, from a distance or from two positions. Values that are not finite,
// negative or too large must give an empty text or no walk, never a number made from them. The
// label rows depend on the default locale, which is set before and put back after each run.
class TestLunchWalk : public QObject
{
    Q_OBJECT
private slots:
    // Numbers are written in the default locale's form: English here.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Qt Test calls this even after a failed check, so the English locale does not reach code that
    // runs later.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void texts_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("two minutes") << 140.0 << 110.0 << QStringLiteral("2 min walk · 140 m");
        QTest::newRow("at least one") << 50.0 << 10.0 << QStringLiteral("1 min walk · 50 m");
        QTest::newRow("zero seconds") << 0.0 << 0.0 << QStringLiteral("1 min walk · 0 m");
        // The metres are rounded before the unit is chosen: 999.6 becomes 1000 and is shown as 1.0
        // km, not as 1000 m.
        QTest::newRow("rounds up to a kilometre") << 999.6 << 600.0 << QStringLiteral("10 min walk · 1.0 km");
        QTest::newRow("stays in metres") << 999.4 << 600.0 << QStringLiteral("10 min walk · 999 m");
        QTest::newRow("one km") << 1000.0 << 30.0 << QStringLiteral("1 min walk · 1.0 km");
        QTest::newRow("km rounded") << 2349.0 << 1500.0 << QStringLiteral("25 min walk · 2.3 km");
        QTest::newRow("half minute away from zero") << 10.0 << 150.0 << QStringLiteral("3 min walk · 10 m");
        QTest::newRow("half metre away from zero") << 10.5 << 60.0 << QStringLiteral("1 min walk · 11 m");
        // The limit itself is still valid: 1e7 / 60 is 166,666.7, rounded to 166,667 minutes. The
        // commas come from the English locale.
        QTest::newRow("at the limit") << 1e7 << 1e7 << QStringLiteral("166,667 min walk · 10,000.0 km");
        QTest::newRow("above the limit") << 1e7 + 1 << 60.0 << QString();
        QTest::newRow("huge seconds") << 100.0 << 1e300 << QString();
        QTest::newRow("NaN") << qQNaN() << 60.0 << QString();
        QTest::newRow("+inf") << 100.0 << qInf() << QString();
        QTest::newRow("-inf") << -qInf() << 60.0 << QString();
        QTest::newRow("negative") << -1.0 << 60.0 << QString();
    }
    void texts()
    {
        QFETCH(double, metres);
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(walkText(metres, seconds), text);
    }

    void rules()
    {
        // Minutes only: 4 min at 1.2 m/s.
        QCOMPARE(lunchWalkFromMinutes(4, std::nullopt), (LunchWalk { 288, 240 }));
        // A known distance replaces the derived 4 × 60 × 1.2 = 288 m, while the time still comes
        // from the minutes.
        QCOMPARE(lunchWalkFromMinutes(4, 300.0), (LunchWalk { 300, 240 }));
        // Distance only: 650 m at 1.3 m/s.
        QCOMPARE(lunchWalkFromDistance(650, std::nullopt), (LunchWalk { 650, 500 }));
        // A known time replaces the derived 650 / 1.3 = 500 s.
        QCOMPARE(lunchWalkFromDistance(650, 420.0), (LunchWalk { 650, 420 }));
        // 1 km of straight line (along a meridian): 1250 m, about 962 s.
        const double degrees = 1000.0 / (12'742'000.0 / 2) * 180 / M_PI;
        const auto straight = lunchStraightWalk(8.5, 47.0, 8.5, 47.0 + degrees);
        QVERIFY(straight);
        QVERIFY(qAbs(straight->metres - 1250) < 1e-6);
        QCOMPARE(qRound(straight->seconds), 962);
    }

    void rangeLimits_data()
    {
        // The minutes and distance rules read a alone; for straight, a is the longitude and b the
        // latitude of the second point.
        QTest::addColumn<QString>("rule"); // minutes, distance, straight
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::newRow("minutes NaN") << "minutes" << qQNaN() << 0.0;
        QTest::newRow("minutes inf") << "minutes" << qInf() << 0.0;
        QTest::newRow("minutes -inf") << "minutes" << -qInf() << 0.0;
        QTest::newRow("minutes 1e300") << "minutes" << 1e300 << 0.0;
        QTest::newRow("minutes negative") << "minutes" << -1.0 << 0.0;
        QTest::newRow("distance NaN") << "distance" << qQNaN() << 0.0;
        QTest::newRow("distance 1e300") << "distance" << 1e300 << 0.0;
        QTest::newRow("distance -inf") << "distance" << -qInf() << 0.0;
        // Finite values can be refused as well: 91 and 181 lie just outside the valid degrees of
        // latitude and longitude.
        QTest::newRow("lat 91") << "straight" << 8.5 << 91.0;
        QTest::newRow("lon 181") << "straight" << 181.0 << 47.0;
        QTest::newRow("lat NaN") << "straight" << 8.5 << qQNaN();
        QTest::newRow("lon inf") << "straight" << qInf() << 47.0;
    }
    void rangeLimits()
    {
        QFETCH(QString, rule);
        QFETCH(double, a);
        QFETCH(double, b);
        std::optional<LunchWalk> walk;
        if (rule == u"minutes")
            walk = lunchWalkFromMinutes(a, std::nullopt);
        else if (rule == u"distance")
            walk = lunchWalkFromDistance(a, std::nullopt);
        else
            walk = lunchStraightWalk(8.5, 47.0, a, b);
        QVERIFY(!walk);
    }
};

QTEST_GUILESS_MAIN(TestLunchWalk)
#include "tst_lunchwalk.moc"
