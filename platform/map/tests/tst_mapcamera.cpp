// SPDX-License-Identifier: MIT
// The map camera: view points and coordinates convert both ways at every zoom, heading and tilt;
// the web zoom rules invert each other; insets, headings and fits put things where a user sees
// them; the drawing transform agrees with the point conversion.
#include "platform/map/mapcamera.h"
#include "platform/map/mapregionfit.h"

#include <QTest>
#include <cmath>

using namespace qvn::map;

namespace {

// The values are stored as given, without clamping or wrapping. `validity` relies on this to build
// cameras with a NaN zoom or a bearing of -90. The content inset stays at its default until a test
// sets it.
MapCamera campusCamera(double zoom, double bearing, double pitch)
{
    MapCamera c;
    c.centre = { 47.3769, 8.5417 };
    c.zoom = zoom;
    c.bearing = bearing;
    c.pitch = pitch;
    c.viewSize = { 390, 844 };
    return c;
}

} // namespace

// Most tests build a camera with `campusCamera`, convert with `pointForCoordinate` and
// `coordinateForPoint`, and compare with the `WebMercator` rules or with plain geometry. Later
// tests build on that pair: the fitting tests measure their result through `pointForCoordinate`,
// and `drawingTransformAgreesWithPoints` uses it as the reference for the matrix. If `roundTrip`
// fails, look there first.
class TestMapCamera : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("bearing");
        QTest::addColumn<double>("pitch");
        // Gives 5 × 5 × 2 = 50 rows, with fractional zooms and a bearing just short of the full
        // turn among them.
        for (double zoom : { 12.0, 14.4, 17.0, 19.5, 21.0 }) {
            for (double bearing : { 0.0, 37.5, 90.0, 200.0, 359.9 }) {
                for (double pitch : { 0.0, 45.0 }) {
                    const QByteArray name = QByteArray::number(zoom) + "/" + QByteArray::number(bearing) + "/"
                        + QByteArray::number(pitch);
                    // `newRow` copies the name, so the local array may go out of scope.
                    QTest::newRow(name.constData()) << zoom << bearing << pitch;
                }
            }
        }
    }
    void roundTrip()
    {
        QFETCH(double, zoom);
        QFETCH(double, bearing);
        QFETCH(double, pitch);
        MapCamera camera = campusCamera(zoom, bearing, pitch);
        // The margins are left, top, right, bottom, so this covers the top 200 points. The centre
        // then sits at y = 200 + 644 / 2 = 522, which makes the second test point below the
        // projected centre itself. The others include two of the view's lower area edges.
        camera.contentInset = QMarginsF(0, 200, 0, 0);
        for (const QPointF point :
            { QPointF(0, 844), QPointF(195, 522), QPointF(390, 700), QPointF(17.25, 600.5) }) {
            const std::optional<MapCoordinate> coordinate = camera.coordinateForPoint(point);
            QVERIFY(coordinate);
            const std::optional<QPointF> back = camera.pointForCoordinate(*coordinate);
            QVERIFY(back);
            // A third conversion from `back` is needed because comparing coordinates takes two of
            // them: the first came from the exact point, this one from the point after a full
            // trip.
            const std::optional<MapCoordinate> again = camera.coordinateForPoint(*back);
            QVERIFY(again);
            // 1e-9° of latitude is about a tenth of a millimetre on the ground. The view points
            // below get the looser 1e-4, still far below a pixel.
            QVERIFY2(std::abs(again->latitude - coordinate->latitude) <= 1e-9,
                qPrintable(QString::number(again->latitude - coordinate->latitude)));
            QVERIFY(std::abs(again->longitude - coordinate->longitude) <= 1e-9);
            QVERIFY(std::abs(back->x() - point.x()) < 1e-4 && std::abs(back->y() - point.y()) < 1e-4);
        }
        // And from the coordinate side: a spot 30 m north-east of the centre.
        const MapCoordinate spot { camera.centre.latitude + 0.00027, camera.centre.longitude + 0.0004 };
        const std::optional<QPointF> p = camera.pointForCoordinate(spot);
        QVERIFY(p);
        const std::optional<MapCoordinate> back = camera.coordinateForPoint(*p);
        QVERIFY(back);
        // This trip starts from a coordinate, so it also catches an error that the two conversions
        // would share when starting from a point.
        QVERIFY(std::abs(back->latitude - spot.latitude) <= 1e-9);
        QVERIFY(std::abs(back->longitude - spot.longitude) <= 1e-9);
    }

    void zoomRulesInvert_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("zoom");
        QTest::newRow("equator z12") << 0.0 << 12.0;
        QTest::newRow("campus z17") << 47.3769 << 17.0;
        QTest::newRow("campus z21") << 47.3769 << 21.0;
        QTest::newRow("far north z14.4") << 70.0 << 14.4;
    }
    void zoomRulesInvert()
    {
        QFETCH(double, latitude);
        QFETCH(double, zoom);
        // The two functions take their arguments in different orders: latitude then zoom here,
        // metres then latitude in the inverse. All are doubles, so a swap compiles.
        const double metres = WebMercator::metresPerPoint(latitude, zoom);
        QVERIFY(std::abs(WebMercator::zoomForMetresPerPoint(metres, latitude) - zoom) < 1e-9);
        // A north-up, untilted view reports the zoom it was set to.
        MapCamera camera = campusCamera(zoom, 0, 0);
        camera.centre.latitude = latitude;
        // The view has to be north-up and flat for this check, because turning it widens the
        // longitude span that its corners cover. For 390 points at zoom 17 the span is 390 × 360 /
        // (256 × 2^17), about 0.00418°, and `regionZoom` must lead back to 17.
        const MapRegion region = camera.visibleRegion();
        QVERIFY(
            std::abs(WebMercator::regionZoom(camera.viewSize.width(), region.longitudeSpan) - zoom) < 1e-9);
    }

    void metresPerPointFollowsTheWebRule()
    {
        // At zoom 0 the equator's 40,075,016 m fill 256 points. The next check uses both other
        // factors: zoom 1 doubles the points to 512, and the cosine of 60° halves the metres.
        QCOMPARE(WebMercator::metresPerPoint(0, 0), 40075016.0 / 256.0);
        QVERIFY(std::abs(WebMercator::metresPerPoint(60, 1) - 40075016.0 / 512.0 / 2.0) < 1e-6);
        // Measured on the camera: the distance between two view points a hundred points apart.
        const MapCamera camera = campusCamera(18, 0, 0);
        // The results are dereferenced unchecked, which holds here because a flat camera has no
        // horizon and both points lie within the view.
        const MapCoordinate a = *camera.coordinateForPoint({ 195, 300 });
        const MapCoordinate b = *camera.coordinateForPoint({ 195, 400 });
        // y grows downwards, so `a` is the northern point and the difference is positive. The
        // factor 111,132 m per degree differs by about 0.2 % from the 40,075,016 / 360 of the web
        // rule, which the 1 % tolerance below absorbs.
        const double metres = (a.latitude - b.latitude) * 111132.0;
        QVERIFY(std::abs(metres / 100.0 - camera.metresPerPoint()) / camera.metresPerPoint() < 0.01);
        // Zero metres per point has no zoom, and NaN is expected in place of infinity.
        QVERIFY(std::isnan(WebMercator::zoomForMetresPerPoint(0, 47)));
        // With nothing to measure, the width counts as 1 point and the span as 0.000001°, so the
        // result is finite, about 20.4.
        QCOMPARE(WebMercator::regionZoom(0, 0), std::log2(360.0 / 256.0 / 0.000001));
    }

    void insetMovesTheCentreDown()
    {
        MapCamera camera = campusCamera(17, 0, 0);
        camera.contentInset = QMarginsF(0, 300, 0, 0);
        const QPointF p = *camera.pointForCoordinate(camera.centre);
        // The inset leaves 844 - 300 = 544 points, and the centre goes to the middle of those: y =
        // 572 where it would otherwise be 422.
        QCOMPARE(p, QPointF(195, 300 + 544 / 2.0));
    }

    // The bearing names the direction that points up, so at 90° the map turns anticlockwise on
    // screen. A wrong sign would put east at the bottom and south on the left.
    void headingTurnsTheView()
    {
        const MapCamera camera = campusCamera(17, 90, 0);
        const QPointF centre = *camera.pointForCoordinate(camera.centre);
        const QPointF east
            = *camera.pointForCoordinate({ camera.centre.latitude, camera.centre.longitude + 0.001 });
        const QPointF south
            = *camera.pointForCoordinate({ camera.centre.latitude - 0.001, camera.centre.longitude });
        QVERIFY(std::abs(east.x() - centre.x()) < 1e-6 && east.y() < centre.y()); // east is up
        QVERIFY(std::abs(south.y() - centre.y()) < 1e-6 && south.x() > centre.x()); // south is right
    }

    void tiltShowsFartherGroundAtTheTop()
    {
        const MapCamera flat = campusCamera(17, 0, 0);
        const MapCamera tilted = campusCamera(17, 0, 60);
        // The point (195, 100) is 322 points above the centre. Seen flat that is about 260 m of
        // ground; tilted by 60°, the same point must look at least half as far again.
        const double flatSpan = flat.coordinateForPoint({ 195, 100 })->latitude - flat.centre.latitude;
        const double tiltedSpan = tilted.coordinateForPoint({ 195, 100 })->latitude - tilted.centre.latitude;
        QVERIFY(tiltedSpan > flatSpan * 1.5);
        // The horizon: far above the view at 60° no ground is seen.
        QVERIFY(!tilted.coordinateForPoint({ 195, -2000 }));
        QVERIFY(tilted.visibleRegion().latitudeSpan > 0);
    }

    void fittingShowsEveryPointInsideThePadding()
    {
        // Starts with a bearing and a pitch so that the checks below can tell them apart: the fit
        // keeps the bearing of 30 and drops the pitch to 0.
        MapCamera camera = campusCamera(12, 30, 20);
        const QList<MapCoordinate> points = { { 47.3760, 8.5400 }, { 47.3790, 8.5450 }, { 47.3775, 8.5390 } };
        // Left 50, top 120, right 70, bottom 260. In a view of 390 by 844 this leaves x from 50 to
        // 320 and y from 120 to 584, the limits used below.
        const QMarginsF padding(50, 120, 70, 260);
        const MapCamera fitted = camera.fitting(points, padding);
        QCOMPARE(fitted.pitch, 0.0);
        QCOMPARE(fitted.bearing, 30.0);
        bool touches = false;
        for (const MapCoordinate &c : points) {
            const QPointF p = *fitted.pointForCoordinate(c);
            QVERIFY2(p.x() >= 50 - 1e-6 && p.x() <= 390 - 70 + 1e-6, qPrintable(QString::number(p.x())));
            QVERIFY(p.y() >= 120 - 1e-6 && p.y() <= 844 - 260 + 1e-6);
            // One touched side is enough, since the tighter of the two directions sets the zoom
            // and the other keeps spare room.
            touches = touches || std::abs(p.x() - 50) < 1e-3 || std::abs(p.x() - 320) < 1e-3
                || std::abs(p.y() - 120) < 1e-3 || std::abs(p.y() - 584) < 1e-3;
        }
        QVERIFY(touches); // as large as fits, not merely inside
        // Without points the camera comes back unchanged, including its pitch, which a real fit
        // would have reset.
        QCOMPARE(camera.fitting({}, padding), camera);
    }

    void drawingTransformAgreesWithPoints_data()
    {
        QTest::addColumn<double>("bearing");
        QTest::addColumn<double>("pitch");
        QTest::newRow("north up") << 0.0 << 0.0;
        QTest::newRow("turned") << 123.0 << 0.0;
        QTest::newRow("turned and tilted") << 300.0 << 50.0;
    }
    void drawingTransformAgreesWithPoints()
    {
        QFETCH(double, bearing);
        QFETCH(double, pitch);
        const MapCamera camera = campusCamera(21, bearing, pitch);
        const MercatorPoint origin = WebMercator::project({ 47.3770, 8.5410 });
        // The scale from Mercator distances to local units; the product is 2^30. `localToView`
        // must get the same origin and scale as were used to make the local points, otherwise the
        // matrix and the points disagree.
        const double units = 256.0 * 4194304.0;
        const QMatrix4x4 m = camera.localToView(origin, units);
        const MapCoordinate spot { 47.37695, 8.54175 };
        const MercatorPoint s = WebMercator::project(spot);
        // The origin is subtracted in double before narrowing to float. The spot lies close to the
        // origin, so the small difference keeps its precision as a float, which matters at zoom
        // 21.
        const QPointF local((s.x - origin.x) * units, (s.y - origin.y) * units);
        const QVector4D v = m.map(QVector4D(float(local.x()), float(local.y()), 0, 1));
        // A tilted view is in perspective, so the mapped x and y must be divided by w. Without
        // this the "turned and tilted" row would miss.
        const QPointF drawn(v.x() / v.w(), v.y() / v.w());
        const QPointF expected = *camera.pointForCoordinate(spot);
        // The matrix works in floats and `pointForCoordinate` returns doubles, hence a tolerance
        // of a twentieth of a point.
        QVERIFY2(std::hypot(drawn.x() - expected.x(), drawn.y() - expected.y()) < 0.05,
            qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                           .arg(drawn.x())
                           .arg(drawn.y())
                           .arg(expected.x())
                           .arg(expected.y())));
    }

    // The direction that needs more metres per point decides. In the first row 600 / 390 is more
    // than 600 / 844, so the width shows exactly 600 m. In the second 3000 / 844 is more than 600
    // / 390, and the width then shows 3000 × 390 / 844, about 1,386 m.
    void regionsShowAtLeastTheirSpan_data()
    {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<double>("northSouth");
        QTest::addColumn<double>("eastWest");
        QTest::addColumn<double>("shownEastWest");
        QTest::newRow("square region, portrait view: the width decides")
            << QSizeF(390, 844) << 600.0 << 600.0 << 600.0;
        QTest::newRow("tall region: the height decides")
            << QSizeF(390, 844) << 3000.0 << 600.0 << 3000.0 * 390 / 844;
    }
    void regionsShowAtLeastTheirSpan()
    {
        QFETCH(QSizeF, view);
        QFETCH(double, northSouth);
        QFETCH(double, eastWest);
        QFETCH(double, shownEastWest);
        MapCamera camera = campusCamera(12, 0, 0);
        camera.viewSize = view;
        const MapCoordinate centre { 47.38, 8.55 };
        const MapCamera fitted = MapRegionFit::region(camera, centre, northSouth, eastWest);
        QCOMPARE(fitted.centre, centre);
        // Metres per point times the width is the ground shown from west to east, so this measures
        // the fit without using its zoom.
        QVERIFY(std::abs(fitted.metresPerPoint() * view.width() - shownEastWest) < 1e-6);
        // A camera command's span of max(width, 320) points at its zoom gives that zoom back.
        const double span
            = std::max(view.width(), 320.0) * WebMercator::metresPerPoint(centre.latitude, 18.25);
        QVERIFY(std::abs(MapRegionFit::region(camera, centre, span, span).zoom - 18.25) < 1e-9);
        // Nothing usable: the camera stays.
        QCOMPARE(MapRegionFit::region(camera, centre, 0, 100), camera);
        QCOMPARE(MapRegionFit::region(camera, { NAN, 1 }, 100, 100), camera);
    }

    void mercatorRectsFitNorthUp()
    {
        const MapCamera camera = campusCamera(12, 45, 0);
        const MercatorPoint a = WebMercator::project({ 47.3760, 8.5400 });
        const MercatorPoint b = WebMercator::project({ 47.3790, 8.5450 });
        // The two points are opposite corners, south-west and north-east. This fit turns the
        // camera north-up, whereas `fitting` keeps the bearing. The padding leaves the same free
        // area as there, x from 50 to 320 and y from 120 to 584.
        const MapCamera fitted = MapRegionFit::mercatorRect(camera, a, b, QMarginsF(50, 120, 70, 260));
        QCOMPARE(fitted.bearing, 0.0);
        for (const MercatorPoint &m : { a, b }) {
            const QPointF p = *fitted.pointForCoordinate(WebMercator::unproject(m));
            QVERIFY(p.x() >= 50 - 1e-6 && p.x() <= 320 + 1e-6 && p.y() >= 120 - 1e-6 && p.y() <= 584 + 1e-6);
        }
    }

    void validity()
    {
        MapCamera camera = campusCamera(17, 0, 0);
        QVERIFY(camera.isValid());
        // An empty `QSizeF` is -1 by -1, so this covers an unset view size.
        camera.viewSize = {};
        QVERIFY(!camera.isValid());
        camera = campusCamera(std::nan(""), 0, 0);
        QVERIFY(!camera.isValid());
        // Zoom and pitch are cut off at their limits, while the bearing wraps: -90 + 360 = 270.
        // `normalized` returns the result, so it has to be taken from the return value.
        const MapCamera clamped = campusCamera(30, -90, 80).normalized();
        QCOMPARE(clamped.zoom, MapCamera::maxZoom);
        QCOMPARE(clamped.bearing, 270.0);
        QCOMPARE(clamped.pitch, MapCamera::maxPitch);
    }
};

QTEST_GUILESS_MAIN(TestMapCamera)
#include "tst_mapcamera.moc"
