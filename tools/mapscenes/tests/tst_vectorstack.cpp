// SPDX-License-Identifier: MIT
// The sample building's floors as a stack with its floor pills on the vector map, drawn with
// OpenGL from the app's style document over the sample base map after the stack camera has
// settled, in the four looks; each compared with a golden image, and the pills' column with one
// of its own (QVN_UPDATE_GOLDEN=1 rewrites them).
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
#include "ui/themestore.h"
#include "venue/store/navfeature.h"

#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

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
    void stackWithPillsMatchesTheGoldenImages_data()
    {
        QTest::addColumn<QString>("variant");
        for (const char *variant : { "light", "dark", "parchment", "parchmentNight" })
            QTest::newRow(variant) << QString::fromLatin1(variant);
    }
    void stackWithPillsMatchesTheGoldenImages()
    {
        QFETCH(QString, variant);
        const StyleDocument::Variant look = *StyleDocument::variantFromRaw(variant);
        const bool dark
            = look == StyleDocument::Variant::dark || look == StyleDocument::Variant::parchmentNight;
        const bool parchment
            = look == StyleDocument::Variant::parchment || look == StyleDocument::Variant::parchmentNight;
        const QDir campus(QDir(qEnvironmentVariable("QVN_BUILD_DIR")).filePath(QStringLiteral("campus")));
        const std::optional<SampleMapScene> sample = SampleMapScene::load(campus.path());
        QVERIFY(sample);
        const std::optional<MapSceneState> state = sample->floorStack(dark, parchment);
        QVERIFY(state);
        QFile planet(campus.filePath(QStringLiteral("basemap/planet.geojson")));
        QVERIFY(planet.open(QIODevice::ReadOnly));
        const std::optional<map::BaseMap> baseMap = map::BaseMapReader::read(planet.readAll());
        QVERIFY(baseMap);
        MapScene scene;
        scene.applyState(*state);
        // The pills take the paper look from the theme, as in the app.
        ThemeStore::shared()->setMarauder(parchment);
        const auto plainAgain = qScopeGuard([] { ThemeStore::shared()->setMarauder(false); });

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
        map.setStyleUrl(StyleDocument::url(look, QUrl(QStringLiteral("http://127.0.0.1:9")), cache.path()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        QCoreApplication::processEvents();
        QVERIFY(map.hasStyle());

        MapLibreFloorStack stack(scene);
        driver.stack = &stack;
        stack.setDark(dark);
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
            drawn, QStringLiteral("vectorstack-") + variant, QStringLiteral("tools/mapscenes/tests/data"));
        // The pills are a small part of the whole picture: their column is compared on its own.
        QRectF column;
        for (const QString &level : stack.pills()->levelIds()) {
            const QQuickItem *pill = stack.pills()->pill(level);
            column |= QRectF(pill->mapToScene({ 0, 0 }), pill->size());
        }
        const qreal dpr = drawn.devicePixelRatio();
        const QRect pixels
            = QRectF(column.topLeft() * dpr, column.size() * dpr).adjusted(-6, -6, 6, 6).toAlignedRect();
        testing::compareWithGolden(drawn.copy(pixels), QStringLiteral("vectorstack-%1-pills").arg(variant),
            QStringLiteral("tools/mapscenes/tests/data"));
        driver.stack = nullptr;
    }
};

QTEST_MAIN(TestVectorStack)
#include "tst_vectorstack.moc"
