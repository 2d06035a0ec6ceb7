// SPDX-License-Identifier: MIT
#include "guidance/circularema.h"
#include "guidance/guidereducer.h"
#include "guidance/guidetext.h"

#include <QtTest>
#include <limits>

using namespace qvn;

namespace {

// Table-driven checks of the guidance state machine, the distance and instruction texts, and the
// smoothing of angles in degrees. Each `_data` function fills rows that Qt Test hands one at a
// time to the function of the same name without the suffix, which fetches the columns by name and
// compares. The reducer table crosses nine states with nine events and derives the expected state
// from the starting one. `lc` sits in the starting states and `otherLc` in incoming progress, so a
// result shows whether a floor change was kept or replaced.
const GuideLevelChange lc("lift", QString("3"), 4.0);
const GuideLevelChange otherLc("stairs", QString("1"), 0.0);

// The flags may overlap, which lets the rows find out which of them wins when several are set.
RouteProgress progressWith(bool arrived, bool offRoute, bool levelChange)
{
    RouteProgress p;
    p.arrived = arrived;
    if (offRoute)
        p.offRouteSince = 1000.0;
    if (levelChange)
        p.levelChange = otherLc;
    return p;
}

// Labels rows and failure messages. A floor change shows only its kind and follow flag, so two
// that differ just in level or distance print the same text.
QString name(const GuideState &s)
{
    switch (s.kind()) {
    case GuideState::Kind::Guiding:
        return QString("guiding(%1)").arg(s.follow());
    case GuideState::Kind::FloorChange:
        return QString("floorChange(%1,%2)").arg(s.levelChange()->kind).arg(s.follow());
    case GuideState::Kind::OffRoute:
        return QString("offRoute(%1)").arg(s.follow());
    case GuideState::Kind::Overview:
        return "overview";
    case GuideState::Kind::Arrived:
        return "arrived";
    case GuideState::Kind::Ended:
        return "ended";
    }
    return "?";
}

} // namespace

class TstGuideReducer : public QObject
{
    Q_OBJECT

private slots:
    // Every event against every state (both follow values for the active ones).
    void transitions_data()
    {
        QTest::addColumn<GuideState>("state");
        QTest::addColumn<GuideEvent>("event");
        QTest::addColumn<GuideState>("expected");

        using S = GuideState;
        const S states[]
            = { S::guiding(true), S::guiding(false), S::floorChange(lc, true), S::floorChange(lc, false),
                  S::offRoute(true), S::offRoute(false), S::overview(), S::arrived(), S::ended() };
        const GuideEvent plain = GuideEvent::progressed(progressWith(false, false, false));
        // All three flags are set, so an arrived result proves that arrival outranks the other
        // two. `off` sets two flags in the same way, to rank leaving the route above a floor
        // change.
        const GuideEvent arrival = GuideEvent::progressed(progressWith(true, true, true));
        const GuideEvent off = GuideEvent::progressed(progressWith(false, true, true));
        const GuideEvent floor = GuideEvent::progressed(progressWith(false, false, true));

        for (const S &s : states) {
            const bool active = s.isActive();
            // Matters only for active states: each expected value that uses it stands behind a
            // check of `active`.
            const bool f = s.follow();
            auto row = [&](const char *event, const GuideEvent &e, const S &want) {
                QTest::addRow("%s + %s", qPrintable(name(s)), event) << s << e << want;
            };
            // Expected state when an event touches nothing but following: the kind stays, a floor
            // change keeps `lc` instead of losing it, and inactive states come back unchanged.
            auto withFollow = [&](bool follow) {
                if (!active)
                    return s;
                if (s.kind() == S::Kind::FloorChange)
                    return S::floorChange(lc, follow);
                return s.kind() == S::Kind::Guiding ? S::guiding(follow) : S::offRoute(follow);
            };
            // Progress without flags also ends a floor change or an off-route state, with the
            // follow choice carried over. Inactive states ignore progress altogether.
            row("progress plain", plain, active ? S::guiding(f) : s);
            row("progress arrived+off+floor", arrival, active ? S::arrived() : s);
            row("progress off+floor", off, active ? S::offRoute(f) : s);
            row("progress floor", floor, active ? S::floorChange(otherLc, f) : s);
            // Start revives even an ended state, while in an active one it only turns following
            // back on and keeps the kind.
            row("start", GuideEvent::start(), active ? withFollow(true) : S::guiding(true));
            row("userPanned", GuideEvent::userPanned(), withFollow(false));
            row("recenter", GuideEvent::recenter(), withFollow(true));
            // Ended is the one state a reroute cannot leave; arrived and overview both go back to
            // guiding with following on.
            row("rerouted", GuideEvent::rerouted(), s.kind() == S::Kind::Ended ? s : S::guiding(true));
            row("end", GuideEvent::end(), S::ended());
        }
    }

    void transitions()
    {
        QFETCH(GuideState, state);
        QFETCH(GuideEvent, event);
        QFETCH(GuideState, expected);
        const GuideState got = GuideReducer::reduce(state, event);
        // The message is built with `name` so that a failure shows both states in readable form.
        QVERIFY2(got == expected, qPrintable(name(got) + " != " + name(expected)));
    }

    void derivedFlags_data()
    {
        QTest::addColumn<GuideState>("state");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("following");
        QTest::addColumn<bool>("paused");
        // Paused means active but not following, so the inactive states below are neither
        // following nor paused.
        QTest::newRow("guiding follow") << GuideState::guiding(true) << true << true << false;
        QTest::newRow("floorChange still") << GuideState::floorChange(lc, false) << true << false << true;
        QTest::newRow("offRoute follow") << GuideState::offRoute(true) << true << true << false;
        QTest::newRow("overview") << GuideState::overview() << false << false << false;
        QTest::newRow("arrived") << GuideState::arrived() << false << false << false;
        QTest::newRow("ended") << GuideState::ended() << false << false << false;
    }

    void derivedFlags()
    {
        QFETCH(GuideState, state);
        QFETCH(bool, active);
        QFETCH(bool, following);
        QFETCH(bool, paused);
        QCOMPARE(state.isActive(), active);
        QCOMPARE(state.isFollowing(), following);
        QCOMPARE(state.isPaused(), paused);
    }

    void distanceWords_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("text");
        QTest::newRow("-4") << -4.0 << "now";
        QTest::newRow("2.9") << 2.9 << "now";
        // From 3 m up to 100 m the text goes in steps of 5 m: 3 / 5 = 0.6 rounds to 1, giving 5 m,
        // while 7.4 / 5 = 1.48 still gives 5 m.
        QTest::newRow("3") << 3.0 << "5 m";
        QTest::newRow("7.4") << 7.4 << "5 m";
        QTest::newRow("7.5") << 7.5 << "10 m";
        // 42.5 / 5 = 8.5 must round up to 9; rounding halves to even would give 40 m.
        QTest::newRow("42.5") << 42.5 << "45 m";
        QTest::newRow("97.6") << 97.6 << "100 m";
        QTest::newRow("99.9") << 99.9 << "100 m";
        QTest::newRow("104") << 104.0 << "100 m";
        QTest::newRow("105") << 105.0 << "110 m";
        QTest::newRow("994") << 994.0 << "990 m";
        // The unit follows the rounded value: 995 goes to 1000 in steps of 10 and so must not
        // appear as "1000 m".
        QTest::newRow("995 rounds to a kilometre") << 995.0 << "1.0 km";
        QTest::newRow("1000") << 1000.0 << "1.0 km";
        QTest::newRow("1250 rounds half away") << 1250.0 << "1.3 km";
        QTest::newRow("1249") << 1249.0 << "1.2 km";
        QTest::newRow("12345") << 12345.0 << "12.3 km";
        // Comparisons with NaN are false, so it passes the checks for smaller distances and ends
        // in the kilometre form.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "nan km";
    }

    void distanceWords()
    {
        QFETCH(double, metres);
        QFETCH(QString, text);
        QCOMPARE(GuideText::distance(metres), text);
    }

    void maneuver_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("comma space 120 space m") << "Turn left, 120 m"
                                                 << "Turn left";
        QTest::newRow("comma 120m") << "Turn left,120m"
                                    << "Turn left";
        // The comma is required, since here the distance is part of the instruction itself.
        QTest::newRow("no comma") << "Walk 120 m"
                                  << "Walk 120 m";
        QTest::newRow("something after m") << "Turn left, 120 m."
                                           << "Turn left, 120 m.";
        QTest::newRow("only the last distance") << "Go, 5 m, then left, 20 m"
                                                << "Go, 5 m, then left";
        QTest::newRow("plain") << "Take the lift"
                               << "Take the lift";
    }

    void maneuver()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(GuideText::maneuver(text), expected);
    }

    void circularEma()
    {
        CircularEMA ema(0.5);
        QCOMPARE(ema.update(350), 350.0);
        // The turn from 350 to 10 is +20, half of it is 10, and 350 + 10 = 360 wraps to 0. A plain
        // average would give 180.
        QCOMPARE(ema.update(10), 0.0); // across north, never through 180
        QCOMPARE(ema.update(20), 10.0);
        QCOMPARE(ema.update(std::numeric_limits<double>::quiet_NaN()), 10.0); // ignored
        ema.reset();
        QVERIFY(!ema.value);
        // After a reset the next sample is taken whole, only normalized. Blended with the old
        // value 10, it would give 320.
        QCOMPARE(ema.update(-90), 270.0);
    }

    void circularDiff_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("diff");
        // Differences lie above -180 and up to +180, so both directions of a half turn must give
        // the positive value.
        QTest::newRow("half turn is +180") << 0.0 << 180.0 << 180.0;
        QTest::newRow("half turn the other way too") << 180.0 << 0.0 << 180.0;
        QTest::newRow("across north") << 350.0 << 10.0 << 20.0;
        QTest::newRow("back across north") << 10.0 << 350.0 << -20.0;
        QTest::newRow("many turns") << 0.0 << 725.0 << 5.0;
    }

    void circularDiff()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, diff);
        QCOMPARE(CircularEMA::diff(from, to), diff);
        // Adding 360 to so small a negative number gives exactly 360 in a double, which must still
        // become 0 to stay below a full turn. These two checks do not depend on the row and repeat
        // for each.
        QCOMPARE(CircularEMA::normalize(-1e-20), 0.0);
        QCOMPARE(CircularEMA::normalize(-30), 330.0);
    }
};

// Runs without a GUI application, so no display is needed. The moc include after it is required
// because the `Q_OBJECT` class is defined in a source file.
QTEST_GUILESS_MAIN(TstGuideReducer)
#include "tst_guidereducer.moc"
