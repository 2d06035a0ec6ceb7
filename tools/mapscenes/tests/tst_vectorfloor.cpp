// SPDX-License-Identifier: MIT
// The sample floor on the vector map view, drawn with OpenGL from the app's style document over
// the sample base map: the four looks flat, the light look tilted 45° with the rooms standing up,
// and a route that goes on into another building with that leg dimmed, each compared with a
// golden image (QVN_UPDATE_GOLDEN=1 rewrites them).
#include "map/maplibresources.h"
#include "map/styledocument.h"
#include "platform/map/basemapreader.h"
#include "platform/map/tests/goldenimage.h"
#include "platform/vectormap/vectormapitem.h"
#include "tools/mapscenes/samplemapscene.h"

#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

// Each data row turns a look's name into two colour flags and a style document, loads the campus,
// and puts one scene state on a map item in its own window. The order matters: the style must be
// loaded before the sources are filled, and the camera and layers are set before the window is
// grabbed. The grabbed image goes to the golden comparison. For the dimmed row it also goes to
// `markedAlong`, which asks the same map where the leg lies on the screen.
class TestVectorFloor : public QObject
{
    Q_OBJECT

    /// Of 40 points along `line`, how many are drawn unlike the ground 16 points beside them.
    static int markedAlong(const vectormap::VectorMapItem &map, const QImage &image, const NavLine &line)
    {
        // Map positions are in points, the image in device pixels: at a ratio of 2, point (100,
        // 50) is read at pixel (200, 100).
        const qreal ratio = image.devicePixelRatio();
        const auto pixel = [&](QPointF p) { return image.pixelColor((p * ratio).toPoint()); };
        int marked = 0;
        for (int i = 0; i < 40; ++i) {
            // Runs from 0 to 1 with both ends included, as 39 / 39.0 is 1. Only the first and last
            // points of `line` are used, so it must not be empty, and bends between them are not
            // followed.
            const double t = i / 39.0;
            const NavLonLat a = line.front(), b = line.back();
            const auto point
                = map.pointForCoordinate({ a.lat + t * (b.lat - a.lat), a.lon + t * (b.lon - a.lon) });
            // A sample with no screen position, or one off the image, stays among the 40 but
            // counts as unmarked.
            if (!point || !image.rect().contains((*point * ratio).toPoint()))
                continue;
            const QColor on = pixel(*point), beside = pixel(*point + QPointF(0, 16));
            // The three channel differences are summed: 20 + 20 + 20 is 60 and does not count, 21
            // + 20 + 20 does.
            if (std::abs(on.red() - beside.red()) + std::abs(on.green() - beside.green())
                    + std::abs(on.blue() - beside.blue())
                > 60)
                ++marked;
        }
        return marked;
    }

private slots:
    void sampleFloorMatchesGoldenImages_data()
    {
        // `variant` picks the style and also names the golden image. Three rows share "light", so
        // the other two columns must tell their images apart.
        QTest::addColumn<QString>("variant");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<bool>("dimmedLeg");
        QTest::newRow("light") << "light" << 0.0 << false;
        QTest::newRow("dark") << "dark" << 0.0 << false;
        QTest::newRow("parchment") << "parchment" << 0.0 << false;
        QTest::newRow("parchmentNight") << "parchmentNight" << 0.0 << false;
        QTest::newRow("light, pitch 45") << "light" << 45.0 << false;
        QTest::newRow("light, dimmed leg") << "light" << 0.0 << true;
    }
    void sampleFloorMatchesGoldenImages()
    {
        QFETCH(QString, variant);
        QFETCH(double, pitch);
        QFETCH(bool, dimmedLeg);
        const QDir campus(QDir(qEnvironmentVariable("QVN_BUILD_DIR")).filePath(QStringLiteral("campus")));
        const std::optional<SampleMapScene> sample = SampleMapScene::load(campus.path());
        QVERIFY(sample);
        QFile planet(campus.filePath(QStringLiteral("basemap/planet.geojson")));
        QVERIFY(planet.open(QIODevice::ReadOnly));
        const std::optional<map::BaseMap> baseMap = map::BaseMapReader::read(planet.readAll());
        QVERIFY(baseMap);

        // Dereferenced unchecked: a row may only use names that `variantFromRaw` knows.
        const StyleDocument::Variant look = *StyleDocument::variantFromRaw(variant);
        // The two flags are independent: parchmentNight sets both, light sets neither.
        const bool dark
            = look == StyleDocument::Variant::dark || look == StyleDocument::Variant::parchmentNight;
        const bool parchment
            = look == StyleDocument::Variant::parchment || look == StyleDocument::Variant::parchmentNight;
        const std::optional<MapSceneState> dimmed
            = dimmedLeg ? sample->routeIntoAnotherBuilding(dark, parchment) : std::nullopt;
        // An empty `dimmed` is right for rows that did not ask for the leg; for the row that did,
        // it means the campus has no other building.
        QVERIFY(dimmed || !dimmedLeg);
        const MapSceneState state
            = dimmed ? *dimmed : sample->state(QStringLiteral("route"), dark, parchment);
        // Declared before the window and the map, so the folder with the style outlives both of
        // them.
        QTemporaryDir cache;
        const QUrl style = StyleDocument::url(look, QUrl(QStringLiteral("http://127.0.0.1:9")), cache.path());

        QQuickWindow window;
        window.resize(390, 844);
        vectormap::VectorMapItem map(window.contentItem());
        map.setSize({ 390, 844 });
        map.setBaseMap(baseMap);
        map.setStyleUrl(style);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        QCoreApplication::processEvents();
        QVERIFY(map.hasStyle());
        QVERIFY(map.setSourceFeatures(QStringLiteral("units"), MapLibreSources::units(state.units)));
        QVERIFY(map.setSourceFeatures(QStringLiteral("route"), MapLibreSources::route(state.routeLines)));
        QVERIFY(map.setSourceFeatures(
            QStringLiteral("route-dim"), MapLibreSources::route(state.routeDimmedLines)));
        // Starts from the map's current camera, so fields not set here keep their values.
        map::MapCamera camera = map.mapCamera();
        camera.centre = { state.visibleCenter.lat, state.visibleCenter.lon };
        camera.zoom = 19;
        camera.pitch = pitch;
        map.setMapCamera(camera);
        if (dimmedLeg) {
            // Needs a state whose camera carries a fit with two corners. It runs after
            // `setMapCamera`, so the fit decides the final view instead of zoom 19.
            const QList<NavLonLat> fit = *state.camera->fit;
            map.setVisibleCoordinateBounds(
                { fit[0].lat, fit[0].lon }, { fit[1].lat, fit[1].lon }, { 140, 50, 280, 70 }, false);
            QCoreApplication::processEvents();
        }
        // Only the 45° row passes 12; its rooms are drawn by the units-3d layer in place of the
        // flat fill.
        if (pitch > 12) {
            map.setLayerVisible(QStringLiteral("units-3d"), true);
            map.setLayerVisible(QStringLiteral("units-fill"), false);
        }
        // Gives "vectorfloor-light", "vectorfloor-light-pitch45" and "vectorfloor-light-dimmedleg"
        // for the three light rows. The suffix says 45 for every pitch above 0, so a row with
        // another tilt would need its own.
        const QString name = QStringLiteral("vectorfloor-") + variant
            + (pitch > 0 ? QStringLiteral("-pitch45") : QString())
            + (dimmedLeg ? QStringLiteral("-dimmedleg") : QString());
        // Both checks below use this one image, and the camera stays put after it, so coordinates
        // still map to the pixels grabbed.
        const QImage drawn = window.grabWindow();
        if (dimmedLeg) {
            // The dimmed leg is too thin for the golden's share of pixels to notice it gone: it
            // must mark the ground along its length.
            const int marked = markedAlong(map, drawn, state.routeDimmedLines.front());
            // A quarter of the samples is enough, since those off the image can never count.
            QVERIFY2(marked >= 10, qPrintable(QStringLiteral("%1 of 40 points marked").arg(marked)));
        }
        testing::compareWithGolden(drawn, name, QStringLiteral("tools/mapscenes/tests/data"));
    }
};

QTEST_MAIN(TestVectorFloor)
#include "tst_vectorfloor.moc"
