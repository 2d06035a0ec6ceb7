// SPDX-License-Identifier: MIT
// The system map over the offline base map from the dev server on loopback: drawn under the
// campus when the server has it; when it has none, or answers with an error, the campus alone.
#include "map/mapkitmapview.h"
#include "platform/clock/manualclock.h"
#include "platform/frameticker/manualframeticker.h"
#include "platform/map/mapview.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devvenuefiles.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

QString sampleCampus()
{
    return QDir(qEnvironmentVariable("QVN_BUILD_DIR")).filePath(QStringLiteral("campus"));
}

NavUnitShape room(NavLonLat c)
{
    NavUnitShape u;
    u.id = QStringLiteral("r1");
    u.polygons = {
        { { c, { c.lon + 0.0002, c.lat }, { c.lon + 0.0002, c.lat + 0.0002 }, { c.lon, c.lat + 0.0002 } } }
    };
    u.fill = Qt::lightGray;
    u.stroke = Qt::darkGray;
    return u;
}

} // namespace

class TestMapKitMapView : public QObject
{
    Q_OBJECT

private slots:
    void baseMapUnderTheCampus_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("sample");
        QTest::addColumn<bool>("base");
        QTest::newRow("the sample base map") << "/tiles" << true << true;
        QTest::newRow("a campus without one: 404") << "/tiles" << false << false;
        QTest::newRow("a wrong tile base: 404") << "/nothing" << true << false;
    }
    void baseMapUnderTheCampus()
    {
        QFETCH(QString, path);
        QFETCH(bool, sample);
        QFETCH(bool, base);
        dev::DevServerThread server;
        QTemporaryDir empty, cache;
        dev::DevVenueFiles::of(server.server())->setRoot(sample ? sampleCampus() : empty.path());
        MapScene scene(NavLonLat { 7.4386, 46.9511 });
        ManualClock clock(1000);
        ManualFrameTicker ticker;
        MapKitMapView view(scene, clock, ticker, nullptr);
        view.setSize({ 390, 844 });
        scene.setUnits({ room(scene.visibleCenter()) });
        view.flush();
        QCOMPARE(view.mapView().overlayCount(), 1);
        const QUrl url = MapKitMapView::planetURL(QUrl(server.baseURL().toString() + path + "/"));
        QCOMPARE(url.path(), path + "/planet");
        QSignalSpy changed(&view, &MapKitMapView::baseMapChanged);
        QCoro::waitFor(view.loadBaseMap(url, cache.path()));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(view.hasBaseMap(), base);
        // The room stays either way; the base map adds its land, fills and lines below it.
        QCOMPARE(view.mapView().overlayCount() > 1, base);
        QCOMPARE(view.mapView()
                     .overlaysAt(*view.mapView().pointForCoordinate(
                         { scene.visibleCenter().lat + 0.0001, scene.visibleCenter().lon + 0.0001 }))
                     .size(),
            1);
        // A switch of appearance redraws the base map in the other palette, with its names.
        const int overlays = view.mapView().overlayCount();
        view.setDark(true);
        QCOMPARE(view.mapView().overlayCount(), overlays);
    }
};

QTEST_MAIN(TestMapKitMapView)
#include "tst_mapkitmapview.moc"
