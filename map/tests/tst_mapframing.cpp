// SPDX-License-Identifier: MIT
#include "map/mapframing.h"
#include "map/navedgeinsets.h"

#include <QtTest>
#include <cmath>
#include <numbers>

using namespace qvn;
using map::MapCamera;

namespace {

const QSizeF kView(390, 844);
const NavLonLat kAt { 8.5400, 47.3700 };

/// The chrome of the navigate screen's states on a 390 × 844 view, as the screen measures it.
const QRectF kSearchBar(16, 6, 358, 50);
const QRectF kChips(0, 66, 390, 40);
const QRectF kBrowseControls(300, 116, 74, 350);
const QRectF kBanner(16, 6, 358, 128);
const QRectF kGuideControls(306, 146, 68, 420);
const QRectF kBottomBar(0, 770, 390, 74);
const QRectF kDetailSheet(0, 444, 390, 400);

/// A point `east` and `north` metres from `kAt`.
NavLonLat offset(double east, double north)
{
    return { kAt.lon + east / (111320.0 * std::cos(kAt.lat * std::numbers::pi / 180)),
        kAt.lat + north / 111132.0 };
}

QPointF shown(const MapCamera &camera, NavLonLat p)
{
    return camera.pointForCoordinate({ p.lat, p.lon }).value_or(QPointF(NAN, NAN));
}

QString where(QPointF p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

} // namespace

class TestMapFraming : public QObject
{
    Q_OBJECT

private slots:
    void edgeInsets_data()
    {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<QList<QRectF>>("chrome");
        QTest::addColumn<NavEdgeInsets>("expected");
        QTest::newRow("nothing measured") << kView << QList<QRectF> {} << NavEdgeInsets {};
        QTest::newRow("browse") << kView << QList<QRectF> { kSearchBar, kChips, kBrowseControls }
                                << NavEdgeInsets { 106, 0, 0, 90 };
        QTest::newRow("browse panel")
            << kView << QList<QRectF> { kSearchBar, kChips, kBrowseControls, QRectF(0, 500, 390, 344) }
            << NavEdgeInsets { 106, 0, 344, 90 };
        QTest::newRow("guidance") << kView << QList<QRectF> { kBanner, kGuideControls, kBottomBar }
                                  << NavEdgeInsets { 134, 0, 74, 84 };
        QTest::newRow("detail sheet") << kView << QList<QRectF> { kSearchBar, kChips, kDetailSheet }
                                      << NavEdgeInsets { 106, 0, 400, 0 };
        QTest::newRow("left column") << kView << QList<QRectF> { QRectF(10, 300, 60, 100) }
                                     << NavEdgeInsets { 0, 70, 0, 0 };
        // 800 points covered of 844: both give up room so that 120 stay free.
        QTest::newRow("sheet near the top") << kView << QList<QRectF> { kSearchBar, QRectF(0, 100, 390, 744) }
                                            << NavEdgeInsets { 56 * 724.0 / 800, 0, 744 * 724.0 / 800, 0 };
        QTest::newRow("outside, empty, not finite")
            << kView
            << QList<QRectF> { QRectF(0, 900, 390, 100), QRectF(10, 10, 0, 40), QRectF(NAN, 0, 390, 50) }
            << NavEdgeInsets {};
        QTest::newRow("clipped to the view")
            << kView << QList<QRectF> { QRectF(-20, -30, 430, 80) } << NavEdgeInsets { 50, 0, 0, 0 };
        QTest::newRow("no view") << QSizeF(0, 0) << QList<QRectF> { kSearchBar } << NavEdgeInsets {};
    }

    /// Each state's chrome gives the free area its measured parts leave.
    void edgeInsets()
    {
        QFETCH(QSizeF, view);
        QFETCH(QList<QRectF>, chrome);
        QFETCH(NavEdgeInsets, expected);
        const NavEdgeInsets insets = NavEdgeInsets::fromChrome(view, chrome);
        QVERIFY2(std::abs(insets.top - expected.top) < 1e-9, qPrintable(QString::number(insets.top)));
        QVERIFY2(std::abs(insets.left - expected.left) < 1e-9, qPrintable(QString::number(insets.left)));
        QVERIFY2(
            std::abs(insets.bottom - expected.bottom) < 1e-9, qPrintable(QString::number(insets.bottom)));
        QVERIFY2(std::abs(insets.right - expected.right) < 1e-9, qPrintable(QString::number(insets.right)));
    }

    void bottomChromeTop_data()
    {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<QList<QRectF>>("chrome");
        QTest::addColumn<double>("expected");
        QTest::newRow("nothing") << kView << QList<QRectF> {} << 844.0;
        QTest::newRow("browse, no sheet")
            << kView << QList<QRectF> { kSearchBar, kChips, kBrowseControls } << 844.0;
        QTest::newRow("detail sheet")
            << kView << QList<QRectF> { kSearchBar, kChips, kBrowseControls, kDetailSheet } << 444.0;
        QTest::newRow("sheet and panel: the higher")
            << kView << QList<QRectF> { kDetailSheet, QRectF(0, 500, 390, 344) } << 444.0;
        QTest::newRow("guidance bar")
            << kView << QList<QRectF> { kBanner, kGuideControls, kBottomBar } << 770.0;
        QTest::newRow("sheet at the full height") << kView << QList<QRectF> { QRectF(0, 0, 390, 844) } << 0.0;
        // Measured a fraction above the edge, or past it: still on the bottom edge.
        QTest::newRow("rounded bottom") << kView << QList<QRectF> { QRectF(0, 600, 390, 243.7) } << 600.0;
        QTest::newRow("past the edge") << kView << QList<QRectF> { QRectF(0, 700, 390, 300) } << 700.0;
        QTest::newRow("card above the edge") << kView << QList<QRectF> { QRectF(16, 600, 358, 200) } << 600.0;
        QTest::newRow("tall sheet") << kView << QList<QRectF> { kSearchBar, QRectF(0, 60, 390, 784) } << 60.0;
        // A narrow column at the bottom and a band across the top are not along the bottom.
        QTest::newRow("narrow column") << kView << QList<QRectF> { QRectF(300, 500, 80, 344) } << 844.0;
        QTest::newRow("top band") << kView << QList<QRectF> { QRectF(0, 0, 390, 400) } << 844.0;
        QTest::newRow("not finite") << kView << QList<QRectF> { QRectF(0, NAN, 390, 400) } << 844.0;
        QTest::newRow("no view") << QSizeF(0, 0) << QList<QRectF> { kDetailSheet } << double(INFINITY);
    }

    /// The side controls end above the highest sheet, panel or bar that rises from the bottom.
    void bottomChromeTop()
    {
        QFETCH(QSizeF, view);
        QFETCH(QList<QRectF>, chrome);
        QFETCH(double, expected);
        QCOMPARE(NavEdgeInsets::bottomChromeTop(view, chrome), expected);
    }

    void framedMarkersAvoidTheChrome_data()
    {
        QTest::addColumn<QList<QRectF>>("chrome");
        QTest::addColumn<QList<NavLonLat>>("markers");
        const QList<NavLonLat> campus { offset(-150, -90), offset(140, 100), offset(20, 0), offset(-60, 80) };
        const QList<NavLonLat> twoFriends { offset(0, 0), offset(35, 4) };
        QTest::newRow("browse, campus") << QList<QRectF> { kSearchBar, kChips, kBrowseControls } << campus;
        QTest::newRow("browse, two friends")
            << QList<QRectF> { kSearchBar, kChips, kBrowseControls } << twoFriends;
        QTest::newRow("panel, campus")
            << QList<QRectF> { kSearchBar, kChips, kBrowseControls, QRectF(0, 500, 390, 344) } << campus;
        QTest::newRow("detail sheet, friends")
            << QList<QRectF> { kSearchBar, kChips, kDetailSheet } << twoFriends;
        QTest::newRow("guidance, campus") << QList<QRectF> { kBanner, kGuideControls, kBottomBar } << campus;
    }

    /// A fitted box of markers puts every marker inside the free area, none under the chrome,
    /// with room for the pin above it.
    void framedMarkersAvoidTheChrome()
    {
        QFETCH(QList<QRectF>, chrome);
        QFETCH(QList<NavLonLat>, markers);
        const NavEdgeInsets insets = NavEdgeInsets::fromChrome(kView, chrome);
        MapCamera camera;
        camera.viewSize = kView;
        QList<map::MapCoordinate> points;
        for (const NavLonLat &m : markers)
            points.append({ m.lat, m.lon });
        camera = camera.fitting(points, MapFraming::fitPadding(insets));
        const QRectF free = insets.freeArea(kView);
        for (const NavLonLat &m : markers) {
            const QPointF p = shown(camera, m);
            QVERIFY2(free.adjusted(-0.5, -0.5, 0.5, 0.5).contains(p), qPrintable(where(p)));
            QVERIFY2(p.y() - 56 >= free.top() - 0.5, qPrintable(where(p))); // the pin's head too
            for (const QRectF &c : chrome)
                QVERIFY2(!c.contains(p), qPrintable(where(p)));
        }
    }

    void routeAheadInTheFreeArea_data()
    {
        QTest::addColumn<double>("bearing");
        QTest::addColumn<double>("topInsetFraction");
        QTest::addColumn<QList<NavLonLat>>("ahead");
        QTest::newRow("heading up, straight on") << 0.0 << 0.38 << QList<NavLonLat> { offset(0, 25) };
        QTest::newRow("heading up, turn left")
            << 0.0 << 0.38 << QList<NavLonLat> { offset(0, 6), offset(-30, 6) };
        QTest::newRow("heading east, short") << 90.0 << 0.38 << QList<NavLonLat> { offset(8, 0) };
        QTest::newRow("north up, route south")
            << 0.0 << 0.38 << QList<NavLonLat> { offset(0, -20), offset(15, -35) };
        QTest::newRow("north up, long") << 0.0 << 0.0 << QList<NavLonLat> { offset(0, 150), offset(90, 150) };
        QTest::newRow("under the controls") << 0.0 << 0.38 << QList<NavLonLat> { offset(40, 10) };
    }

    /// During guidance the user shows at the follow point and every point of the route ahead
    /// inside the free area between the banner and the bottom bar, left of the controls; the
    /// route ahead fills it to a margin unless the zoom is at its limit.
    void routeAheadInTheFreeArea()
    {
        QFETCH(double, bearing);
        QFETCH(double, topInsetFraction);
        QFETCH(QList<NavLonLat>, ahead);
        const QList<QRectF> chrome { kBanner, kGuideControls, kBottomBar };
        const NavEdgeInsets insets = NavEdgeInsets::fromChrome(kView, chrome);
        const std::optional<double> zoom
            = MapFraming::keepZoom(kAt, ahead, bearing, kView, insets, topInsetFraction);
        QVERIFY(zoom);
        MapCamera camera;
        camera.viewSize = kView;
        camera.bearing = bearing;
        camera.zoom = *zoom;
        camera = MapFraming::following(camera, kAt, insets, topInsetFraction);
        const QPointF user = shown(camera, kAt);
        QVERIFY2(QLineF(user, MapFraming::followPoint(kView, insets, topInsetFraction)).length() < 0.01,
            qPrintable(where(user)));
        const QRectF inner = insets.freeArea(kView).adjusted(MapFraming::kMarginSide, MapFraming::kMarginTop,
            -MapFraming::kMarginSide, -MapFraming::kMarginBottom);
        double nearestEdge = INFINITY;
        for (const NavLonLat &a : ahead) {
            const QPointF p = shown(camera, a);
            const bool clampedOut = *zoom <= MapFraming::kMinKeepZoom;
            if (!clampedOut)
                QVERIFY2(inner.adjusted(-0.5, -0.5, 0.5, 0.5).contains(p), qPrintable(where(p)));
            for (const QRectF &c : chrome)
                QVERIFY2(clampedOut || !c.contains(p), qPrintable(where(p)));
            nearestEdge = std::min({ nearestEdge, p.x() - inner.left(), inner.right() - p.x(),
                p.y() - inner.top(), inner.bottom() - p.y() });
        }
        if (*zoom<MapFraming::kMaxKeepZoom && * zoom> MapFraming::kMinKeepZoom)
            QVERIFY2(nearestEdge < 0.5, qPrintable(QString::number(nearestEdge)));
    }

    /// Nothing to keep, no view or no room: no zoom of its own.
    void keepZoomWithoutRoom()
    {
        const NavEdgeInsets none;
        QVERIFY(!MapFraming::keepZoom(kAt, {}, 0, kView, none, 0));
        QVERIFY(!MapFraming::keepZoom(kAt, { NavLonLat { NAN, 1 } }, 0, kView, none, 0));
        QVERIFY(!MapFraming::keepZoom(kAt, { offset(0, 10) }, 0, QSizeF(), none, 0));
        QVERIFY(!MapFraming::keepZoom(kAt, { offset(0, 10) }, NAN, kView, none, 0));
        // The own position itself only: as close as allowed.
        QCOMPARE(MapFraming::keepZoom(kAt, { kAt }, 0, kView, none, 0), MapFraming::kMaxKeepZoom);
    }

    /// A place the camera centres on (the campus when browsing, arrival's destination, a picked
    /// room) shows half way down the free area, clear of the bars and sheets, and across in the
    /// view's middle: a narrow column of controls at one side does not push it aside.
    void placeShowsInTheFreeArea_data()
    {
        QTest::addColumn<QList<QRectF>>("chrome");
        QTest::newRow("browse") << QList<QRectF> { kSearchBar, kChips, kBrowseControls };
        QTest::newRow("detail sheet") << QList<QRectF> { kSearchBar, kChips, kDetailSheet };
        QTest::newRow("browse panel")
            << QList<QRectF> { kSearchBar, kChips, kBrowseControls, QRectF(0, 500, 390, 344) };
    }
    void placeShowsInTheFreeArea()
    {
        QFETCH(QList<QRectF>, chrome);
        const NavEdgeInsets insets = NavEdgeInsets::fromChrome(kView, chrome);
        MapCamera camera;
        camera.viewSize = kView;
        camera.zoom = 16.8;
        const NavLonLat campus = offset(300, -200);
        camera = MapFraming::centredInFreeArea(camera, campus, insets);
        const QPointF p = shown(camera, campus);
        const QRectF free = insets.freeArea(kView);
        QVERIFY2(std::abs(p.x() - kView.width() / 2) < 0.01, qPrintable(where(p)));
        QVERIFY2(std::abs(p.y() - free.center().y()) < 0.01, qPrintable(where(p)));
        for (const QRectF &c : chrome)
            QVERIFY2(!c.contains(p), qPrintable(where(p)));
    }

    /// A building's box round the user is drawn as large as the free area allows, across or
    /// down, whichever it reaches first, and however the map is turned.
    void fillZoomFillsTheFreeArea_data()
    {
        QTest::addColumn<QList<QRectF>>("chrome");
        QTest::addColumn<double>("bearing");
        QTest::addColumn<double>("east"); // the box's size in metres
        QTest::addColumn<double>("north");
        const QList<QRectF> browse { kSearchBar, kChips, kBrowseControls };
        QTest::newRow("wide building, north up") << browse << 0.0 << 100.0 << 60.0;
        QTest::newRow("wide building, turned") << browse << 90.0 << 100.0 << 60.0;
        QTest::newRow("tall building above a sheet")
            << QList<QRectF> { kSearchBar, kChips, kDetailSheet } << 0.0 << 40.0 << 120.0;
    }
    void fillZoomFillsTheFreeArea()
    {
        QFETCH(QList<QRectF>, chrome);
        QFETCH(double, bearing);
        QFETCH(double, east);
        QFETCH(double, north);
        const NavEdgeInsets insets = NavEdgeInsets::fromChrome(kView, chrome);
        const QList<NavLonLat> box { offset(-east / 2, -north / 2), offset(east / 2, -north / 2),
            offset(east / 2, north / 2), offset(-east / 2, north / 2) };
        const std::optional<double> zoom = MapFraming::fillZoom(box, bearing, kView, insets);
        QVERIFY(zoom);
        MapCamera camera;
        camera.viewSize = kView;
        camera.zoom = *zoom;
        camera.bearing = bearing;
        camera = MapFraming::centredInFreeArea(camera, kAt, insets);
        double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
        for (const NavLonLat &corner : box) {
            const QPointF p = shown(camera, corner);
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        const QRectF free = insets.freeArea(kView);
        const double across = free.width() - 2 * MapFraming::kFillMargin;
        const double down = free.height() - 2 * MapFraming::kFillMargin;
        // Never larger than the free area, and filling it one way.
        QVERIFY2(right - left <= across + 0.5 && bottom - top <= down + 0.5,
            qPrintable(QStringLiteral("%1 x %2").arg(right - left).arg(bottom - top)));
        QVERIFY2(std::abs(right - left - across) < 0.5 || std::abs(bottom - top - down) < 0.5,
            qPrintable(QStringLiteral("%1 x %2").arg(right - left).arg(bottom - top)));
        // The same box fills the same way whatever point of it is followed.
        QCOMPARE(MapFraming::recentreZoom(
                     offset(30, 10), NavFollow { bearing, 18.2, 0, {}, box, true }, bearing, kView, insets),
            zoom);
        QVERIFY(!MapFraming::fillZoom({ kAt }, bearing, kView, insets));
    }
};

QTEST_GUILESS_MAIN(TestMapFraming)
#include "tst_mapframing.moc"
