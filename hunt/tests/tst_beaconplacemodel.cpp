// SPDX-License-Identifier: MIT
// The camera placement model: the depth sample, the floor, the fit's quality on hand-made
// frames; plates, known doors, segments, the fit and the placement on a synthetic camera over
// a floor whose rooms are coded as their door signs read ("HG E 04").
#include "hunt/beaconplacemodel.h"
#include "hunt/tests/huntfloorfixture.h"
#include "platform/ar/syntheticarsession.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/textrecognition/fixturetextrecognizer.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <cmath>
#include <limits>

using namespace qvn;
using namespace qvn::testing;

namespace {

// Rooms 4 × 5 m side by side along y = 0, each with a door on its south wall at x + 2.
QList<NavFeature> signFloor()
{
    // Each ring repeats its first corner to close it, and id and code hold the same sign text with
    // its spaces. A plate must match that form to find its room: "HG E 05" is the rectangle from x
    // = 4 to x = 8.
    QList<QJsonObject> features;
    const QStringList codes { "HG E 04", "HG E 05", "HG E 06", "HG E 07" };
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const double x = 4.0 * double(i);
        const NavRing ring { huntAt(x, 0), huntAt(x + 4, 0), huntAt(x + 4, 5), huntAt(x, 5), huntAt(x, 0) };
        features.append(geoJSONPolygonFeature(
            { NavPolygon { ring } }, { { "id", codes[i] }, { "code", codes[i] }, { "type_key", "office" } }));
        features.append(
            geoJSONLineFeature({ huntAt(x + 1.55, 0), huntAt(x + 2.45, 0) }, { { "kind", "door" } }));
    }
    return NavFeature::parseCollection(geoJSONFeatureCollectionData(features));
}

NavLonLat doorOf(int index)
{
    return huntAt(4.0 * index + 2, 0);
}

// Pass std::nullopt for a reading that carries no confidence at all, which the model treats
// differently from a low one. The default of 0.9 is well above the gate, so tests about other
// rules are not refused by it.
PlateOCR::Reading plate(const QString &room, std::optional<double> confidence = 0.9)
{
    PlateOCR::Reading reading;
    reading.room = room;
    reading.confidence = confidence;
    return reading;
}

// A camera the test moves, in a world with one wall across −z far ahead.
struct PlaceModelRig
{
    // The rig builds the model but does not start it, so a test can attach signal spies or count
    // waiting timers first. The recognized lines are what the tracker's own reader finds in
    // pictures. Tests that call handlePlate directly leave them empty.
    explicit PlaceModelRig(SyntheticArScene scene = {}, std::optional<QString> level = kHuntLevel,
        QList<RecognizedLine> lines = {})
        : session(clock, withCamera(std::move(scene)))
        , model(BeaconPlaceModel::Services { &session, &clock, std::make_shared<FixtureTextRecognizer>(lines),
                    &feedback, [](const QString &, CancelToken) { return readyFeatures(signFloor()); },
                    QStringLiteral("HG"),
                    { QStringLiteral("KM"), QStringLiteral("HG"), QStringLiteral("KML") } },
              std::move(level))
    {
        model.setViewActive(true);
    }

    SyntheticArScene withCamera(SyntheticArScene scene)
    {
        // The lambda holds its own copy of the shared pointer, so the scene and the rig look at
        // the same pose. Writing to *camera moves the frames made afterwards, and the time
        // argument plays no part.
        scene.track = [camera = camera](double) { return *camera; };
        // The default wall lies at z = −40, so the crosshair has something to hit. A scene that
        // brings its own walls keeps them.
        if (scene.walls.isEmpty())
            scene.walls = { { { -50, -40 }, { 50, -40 } } };
        return scene;
    }

    // Moves time in short slices, letting the camera's queue catch up after each, so a probe
    // sees the frames made before it.
    void step(double seconds = 0.1)
    {
        // The order in the loop matters: the clock makes frames due, the session hands them on,
        // the tracker works through its queue, and then posted events reach the model. One big
        // jump would let probes run before the frames they should see. std::min stops the last
        // slice exactly at the end, so steps do not overshoot.
        const double end = clock.now() + seconds;
        while (clock.now() < end) {
            clock.advanceTo(std::min(end, clock.now() + 0.05));
            session.drain();
            model.tracker().drainQueue();
            QCoreApplication::sendPostedEvents();
        }
    }
    // Stands the camera at the AR floor point (u, v) = (x, −z), looking along −z.
    void standAt(double u, double v)
    {
        // The floor's v axis points along −z, hence the sign: standAt(0, 4) puts the camera at z =
        // −4. The height of 1.35 m is kept for every stand, and the step afterwards lets frames
        // with the new pose arrive before the test goes on to anchor something there.
        camera->position = QVector3D(float(u), 1.35f, float(-v));
        step();
    }

    // The members' order is part of the design. The session's initializer calls withCamera, which
    // reads camera, and the model takes pointers to clock, feedback and session, so all of these
    // must be declared before their users. Destruction runs backwards, so the model goes before
    // the things it points to.
    ManualClock clock { 2'000'000'000 };
    std::shared_ptr<SyntheticCameraPose> camera
        = std::make_shared<SyntheticCameraPose>(SyntheticCameraPose { { 0, 1.35f, 0 }, 0, 0 });
    RecordingFeedback feedback;
    SyntheticArSession session;
    BeaconPlaceModel model;
};

// Gives each anchor as its label and its source, such as "HG E 04/plate" or "HG E 05/known point",
// so one comparison checks the count, the order and how each anchor came about.
QStringList labels(const BeaconPlaceModel &model)
{
    QStringList out;
    for (const BeaconPlaceModel::Anchor &anchor : model.anchors())
        out.append(anchor.label + u'/' + anchor.source);
    return out;
}

// An upright camera at the origin looking along −z, with a 256 × 192 depth map of 2 m.
ArFrame depthFrame(const QList<float> &samples, const QList<int> &lowConfidence = {})
{
    // The principal point (960, 720) is the middle of the 1920 × 1440 image. The depth map is 7.5
    // times smaller each way, so the same ray falls on column 128, row 96.
    ArFrame frame;
    frame.imageSize = QSize(1920, 1440);
    frame.intrinsics = { 1536, 1536, 960, 720 };
    ArSceneDepth depth;
    depth.size = QSize(256, 192);
    depth.depth.assign(256 * 192, 2.0f);
    depth.confidence.assign(depth.depth.size(), 2);
    int i = 0;
    // Nine samples go in row by row, two pixels apart around the centre, so index 4 is the centre
    // itself and index 8 the lower right. A confidence of 0 marks the samples listed as low, and
    // all other pixels keep 2.
    for (const int row : { 94, 96, 98 }) {
        for (const int col : { 126, 128, 130 }) {
            depth.depth[size_t(row * 256 + col)] = samples[i];
            if (lowConfidence.contains(i))
                depth.confidence[size_t(row * 256 + col)] = 0;
            ++i;
        }
    }
    frame.depth = std::make_shared<const ArSceneDepth>(std::move(depth));
    return frame;
}

} // namespace

class TestBeaconPlaceModel : public QObject
{
    Q_OBJECT

private slots:
    // Samples must lie strictly between 0.15 and 5 m, and at least five must remain. In the first
    // row 0.15, 5, 0.1 and 7 drop out, leaving 1, 1.5, 2, 3, 4 with the median 2. Turning the 1.5
    // into NaN leaves four, so there is no point. Five low-confidence samples out of nine also
    // leave four.
    void depthSampleAtTheCentre_data()
    {
        QTest::addColumn<QList<float>>("samples");
        QTest::addColumn<QList<int>>("low");
        QTest::addColumn<float>("focal");
        QTest::addColumn<float>("expected"); // 0: none
        const float nan = std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("five valid take the third")
            << QList<float> { 0.15f, 5.0f, 0.1f, 7, 1, 2, 3, 4, 1.5f } << QList<int> {} << 1536.0f << 2.0f;
        QTest::newRow("four are not enough")
            << QList<float> { 0.15f, 5.0f, 0.1f, 7, 1, 2, 3, 4, nan } << QList<int> {} << 1536.0f << 0.0f;
        QTest::newRow("nine, the median")
            << QList<float> { 1.9f, 1.1f, 1.8f, 1.2f, 1.7f, 1.3f, 1.6f, 1.4f, 1.5f } << QList<int> {}
            << 1536.0f << 1.5f;
        QTest::newRow("low confidence left out")
            << QList<float> { 1, 1, 1, 1, 1, 1, 1, 1, 1 } << QList<int> { 0, 2, 4, 6, 8 } << 1536.0f << 0.0f;
        QTest::newRow("zero focal length")
            << QList<float> { 1, 1, 1, 1, 1, 1, 1, 1, 1 } << QList<int> {} << 0.0f << 0.0f;
    }
    void depthSampleAtTheCentre()
    {
        QFETCH(QList<float>, samples);
        QFETCH(QList<int>, low);
        QFETCH(float, focal);
        QFETCH(float, expected);
        ArFrame frame = depthFrame(samples, low);
        frame.intrinsics.fx = frame.intrinsics.fy = focal;
        const std::optional<QVector3D> point = BeaconPlaceModel::lidarPoint(frame, *frame.depth);
        // An expected value of 0 stands for no point, so the comparison checks presence and the
        // distance is checked only when there is a point. The ray through the image centre has no
        // sideways part, so the point must be (0, 0, −depth).
        QCOMPARE(point.has_value(), expected > 0);
        if (point)
            QVERIFY((*point - QVector3D(0, 0, -expected)).length() < 1e-5f);
    }

    // A plane counts as floor only within a range below the camera; otherwise the floor is taken
    // 1.35 m under it. With the camera at 0.7 and a plane at 0, that gives −0.65. In the third row
    // the plane at −0.5 is 2.0 m below the camera, still in range, and wins as the lowest of
    // three.
    void floorBelowTheCamera_data()
    {
        QTest::addColumn<float>("cameraY");
        QTest::addColumn<QList<float>>("planes");
        QTest::addColumn<double>("floor");
        QTest::newRow("0.7 m below ignored") << 0.7f << QList<float> { 0 } << double(0.7f) - 1.35;
        QTest::newRow("2.2 m below ignored") << 2.2f << QList<float> { 0 } << double(2.2f) - 1.35;
        QTest::newRow("the lowest in range") << 1.5f << QList<float> { 0.25f, -0.5f, 0.5f } << -0.5;
        QTest::newRow("no plane") << 1.5f << QList<float> {} << 0.15;
    }
    void floorBelowTheCamera()
    {
        QFETCH(float, cameraY);
        QFETCH(QList<float>, planes);
        QFETCH(double, floor);
        ArFrame frame;
        // Element 13 of the column-major 4 × 4 transform is the y part of the translation, so this
        // sets the camera's height and leaves the rest of the pose at its default.
        frame.transform[13] = cameraY;
        for (const float y : planes)
            frame.planes.append({ QStringLiteral("p"), { 0, y, 0 }, 2, 2 });
        QVERIFY(std::abs(BeaconPlaceModel::floorHeight(frame) - floor) < 1e-6);
    }

    // Two anchors give a fixed 0.6 even with an rms of 0, because so small a fit has little to
    // check itself against. From three on, the values follow 1 − rms / 2 with a lower limit of
    // 0.1: an rms of 0.5 gives 0.75, and an rms of 2 would give 0 but is held at 0.1.
    void qualityOfTheFit_data()
    {
        QTest::addColumn<int>("anchors");
        QTest::addColumn<double>("rms");
        QTest::addColumn<double>("quality");
        QTest::newRow("two anchors") << 2 << 0.0 << 0.6;
        QTest::newRow("rms 0.5") << 4 << 0.5 << 0.75;
        QTest::newRow("rms 2") << 3 << 2.0 << 0.1;
        QTest::newRow("rms 0") << 3 << 0.0 << 1.0;
    }
    void qualityOfTheFit()
    {
        QFETCH(int, anchors);
        QFETCH(double, rms);
        QFETCH(double, quality);
        ARMapAlignment fit;
        fit.anchors = anchors;
        fit.rmsM = rms;
        QCOMPARE(BeaconPlaceModel::alignmentQuality(fit), quality);
    }

    // The plate reader tries the level's building, the default and the campus's codes, longest
    // first; a level id without a building hints the default code.
    void plateReaderCodes_data()
    {
        // Codes of equal length keep the order level, default, campus, and a repeated code is
        // listed once: HG is both the default and a campus code here. Longest first matters
        // because KM is also the start of KMZ and KML, so trying it early could cut a longer code
        // short.
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("building of the level") << "QHV.KMZ.E"
                                               << "KMZ" << QStringList { "KMZ", "KML", "HG", "KM" };
        QTest::newRow("two parts: the default") << "QHV.E"
                                                << "HG" << QStringList { "KML", "HG", "KM" };
    }
    void plateReaderCodes()
    {
        QFETCH(QString, level);
        QFETCH(QString, hint);
        QFETCH(QStringList, codes);
        PlaceModelRig rig({}, level);
        rig.model.start();
        QCOMPARE(rig.model.tracker().ocrHint, hint);
        QCOMPARE(rig.model.tracker().ocrCodes, codes);
        QVERIFY(rig.model.tracker().ocrEnabled());
    }

    // The limit of 0.4 is inclusive, and a reading without confidence passes. NaN must be refused,
    // which needs care when changing the check: every ordered comparison with NaN is false, so a
    // test written as "below 0.4 is refused" would let it through.
    void plateConfidenceGate_data()
    {
        QTest::addColumn<QVariant>("confidence");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0.39") << QVariant(0.39) << false;
        QTest::newRow("0.4") << QVariant(0.4) << true;
        QTest::newRow("none") << QVariant() << true;
        QTest::newRow("not a number") << QVariant(std::nan("")) << false;
    }
    void plateConfidenceGate()
    {
        QFETCH(QVariant, confidence);
        QFETCH(bool, accepted);
        PlaceModelRig rig;
        rig.model.start();
        rig.standAt(0, 0);
        // An invalid QVariant means no confidence, while a valid one may still hold NaN. Checking
        // isValid keeps the two cases apart, since they have opposite results.
        rig.model.handlePlate(
            plate("HG E 04", confidence.isValid() ? std::optional(confidence.toDouble()) : std::nullopt),
            rig.clock.now());
        // A reading below the gate leaves no trace at all: no last plate, no anchor and no
        // feedback. An accepted one gives exactly one success notification.
        QCOMPARE(rig.model.lastPlate().has_value(), accepted);
        QCOMPARE(rig.model.anchors().size(), accepted ? 1 : 0);
        QCOMPARE(rig.feedback.log(), accepted ? QStringList { "notify success" } : QStringList {});
    }

    void limitedTrackingOnlyRemembersThePlate()
    {
        SyntheticArScene scene;
        // Tracking stays limited from 0 to 1000 s, longer than the test runs, so no frame with
        // normal tracking comes in between.
        scene.tracking = { { 0, 1000, ArTrackingState::Limited, ArTrackingReason::ExcessiveMotion } };
        PlaceModelRig rig(scene);
        rig.model.start();
        rig.standAt(0, 0);
        // The tracker does have a pose, so the refusals below come from the tracking state and not
        // from a missing position. The plate, read without the user asking, is refused silently,
        // but the known point, a deliberate act, is answered with a note.
        QVERIFY(rig.model.tracker().pose());
        rig.model.handlePlate(plate("HG E 04"), rig.clock.now());
        QVERIFY(rig.model.lastPlate() == QStringLiteral("HG E 04"));
        QVERIFY(rig.model.anchors().isEmpty());
        QVERIFY(!rig.model.note());
        rig.model.anchorKnownPoint({ "HG E 05", doorOf(1), 1.0 });
        QVERIFY(rig.model.anchors().isEmpty());
        QVERIFY(rig.model.note() == BeaconPlaceModel::notTrackingNote());
    }

    // A plate read by the tracker's own reader over a sign-form floor anchors at its door; a
    // plate of a room the floor lacks, or too far from the position, is refused with a note.
    void platesAgainstTheFloor_data()
    {
        // The distance limit is inclusive: 25 m still anchors and 25.01 m does not. Without a
        // position source the distance cannot be judged, and the plate is accepted if its room is
        // on the floor.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("metresAway"); // from the door of HG E 04; negative: no position
        QTest::addColumn<QString>("note"); // empty: anchored
        QTest::newRow("read by the camera") << "HG E 04" << -1.0 << "";
        QTest::newRow("25 m away") << "HG E 04" << 25.0 << "";
        QTest::newRow("25.01 m away")
            << "HG E 04" << 25.01 << "Read HG E 04, but it looks too far away. Try another plate.";
        QTest::newRow("not on the floor")
            << "HG E 41" << -1.0 << "Read HG E 41, but it's not on this floor's map.";
    }
    void platesAgainstTheFloor()
    {
        QFETCH(QString, text);
        QFETCH(double, metresAway);
        QFETCH(QString, note);
        PlaceModelRig rig({}, kHuntLevel, { { text, 0.9, QRectF(0.3, 0.45, 0.4, 0.1) } });
        if (metresAway >= 0) {
            // The position lies straight south of the door at (2, 0), so metresAway is the exact
            // distance to it, for example (2, −25).
            const NavLonLat p = huntAt(2, -metresAway);
            rig.model.setPositionSource([p] {
                return PositionSnapshot { kHuntLevel, 2, 0, p.lon, p.lat, 3 };
            });
        }
        rig.model.start();
        rig.standAt(0, 0);
        rig.step(1.2); // the reader looks at a picture once a second
        // Recognition runs on the global thread pool, outside the manual clock, so the test waits
        // for it in real time. Only then does sendPostedEvents bring the result back to this
        // thread; the other way round, it could still be on its way.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        // The last plate is remembered even when the floor refuses it, so the text can be shown
        // with the note.
        QVERIFY(rig.model.lastPlate() == text);
        QCOMPARE(rig.model.note().value_or(QString()), note);
        QCOMPARE(labels(rig.model), note.isEmpty() ? QStringList { text + "/plate" } : QStringList {});
    }

    // The same room twice gives one anchor; a loss of tracking starts afresh with a note.
    void roomsAnchorOncePerSegment()
    {
        SyntheticArScene scene;
        scene.tracking = { { 2.0, 2.2, ArTrackingState::NotAvailable, ArTrackingReason::None } };
        PlaceModelRig rig(scene);
        QSignalSpy notes(&rig.model, &BeaconPlaceModel::noteChanged);
        rig.model.start();
        rig.standAt(0, 0);
        rig.model.handlePlate(plate("HG E 04"), rig.clock.now());
        rig.standAt(3, 0);
        // The second spelling differs in case, separators and suffix but means the same room. The
        // camera has moved 3 m, so the distance rule cannot be what refuses it, and the repeat
        // passes without a note.
        rig.model.handlePlate(plate("hg-e-04 (Office)"), rig.clock.now());
        QCOMPARE(labels(rig.model), QStringList { "HG E 04/plate" });
        QCOMPARE(notes.count(), 0);

        // The two stands took 0.2 s, so this step ends at 2.4 s, after the loss from 2.0 to 2.2 s.
        // Anchors from before the loss belong to a camera world that no longer holds, so the model
        // and its aligner must both forget them. The room is then free to anchor again.
        rig.step(2.2); // through the loss and back to tracking
        QVERIFY(rig.model.anchors().isEmpty());
        QVERIFY(rig.model.aligner().anchors().empty());
        QVERIFY(rig.model.note() == BeaconPlaceModel::trackingLostNote());
        rig.model.handlePlate(plate("HG E 04"), rig.clock.now());
        QCOMPARE(labels(rig.model), QStringList { "HG E 04/plate" });
        QVERIFY(!rig.model.note());
    }

    // 0.9 m from the last anchor is too close and leaves the room free for a later reading.
    void anchorsNeedAMetreBetweenThem()
    {
        PlaceModelRig rig;
        rig.model.start();
        rig.standAt(0, 0);
        rig.model.handlePlate(plate("HG E 04"), rig.clock.now());
        rig.standAt(0.9, 0);
        rig.model.handlePlate(plate("HG E 05"), rig.clock.now());
        QVERIFY(rig.model.note() == BeaconPlaceModel::tooCloseNote());
        // The distance rule covers known points as well as plates, so the count stays at 1
        // although HG E 06 has not been used.
        rig.model.anchorKnownPoint({ "HG E 06", doorOf(2), 4.0 });
        QCOMPARE(rig.model.anchors().size(), 1);
        // Now 4 m from the first anchor, the same HG E 05 that was refused is accepted. A refused
        // plate must therefore not be recorded as used, and a successful anchor clears the old
        // note.
        rig.standAt(4, 0);
        rig.model.handlePlate(plate("HG E 05"), rig.clock.now());
        QCOMPARE(labels(rig.model), (QStringList { "HG E 04/plate", "HG E 05/plate" }));
        QVERIFY(!rig.model.note());
    }

    // Two metres is enough to keep both anchors but too short for a fit, because over a short
    // baseline a small position error turns the map a lot. Three metres is accepted.
    void fitNeedsABaseline_data()
    {
        QTest::addColumn<double>("apart");
        QTest::addColumn<bool>("aligned");
        QTest::newRow("2 m") << 2.0 << false;
        QTest::newRow("3 m") << 3.0 << true;
    }
    void fitNeedsABaseline()
    {
        QFETCH(double, apart);
        QFETCH(bool, aligned);
        PlaceModelRig rig;
        QSignalSpy canPlace(&rig.model, &BeaconPlaceModel::canPlaceChanged);
        rig.model.start();
        rig.standAt(0, 0);
        rig.model.anchorKnownPoint({ "HG E 04", doorOf(0), 1.0 });
        rig.standAt(apart, 0);
        // The map points are as far apart as the camera's two stands, so the fit is exact and the
        // rms is 0. The coordinates count here, not the label: for 3 m the point is (5, 0), while
        // the door of HG E 05 is at (6, 0).
        rig.model.anchorKnownPoint({ "HG E 05", huntAt(2 + apart, 0), 1.0 });
        rig.step(0.3);
        QCOMPARE(labels(rig.model), (QStringList { "HG E 04/known point", "HG E 05/known point" }));
        QCOMPARE(rig.model.alignment().has_value(), aligned);
        // The hit does not depend on the fit, so a missing fit alone keeps canPlace false. The
        // signal must come once, on the change, and not again at later probes.
        QVERIFY(rig.model.hit());
        QCOMPARE(rig.model.canPlace(), aligned);
        QCOMPARE(canPlace.count(), aligned ? 1 : 0);
        if (aligned) {
            QCOMPARE(rig.model.alignment()->anchors, 2);
            QCOMPARE(rig.model.alignment()->rmsM, 0.0);
        }
    }

    // A camera world turned and shifted against the map: two doors give the fit, the wall
    // under the crosshair lands where the map has it, to the centimetre.
    void placementRecoversTheMapPoint()
    {
        // toAR undoes the transform map = t + R(θ) · (u, v) by subtracting the shift and turning
        // back by θ. The door at (2, 0) becomes about (0.02, 1.80) and the one at (10, 0) about
        // (6.62, −2.71), still 8 m apart.
        const double theta = 0.6, tx = 3.0, ty = -1.5;
        const auto toAR = [&](double x, double y) {
            const double dx = x - tx, dy = y - ty;
            return std::pair { std::cos(theta) * dx + std::sin(theta) * dy,
                -std::sin(theta) * dx + std::cos(theta) * dy };
        };
        const auto [u0, v0] = toAR(2, 0);
        const auto [u1, v1] = toAR(10, 0);
        SyntheticArScene scene;
        // The wall is 2 m ahead of the second stand, which is inside the depth sample's range, so
        // the hit must come from LiDAR.
        const float wallZ = float(-v1) - 2;
        scene.walls = { { { -50, wallZ }, { 50, wallZ } } };
        PlaceModelRig rig(scene);
        rig.model.start();
        rig.standAt(u0, v0);
        rig.model.handlePlate(plate("HG E 04"), rig.clock.now());
        rig.standAt(u1, v1);
        rig.model.handlePlate(plate("HG E 06"), rig.clock.now());
        rig.step(0.3);
        QVERIFY(rig.model.canPlace());
        QCOMPARE(rig.model.hit()->method, BeaconPlacement::Method::arkitLidar);
        QVERIFY(std::abs(rig.model.hit()->rangeM - 2) < 0.01);

        BeaconPlaceModel::HuntContext hunt;
        hunt.sessionId = QStringLiteral("s1");
        const std::optional<BeaconPlacement> placed = rig.model.makePlacement("7:9", hunt);
        QVERIFY(placed);
        // This is the forward transform with v = −z, which flips the signs of the hz terms. The
        // hit is 2 m from the door at (10, 0) along the turned gaze, so it comes out near (8.87,
        // 1.65) on the map.
        const double hx = u1, hz = wallZ;
        const double mapX = tx + std::cos(theta) * hx + std::sin(theta) * hz;
        const double mapY = ty + std::sin(theta) * hx - std::cos(theta) * hz;
        const auto [x, y] = kHuntFrame.toXY(placed->lon, placed->lat);
        QVERIFY2(std::hypot(x - mapX, y - mapY) < 0.01,
            qPrintable(QString::number(std::hypot(x - mapX, y - mapY))));
        QVERIFY(std::abs(*placed->x - mapX) < 0.01 && std::abs(*placed->y - mapY) < 0.01);
        QVERIFY(std::abs(*placed->z - 1.35) < 0.01);
        QCOMPARE(placed->key, QStringLiteral("7:9"));
        QCOMPARE(placed->levelId, kHuntLevel);
        QVERIFY(placed->building == QStringLiteral("HG"));
        // With two anchors the quality is the fixed 0.6 and the rms is left out of the placement,
        // although the fit itself has one.
        QCOMPARE(placed->arAlignmentQuality, 0.6);
        QVERIFY(placed->arAnchorCount == 2);
        QVERIFY(!placed->alignmentRmsM);
        QVERIFY(placed->sessionId == QStringLiteral("s1"));
        // Making the placement also sets the marker at the hit, and hideMarker takes it away
        // again.
        QVERIFY(rig.model.markerPlaced());
        QVERIFY((rig.model.markerWorld() - rig.model.hit()->world).length() < 1e-6f);
        rig.model.hideMarker();
        QVERIFY(!rig.model.markerPlaced());
    }

    // The peak heard during this placement counts in the camera's world while its segment
    // lasts; otherwise the hunt's peak position on the same floor; else none.
    void distanceToThePeak_data()
    {
        // The camera peak at (3, −44) is 3 m and 4 m from the hit at (0, −40), which gives 5. It
        // wins although a snapshot on the same floor is there too. The second row falls back to
        // the snapshot at (0, 30) on the map.
        QTest::addColumn<int>("peakSegment"); // negative: no camera peak
        QTest::addColumn<QString>("snapshotLevel"); // empty: no snapshot
        QTest::addColumn<double>("distance"); // negative: none
        QTest::newRow("camera peak, same segment") << 0 << kHuntLevel << 5.0;
        QTest::newRow("camera peak of an earlier segment") << -2 << kHuntLevel << 10.05;
        QTest::newRow("snapshot on another floor") << -2 << "QHV.HG.1" << -1.0;
    }
    void distanceToThePeak()
    {
        QFETCH(int, peakSegment);
        QFETCH(QString, snapshotLevel);
        QFETCH(double, distance);
        PlaceModelRig rig;
        rig.model.start();
        rig.standAt(0, 0);
        // Both anchors have the same coordinates in the camera's floor plane and on the map, so
        // the fit neither turns nor shifts anything and the expected values can be read off
        // directly.
        rig.model.anchorKnownPoint({ "HG E 04", huntAt(0, 0), {} });
        rig.standAt(0, 4);
        rig.model.anchorKnownPoint({ "HG E 05", huntAt(0, 4), {} });
        rig.step(0.3);
        QVERIFY(rig.model.canPlace());
        // The hit: the far wall at z = −40 straight ahead, (0, 40) on the map.
        BeaconPlaceModel::HuntContext hunt;
        // A negative row still passes a camera peak, but one of segment 7 while the camera is in
        // segment 0. It must be ignored, because coordinates of different segments cannot be
        // compared.
        if (peakSegment >= 0)
            hunt.placePeak = ARAssistTracker::Pose { 3, 1.35, -44, peakSegment, true, 0 };
        else
            hunt.placePeak = ARAssistTracker::Pose { 3, 1.35, -44, 7, true, 0 };
        const NavLonLat peak = huntAt(0, 30);
        hunt.peakSnapshot = PositionSnapshot { snapshotLevel, 0, 30, peak.lon, peak.lat, 2 };
        // The peak heard during the placement, −61, is stored rather than the hunt's −70, even in
        // the rows where its position cannot be used.
        hunt.peakRssi = -70;
        hunt.placePeakRssi = -61;
        const std::optional<BeaconPlacement> placed = rig.model.makePlacement("1:2", hunt);
        QVERIFY(placed);
        QVERIFY(placed->peakRssi == -61.0);
        QCOMPARE(placed->distanceToPeakM.has_value(), distance >= 0);
        if (distance >= 0)
            QVERIFY2(std::abs(*placed->distanceToPeakM - distance) < 0.01,
                qPrintable(QString::number(*placed->distanceToPeakM)));
    }

    // A second start adds no second probe; stop leaves nothing waiting on the clock.
    void startTwiceKeepsOneProbe()
    {
        PlaceModelRig rig;
        // The count before the start is the reference instead of zero, so timers that other parts
        // of the rig may hold do not upset the test.
        const int idle = rig.clock.pending();
        rig.model.start();
        const int waiting = rig.clock.pending();
        QVERIFY(waiting > idle);
        rig.model.start();
        QCOMPARE(rig.clock.pending(), waiting);
        rig.model.stop();
        QCOMPARE(rig.clock.pending(), idle);
    }

    // The tracker's records go at every probe instead of piling up while the camera runs.
    void probesEmptyTheRecordBuffer()
    {
        PlaceModelRig rig;
        rig.model.start();
        rig.standAt(0, 0);
        // Three seconds of frames would all still be in the buffer if the probes did not empty it.
        // The bound of 10 leaves room for the poses recorded since the last probe.
        rig.step(3.0);
        auto streams = rig.model.buffer().drain();
        QVERIFY2(
            streams["arkit_pose"].size() <= 10, qPrintable(QString::number(streams["arkit_pose"].size())));
    }

    // Without a level there is no floor to look a plate up on, so plates fail with the usual note.
    // Known points bring their own coordinates and still give a fit and a hit, yet a placement
    // needs a level to belong to, so nothing is made and no marker appears.
    void noLevelNoPlacement()
    {
        PlaceModelRig rig({}, std::nullopt);
        rig.model.start();
        rig.standAt(0, 0);
        rig.model.handlePlate(plate("HG E 04"), rig.clock.now());
        QVERIFY(rig.model.note() == QStringLiteral("Read HG E 04, but it's not on this floor's map."));
        rig.model.anchorKnownPoint({ "HG E 04", doorOf(0), {} });
        rig.standAt(4, 0);
        rig.model.anchorKnownPoint({ "HG E 05", doorOf(1), {} });
        rig.step(0.3);
        QVERIFY(rig.model.alignment() && rig.model.hit());
        QVERIFY(!rig.model.canPlace());
        QVERIFY(!rig.model.makePlacement("1:2", {}));
        QVERIFY(!rig.model.markerPlaced());
    }
};

// The application object is needed for the posted events the rig delivers. The moc include has to
// follow because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestBeaconPlaceModel)
#include "tst_beaconplacemodel.moc"
