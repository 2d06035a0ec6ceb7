// SPDX-License-Identifier: MIT
// The sample building's floors as a stack with its floor pills on the vector map, drawn with
// OpenGL from the app's style document over the sample base map after the stack camera has
// settled, compared with a golden image, and the pills' column with one of its own
// (QVN_UPDATE_GOLDEN=1 rewrites them).
#include "map/mapgeometry.h"
#include "map/maplibrefloorstack.h"
#include "map/mapscene.h"
#include "map/navfloorpillsview.h"
#include "map/styledocument.h"
#include "platform/frameticker/manualframeticker.h"
#include "platform/map/basemapreader.h"
#include "platform/map/tests/goldenimage.h"
#include "platform/vectormap/vectorcameramath.h"
#include "platform/vectormap/vectormapitem.h"
#include "tools/mapscenes/samplemapscene.h"
#include "ui/themecolor.h"
#include "venue/store/navfeature.h"
#include "venue/store/venueindex.h"

#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Stands in for the back end's coordinator: the camera's end lays the pills out.
class Driver : public vectormap::VectorMapDelegate
{
public:
    MapLibreFloorStack *stack = nullptr;
    void didFinishLoadingStyle() override { }
    void regionWillChange(std::uint32_t, bool) override { }
    void regionIsChanging() override
    {
        if (stack)
            stack->regionIsChanging();
    }
    void regionDidChange(bool) override
    {
        if (stack)
            stack->regionDidChange();
    }
    void didTap(QPointF) override { }
    void didSelectAnnotation(map::MapAnnotationId) override { }
};

} // namespace

class TestVectorStack : public QObject
{
    Q_OBJECT

private slots:
    void stackWithPillsMatchesTheGoldenImage()
    {
        const QDir campus(QDir(qEnvironmentVariable("QVN_BUILD_DIR")).filePath(QStringLiteral("campus")));
        const QString level = QString::fromLatin1(SampleMapScene::kLevel);
        const std::optional<VenueIndex> index
            = decodeVenueIndex(readFile(campus.filePath(QStringLiteral("venue/index.json"))));
        QVERIFY(index);
        const auto building = std::find_if(index->buildings.cbegin(), index->buildings.cend(),
            [](const VenueIndex::Building &b) { return b.code == u"HG"; });
        QVERIFY(building != index->buildings.cend());
        const QList<NavFeature> floor = NavFeature::parseCollection(
            readFile(campus.filePath(QStringLiteral("venue/buildings/HG/%1.geojson").arg(level))));
        const auto room = std::find_if(floor.cbegin(), floor.cend(), [](const NavFeature &f) {
            return f.kind == NavFeature::Kind::unit && f.typeKey != u"corridor" && !f.polygons.isEmpty();
        });
        QVERIFY(room != floor.cend());
        QFile planet(campus.filePath(QStringLiteral("basemap/planet.geojson")));
        QVERIFY(planet.open(QIODevice::ReadOnly));
        const std::optional<map::BaseMap> baseMap = map::BaseMapReader::read(planet.readAll());
        QVERIFY(baseMap);

        MapScene scene;
        scene.setFloorStack(MapGeometry::floorSlabs(building->levels, level));
        QCOMPARE_GE(scene.floorStack().size(), 2);
        scene.setFloorStackFootprint(MapGeometry::floorFootprint(floor));
        scene.setFloorStackSlabColor(ThemeColor::resolve(ThemeColor::Token::floorSlab, false, false));
        scene.setFloorStackGlowColor(ThemeColor::resolve(ThemeColor::Token::accent, false, false));
        scene.setFloorStackTarget(room->polygons);
        scene.setFloorStackBottomInset(120);
        scene.setFloorStackRevision(1);

        QTemporaryDir cache;
        QQuickWindow window;
        window.resize(390, 844);
        ManualFrameTicker ticker;
        Driver driver;
        vectormap::VectorMapItem map(window.contentItem());
        map.setSize({ 390, 844 });
        map.setFrameTicker(&ticker);
        map.setDelegate(&driver);
        map.setBaseMap(baseMap);
        const NavLonLat centre = ringCentroid(scene.floorStackFootprint());
        map.setCenterCoordinate({ centre.lat, centre.lon }, 17, false);
        map.setStyleUrl(StyleDocument::url(
            StyleDocument::Variant::light, QUrl(QStringLiteral("http://127.0.0.1:9")), cache.path()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        QCoreApplication::processEvents();
        QVERIFY(map.hasStyle());

        MapLibreFloorStack stack(scene);
        driver.stack = &stack;
        stack.setView(&map);
        stack.syncIfChanged();
        QVERIFY(stack.isUp());
        QVERIFY(ticker.fire(10, 10.016));
        QVERIFY(ticker.fire(12.5, 12.516));
        QCoreApplication::processEvents();
        QCOMPARE(map.pitch(), 55.0);
        QVERIFY(stack.pills() && stack.pills()->isVisible());
        QCOMPARE_GE(stack.pills()->levelIds().size(), 2);
        const QImage drawn = window.grabWindow();
        testing::compareWithGolden(
            drawn, QStringLiteral("vectorstack-light"), QStringLiteral("tools/mapscenes/tests/data"));
        // The pills are a small part of the whole picture: their column is compared on its own.
        QRectF column;
        for (const QString &level : stack.pills()->levelIds()) {
            const QQuickItem *pill = stack.pills()->pill(level);
            column |= QRectF(pill->mapToScene({ 0, 0 }), pill->size());
        }
        const qreal dpr = drawn.devicePixelRatio();
        const QRect pixels
            = QRectF(column.topLeft() * dpr, column.size() * dpr).adjusted(-6, -6, 6, 6).toAlignedRect();
        testing::compareWithGolden(drawn.copy(pixels), QStringLiteral("vectorstack-light-pills"),
            QStringLiteral("tools/mapscenes/tests/data"));
        driver.stack = nullptr;
    }
};

QTEST_MAIN(TestVectorStack)
#include "tst_vectorstack.moc"
