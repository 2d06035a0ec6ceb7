// SPDX-License-Identifier: MIT
#include "platform/map/mapcamera.h"
#include "platform/vectormap/vectorcameramath.h"

#include <QtTest>
#include <cmath>

using namespace qvn::vectormap;

class TestVectorCameraMath : public QObject
{
    Q_OBJECT

private slots:
    void altitudeAndZoomAreInverse_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<double>("latitude");
        QTest::newRow("flat campus") << 16.6 << 0.0 << 47.37;
        QTest::newRow("stack tilt") << 18.2 << 55.0 << 47.37;
        QTest::newRow("steepest, far north") << 21.0 << 60.0 << 70.0;
        QTest::newRow("equator, far out") << 12.0 << 30.0 << 0.0;
    }
    void altitudeAndZoomAreInverse()
    {
        QFETCH(double, zoom);
        QFETCH(double, pitch);
        QFETCH(double, latitude);
        const QSizeF size(390, 844);
        const double altitude = VectorCameraMath::altitudeForZoom(zoom, pitch, latitude, size);
        QVERIFY(altitude > 0);
        QCOMPARE_LE(
            std::abs(VectorCameraMath::zoomForAltitude(altitude, pitch, latitude, size) - zoom), 1e-9);
    }

    /// The altitude is the one the view core's projection implies: looking straight down, the eye
    /// sits 1.5 view heights of metres per point above the centre, and ground at the centre's
    /// depth spans 1 / metresPerPoint points per metre.
    void altitudeMatchesTheProjection()
    {
        const QSizeF size(390, 844);
        const VectorCamera camera { { 47.37, 8.54 }, 500, 0, 0 };
        const qvn::map::MapCamera c = VectorCameraMath::toMapCamera(camera, size, {});
        QVERIFY(c.isValid());
        QCOMPARE_LE(std::abs(1.5 * size.height() * c.metresPerPoint() - 500), 1e-6);
        // A point 100 m east of the centre lies 100 / metresPerPoint points right of it.
        const double dLon = 100.0 / (111320.0 * std::cos(47.37 * M_PI / 180.0));
        const auto p = c.pointForCoordinate({ 47.37, 8.54 + dLon });
        QVERIFY(p.has_value());
        QCOMPARE_LE(std::abs((p->x() - size.width() / 2) * c.metresPerPoint() - 100), 0.5);
    }

    /// Ground points land where the view core puts them; looking straight down, a point raised
    /// towards the eye moves away from the focal point by eye / (eye - height).
    void raisedPointsFollowThePerspective()
    {
        qvn::map::MapCamera c;
        c.centre = { 47.37, 8.54 };
        c.zoom = 18;
        c.pitch = 40;
        c.bearing = 30;
        c.viewSize = { 390, 844 };
        const qvn::map::MapCoordinate p { 47.3702, 8.5403 };
        const QPointF ground = *VectorCameraMath::pointForCoordinate(c, p, 0);
        QCOMPARE_LE(QLineF(ground, *c.pointForCoordinate(p)).length(), 1e-9);
        c.pitch = 0;
        const QPointF flat = *c.pointForCoordinate(p);
        const double eye = 1.5 * 844, raised = 30 / c.metresPerPoint();
        const QPointF up = *VectorCameraMath::pointForCoordinate(c, p, 30);
        const QPointF f = c.focalPoint();
        QCOMPARE_LE(QLineF(up, f + (flat - f) * eye / (eye - raised)).length(), 1e-6);
    }

    void unusableInputGivesNaN()
    {
        QVERIFY(std::isnan(VectorCameraMath::altitudeForZoom(16, 0, 47, QSizeF(390, 0))));
        QVERIFY(std::isnan(VectorCameraMath::zoomForAltitude(0, 0, 47, QSizeF(390, 844))));
        QVERIFY(std::isnan(VectorCameraMath::zoomForAltitude(-5, 0, 47, QSizeF(390, 844))));
    }
};

QTEST_GUILESS_MAIN(TestVectorCameraMath)
#include "tst_vectorcameramath.moc"
