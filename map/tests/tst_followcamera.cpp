// SPDX-License-Identifier: MIT
// The follow camera's skip rule at its edges (5 mm, 0.05°, a turn across north), through a
// back end that records the camera steps. Off screen the smoothing snaps to each fix and
// bearing, so the steps see the scene's values exactly.
#include "map/followcamera.h"
#include "map/mapscene.h"
#include "platform/clock/manualclock.h"
#include "platform/frameticker/manualframeticker.h"

#include <QtTest>
#include <cmath>

using namespace qvn;

namespace {

const NavLonLat kStart { 7.4386, 46.9511 };

// Changes the latitude only, so the distance needs no cosine: 0.004 m is about 0.000000036°.
NavLonLat north(double metres)
{
    return { kStart.lon, kStart.lat + metres / 111132.0 };
}

// Reports a map that is laid out and idle but in no window, which is the off-screen case. Each
// camera step adds one bearing, so the list's size is the number of steps.
class Steps : public FollowCamera::BackEnd
{
public:
    QList<double> bearings;

    bool followHasMap() const override { return true; }
    bool followMapInWindow() const override { return false; }
    bool followMapAnimating() const override { return false; }
    bool followMapLaidOut() const override { return true; }
    void followGuidanceEnded() override { }
    void followShowMe(NavLonLat, std::optional<double>) override { }
    void followHideMe() override { }
    void followMeStale(bool) override { }
    void followMoveCamera(NavLonLat, double bearing, const NavFollow &, bool, bool) override
    {
        bearings.append(bearing);
    }
    void warnOnce(int, const char *) override { }
};

} // namespace

class TestFollowCamera : public QObject
{
    Q_OBJECT

private slots:
    // Each row changes either the position or the bearing, never both, so a step can be put down
    // to one limit.
    void smallMovesAndTurnsAreSkipped_data()
    {
        QTest::addColumn<double>("bearing");
        QTest::addColumn<double>("movedM");
        QTest::addColumn<double>("turnedDeg");
        QTest::addColumn<bool>("stepped");
        QTest::newRow("4 mm") << 90.0 << 0.004 << 0.0 << false;
        QTest::newRow("6 mm") << 90.0 << 0.006 << 0.0 << true;
        QTest::newRow("0.04°") << 90.0 << 0.0 << 0.04 << false;
        QTest::newRow("0.06°") << 90.0 << 0.0 << 0.06 << true;
        // 359.98° turned by 0.04° becomes 0.02°. Plain subtraction would give 359.96° and wrongly
        // count as a large turn; the short way round is still under the limit.
        QTest::newRow("0.04° across north") << 359.98 << 0.0 << 0.04 << false;
        QTest::newRow("0.06° back across north") << 0.02 << 0.0 << -0.06 << true;
    }
    void smallMovesAndTurnsAreSkipped()
    {
        QFETCH(double, bearing);
        QFETCH(double, movedM);
        QFETCH(double, turnedDeg);
        QFETCH(bool, stepped);
        ManualClock clock(1000);
        ManualFrameTicker ticker;
        QObject owner;
        Steps steps;
        FollowCamera camera(steps, clock, ticker, nullptr, &owner);
        MapScene scene;
        // Both follows carry this same id, so the second update is judged as an ordinary move and
        // not as a new recentre.
        const QUuid recenter = QUuid::createUuid();
        scene.setMe(NavMe { kStart, std::nullopt, 3, std::nullopt, 1000, false });
        scene.setFollow(NavFollow { bearing, 19, 0, recenter, {} });
        camera.update(scene);
        QCOMPARE(steps.bearings.size(), 1); // the recentre
        // The clock and the second position's time both go from 1000 to 1001.
        clock.advance(1);
        scene.setMe(NavMe { north(movedM), std::nullopt, 3, std::nullopt, 1001, false });
        // fmod keeps the sign of its first argument, so 360 is added first: 0.02 - 0.06 gives
        // 359.96 and not -0.04.
        const double turnedTo = std::fmod(bearing + turnedDeg + 360, 360);
        scene.setFollow(NavFollow { turnedTo, 19, 0, recenter, {} });
        camera.update(scene);
        // The count includes the recentre, so 2 means the small change moved the camera and 1 that
        // it was skipped.
        QCOMPARE(steps.bearings.size(), stepped ? 2 : 1);
    }
};

QTEST_MAIN(TestFollowCamera)
#include "tst_followcamera.moc"
