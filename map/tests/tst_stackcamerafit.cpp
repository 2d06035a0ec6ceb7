// SPDX-License-Identifier: MIT
#include "map/stackcamerafit.h"
#include "platform/map/webmercator.h"
#include "platform/vectormap/vectorcameramath.h"

#include <QtTest>
#include <numbers>
#include <random>

using namespace qvn;

// Checks the fit from outside, by projecting the building through the resulting camera rather than
// comparing camera numbers.
class TestStackCameraFit : public QObject
{
    Q_OBJECT

private slots:
    /// Random buildings (rectangles up to 150 m, sides up to 4:1, any heading) with 2–8 floors
    /// under 0–330 points of covering content, on a 390 × 844 view: once fitted, every footprint
    /// corner at the base of the lowest slab and at the top of the highest lies inside the view
    /// (the insets may be crossed).
    void theStackFitsTheView()
    {
        const QSizeF view(390, 844);
        // The fixed seed makes every run try the same sequence, so a failing round can be
        // repeated.
        std::mt19937 random(5);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int round = 0; round < 500; ++round) {
            const double lat = 47.37 + unit(random) * 0.01, lon = 8.54 + unit(random) * 0.01;
            const double length = 10 + unit(random) * 140;
            // The divisor runs from 1 to 4, so a 10 m building is at least 2.5 m wide; the lower
            // bound only guards that edge.
            const double width = std::max(length / (1 + unit(random) * 3), 2.5);
            const double heading = unit(random) * 2 * std::numbers::pi;
            const double mLat = 111132.0, mLon = 111320.0 * std::cos(lat * std::numbers::pi / 180);
            NavRing ring;
            // Corners in order round the rectangle, as half-lengths along its own axes. They are
            // turned by the heading in metres and only then made degrees, because turning degrees
            // would skew the shape.
            for (const auto &[x, y] : { std::pair { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } }) {
                const double e = x * length / 2, n = y * width / 2;
                const double east = e * std::cos(heading) - n * std::sin(heading);
                const double north = e * std::sin(heading) + n * std::cos(heading);
                ring.append({ lon + east / mLon, lat + north / mLat });
            }
            // The random part truncates to 0–6, giving 2 to 8 floors.
            const int floors = 2 + int(unit(random) * 7);
            // Slabs are 3 m high and start every 4 m, so eight floors reach 7 × 4 + 3 = 31 m.
            QList<NavFloorSlab> slabs;
            for (int i = 0; i < floors; ++i)
                slabs.append({ QString::number(i), QString::number(i), i * 4.0, i * 4.0 + 3, i == 0 });
            const double bottom = unit(random) * 330;
            const double zoom = 17;
            const std::optional<StackCameraFit::Fit> fit = StackCameraFit::fit(
                ring, slabs, bottom, view, zoom, map::WebMercator::metresPerPoint(lat, zoom), 0);
            QVERIFY(fit);
            // The fit is a camera together with an inset; both must go into the conversion, or the
            // view would be centred elsewhere.
            const map::MapCamera camera
                = vectormap::VectorCameraMath::toMapCamera(fit->camera, view, fit->inset);
            QVERIFY(camera.isValid());
            for (const NavLonLat &corner : ring) {
                // These two heights suffice: a vertical edge projects to a straight line, so if
                // both ends lie in the rectangular view, everything between them does too.
                for (double metres : { slabs.front().base, slabs.back().top }) {
                    const std::optional<QPointF> p = vectormap::VectorCameraMath::pointForCoordinate(
                        camera, { corner.lat, corner.lon }, metres);
                    QVERIFY(p);
                    QVERIFY2(QRectF(QPointF(0, 0), view).contains(*p),
                        qPrintable(QStringLiteral("round %1: %2 m building, %3 floors, bottom %4: (%5, %6)")
                                       .arg(round)
                                       .arg(length)
                                       .arg(floors)
                                       .arg(bottom)
                                       .arg(p->x())
                                       .arg(p->y())));
                }
            }
        }
    }

    void unusableInputGivesNoFit()
    {
        // A usable triangle and two usable slabs, so each call below spoils just one argument: no
        // ring, no slabs, a view too narrow, a view too low, and zero metres per point.
        const NavRing ring { { 8.54, 47.37 }, { 8.5402, 47.37 }, { 8.5402, 47.3702 } };
        const QList<NavFloorSlab> slabs { { "a", "a", 0, 3, true }, { "b", "b", 4, 7, false } };
        QVERIFY(!StackCameraFit::fit({}, slabs, 0, { 390, 844 }, 17, 1, 0));
        QVERIFY(!StackCameraFit::fit(ring, {}, 0, { 390, 844 }, 17, 1, 0));
        QVERIFY(!StackCameraFit::fit(ring, slabs, 0, { 80, 844 }, 17, 1, 0));
        QVERIFY(!StackCameraFit::fit(ring, slabs, 0, { 390, 120 }, 17, 1, 0));
        QVERIFY(!StackCameraFit::fit(ring, slabs, 0, { 390, 844 }, 17, 0, 0));
    }
};

QTEST_GUILESS_MAIN(TestStackCameraFit)
#include "tst_stackcamerafit.moc"
