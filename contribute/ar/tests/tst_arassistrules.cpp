// SPDX-License-Identifier: MIT
// The camera assistant's pure rules: tracking classes, the session configuration, the walked
// distance, wall measurement from depth maps and the records it writes.
#include "contribute/ar/arconfigurationrule.h"
#include "contribute/ar/arrecords.h"
#include "contribute/ar/trackingclass.h"
#include "contribute/ar/walkeddistance.h"
#include "contribute/ar/wallmeasurement.h"
#include "platform/ar/syntheticarsession.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace qvn;

namespace {

// A camera looking along −z with x across the image: one depth sample at column 4, row 4 of
// a 9×9 map, so its offset from the camera is exact: aside = 3·d/fx, ahead = d.
ArFrame oneSampleFrame(float fx)
{
    ArFrame frame;
    frame.transform = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    // The image has the size of the depth map, so a pixel has the same coordinates in both.
    frame.imageSize = QSize(9, 9);
    // The principal point is column 1, row 4: the sample at column 4 lies 3 pixels aside and at
    // the height of the camera.
    frame.intrinsics = { fx, fx, 1, 4 };
    return frame;
}

ArSceneDepth oneSample(float d)
{
    ArSceneDepth depth;
    depth.size = QSize(9, 9);
    // The value fills the whole map; which cell is sampled affects just the offset, not the depth.
    depth.depth.assign(81, d);
    return depth;
}

} // namespace

// Slots ending in `_data` fill a table, and the slot of the same name without that ending runs
// once per row, fetching the columns by name. A renamed column must therefore change in both
// places.
class TestArAssistRules : public QObject
{
    Q_OBJECT

private slots:
    void classification_data()
    {
        QTest::addColumn<ArTrackingState>("state");
        QTest::addColumn<ArTrackingReason>("reason");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("reasonCode");
        QTest::addColumn<QString>("text");
        using S = ArTrackingState;
        using R = ArTrackingReason;
        QTest::newRow("not available") << S::NotAvailable << R::None << 0 << 0 << "lost";
        QTest::newRow("initializing") << S::Limited << R::Initializing << 1 << 1 << "initializing";
        QTest::newRow("excessive motion") << S::Limited << R::ExcessiveMotion << 1 << 2 << "fast motion";
        QTest::newRow("insufficient features")
            << S::Limited << R::InsufficientFeatures << 1 << 3 << "too few features";
        QTest::newRow("relocalizing") << S::Limited << R::Relocalizing << 1 << 4 << "relocalizing";
        // Shares its text with relocalizing but has reason code 9 instead of 4, so the records can
        // still tell the two apart.
        QTest::newRow("other") << S::Limited << R::Other << 1 << 9 << "relocalizing";
        QTest::newRow("normal") << S::Normal << R::None << 2 << 0 << "normal";
    }
    void classification()
    {
        QFETCH(ArTrackingState, state);
        QFETCH(ArTrackingReason, reason);
        QFETCH(int, code);
        QFETCH(int, reasonCode);
        QFETCH(QString, text);
        const TrackingClass c = classifyTracking(state, reason);
        QCOMPARE(c.state, code);
        QCOMPARE(c.reason, reasonCode);
        QCOMPARE(c.text, text);
    }

    void configuration()
    {
        // The areas fall from 2,764,800 to 307,200 pixels, and the last two formats tie, so this
        // list checks both the size rule and the choice between equals.
        const QList<QSize> formats { { 1920, 1440 }, { 1280, 720 }, { 960, 960 }, { 640, 480 },
            { 480, 640 } };
        const ArConfiguration plain = makeArConfiguration(formats, false, false);
        QCOMPARE(plain.videoFormat, QSize(640, 480)); // smallest area, the earlier of equals
        QVERIFY(!plain.horizontalPlanes && !plain.sceneDepth && plain.gravityAlignment && plain.autofocus);
        const ArConfiguration overlay = makeArConfiguration(formats, true, true);
        QVERIFY(overlay.videoFormat.isEmpty()); // the default format
        QVERIFY(overlay.horizontalPlanes && overlay.sceneDepth);
    }

    void walkedSteps_data()
    {
        QTest::addColumn<QList<float>>("xs"); // positions along x, one per normally tracked frame
        QTest::addColumn<bool>("breakBeforeLast");
        QTest::addColumn<double>("walked");
        // The three rows set the limit for one step: 0.99 m is added, while 1.0 m is not. In the
        // last row the 0.4 m after the break is left out, because 0.9 becomes a new starting
        // point.
        QTest::newRow("0.99 m counts") << QList<float> { 0, 0.99f } << false << 0.99;
        QTest::newRow("1.0 m is a jump") << QList<float> { 0, 0.5f, 1.5f } << false << 0.5;
        QTest::newRow("a break starts afresh") << QList<float> { 0, 0.5f, 0.9f } << true << 0.5;
    }
    void walkedSteps()
    {
        QFETCH(QList<float>, xs);
        QFETCH(bool, breakBeforeLast);
        QFETCH(double, walked);
        WalkedDistance distance;
        for (qsizetype i = 0; i < xs.size(); ++i) {
            // Puts the break between the last two positions, so the final step has no predecessor
            // to measure from.
            if (breakBeforeLast && i == xs.size() - 1)
                distance.breakTrack();
            distance.add(xs[i], 0);
        }
        // The positions are floats, and 0.99f differs from 0.99 by about 1e-8, hence the
        // tolerance.
        QVERIFY(std::abs(distance.walked() - walked) < 1e-6);
    }

    void lowerDecile_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("expected"); // -1: none
        // Five values are too few for a result and six are enough. The expected numbers fit index
        // count / 10 of the sorted values: 9 gives index 0, the value 1, and 20 gives index 2, the
        // value 3.
        QTest::newRow("5") << 5 << -1.0;
        QTest::newRow("6") << 6 << 1.0;
        QTest::newRow("9") << 9 << 1.0;
        QTest::newRow("20") << 20 << 3.0;
    }
    void lowerDecile()
    {
        QFETCH(int, count);
        QFETCH(double, expected);
        std::vector<float> values;
        for (int i = count; i >= 1; --i)
            values.push_back(float(i)); // descending, so the rule must sort
        // The qualified name is needed because this slot, also called `lowerDecile`, hides the
        // function inside the class.
        const std::optional<double> result = qvn::lowerDecile(values);
        // −1 can stand for no result since the values start at 1.
        QCOMPARE(result.value_or(-1), expected);
    }

    void wallsInCorridor_data()
    {
        QTest::addColumn<float>("yaw");
        QTest::addColumn<float>("pitch");
        QTest::addColumn<double>("left"); // -1: none
        QTest::addColumn<double>("right");
        // Left and right are relative to the camera, so turning by π swaps 0.9 and 1.1 while their
        // sum stays 2.0 m. At a pitch of 1.45 rad, about 83°, no measurement at all is expected.
        QTest::newRow("down the corridor") << 0.0f << -0.1f << 0.9 << 1.1;
        QTest::newRow("turned back") << float(M_PI) << 0.0f << 1.1 << 0.9;
        QTest::newRow("looking up") << 0.0f << 1.45f << -1.0 << -1.0;
    }
    void wallsInCorridor()
    {
        QFETCH(float, yaw);
        QFETCH(float, pitch);
        QFETCH(double, left);
        QFETCH(double, right);
        SyntheticArScene scene = SyntheticArScene::corridorWalk();
        // A fixed pose replaces the walk, so the time passed to `frameAt` does not move the
        // camera.
        scene.track = [&](double) { return SyntheticCameraPose { { 0, 1.4f, -10 }, yaw, pitch }; };
        ArConfiguration configuration;
        // Depth must be requested here, because `frame.depth` is dereferenced below.
        configuration.sceneDepth = true;
        const ArFrame frame = SyntheticArSession::frameAt(
            std::make_shared<const SyntheticArScene>(scene), 0, 1000, configuration);
        const std::optional<WallMeasurement> walls = measureWalls(frame, *frame.depth);
        if (left < 0) {
            QVERIFY(!walls);
            return;
        }
        QVERIFY(walls);
        // The side is tested before it is dereferenced; on failure the message shows the measured
        // metres, or −1 for a missing side.
        QVERIFY2(walls->left && std::abs(*walls->left - left) < 0.05,
            qPrintable(QString::number(walls->left.value_or(-1))));
        QVERIFY2(walls->right && std::abs(*walls->right - right) < 0.05,
            qPrintable(QString::number(walls->right.value_or(-1))));
    }

    void sampleBounds_data()
    {
        QTest::addColumn<float>("fx"); // aside = 3·d/fx
        QTest::addColumn<float>("depth");
        QTest::addColumn<int>("used");
        // Aside, 3·1/10 = 0.3 m is too near and 3·1/8 = 0.375 m counts. Ahead, 0.3 m is too near
        // and 3.0 m too far, though their offsets aside, 0.9 m and 1.125 m, are beyond the near
        // limit. 2.5 m ahead with 0.469 m aside counts.
        QTest::newRow("0.3 m aside") << 10.0f << 1.0f << 0;
        QTest::newRow("0.375 m aside") << 8.0f << 1.0f << 1;
        QTest::newRow("0.3 m ahead") << 1.0f << 0.3f << 0;
        QTest::newRow("3.0 m ahead") << 8.0f << 3.0f << 0;
        QTest::newRow("2.5 m ahead") << 16.0f << 2.5f << 1;
        QTest::newRow("not finite") << 8.0f << std::numeric_limits<float>::quiet_NaN() << 0;
        QTest::newRow("infinite") << 8.0f << std::numeric_limits<float>::infinity() << 0;
    }
    void sampleBounds()
    {
        QFETCH(float, fx);
        QFETCH(float, depth);
        QFETCH(int, used);
        const auto walls = measureWalls(oneSampleFrame(fx), oneSample(depth));
        // A sound frame gives a measurement even if no sample counts; the rejection then shows as
        // zero counts, unlike the frames in `brokenFrames`.
        QVERIFY(walls);
        QCOMPARE(walls->leftCount + walls->rightCount, used);
    }

    void brokenFrames_data()
    {
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<float>("fx");
        QTest::addColumn<QSize>("depthSize");
        QTest::newRow("zero image") << QSize(0, 0) << 8.0f << QSize(9, 9);
        QTest::newRow("zero focal length") << QSize(9, 9) << 0.0f << QSize(9, 9);
        QTest::newRow("infinite focal length")
            << QSize(9, 9) << std::numeric_limits<float>::infinity() << QSize(9, 9);
    }
    void brokenFrames()
    {
        QFETCH(QSize, imageSize);
        QFETCH(float, fx);
        QFETCH(QSize, depthSize);
        ArFrame frame = oneSampleFrame(fx);
        frame.imageSize = imageSize;
        // With a depth of 1 and a focal length of 8 this sample would count, as in `sampleBounds`,
        // so an empty result comes from the broken value in the row.
        ArSceneDepth depth = oneSample(1);
        depth.size = depthSize;
        QVERIFY(!measureWalls(frame, depth));
    }

    void records()
    {
        WallMeasurement walls;
        walls.right = 1.2349;
        walls.leftCount = 3;
        walls.rightCount = 7;
        // Comparing the dumped text also fixes the number types and the order. The unset left side
        // becomes null, and the half in 1.0005 goes up to 1.001.
        QCOMPARE(arWallsRecord(1.0005, walls).dump(), std::string("[1.001,null,1.23,3,7]"));
        // No rotation, so the quaternion is 0, 0, 0, 1; elements 12 to 14 put the camera at
        // 1.2345, 0, −2.
        const std::array<float, 16> identity { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.2345f, 0, -2, 1 };
        QCOMPARE(
            arPoseRecord(5, identity, classifyTracking(ArTrackingState::Limited, ArTrackingReason::Other), 2)
                .dump(),
            std::string("[5.0,1.235,0.0,-2.0,0.0,0.0,0.0,1.0,1,9,2]"));
        // An empty detail stays as an empty string, so the record keeps its three elements.
        QCOMPARE(arEventRecord(2.0005, "arkit_stop", QString()).dump(),
            std::string("[2.001,\"arkit_stop\",\"\"]"));
    }
};

// These rules need no display, so a core application is enough. The moc include below belongs to
// the `Q_OBJECT` class defined in this source file.
QTEST_GUILESS_MAIN(TestArAssistRules)
#include "tst_arassistrules.moc"
