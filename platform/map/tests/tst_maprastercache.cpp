// SPDX-License-Identifier: MIT
// When the map view shows its overlays from a kept picture: only while busy with many overlays in
// view; the picture mapped onto the live camera puts every coordinate where the camera does
// (flat, turned, zoomed and pitched); drawn again when the view reaches past it, the zoom strays
// or the camera comes to rest; left for straight drawing when the overlays, the pitch or the
// size change, or everything holds still.
#include "platform/map/maprastercache.h"

#include <QTest>
#include <cmath>

using namespace qvn::map;

namespace {

constexpr long long many = 20000;

MapCamera pitchedCampusCamera(double pitch = 0)
{
    MapCamera c;
    c.centre = { 47.3769, 8.5417 };
    c.zoom = 18;
    c.bearing = 30;
    c.pitch = pitch;
    c.viewSize = { 390, 844 };
    c.contentInset = QMarginsF(0, 0, 0, 200);
    return c;
}

MapCamera panned(const MapCamera &camera, QPointF by)
{
    return camera.movedSoThat(camera.centre, camera.focalPoint() + by);
}

/// Feeds a new cache the frames that give it a picture drawn at `camera`: a first frame, then two
/// busy ones.
bool start(MapRasterCache &cache, const MapCamera &camera, long long &revision)
{
    cache.next({ panned(camera, { 0, 20 }), 1, revision++, many });
    cache.next({ panned(camera, { 0, 10 }), 1, revision++, many });
    const MapRasterCache::Decision d = cache.next({ camera, 1, revision++, many });
    return d.redrawPicture && d.pictureCamera == camera;
}

} // namespace

class TestMapRasterCache : public QObject
{
    Q_OBJECT
private slots:
    void startsOnTheSecondBusyFrameWithManyPrimitives_data()
    {
        QTest::addColumn<long long>("primitives");
        QTest::addColumn<bool>("picture");
        QTest::newRow("a floor of rooms") << many << true;
        QTest::newRow("a few outlines") << MapRasterCache::minPrimitives - 1 << false;
        QTest::newRow("nothing") << 0LL << false;
    }
    void startsOnTheSecondBusyFrameWithManyPrimitives()
    {
        QFETCH(long long, primitives);
        QFETCH(bool, picture);
        MapRasterCache cache;
        const MapCamera a = pitchedCampusCamera();
        const MapCamera b = panned(a, { 0, 30 });
        const MapCamera c = panned(b, { 0, 30 });
        QVERIFY(!cache.next({ a, 1, 0, primitives }).usePicture);
        QVERIFY(!cache.next({ a, 1, 0, primitives }).usePicture); // nothing changed
        QVERIFY(!cache.next({ b, 1, 0, primitives }).usePicture); // a single jump
        const MapRasterCache::Decision d = cache.next({ c, 1, 0, primitives });
        QCOMPARE(d.usePicture, picture);
        QCOMPARE(cache.hasPicture(), picture);
        if (picture) {
            QVERIFY(d.redrawPicture);
            QCOMPARE(d.pictureCamera, c);
            QCOMPARE(
                d.pictureToView, QTransform::fromTranslate(-MapRasterCache::margin, -MapRasterCache::margin));
        }
    }

    void thePictureFollowsTheCamera_data()
    {
        QTest::addColumn<double>("pitch");
        QTest::addColumn<QPointF>("pan");
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("zoom");
        QTest::newRow("flat pan") << 0.0 << QPointF(-60, 90) << 0.0 << 0.0;
        QTest::newRow("flat turn") << 0.0 << QPointF() << 12.0 << 0.0;
        QTest::newRow("zoom in") << 0.0 << QPointF() << 0.0 << 0.45;
        QTest::newRow("zoom out") << 0.0 << QPointF() << 0.0 << -0.2;
        QTest::newRow("all at once") << 0.0 << QPointF(20, -15) << -5.0 << 0.1;
        QTest::newRow("pitched pan") << 45.0 << QPointF(10, 40) << 0.0 << 0.0;
        QTest::newRow("pitched turn") << 45.0 << QPointF() << 3.0 << 0.0;
    }
    void thePictureFollowsTheCamera()
    {
        QFETCH(double, pitch);
        QFETCH(QPointF, pan);
        QFETCH(double, turn);
        QFETCH(double, zoom);
        long long revision = 0;
        const MapCamera drawn = pitchedCampusCamera(pitch);
        MapRasterCache cache;
        QVERIFY(start(cache, drawn, revision));
        MapCamera live = panned(drawn, pan);
        live.bearing += turn;
        live.zoom += zoom;
        const MapRasterCache::Decision d = cache.next({ live, 1, revision++, many });
        QVERIFY(d.usePicture);
        QVERIFY(!d.redrawPicture);
        QCOMPARE(d.pictureCamera, drawn);
        // Every ground point of the live view is where the live camera puts it.
        const QPointF margin(MapRasterCache::margin, MapRasterCache::margin);
        for (const QPointF point :
            { QPointF(0, 0), QPointF(390, 0), QPointF(195, 400), QPointF(390, 844), QPointF(12.5, 700) }) {
            const std::optional<MapCoordinate> ground = live.coordinateForPoint(point);
            QVERIFY(ground);
            const std::optional<QPointF> inPicture = drawn.pointForCoordinate(*ground);
            QVERIFY(inPicture);
            const QPointF shown = d.pictureToView.map(*inPicture + margin);
            QVERIFY2(std::hypot(shown.x() - point.x(), shown.y() - point.y()) < 1e-3,
                qPrintable(QStringLiteral("(%1, %2) shown at (%3, %4)")
                               .arg(point.x())
                               .arg(point.y())
                               .arg(shown.x())
                               .arg(shown.y())));
        }
    }

    void drawnAgainWhenThePictureFallsShort_data()
    {
        QTest::addColumn<QPointF>("pan");
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("zoom");
        QTest::newRow("panned past the margin") << QPointF(0, 140) << 0.0 << 0.0;
        QTest::newRow("turned a corner out") << QPointF() << 40.0 << 0.0;
        QTest::newRow("zoomed in too far") << QPointF() << 0.0 << 0.6;
        QTest::newRow("zoomed out too far") << QPointF() << 0.0 << -0.4;
    }
    void drawnAgainWhenThePictureFallsShort()
    {
        QFETCH(QPointF, pan);
        QFETCH(double, turn);
        QFETCH(double, zoom);
        long long revision = 0;
        MapRasterCache cache;
        QVERIFY(start(cache, pitchedCampusCamera(), revision));
        MapCamera live = panned(pitchedCampusCamera(), pan);
        live.bearing += turn;
        live.zoom += zoom;
        const MapRasterCache::Decision d = cache.next({ live, 1, revision++, many });
        QVERIFY(d.usePicture);
        QVERIFY(d.redrawPicture);
        QCOMPARE(d.pictureCamera, live);
    }

    void straightWhenThePictureNoLongerHolds_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("overlays") << QStringLiteral("overlays");
        QTest::newRow("pitch") << QStringLiteral("pitch");
        QTest::newRow("size") << QStringLiteral("size");
        QTest::newRow("no overlays left") << QStringLiteral("empty");
    }
    void straightWhenThePictureNoLongerHolds()
    {
        QFETCH(QString, change);
        long long revision = 0;
        MapRasterCache cache;
        QVERIFY(start(cache, pitchedCampusCamera(), revision));
        MapCamera live = panned(pitchedCampusCamera(), { 0, 5 });
        long long overlays = 1;
        long long primitives = many;
        if (change == u"overlays")
            overlays = 2;
        else if (change == u"pitch")
            live.pitch = 10;
        else if (change == u"size")
            live.viewSize = { 390, 600 };
        else
            primitives = 0;
        const MapRasterCache::Decision d = cache.next({ live, overlays, revision++, primitives });
        QVERIFY(!d.usePicture);
        QVERIFY(!cache.hasPicture());
        // While the pitch keeps changing no picture starts again.
        if (change == u"pitch") {
            live.pitch = 11;
            QVERIFY(!cache.next({ live, overlays, revision++, primitives }).usePicture);
        }
    }

    void aCameraAtRestIsDrawnSharp()
    {
        // The camera stops while the annotations go on moving (the own dot): after the still
        // frames the picture is drawn again at the camera, so nothing shows resampled.
        long long revision = 0;
        MapRasterCache cache;
        QVERIFY(start(cache, pitchedCampusCamera(), revision));
        const MapCamera rest = panned(pitchedCampusCamera(), { 30, 30 });
        for (int frame = 0; frame < MapRasterCache::settleFrames; ++frame) {
            const MapRasterCache::Decision d = cache.next({ rest, 1, revision++, many });
            QVERIFY(d.usePicture);
            QVERIFY2(!d.redrawPicture, qPrintable(QString::number(frame)));
            QVERIFY(!d.wantsNextFrame); // the annotations bring frames
        }
        const MapRasterCache::Decision sharp = cache.next({ rest, 1, revision++, many });
        QVERIFY(sharp.redrawPicture);
        QCOMPARE(sharp.pictureCamera, rest);
        QVERIFY(!cache.next({ rest, 1, revision++, many }).redrawPicture); // once
    }

    void everythingStillGoesStraight()
    {
        long long revision = 0;
        MapRasterCache cache;
        QVERIFY(start(cache, pitchedCampusCamera(), revision));
        const MapCamera rest = pitchedCampusCamera();
        --revision; // the annotations hold still from now on
        for (int frame = 1; frame < MapRasterCache::settleFrames; ++frame) {
            const MapRasterCache::Decision d = cache.next({ rest, 1, revision, many });
            QVERIFY(d.usePicture);
            QVERIFY(d.wantsNextFrame); // still frames are counted on frames asked for
        }
        const MapRasterCache::Decision last = cache.next({ rest, 1, revision, many });
        QVERIFY(!last.usePicture);
        QVERIFY(!last.wantsNextFrame);
        QVERIFY(!cache.hasPicture());
    }

    void aViewPastTheHorizonIsDrawnStraight()
    {
        // A pitched camera whose top corners show sky: the picture could not map them.
        MapCamera sky = pitchedCampusCamera(60);
        sky.viewSize = { 844, 390 };
        sky.contentInset = QMarginsF(0, 300, 0, 0);
        // The case is about sky: a camera that shows none would prove nothing, so it fails.
        QVERIFY2(!sky.coordinateForPoint({ 0, 0 }), "the fixed camera shows no sky in its top corner");
        MapRasterCache cache;
        cache.next({ sky, 1, 0, many });
        cache.next({ panned(sky, { 0, 5 }), 1, 1, many });
        QVERIFY(!cache.next({ panned(sky, { 0, 10 }), 1, 2, many }).usePicture);
        QVERIFY(!MapRasterCache::pictureToView(sky, sky));
    }
};

QTEST_GUILESS_MAIN(TestMapRasterCache)
#include "tst_maprastercache.moc"
