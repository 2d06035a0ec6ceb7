// SPDX-License-Identifier: MIT
// The map placement sheet's model: the placement built from a pin (building, level, distance
// to the peak), the height stepper, the first camera, and the submit journey on a hunt
// controller with a scripted server: a rejected answer, a moved pin, a valid answer whose
// "Done" closes without sending again, and a sheet closed while its answer is on the way.
#include "contribute/api/testsupport/recordingcontributeapi.h"
#include "hunt/beaconmanualplacemodel.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/replay/sensorreplay.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qvn;

namespace {

// The level decides whether a position and a peak can be compared, and the coordinates give the
// distance, so these three fields are enough here.
PositionSnapshot snapshot(const QString &level, double lat, double lon)
{
    PositionSnapshot p;
    p.levelId = level;
    p.lat = lat;
    p.lon = lon;
    return p;
}

// Passing no level makes an item whose placement must take its level from the user's position, or
// can't be built at all.
BeaconHuntItemDTO manualItem(std::optional<QString> level)
{
    BeaconHuntItemDTO i;
    i.key = QStringLiteral("4:1021");
    i.levelId = std::move(level);
    return i;
}

// The controller is declared last and so destroyed first: it holds pointers to the clock and
// feedback, and a callback that reads `position`.
struct ManualPlaceRig
{
    ReplayClock clock { 1000 };
    SensorReplay replay { *SensorTrace::parse("{\"type\":\"header\",\"t0\":1000}\n"), &clock };
    RecordingFeedback feedback;
    std::shared_ptr<test::RecordingContributeAPI> api = std::make_shared<test::RecordingContributeAPI>();
    std::optional<PositionSnapshot> position;
    std::unique_ptr<BeaconHuntController> hunt;

    ManualPlaceRig()
    {
        // Answers the list requests that a test doesn't script with an empty hunt.
        api->otherwise = { R"({"items":[]})", 200 };
        api->clock = &clock;
        replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        // The callback reads `position` through the rig each time it is called, so a test can set
        // or change it after construction. The rig must stay at its address for as long as the
        // controller lives.
        BeaconHuntController::Services services { api, replay.locationManagerFactory(),
            replay.motionSensorsFactory(), &clock, &feedback, QStringLiteral("HG"),
            [this] { return position; }, {} };
        hunt = std::make_unique<BeaconHuntController>(std::move(services));
    }
};

} // namespace

class TestBeaconManualPlaceModel : public QObject
{
    Q_OBJECT
private slots:
    void building_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<std::optional<QString>>("building");
        // Three parts name a building, here "B". Two parts, as in "B.3", leave no room for one, so
        // the building is absent and not guessed. A doubled dot must not yield an empty building
        // name.
        QTest::newRow("campus.B.3") << "campus.B.3" << std::optional<QString>("B");
        QTest::newRow("B.3") << "B.3" << std::optional<QString>();
        QTest::newRow("campus..B.3") << "campus..B.3" << std::optional<QString>("B");
    }
    void building()
    {
        QFETCH(QString, level);
        // No position is given, so the level comes from the item. The pin is latitude, then
        // longitude, and the height of 2.5 is passed on as z.
        const auto placement
            = manualPlacement({ 47, 8 }, 2.5, { manualItem(level), {}, {}, {}, "s" }, LocalFrame {});
        QVERIFY(placement);
        QCOMPARE(placement->levelId, level);
        QTEST(placement->building, "building");
        QCOMPARE(placement->method, BeaconPlacement::Method::manual);
        QCOMPARE(placement->z, std::optional(2.5));
        QCOMPARE(placement->sessionId, std::optional<QString>("s"));
    }

    void distanceToThePeak_data()
    {
        QTest::addColumn<std::optional<PositionSnapshot>>("position");
        QTest::addColumn<std::optional<PositionSnapshot>>("peak");
        QTest::addColumn<QString>("level");
        QTest::addColumn<std::optional<double>>("distance");
        // 0.001° of latitude is 111.132 m on the flat earth the server also uses.
        const auto here = snapshot("Q.L1", 47.001, 8);
        // The pin lies at latitude 47 on the position's level, Q.L1. The peak was heard on Q.L2,
        // so its coordinates are of no use and the distance runs to the position at 47.001.
        QTest::newRow("peak on another floor: to the position")
            << std::optional(here) << std::optional(snapshot("Q.L2", 47, 8)) << "Q.L1"
            << std::optional(111.132);
        // Here the peak shares the level, so it wins over the nearer position: 47.002 - 47 is
        // 0.002°, or 222.264 m.
        QTest::newRow("peak on this floor: to the peak")
            << std::optional(here) << std::optional(snapshot("Q.L1", 47.002, 8)) << "Q.L1"
            << std::optional(2 * 111.132);
        // With nothing to measure to, the distance is absent rather than 0, which would claim a
        // pin right on the peak.
        QTest::newRow("neither: absent, the beacon's level")
            << std::optional<PositionSnapshot>() << std::optional<PositionSnapshot>() << "Q.B.3"
            << std::optional<double>();
    }
    void distanceToThePeak()
    {
        QFETCH(std::optional<PositionSnapshot>, position);
        QFETCH(std::optional<PositionSnapshot>, peak);
        QFETCH(QString, level);
        QFETCH(std::optional<double>, distance);
        // The item's own level is Q.B.3, yet the first two rows expect Q.L1: the position's level
        // takes precedence when there is one.
        const ManualPlacementInputs inputs { manualItem("Q.B.3"), position, -60.0, peak, "s" };
        const auto placement = manualPlacement({ 47, 8 }, 1, inputs, LocalFrame {});
        QVERIFY(placement);
        QCOMPARE(placement->levelId, level);
        // Presence is compared first, so the value is read only when both sides have one.
        QCOMPARE(placement->distanceToPeakM.has_value(), distance.has_value());
        if (distance)
            QVERIFY2(qAbs(*placement->distanceToPeakM - *distance) < 1e-6,
                qPrintable(QString::number(*placement->distanceToPeakM)));
        // The signal strength is passed on even where the distance is absent.
        QCOMPARE(placement->peakRssi, std::optional(-60.0));
    }

    void noLevelNoPlacement()
    {
        // Neither the item nor a position supplies a level, so the result is empty and there is
        // nothing to submit.
        QVERIFY(!manualPlacement({ 47, 8 }, 1, { manualItem(std::nullopt), {}, {}, {}, "s" }, LocalFrame {}));
    }

    void camera()
    {
        auto hinted = manualItem(std::nullopt);
        // The hint takes longitude first, then latitude, the reverse of HuntCoordinate: 8.5, 47.5
        // becomes the centre 47.5, 8.5.
        hinted.hint = BeaconHintDTO { 8.5, 47.5, std::nullopt, std::nullopt };
        // Both a position and a hint are available, and the position wins. The hint is the second
        // choice, and with neither the camera is left on automatic.
        const auto onPosition = manualPlaceCamera(snapshot("Q.L1", 47, 8), hinted);
        QCOMPARE(onPosition.mode, HuntPlaceCamera::Mode::position);
        QCOMPARE(onPosition.centre, (HuntCoordinate { 47, 8 }));
        QCOMPARE(manualPlaceCamera(std::nullopt, hinted).centre, (HuntCoordinate { 47.5, 8.5 }));
        QCOMPARE(
            manualPlaceCamera(std::nullopt, manualItem(std::nullopt)).mode, HuntPlaceCamera::Mode::automatic);
    }

    void heightStepper()
    {
        // The stepper works without a controller, so null is enough for this test.
        BeaconManualPlaceModel model(nullptr, manualItem("Q.B.3"));
        QCOMPARE(model.heightText(), QString("2.5 m"));
        // Twenty presses are more than the way down from 2.5 m needs; the surplus must stop at 0.0
        // and not go negative.
        for (int i = 0; i < 20; ++i)
            model.lower();
        QCOMPARE(model.heightText(), QString("0.0 m"));
        QVERIFY(!model.canLower() && model.canRaise());
        // Starting from 0.0, the same number of presses reaches the 6.0 m ceiling, where raising
        // is switched off.
        for (int i = 0; i < 20; ++i)
            model.raise();
        QCOMPARE(model.heightText(), QString("6.0 m"));
        QVERIFY(!model.canRaise());
    }

    void rejectedThenMovedThenDone()
    {
        ManualPlaceRig rig;
        // Set before start() so that the controller's first position carries a level; the item has
        // none, and without it the placement couldn't be built.
        rig.position = snapshot("Q.HG.E", 47, 8);
        rig.hunt->start();
        rig.api->delayS = 1;
        rig.api->queue = { { R"({"valid":false,"reason":"too_far"})", 200 },
            { R"({"valid":true,"points":[{"kind":"placement","points":5}]})", 200 } };
        // The list and sightings get answers by path, so they don't use up the two queued ones,
        // which are meant for the placements in this order.
        rig.api->byPath.insert("/api/beacons/hunt", { R"({"items":[]})", 200 });
        rig.api->byPath.insert("/api/beacons/sightings", { R"({})", 200 });
        // The model gets a raw pointer to the controller. Declared after the rig, it is destroyed
        // before it.
        BeaconManualPlaceModel model(rig.hunt.get(), manualItem(std::nullopt));
        rig.clock.advance(1); // the controller's first position and list
        // A level is known by now, but without a pin there is no spot to send.
        QVERIFY(!model.canSubmit());
        model.setPin(47.0001, 8.0001);
        QVERIFY(model.canSubmit());
        model.submit();
        QVERIFY(model.sending());
        // While an answer is awaited, a second submit is barred, so one spot isn't posted twice.
        QVERIFY(!model.canSubmit());
        // Two seconds outlast the 1 s delay of the post.
        rig.clock.advance(2);
        QVERIFY(!model.sending());
        QVERIFY(!model.valid());
        QVERIFY(model.message().startsWith("The spot you tapped is far"));
        // A rejection leaves the sheet open for another try, so the button still submits.
        QCOMPARE(model.buttonText(), QString("Submit"));

        model.setPin(47.0002, 8.0002);
        QVERIFY(model.hasResult()); // a tap keeps the last answer
        model.submit();
        rig.clock.advance(2);
        QVERIFY(model.valid());
        QCOMPARE(model.buttonText(), QString("Done"));
        QCOMPARE(model.awardLines(), QStringList({ "+5 \u00b7 Placed a beacon" }));

        QSignalSpy closed(&model, &BeaconManualPlaceModel::closeRequested);
        // After a valid answer the same call asks the sheet to close instead of posting; the count
        // of two posts below proves it.
        model.submit();
        rig.clock.advance(2);
        QCOMPARE(closed.size(), 1);
        const auto posts = rig.api->to("/api/beacons/placements");
        QCOMPARE(posts.size(), 2);
        // The second post must carry the moved pin, not the rejected 47.0001.
        QCOMPARE(posts[1].json().value("lat").toDouble(), 47.0002);
        QCOMPARE(posts[1].json().value("method").toString(), QString("manual"));
        rig.hunt->stop();
        // Gives requests still on their way time to finish while the model and the rig exist.
        rig.clock.advance(2);
    }

    void anAnswerAfterClosingTouchesNothing()
    {
        ManualPlaceRig rig;
        rig.api->delayS = 1;
        rig.api->byPath.insert("/api/beacons/placements", { R"({"valid":true})", 200 });
        // Held by pointer so that the test can destroy it in the middle of a request. The item
        // brings its own level, since the rig has no position here.
        auto model = std::make_unique<BeaconManualPlaceModel>(rig.hunt.get(), manualItem("Q.HG.E"));
        model->setPin(47, 8);
        model->submit();
        model.reset(); // the sheet closes while the request runs
        // Covers the 1 s post and the 1 s list reload that follows it. The controller was never
        // started, so that reload can only stem from the verdict.
        rig.clock.advance(3);
        QCOMPARE(rig.api->to("/api/beacons/placements").size(), 1);
        // The controller still reloads its list after the verdict.
        QVERIFY(!rig.api->to("/api/beacons/hunt").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBeaconManualPlaceModel)
#include "tst_beaconmanualplacemodel.moc"
