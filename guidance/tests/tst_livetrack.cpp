// SPDX-License-Identifier: MIT
#include "guidance/livefloorfollower.h"
#include "guidance/livetrackreducer.h"

#include <QtTest>

using namespace qvn;

namespace {

using S = LiveTrackState;
using R = LiveTrackPauseReason;
using E = LiveTrackEvent;

} // namespace

// Checks the two parts of live tracking: a reducer that maps state, event and fix availability to
// the next state, and a follower that decides when an estimated floor replaces the shown one. The
// reducer keeps nothing between calls, so each row is a single call. The follower remembers a
// waiting candidate, so each of its rows is a script of timed calls on one object, where order
// matters.
class TstLiveTrack : public QObject
{
    Q_OBJECT

private slots:
    // 6 events × (off, live, paused with each of its 4 reasons) × hasFix.
    void transitions_data()
    {
        QTest::addColumn<LiveTrackState>("state");
        QTest::addColumn<LiveTrackEvent>("event");
        QTest::addColumn<bool>("hasFix");
        QTest::addColumn<LiveTrackState>("expected");

        // The names, the events and the four result arrays below share one index, so a new or
        // moved event must change at the same place in all of them, and the loop bound with it.
        const char *eventNames[]
            = { "locateTapped", "backToLive", "userGesture", "floorPicked", "routeStarted", "positionLost" };
        const E events[] = { E::LocateTapped, E::BackToLive, E::UserGesture, E::FloorPicked, E::RouteStarted,
            E::PositionLost };
        // Expected result for off and live, per event, with and without a fix.
        const S offWithFix[] = { S::live(), S::off(), S::off(), S::off(), S::off(), S::off() };
        // Without a fix even a tap on locate cannot leave off.
        const S offNoFix[] = { S::off(), S::off(), S::off(), S::off(), S::off(), S::off() };
        const S liveWithFix[] = { S::live(), S::live(), S::paused(R::UserMoved), S::paused(R::FloorPicked),
            S::paused(R::RouteStarted), S::paused(R::PositionLost) };
        // A tap without a fix turns live into a pause for lost position, whereas back-to-live
        // leaves it live.
        const S liveNoFix[] = { S::paused(R::PositionLost), S::live(), S::paused(R::UserMoved),
            S::paused(R::FloorPicked), S::paused(R::RouteStarted), S::paused(R::PositionLost) };
        // Gives 6 events × 2 fix values × 6 states = 72 rows.
        for (int e = 0; e < 6; ++e) {
            for (bool fix : { true, false }) {
                QTest::addRow("off + %s fix=%d", eventNames[e], fix)
                    << S::off() << events[e] << fix << (fix ? offWithFix[e] : offNoFix[e]);
                QTest::addRow("live + %s fix=%d", eventNames[e], fix)
                    << S::live() << events[e] << fix << (fix ? liveWithFix[e] : liveNoFix[e]);
                for (R r : { R::UserMoved, R::FloorPicked, R::RouteStarted, R::PositionLost }) {
                    const S paused = S::paused(r);
                    S want = paused; // a pause keeps its first reason …
                    // Resuming needs a fix. Without one the old reason stays, so a tap does not
                    // turn a floor-picked pause into a lost-position one.
                    if (events[e] == E::LocateTapped || events[e] == E::BackToLive)
                        want = fix ? S::live() : paused;
                    else if (events[e] == E::RouteStarted)
                        want = S::paused(R::RouteStarted); // … except for a route
                    QTest::addRow("paused(%d) + %s fix=%d", int(r), eventNames[e], fix)
                        << paused << events[e] << fix << want;
                }
            }
        }
    }

    void transitions()
    {
        QFETCH(LiveTrackState, state);
        QFETCH(LiveTrackEvent, event);
        QFETCH(bool, hasFix);
        QFETCH(LiveTrackState, expected);
        QVERIFY(LiveTrackReducer::reduce(state, event, hasFix) == expected);
    }

    void isLive()
    {
        QVERIFY(S::live().isLive());
        QVERIFY(!S::off().isLive());
        QVERIFY(!S::paused(R::UserMoved).isLive());
    }

    // update(shown, estimated, p, t) calls in order, with the floor each returns.
    void follower_data()
    {
        QTest::addColumn<QStringList>("script"); // "shown|estimate|p|t|result", "-" = none
        QTest::newRow("debounce 2.5 s") << QStringList { "E|F|-|0|-", "E|F|-|2.4|-", "E|F|-|2.5|F" };
        // The wait for G counts from its own first sight at 1: at 3.4 only 2.4 s have passed, at
        // 3.5 the full 2.5 s.
        QTest::newRow("another estimate restarts the wait")
            << QStringList { "E|F|-|0|-", "E|G|-|1|-", "E|G|-|3.4|-", "E|G|-|3.5|G" };
        QTest::newRow("confident switches at once") << QStringList { "E|F|0.95|0|F" };
        QTest::newRow("0.89 waits") << QStringList { "E|F|0.89|0|-", "E|F|0.89|1|-" };
        QTest::newRow("exactly 0.9 is confident") << QStringList { "E|F|0.9|0|F" };
        // With no floor on show there is nothing to protect from flicker, so the first estimate is
        // taken without waiting.
        QTest::newRow("nothing shown yet") << QStringList { "-|F|-|0|F" };
        // The gap at 1 drops F, and its wait restarts at 2. Had it still counted from 0, the call
        // at 4 would already switch; it is due at 2 + 2.5 = 4.5.
        QTest::newRow("no estimate clears")
            << QStringList { "E|F|-|0|-", "E|-|-|1|-", "E|F|-|2|-", "E|F|-|4|-", "E|F|-|4.5|F" };
        // At 3 the first sighting is 3 s old, so getting no floor there proves that the matching
        // estimate at 1 dropped the candidate.
        QTest::newRow("estimate equal to shown clears")
            << QStringList { "E|F|-|0|-", "E|E|-|1|-", "E|F|-|2|-", "E|F|-|3|-", "E|F|-|4.5|F" };
    }

    void follower()
    {
        QFETCH(QStringList, script);
        // One follower serves the whole script, since its waiting candidate must survive from line
        // to line.
        LiveFloorFollower follower;
        auto opt = [](const QString &s) { return s == "-" ? std::nullopt : std::optional<QString>(s); };
        for (const QString &line : script) {
            const QStringList f = line.split('|');
            const std::optional<double> p = f[2] == "-" ? std::nullopt : std::optional(f[2].toDouble());
            // The shown floor comes from the script and a returned floor is not fed back, so each
            // line must state what is on show.
            const auto got = follower.update(opt(f[0]), opt(f[1]), p, f[3].toDouble());
            QVERIFY2(got == opt(f[4]), qPrintable(line + " gave " + got.value_or("-")));
        }
        // This matters most after scripts that end still waiting, such as the 0.89 one, where a
        // candidate is left to clear.
        follower.reset();
        QVERIFY(!follower.candidate());
    }
};

QTEST_GUILESS_MAIN(TstLiveTrack)
#include "tst_livetrack.moc"
