// SPDX-License-Identifier: MIT
// The sample floor through the system map back end, drawn with OpenGL: rooms, the route with its
// casing, a dashed dimmed line, pins and the own position, compared with a golden image
// (QVN_UPDATE_GOLDEN=1 rewrites it).
#include "map/mapkitmapview.h"
#include "map/markerart.h"
#include "platform/clock/manualclock.h"
#include "platform/frameticker/manualframeticker.h"
#include "platform/map/mapview.h"
#include "platform/map/tests/goldenimage.h"
#include "tools/mapscenes/samplemapscene.h"

#include <QDir>
#include <QQuickWindow>
#include <QtTest>

using namespace qvn;

class TestSampleFloor : public QObject
{
    Q_OBJECT

private slots:
    void sampleFloorMatchesGoldenImage()
    {
        const std::optional<SampleMapScene> sample = SampleMapScene::load(
            QDir(qEnvironmentVariable("QVN_BUILD_DIR")).filePath(QStringLiteral("campus")));
        QVERIFY(sample);
        MarkerArt::setScreenScale(1);
        MapSceneState state = sample->state(QStringLiteral("route"), false, false);
        // A leg of another floor, dimmed, a little north of the route; a pin; no pulse (guidance).
        NavLine dimmed;
        for (const NavLonLat &p : sample->walk())
            dimmed.append({ p.lon, p.lat + 0.00006 });
        state.routeDimmedLines = { dimmed };
        state.markers.append({ QStringLiteral("canteen-1"), NavMarker::Pin { QStringLiteral("fork.knife") },
            sample->walk()[sample->walk().size() / 2], QStringLiteral("Mensa") });
        state.guiding = true;
        MapScene scene(state.visibleCenter);
        scene.applyState(state);
        ManualClock clock(0);
        ManualFrameTicker ticker;
        QQuickWindow window;
        window.resize(390, 844);
        window.setColor(Qt::white);
        MapKitMapView view(scene, clock, ticker, nullptr, window.contentItem());
        view.setSize({ 390, 844 });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        view.flush();
        testing::compareWithGolden(
            window.grabWindow(), QStringLiteral("samplefloor"), QStringLiteral("tools/mapscenes/tests/data"));
    }
};

QTEST_MAIN(TestSampleFloor)
#include "tst_samplefloor.moc"
