// SPDX-License-Identifier: MIT
// The camera placement screen over a hunt screen on a replayed rig, a synthetic camera and a
// scripted server: what showing and leaving hand the controller and the model, the cards
// through the steps, the review, a held submission, the verdicts and what closing the sheet
// clears; the known-door sheet's search, picks and empty texts.
#include "contribute/api/testsupport/recordingcontributeapi.h"
#include "core/waitfortask.h"
#include "hunt/beaconhuntscreen.h"
#include "hunt/beaconknownpointmodel.h"
#include "hunt/beaconplacescreen.h"
#include "hunt/tests/huntfloorfixture.h"
#include "platform/ar/syntheticarsession.h"
#include "platform/ar/unsupportedarsession.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/replay/sensorreplay.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qvn;
using namespace qvn::testing;

namespace {

QStringList texts(const QVariantList &rows, const char *key)
{
    QStringList out;
    for (const QVariant &row : rows)
        out.append(row.toMap().value(QString::fromLatin1(key)).toString());
    return out;
}

// A hunt screen whose camera is a synthetic session the test moves, in a world with a wall
// 2 m ahead of where the camera ends up.
struct PlaceScreenRig
{
    ReplayClock clock { 1000 };
    SensorReplay replay { *SensorTrace::parse("{\"type\":\"header\",\"t0\":1000}\n"), &clock };
    RecordingFeedback feedback;
    std::shared_ptr<test::RecordingContributeAPI> api = std::make_shared<test::RecordingContributeAPI>();
    std::shared_ptr<SyntheticCameraPose> camera
        = std::make_shared<SyntheticCameraPose>(SyntheticCameraPose { { 0, 1.35f, 0 }, 0, 0 });
    SyntheticArSession *session = nullptr;
    std::optional<PositionSnapshot> position;
    std::unique_ptr<BeaconHuntScreen> hunt;
    std::unique_ptr<BeaconPlaceScreen> place;

    explicit PlaceScreenRig(bool worldTracking = true, QList<SyntheticTrackingSpan> tracking = {})
    {
        api->otherwise = { R"({"items":[]})", 200 };
        api->clock = &clock;
        replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        BeaconHuntScreen::Services services { replay.locationManagerFactory(), replay.motionSensorsFactory(),
            &clock, &feedback, QStringLiteral("HG"), {}, {}, {}, {}, {}, {} };
        services.makeArSession = [this, worldTracking, tracking]() -> std::unique_ptr<ArSession> {
            if (!worldTracking)
                return std::make_unique<UnsupportedArSession>();
            SyntheticArScene scene;
            scene.tracking = tracking;
            scene.walls = { { { -50, -6 }, { 50, -6 } } };
            scene.track = [camera = camera](double) { return *camera; };
            auto made = std::make_unique<SyntheticArSession>(clock, std::move(scene));
            session = made.get();
            return made;
        };
        hunt = std::make_unique<BeaconHuntScreen>(services, nullptr);
        hunt->setEnvironment({ api, [this] { return position; } });
        BeaconHuntItemDTO item;
        item.key = QStringLiteral("1:1");
        item.levelId = kHuntLevel;
        hunt->controller()->select(item);
        place = std::make_unique<BeaconPlaceScreen>();
        place->setHunt(hunt.get());
    }
    ~PlaceScreenRig()
    {
        place.reset();
        hunt.reset();
    }

    BeaconPlaceModel &model() const { return *place->model(); }

    // Moves time in short slices, letting the camera's queue catch up after each.
    void step(double seconds = 0.1)
    {
        const double end = clock.now() + seconds;
        while (clock.now() < end) {
            clock.setNow(std::min(end, clock.now() + 0.05));
            if (session)
                session->drain();
            if (place->model())
                model().tracker().drainQueue();
            QCoreApplication::sendPostedEvents();
        }
    }
    // Stands the camera at the AR floor point (u, v) = (x, −z), looking along −z.
    void standAt(double u, double v)
    {
        camera->position = QVector3D(float(u), 1.35f, float(-v));
        step();
    }
    // Two doors 4 m apart, then the wall ahead under the crosshair.
    void anchorAndAim()
    {
        standAt(0, 0);
        model().anchorKnownPoint({ "HG E 04", huntAt(0, 0), {} });
        standAt(0, 4);
        model().anchorKnownPoint({ "HG E 05", huntAt(0, 4), {} });
        step(0.4);
    }
};

} // namespace

class TestBeaconPlaceScreen : public QObject
{
    Q_OBJECT
private slots:
    // Showing clears the placement peaks, hands over the camera's pose and runs the model;
    // leaving takes the pose source back and stops the camera.
    void showingAndLeaving()
    {
        PlaceScreenRig rig;
        QVERIFY(rig.hunt->target().value("cameraAvailable").toBool());
        rig.hunt->controller()->setArPose([] {
            return std::optional(ARAssistTracker::Pose { 0, 0, 0, 0, true, 0 });
        });
        rig.hunt->controller()->ingest({ { "1:1", -60 } });
        QVERIFY(rig.hunt->controller()->placePeakRssi());
        QVERIFY(!rig.place->model());
        rig.place->setShowing(true);
        QVERIFY(rig.place->model());
        QCOMPARE(rig.hunt->controller()->placePeakRssi(), std::nullopt);
        QVERIFY(rig.model().started());
        QCOMPARE(rig.model().levelId(), kHuntLevel); // no position: the beacon's floor
        rig.standAt(0, 0);
        rig.hunt->controller()->ingest({ { "1:1", -58 } });
        QVERIFY(rig.hunt->controller()->placePeak());
        QCOMPARE(rig.hunt->controller()->placePeak()->rssi, -58.0);

        rig.place->setShowing(false);
        QVERIFY(!rig.hunt->controller()->hasArPose());
        QVERIFY(!rig.model().started());
        // The camera stopped: no new frame, no new picture.
        QSignalSpy pictures(rig.place.get(), &BeaconPlaceScreen::pictureChanged);
        const double lastFrame = rig.session->currentFrame()->timestamp;
        rig.step(1);
        QCOMPARE(rig.session->currentFrame()->timestamp, lastFrame);
        QCOMPARE(pictures.size(), 0);
    }

    void noWorldTrackingNoCamera()
    {
        PlaceScreenRig rig(false);
        QVERIFY(!rig.hunt->target().value("cameraAvailable").toBool());
        rig.place->setShowing(true);
        QVERIFY(!rig.place->model());
    }

    // The floor is the position's when there is one.
    void floorOfThePosition()
    {
        PlaceScreenRig rig;
        rig.position = PositionSnapshot { "QHV.HG.1", 0, 0, 7.1, 51.1, 2 };
        rig.hunt->controller()->ingest({});
        rig.place->setShowing(true);
        QCOMPARE(rig.model().levelId(), QStringLiteral("QHV.HG.1"));
        QVERIFY(!rig.place->card().value("floorNotice").toBool());
    }

    // The cards through the steps: no anchor, one, the fit with a depth hit.
    void cardsThroughTheSteps()
    {
        PlaceScreenRig rig;
        rig.place->setShowing(true);
        rig.step(0.2);
        QCOMPARE(rig.place->top().value("title").toString(), QStringLiteral("Place 1:1"));
        QCOMPARE(rig.place->top().value("signalText").toString(), QStringLiteral("not heard"));
        QCOMPARE(rig.place->top().value("trackingText").toString(), QStringLiteral("tracking"));
        QCOMPARE(rig.place->top().value("lost").toBool(), true);
        QVERIFY(rig.place->card().value("instruction").toString().startsWith("Step 1 of 3"));
        QCOMPARE(texts(rig.place->card().value("chips").toList(), "label"),
            (QStringList { "Anchor 1", "Anchor 2" }));

        rig.standAt(0, 0);
        rig.model().anchorKnownPoint({ "HG E 04", huntAt(0, 0), {} });
        QVERIFY(rig.place->card().value("instruction").toString().endsWith("(last: HG E 04)."));
        QCOMPARE(texts(rig.place->card().value("chips").toList(), "label"),
            (QStringList { "HG E 04", "Anchor 2" }));
        QCOMPARE(rig.feedback.log().filter("notify").size(), 1);

        rig.standAt(0, 4);
        rig.model().anchorKnownPoint({ "HG E 05", huntAt(0, 4), {} });
        rig.step(0.4);
        const QVariantMap card = rig.place->card();
        QCOMPARE(card.value("instruction").toString(),
            QStringLiteral("Step 3 of 3 — crosshair on the beacon? Tap Place here."));
        QCOMPARE(card.value("badge").toString(), QStringLiteral("LiDAR 2.0 m"));
        QCOMPARE(card.value("tint").toString(), QStringLiteral("success"));
        QVERIFY(card.value("canPlace").toBool());
        QCOMPARE(card.value("extraAnchors").toString(), QString());
        rig.hunt->controller()->ingest({ { "1:1", -67.5 } });
        QCOMPARE(rig.place->top().value("signalText").toString(), QStringLiteral("-68 dBm"));
        QCOMPARE(rig.place->top().value("lost").toBool(), false);
    }

    // "Place here" opens the review with the marker over the hit; the answer is held so the
    // sending state can be seen; the verdict follows with its haptic.
    void reviewSubmitAndVerdict_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("awards");
        QTest::addColumn<QString>("haptic");
        QTest::newRow("placed") << QByteArray(
            R"({"valid":true,"points":[{"kind":"placement","key":"1:1","points":25}]})")
                                << 200 << "Placed!" << QStringList { "+25 · Placed 1:1" } << "notify success";
        QTest::newRow("confirmed") << QByteArray(
            R"({"valid":true,"beacon":{"key":"1:1","status":"confirmed"}})")
                                   << 200 << "Confirmed!" << QStringList {} << "notify success";
        QTest::newRow("rejected") << QByteArray(R"({"valid":false,"reason":"too_far"})") << 200
                                  << "Not counted" << QStringList {} << "notify error";
        QTest::newRow("failed") << QByteArray("down") << 503 << "Not counted" << QStringList {}
                                << "notify error";
    }
    void reviewSubmitAndVerdict()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QStringList, awards);
        QFETCH(QString, haptic);
        PlaceScreenRig rig;
        rig.place->setShowing(true);
        rig.anchorAndAim();
        rig.place->placeHere();
        QVERIFY(rig.place->sheetOpen());
        QVERIFY(rig.model().markerPlaced());
        QCOMPARE(rig.place->review().value("title").toString(), QStringLiteral("Place 1:1 here?"));
        QCOMPARE(texts(rig.place->review().value("rows").toList(), "label"),
            (QStringList { "Method", "Floor", "Height above floor", "Alignment" }));
        QCOMPARE(texts(rig.place->review().value("rows").toList(), "value").last(),
            QStringLiteral("60 % · 2 anchors"));
        rig.step(0.2);
        QVERIFY(rig.place->marker().value("shown").toBool());
        // The wall straight ahead: the marker sits at the image's centre.
        const ArIntrinsics k = rig.session->currentFrame()->intrinsics;
        QVERIFY(std::abs(rig.place->marker().value("x").toDouble() - k.cx) < 2);
        QVERIFY(std::abs(rig.place->marker().value("y").toDouble() - k.cy) < 2);

        rig.api->byPath.insert("/api/beacons/placements", { answer, status });
        rig.api->delayS = 1;
        auto sent = rig.place->send();
        QVERIFY(rig.place->sending());
        // While sending, nothing closes or resends the sheet.
        rig.place->retake();
        rig.place->dismissSheet();
        rig.place->submit();
        QVERIFY(rig.place->sheetOpen());
        QVERIFY(rig.model().markerPlaced());
        rig.step(2.5);
        waitForTask(std::move(sent));
        QVERIFY(!rig.place->sending());
        QCOMPARE(rig.api->to("/api/beacons/placements").size(), 1);
        QCOMPARE(rig.place->verdict().value("title").toString(), title);
        QCOMPARE(rig.place->verdict().value("awards").toStringList(), awards);
        QVERIFY(!rig.place->verdict().value("message").toString().isEmpty());
        QCOMPARE(rig.feedback.log().last(), haptic);
        QVERIFY(rig.place->sheetOpen());
    }

    // Retake, Try again and a swipe all close the sheet, drop a shown answer and hide the
    // marker: the next "Place here" opens on a review. Done closes the screen.
    void closingTheSheet_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answered");
        QTest::newRow("retake") << "retake" << false;
        QTest::newRow("swipe on the review") << "dismissSheet" << false;
        QTest::newRow("try again") << "tryAgain" << true;
        QTest::newRow("swipe on the verdict") << "dismissSheet" << true;
        QTest::newRow("done") << "done" << true;
    }
    void closingTheSheet()
    {
        QFETCH(QString, how);
        QFETCH(bool, answered);
        PlaceScreenRig rig;
        rig.place->setShowing(true);
        rig.anchorAndAim();
        rig.place->placeHere();
        if (answered) {
            rig.api->byPath.insert(
                "/api/beacons/placements", { R"({"valid":false,"reason":"too_far"})", 200 });
            waitForTask(rig.place->send());
            QVERIFY(rig.place->result());
        }
        QSignalSpy close(rig.place.get(), &BeaconPlaceScreen::closeRequested);
        QMetaObject::invokeMethod(rig.place.get(), how.toLatin1().constData());
        QVERIFY(!rig.place->sheetOpen());
        QVERIFY(!rig.place->result());
        QCOMPARE(close.size(), how == u"done" ? 1 : 0);
        if (how == u"done")
            return;
        QVERIFY(!rig.model().markerPlaced());
        rig.place->placeHere();
        QVERIFY(rig.place->sheetOpen());
        QVERIFY(rig.place->verdict().isEmpty());
        QVERIFY(!rig.place->review().isEmpty());
    }

    // Limited tracking changes the instruction and the signal line only: "Place here" stays.
    void limitedTrackingKeepsPlaceHere()
    {
        PlaceScreenRig rig(
            true, { { 1.5, 1e9, ArTrackingState::Limited, ArTrackingReason::ExcessiveMotion } });
        rig.place->setShowing(true);
        rig.anchorAndAim();
        QVERIFY(rig.place->card().value("instruction").toString().startsWith("Step 3 of 3"));
        rig.step(1.5);
        QCOMPARE(rig.model().trackingState(), rig.place->top().value("trackingText").toString());
        QVERIFY(rig.model().trackingState() != u"normal");
        QCOMPARE(rig.place->card().value("instruction").toString(),
            QStringLiteral("Move the phone slowly so the camera can start tracking."));
        QVERIFY(rig.place->card().value("canPlace").toBool());
        rig.place->placeHere();
        QVERIFY(rig.place->sheetOpen());
    }

    // Without a fit "Place here" does nothing.
    void placeHereWithoutAFit()
    {
        PlaceScreenRig rig;
        rig.place->setShowing(true);
        rig.standAt(0, 0);
        rig.step(0.4);
        QVERIFY(!rig.place->card().value("canPlace").toBool());
        rig.place->placeHere();
        QVERIFY(!rig.place->sheetOpen());
        QVERIFY(!rig.model().markerPlaced());
    }

    // The door sheet: its search once per showing, placeholders until it ends, the ten
    // nearest with their distances, the empty texts; a pick anchors (or leaves the note) and
    // closes, "Cancel" closes alone.
    void doorSheet()
    {
        PlaceScreenRig rig;
        rig.position = PositionSnapshot { kHuntLevel, 0, 0, huntAt(0, 0).lon, huntAt(0, 0).lat, 2 };
        rig.hunt->controller()->ingest({});
        rig.place->setShowing(true);
        // A floor of twelve rooms in a row, 3 m apart, their doors on y = 0.
        QList<QJsonObject> features;
        for (int i = 0; i < 12; ++i) {
            const double x = 3.0 * i - 1.5;
            const QString code = QStringLiteral("HG E %1").arg(10 + i);
            const NavRing ring { huntAt(x, 0), huntAt(x + 3, 0), huntAt(x + 3, 4), huntAt(x, 4),
                huntAt(x, 0) };
            features.append(geoJSONPolygonFeature(
                { NavPolygon { ring } }, { { "id", code }, { "code", code }, { "type_key", "office" } }));
            features.append(
                geoJSONLineFeature({ huntAt(x + 1.05, 0), huntAt(x + 1.95, 0) }, { { "kind", "door" } }));
        }
        rig.model().doors().setFeatures(
            kHuntLevel, NavFeature::parseCollection(geoJSONFeatureCollectionData(features)));

        BeaconKnownPointModel *sheet = rig.place->makeDoorSheet(rig.place.get());
        QSignalSpy done(sheet, &BeaconKnownPointModel::doneRequested);
        QVERIFY(!sheet->loading()); // nothing to wait for: the floor is at hand
        QCOMPARE(sheet->doors().size(), 10);
        QCOMPARE(sheet->doors().first().room, QStringLiteral("HG E 10"));
        QCOMPARE(sheet->doors().last().room, QStringLiteral("HG E 19"));
        QCOMPARE(texts(sheet->doorRows(), "distanceText").mid(0, 2), (QStringList { "~0 m", "~3 m" }));
        QCOMPARE(sheet->emptyText(), QString());

        // Not tracking yet: no anchor, the note, closed.
        sheet->pick(1);
        QCOMPARE(done.size(), 1);
        QVERIFY(rig.model().anchors().isEmpty());
        QCOMPARE(rig.model().note(), BeaconPlaceModel::notTrackingNote());

        rig.standAt(0, 0);
        sheet->pick(0);
        QCOMPARE(rig.model().anchors().size(), 1);
        sheet->cancel();
        QCOMPARE(done.size(), 3);
        QCOMPARE(rig.model().anchors().size(), 1);
    }

    void doorSheetEmptyTexts_data()
    {
        QTest::addColumn<bool>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("no position") << false << "No indoor position yet, so nearby doors can't be listed.";
        QTest::newRow("no doors near") << true << "No named doors found nearby on this floor.";
    }
    void doorSheetEmptyTexts()
    {
        QFETCH(bool, position);
        QFETCH(QString, text);
        PlaceScreenRig rig;
        if (position)
            rig.position = PositionSnapshot { kHuntLevel, 0, 0, huntAt(0, 0).lon, huntAt(0, 0).lat, 2 };
        rig.hunt->controller()->ingest({});
        rig.place->setShowing(true);
        BeaconKnownPointModel *sheet = rig.place->makeDoorSheet(rig.place.get());
        QVERIFY(!sheet->loading()); // nothing to wait for: the floor is at hand
        QVERIFY(sheet->doors().isEmpty());
        QCOMPARE(sheet->emptyText(), text);
    }
};

QTEST_MAIN(TestBeaconPlaceScreen)
#include "tst_beaconplacescreen.moc"
