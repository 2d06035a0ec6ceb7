// SPDX-License-Identifier: MIT
// The system map's overlays and marker pictures: degenerate rings and lines, the renderers'
// looks, each marker kind's picture, offset, taps and priority, friend details and friend pins.
#include "map/friendpins.h"
#include "map/markerart.h"
#include "map/navfrienddetails.h"
#include "map/navmapoverlays.h"
#include "map/navmarkerview.h"

#include <QtTest>

using namespace qvn;
using map::MapOverlay;

namespace {

// The first corners of a small square, left unclosed: 2 give a mere segment, 3 a triangle, 4 the
// whole square.
NavRing ring(int points)
{
    const NavRing all { { 7.0, 46.0 }, { 7.001, 46.0 }, { 7.001, 46.001 }, { 7.0, 46.001 } };
    return all.mid(0, points);
}

// Folds an overlay's stroke into one string so a whole drawing order compares as a list. A solid
// line has no dash text, which leaves the trailing blank seen in the expected strings.
QString look(const MapOverlay &o)
{
    const map::MapColor c = o.stroke;
    QStringList dash;
    for (double d : o.dashPattern)
        dash << QString::number(d);
    return QStringLiteral("%1 a%2 w%3 %4")
        .arg(QColor::fromRgbF(c.red, c.green, c.blue).name())
        .arg(c.alpha, 0, 'f', 2)
        .arg(o.lineWidth)
        .arg(dash.join('/'));
}

} // namespace

// The screen scale and the installed friend pin renderer outlive a single slot: the first is set
// once up front, the second is put back by the slot that changes it.
class TestNavMapOverlays : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, so every marker picture is drawn at the same scale.
    void initTestCase() { MarkerArt::setScreenScale(2); }

    void unitPolygons_data()
    {
        QTest::addColumn<QList<NavPolygon>>("polygons");
        // One entry for each polygon that comes out, giving its rings with the outer one included;
        // a polygon that is dropped leaves no entry.
        QTest::addColumn<QList<int>>("ringCounts");
        // The bad outer ring costs only its own polygon, so the single entry belongs to the
        // second.
        QTest::newRow("a two-point outer ring gives none, the second polygon stays")
            << QList<NavPolygon> { { ring(2) }, { ring(4) } } << QList<int> { 1 };
        // Two points enclose no area, so the hole goes while its polygon stays with the outer ring
        // alone.
        QTest::newRow("a two-point hole is dropped")
            << QList<NavPolygon> { { ring(4), ring(2) } } << QList<int> { 1 };
        QTest::newRow("a three-point hole is kept")
            << QList<NavPolygon> { { ring(4), ring(3) } } << QList<int> { 2 };
        QTest::newRow("no ring at all") << QList<NavPolygon> { {} } << QList<int> {};
    }
    void unitPolygons()
    {
        QFETCH(QList<NavPolygon>, polygons);
        QFETCH(QList<int>, ringCounts);
        NavUnitShape unit;
        unit.id = QStringLiteral("r1");
        unit.polygons = polygons;
        unit.fill = QColor(0x112233);
        QList<int> got;
        // One unit may yield several polygons; each must carry the unit's id and fill, as the
        // shape itself is not passed on.
        for (const NavUnitPolygon &p : NavMapOverlays::unitPolygons({ unit })) {
            QCOMPARE(p.unitId, QStringLiteral("r1"));
            QCOMPARE(p.fillColor, QColor(0x112233));
            got << int(p.rings.size());
        }
        QCOMPARE(got, ringCounts);
    }

    void routeLooksInDrawingOrder_data()
    {
        // Both rows expect the same list, so parchment must change neither the looks nor the order
        // here.
        QTest::addColumn<bool>("parchment");
        QTest::newRow("plain") << false;
        QTest::newRow("parchment: the line under its footprints") << true;
    }
    void routeLooksInDrawingOrder()
    {
        QFETCH(bool, parchment);
        const QColor accent(0x337691);
        const NavLine line { { 7.0, 46.0 }, { 7.001, 46.0 } };
        // Each list holds one usable line and one with fewer than two points. One list yields the
        // dimmed line, the other a casing and its line, so four inputs give three polylines.
        const QList<NavRoutePolyline> lines
            = NavMapOverlays::routePolylines({ line, { { 7.0, 46.0 } } }, { line, {} }, parchment);
        QStringList got;
        for (const NavRoutePolyline &l : lines) {
            // The accent goes in for every polyline, yet the casing must come out white.
            const MapOverlay o = NavMapOverlays::render(l, accent);
            QVERIFY(o.roundCaps && o.roundJoins);
            got << look(o);
        }
        // Dimmed (dashed 2/6, alpha 0.35) below; each casing under its line; short lines skipped.
        QCOMPARE(got, (QStringList { "#337691 a0.35 w4 2/6", "#ffffff a1.00 w10 ", "#337691 a1.00 w6 " }));
    }

    void polygonLooks()
    {
        // The single ring is empty because only colours and line width are looked at. A room
        // brings its own colours, whereas a building below takes the accent for a faint fill and
        // an opaque edge.
        const NavUnitPolygon room { QStringLiteral("r"), QColor(0xAABBCC), QColor(0x445566), { {} } };
        const MapOverlay unit = NavMapOverlays::render(room);
        QCOMPARE(unit.lineWidth, 0.6);
        QCOMPARE(unit.fill, NavMapOverlays::mapColor(QColor(0xAABBCC)));
        QCOMPARE(unit.stroke, NavMapOverlays::mapColor(QColor(0x445566)));
        const MapOverlay building = NavMapOverlays::render(NavBuildingPolygon {}, QColor(0x337691));
        QCOMPARE(building.lineWidth, 1.6);
        QVERIFY(building.roundJoins);
        QCOMPARE(building.fill.alpha, 0.08f);
        QCOMPARE(building.stroke.alpha, 1.0f);
    }

    void markerPictures_data()
    {
        QTest::addColumn<NavMarker::Kind>("kind");
        QTest::addColumn<double>("height");
        // Vertical shift of the picture's centre from the coordinate, in points; negative is up.
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("z");
        // Centred on its coordinate, and the only kind here above priority 500, so the own
        // position is drawn over the rest.
        QTest::newRow("me") << NavMarker::Kind(NavMarker::Me {}) << 44.0 << 0.0 << true << 1000.0;
        // A 54-point picture raised by 19.25 reaches from 46.25 points above the coordinate to
        // 7.75 below it.
        QTest::newRow("pin") << NavMarker::Kind(NavMarker::Pin { QStringLiteral("cup.and.saucer") }) << 54.0
                             << -19.25 << true << 500.0;
        // The offset is 1.25 times the small pin's: 19.25 × 1.25 = 24.0625. The route end shares
        // both figures.
        QTest::newRow("selected: the large pin, tappable")
            << NavMarker::Kind(NavMarker::Selected {}) << 65.0 << -24.0625 << true << 500.0;
        QTest::newRow("route end") << NavMarker::Kind(NavMarker::RouteEnd {}) << 65.0 << -24.0625 << true
                                   << 500.0;
        // Footsteps and transitions sit centred on the coordinate and are disabled.
        QTest::newRow("footstep") << NavMarker::Kind(NavMarker::Footstep { false, 10 }) << 14.0 << 0.0
                                  << false << 500.0;
        QTest::newRow("transition: no taps")
            << NavMarker::Kind(NavMarker::Transition { false, false, QStringLiteral("U1") }) << 24.0 << 0.0
            << false << 500.0;
    }
    void markerPictures()
    {
        QFETCH(NavMarker::Kind, kind);
        QFETCH(double, height);
        QFETCH(double, offset);
        QFETCH(bool, enabled);
        QFETCH(double, z);
        // The friend lookup stays unset, as no row holds a friend.
        NavMarkerView::Context context;
        context.accent = QColor(0x337691);
        // The marker's coordinate has longitude first and the annotation's latitude first, so the
        // expected pair below is turned round.
        const map::MapAnnotation a
            = NavMarkerView::annotation({ QStringLiteral("m"), kind, { 7.1, 46.2 }, {} }, context);
        // Measured in points, so the expected heights do not depend on the screen scale set at the
        // start.
        QCOMPARE(a.image.deviceIndependentSize().height(), height);
        QCOMPARE(a.centreOffset, QPointF(0, offset));
        QCOMPARE(a.enabled, enabled);
        QCOMPARE(a.zPriority, z);
        QCOMPARE(a.coordinate, (map::MapCoordinate { 46.2, 7.1 }));
    }

    void selectedPinIsTheLargeMappin()
    {
        NavMarkerView::Context context;
        // Compared by image content, so the selected marker must draw exactly what MarkerArt draws
        // for the mappin symbol with these flags.
        const map::MapAnnotation a
            = NavMarkerView::annotation({ QStringLiteral("s"), NavMarker::Selected {}, {}, {} }, context);
        QCOMPARE(a.image, MarkerArt::pinMarkerImage(QStringLiteral("mappin"), false, true, false));
    }

    void friendDetails_data()
    {
        QTest::addColumn<std::optional<UserDTO>>("user");
        QTest::addColumn<double>("fixAgeS"); // NaN: no shared fix
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("live");
        QTest::addColumn<AvatarPose>("pose");
        const UserDTO ada { QStringLiteral("u-1"), QStringLiteral("ada"), QStringLiteral("Ada Lovelace"), {},
            {} };
        const UserDTO noDisplay { QStringLiteral("u-2"), QStringLiteral("linus"), QString(), {}, {} };
        const double none = std::numeric_limits<double>::quiet_NaN();
        // Without a user the name falls back to a fixed word, and without a fix the pose is idle.
        QTest::newRow("unknown user, no fix")
            << std::optional<UserDTO>() << none << "Friend" << false << AvatarPose::idle;
        QTest::newRow("30 s old: live")
            << std::optional(ada) << 30.0 << "Ada Lovelace" << true << AvatarPose::studying;
        // The limit is inclusive: 60 s still counts as live and 61 s does not.
        QTest::newRow("60 s old: live")
            << std::optional(ada) << 60.0 << "Ada Lovelace" << true << AvatarPose::studying;
        QTest::newRow("61 s old: not live")
            << std::optional(ada) << 61.0 << "Ada Lovelace" << false << AvatarPose::studying;
        // A fix slightly in the future is put down to clocks that disagree; a day ahead is beyond
        // that allowance, so a wrong date cannot keep a friend live.
        QTest::newRow("dated 100 s ahead: skew, live")
            << std::optional(ada) << -100.0 << "Ada Lovelace" << true << AvatarPose::studying;
        QTest::newRow("dated a day ahead: never live")
            << std::optional(ada) << -86400.0 << "Ada Lovelace" << false << AvatarPose::studying;
        QTest::newRow("empty display name: the user name")
            << std::optional(noDisplay) << none << "linus" << false << AvatarPose::idle;
    }
    void friendDetails()
    {
        QFETCH(std::optional<UserDTO>, user);
        QFETCH(double, fixAgeS);
        QFETCH(QString, name);
        QFETCH(bool, live);
        QFETCH(AvatarPose, pose);
        // A fixed clock is passed in, so the ages at the 60-second edge stay exact however slowly
        // the test runs.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
        std::optional<FriendLocation> fix;
        // NaN never equals itself, so it is tested with isnan; the fix then stays empty.
        if (!std::isnan(fixAgeS)) {
            fix = FriendLocation {};
            fix->poseId = QStringLiteral("studying");
            // The age is negated into an offset: 30 gives now − 30 000 ms, and −100 gives now +
            // 100 000 ms.
            fix->timestamp = now.addMSecs(qint64(-fixAgeS * 1000));
        }
        const NavFriendInfo info = NavFriendDetails::details(user, fix, now);
        QCOMPARE(info.name, name);
        QCOMPARE(info.live, live);
        QCOMPARE(info.pose, pose);
    }

    void friendPinsUseTheInstalledRenderer()
    {
        FriendPinRequest request;
        request.name = QStringLiteral("Ada Lovelace");
        request.caption = QStringLiteral("Ada");
        QCOMPARE(FriendPins::initials(request.name), QStringLiteral("AL"));
        // Taken before any renderer is installed, as the picture the live one is compared with.
        const QImage standIn = FriendPins::render(request);
        QVERIFY(standIn.height() > 40 + 6); // plate with the live ring's room, then the capsule
        request.live = true;
        QVERIFY(FriendPins::render(request) != standIn); // the live ring shows
        // A plain 8 × 8 square cannot be mistaken for a drawn pin, so finding it in the annotation
        // proves the installed renderer was called.
        QImage installed(8, 8, QImage::Format_ARGB32);
        installed.fill(Qt::red);
        QString seen;
        // The lambda holds references to this slot's locals, so reset() has to take it out again
        // before they go.
        FriendPins::install([&](const FriendPinRequest &r) {
            seen = r.caption.value_or(QString());
            return installed;
        });
        NavMarkerView::Context context;
        // Answers the same for any id; the caption that reaches the renderer must be the first
        // word of this name.
        context.friendInfo = [](const QString &) {
            NavFriendInfo info;
            info.name = QStringLiteral("Grace Hopper");
            return info;
        };
        const map::MapAnnotation a = NavMarkerView::annotation(
            { QStringLiteral("friend-u"), NavMarker::Friend { QStringLiteral("u") }, {}, {} }, context);
        QCOMPARE(a.image, installed);
        QCOMPARE(seen, QStringLiteral("Grace"));
        FriendPins::reset();
        QCOMPARE(FriendPins::render(request).size(), FriendPins::standIn(request).size());
    }
};

QTEST_MAIN(TestNavMapOverlays)
#include "tst_navmapoverlays.moc"
