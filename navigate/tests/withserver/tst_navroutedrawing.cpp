// SPDX-License-Identifier: MIT
// What the navigate model draws on the map for a route planned on the sample campus over
// loopback: full and dimmed lines per shown floor, the stairs rooms on the route, the route's
// markers, the parchment theme's footprints, guidance drawing only the part ahead, clearing,
// and the markers of the browse modes. Virtual time.
#include "map/markerdeclutter.h"
#include "navigate/navroutedrawing.h"
#include "navigate/routedrawing.h"
#include "navigate/tests/withserver/navtestenv.h"
#include "positioning/fusedestimate.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace qvn;
using namespace qvn::testing;

namespace {

struct RoutedForDrawing : NavEnv
{
    explicit RoutedForDrawing(const Destination &to)
    {
        QVERIFY(start());
        settings->setRouteVertical(RouteVertical::stairs);
        std::optional<RouteOutcome> outcome;
        model
            ->requestRoute(
                to, kHG104, QStringLiteral("QHV.HG.1"), QStringLiteral("Start"), false, std::nullopt)
            .then([&outcome](RouteOutcome o) { outcome = o; });
        QVERIFY(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
        QCOMPARE(*outcome, RouteOutcome::applied);
        ok = true;
    }
    [[nodiscard]] const RouteDTO &route() const { return model->routeSession()->route; }
    /// The level of the leg each line was drawn from ("OUT" outdoors), in line order.
    [[nodiscard]] QStringList legLevels(const QList<NavLine> &lines) const
    {
        QStringList levels;
        for (const NavLine &line : lines) {
            QString found = QStringLiteral("?");
            for (const RouteLegDTO &leg : route().legs) {
                if (routedrawing::usablePoints(leg) == line)
                    found = leg.levelId.value_or(QStringLiteral("OUT"));
            }
            levels << found;
        }
        return levels;
    }
    [[nodiscard]] QStringList markerIds() const
    {
        QStringList ids;
        for (const NavMarker &marker : scene().markers())
            ids << marker.id;
        return ids;
    }
    [[nodiscard]] const NavMarker *marker(const QString &id) const
    {
        for (const NavMarker &marker : scene().markers())
            if (marker.id == id)
                return &marker;
        return nullptr;
    }
    bool show(const QString &level) { return finish(model->selectLevel(level)); }
    bool ok = false;
};

QStringList footprintLegs(const QStringList &ids)
{
    QStringList legs;
    for (const QString &id : ids) {
        if (id.startsWith(u"foot-")) {
            const QString leg = id.section(u'-', 1, 1);
            if (!legs.contains(leg))
                legs << leg;
        }
    }
    return legs;
}

} // namespace

class TestNavRouteDrawing : public QObject
{
    Q_OBJECT

private slots:
    // The route HG 1 → NW 2 seen from each floor: the shown floor and outdoors full, another
    // floor of the building in view not at all, floors of the other building dimmed; the route's
    // end unless it lies on another floor of the building in view; floor changes on the shown
    // floor and the entries into the other building; the stairs rooms on the shown floor.
    void emphasisPerFloor_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QStringList>("full");
        QTest::addColumn<QStringList>("dimmed");
        QTest::addColumn<QStringList>("markers");
        QTest::addColumn<int>("stairsRooms");
        QTest::newRow("HG 1, the start")
            << "QHV.HG.1" << QStringList { "QHV.HG.1", "OUT" } << QStringList { "QHV.NW.E", "QHV.NW.2" }
            << QStringList { "route-end", "transition-0", "transition-2" } << 1;
        QTest::newRow("HG E, down the stairs")
            << "QHV.HG.E" << QStringList { "QHV.HG.E", "OUT" } << QStringList { "QHV.NW.E", "QHV.NW.2" }
            << QStringList { "route-end", "transition-1", "transition-2" } << 1;
        QTest::newRow("NW 1, passed on the stairs")
            << "QHV.NW.1" << QStringList { "OUT" } << QStringList { "QHV.HG.1", "QHV.HG.E" }
            << QStringList { "transition-0" } << 0;
        QTest::newRow("NW 2, the end")
            << "QHV.NW.2" << QStringList { "OUT", "QHV.NW.2" } << QStringList { "QHV.HG.1", "QHV.HG.E" }
            << QStringList { "route-end", "transition-0", "transition-3" } << 1;
    }
    void emphasisPerFloor()
    {
        QFETCH(QString, level);
        QFETCH(QStringList, full);
        QFETCH(QStringList, dimmed);
        QFETCH(QStringList, markers);
        QFETCH(int, stairsRooms);
        RoutedForDrawing env(nw203());
        QVERIFY(env.ok);
        QCOMPARE(env.model->levelIdText(), QStringLiteral("QHV.HG.1"));
        const qint64 revision = env.scene().routeRevision();
        QVERIFY(env.show(level));
        QVERIFY(env.scene().routeRevision() > revision);
        QCOMPARE(env.legLevels(env.scene().routeLines()), full);
        QCOMPARE(env.legLevels(env.scene().routeDimmedLines()), dimmed);
        QCOMPARE(env.markerIds(), markers);
        QCOMPARE(env.model->routeUnitIds().size(), stairsRooms);
        for (const QString &id : env.model->routeUnitIds()) {
            const auto &features = env.model->levelFeatures();
            const auto it = std::find_if(
                features.begin(), features.end(), [&id](const NavFeature &f) { return f.id == id; });
            QVERIFY(it != features.end());
            QCOMPARE(it->typeKey, QStringLiteral("stairs"));
        }
    }

    // The route's own markers in detail: the end at the last point with the destination's title,
    // a floor change named by the floor it leads to, the route's floors.
    void routeMarkers()
    {
        RoutedForDrawing env(nw203());
        QVERIFY(env.ok);
        const RouteDTO &route = env.route();
        const NavMarker *end = env.marker(QStringLiteral("route-end"));
        QVERIFY(end);
        QCOMPARE(end->coordinate, routedrawing::usablePoints(route.legs.last()).last());
        QCOMPARE(end->title, QStringLiteral("NW 2.03"));
        QVERIFY(std::holds_alternative<NavMarker::RouteEnd>(end->kind));
        const NavMarker *down = env.marker(QStringLiteral("transition-0"));
        QVERIFY(down);
        QCOMPARE(down->title, QStringLiteral("Stairs"));
        const NavMarker::Transition expected { false, false,
            env.venue().level(QStringLiteral("QHV.HG.E"))->name };
        QCOMPARE(std::get<NavMarker::Transition>(down->kind), expected);
        QCOMPARE(down->coordinate, routedrawing::usablePoints(route.legs.at(1)).first());
        const NavMarker *up = env.marker(QStringLiteral("transition-2"));
        QVERIFY(up);
        QCOMPARE(std::get<NavMarker::Transition>(up->kind).up, std::optional(true));
        QCOMPARE(
            env.model->routeLevelIdList(), (QStringList { "QHV.HG.1", "QHV.HG.E", "QHV.NW.2", "QHV.NW.E" }));
    }

    // The parchment theme walks footprints over the same lines, only on legs that are drawn at
    // all; leaving it takes the footprints away and keeps the lines.
    void parchmentFootprints()
    {
        RoutedForDrawing env(nw203());
        QVERIFY(env.ok);
        NavigateModel &m = *env.model;
        const QList<NavLine> lines = env.scene().routeLines();
        const QList<NavLine> dimmed = env.scene().routeDimmedLines();
        QVERIFY(!dimmed.isEmpty());
        m.applyTheme(false, true);
        QCOMPARE(env.scene().routeLines(), lines);
        QCOMPARE(env.scene().routeDimmedLines(), dimmed);
        const QStringList ids = env.markerIds();
        // Walk legs 0 (HG 1), 3 (outdoors), 4 (NW E, dimmed) and 7 (NW 2, dimmed); HG E is
        // another floor of the building in view, stairs are never walked in prints.
        QCOMPARE(footprintLegs(ids), (QStringList { "0", "3", "4", "7" }));
        const NavMarker *first = env.marker(QStringLiteral("foot-0-0"));
        QVERIFY(first);
        QCOMPARE(std::get<NavMarker::Footstep>(first->kind).left, true);
        QCOMPARE(ids.first(), QStringLiteral("route-end"));
        QVERIFY(ids.contains(QStringLiteral("transition-0")));
        m.applyTheme(false, false);
        QCOMPARE(env.scene().routeLines(), lines);
        QCOMPARE(footprintLegs(env.markerIds()), QStringList());
    }

    // During guidance only the route ahead is drawn; once guidance ends, the whole route again.
    void guidanceDrawsTheRouteAhead()
    {
        RoutedForDrawing env(hg304());
        QVERIFY(env.ok);
        NavigateModel &m = *env.model;
        const QList<NavLine> whole = env.scene().routeLines();
        QCOMPARE(whole.size(), 1);
        const NavLine firstLeg = routedrawing::usablePoints(env.route().legs.first());
        QVERIFY(firstLeg.size() >= 3);
        m.startGuidance();
        // Ten metres or more along the first leg, on its level.
        const NavLonLat at = firstLeg.at(firstLeg.size() / 2);
        env.position(at.lon, at.lat, QStringLiteral("QHV.HG.1"), QStringLiteral("HG"));
        m.guideHandleFix(*m.currentPosition());
        const double s = m.guide()->tracker.progress().s;
        QVERIFY(s > 5);
        QCOMPARE(m.lastDrawnS(), s);
        const QList<NavLine> ahead = env.scene().routeLines();
        QCOMPARE(ahead.size(), 1);
        QVERIFY(ahead.first().size() < firstLeg.size());
        QCOMPARE(ahead.first().last(), firstLeg.last());
        QVERIFY(routedrawing::distanceM(ahead.first().first(), at) < 1);
        m.endGuidance();
        QCOMPARE(env.scene().routeLines(), whole);
    }

    // Clearing the route, or dropping it to pick another start, empties lines, route markers
    // and the stairs rooms; the selected place the route hid comes back.
    void routeGoneEmptiesTheDrawing_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::newRow("clear") << true;
        QTest::newRow("change start") << false;
    }
    void routeGoneEmptiesTheDrawing()
    {
        QFETCH(bool, clear);
        RoutedForDrawing env(hg304());
        QVERIFY(env.ok);
        NavigateModel &m = *env.model;
        SearchHitDTO hit;
        hit.id = QStringLiteral("poi-1");
        hit.type = QStringLiteral("poi");
        hit.title = QStringLiteral("Kiosk");
        hit.lon = 7.438;
        hit.lat = 46.951;
        m.setSelection(NavSelection::place(hit));
        m.refreshMarkers();
        QVERIFY(!env.markerIds().contains(QStringLiteral("selected")));
        QVERIFY(!env.scene().routeLines().isEmpty());
        QVERIFY(!m.routeUnitIds().isEmpty());
        if (clear)
            m.clearRoute();
        else
            m.changeStart();
        QVERIFY(env.scene().routeLines().isEmpty());
        QVERIFY(env.scene().routeDimmedLines().isEmpty());
        QCOMPARE(env.markerIds(), QStringList { "selected" });
        QVERIFY(m.routeUnitIds().isEmpty());
        QVERIFY(m.routeLevelIds().isEmpty());
    }

    // A rebuild that draws the same tells no reader about the lists, only the revisions move.
    void equalRefreshIsSilent()
    {
        RoutedForDrawing env(nw203());
        QVERIFY(env.ok);
        MapScene &scene = env.scene();
        QVERIFY(!scene.routeLines().isEmpty() && !scene.markers().isEmpty());
        QSignalSpy lines(&scene, &MapScene::routeLinesChanged);
        QSignalSpy dimmed(&scene, &MapScene::routeDimmedLinesChanged);
        QSignalSpy markers(&scene, &MapScene::markersChanged);
        QSignalSpy units(&scene, &MapScene::unitsChanged);
        QSignalSpy routeRevisions(&scene, &MapScene::routeRevisionChanged);
        QSignalSpy markerRevisions(&scene, &MapScene::markersRevisionChanged);
        const qint64 routeRevision = scene.routeRevision();
        const qint64 markersRevision = scene.markersRevision();
        env.model->refreshRouteLines();
        env.model->refreshMarkers();
        QCOMPARE(lines.count() + dimmed.count() + markers.count() + units.count(), 0);
        QCOMPARE(routeRevisions.count(), 1);
        QCOMPARE(markerRevisions.count(), 1);
        QCOMPARE(scene.routeRevision(), routeRevision + 1);
        QCOMPARE(scene.markersRevision(), markersRevision + 1);
    }

    // The spot of a problem report: with a level only on that floor, without one always.
    void reportSpot_data()
    {
        QTest::addColumn<std::optional<QString>>("spotLevel");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no level") << std::optional<QString>() << true;
        QTest::newRow("shown floor") << std::optional<QString>("QHV.HG.1") << true;
        QTest::newRow("another floor") << std::optional<QString>("QHV.HG.3") << false;
    }
    void reportSpot()
    {
        QFETCH(std::optional<QString>, spotLevel);
        QFETCH(bool, shown);
        RoutedForDrawing env(hg304());
        QVERIFY(env.ok);
        env.model->setReportSegment(NavReportSegment { {}, spotLevel, kHG104 });
        env.model->refreshMarkers();
        const NavMarker *spot = env.marker(QStringLiteral("report-segment"));
        QCOMPARE(spot != nullptr, shown);
        if (spot) {
            QCOMPARE(spot->title, QStringLiteral("Problem here"));
            QCOMPARE(spot->coordinate, kHG104);
        }
    }

    // Routes as a hostile server could send them: unusable points are left out, a route end
    // without a usable last point stands at the route's start, nothing is drawn off the globe.
    void hostileRoutes_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<QList<QList<double>>>("coords");
        QTest::addColumn<int>("linePoints");
        QTest::addColumn<bool>("endAtStart");
        QTest::newRow("no points") << QList<QList<double>> {} << 0 << true;
        QTest::newRow("one number each") << QList<QList<double>> { { 7.438 }, { 7.439 } } << 0 << true;
        QTest::newRow("not finite between")
            << QList<QList<double>> { { 7.438, 46.951 }, { nan, 46.951 }, { inf, inf }, { 7.4381, 46.951 } }
            << 2 << false;
        QTest::newRow("off the globe at the end")
            << QList<QList<double>> { { 7.438, 46.951 }, { 7.4381, 46.951 }, { 500, 46.951 } } << 2 << true;
        QList<QList<double>> many;
        for (int i = 0; i < 50000; ++i)
            many.append({ 7.438 + i * 1e-6, 46.951, 3, 4 });
        QTest::newRow("50k points") << many << 50000 << false;
    }
    void hostileRoutes()
    {
        QFETCH(QList<QList<double>>, coords);
        QFETCH(int, linePoints);
        QFETCH(bool, endAtStart);
        NavEnv env(NavEnv::Venue::fixture, false);
        NavigateModel &m = *env.model;
        NavRouteSession session;
        session.destination.title = QStringLiteral("There");
        session.start = NavLonLat { 7.437, 46.95 };
        RouteLegDTO leg;
        leg.kind = QStringLiteral("walk");
        leg.coords = coords;
        session.route.legs = { leg };
        m.setRouteSession(session);
        for (bool parchment : { false, true }) {
            m.applyTheme(false, parchment);
            m.refreshRouteLines();
            m.refreshMarkers();
            const MapScene &scene = env.scene();
            QCOMPARE(scene.routeLines().size(), linePoints > 0 ? 1 : 0);
            if (!scene.routeLines().isEmpty())
                QCOMPARE(scene.routeLines().first().size(), linePoints);
            QVERIFY(!scene.markers().isEmpty());
            QCOMPARE(scene.markers().first().id, QStringLiteral("route-end"));
            QCOMPARE(scene.markers().first().coordinate == session.start, endAtStart);
            QVERIFY(scene.markers().size() <= 1 + 451);
            for (const NavMarker &marker : scene.markers())
                QVERIFY(std::isfinite(marker.coordinate.lon) && std::isfinite(marker.coordinate.lat));
        }
    }

    // Two friends four metres apart share one counting pin when zoomed out and part when the
    // map zooms in far enough; a tap on the pin asks the map to frame them both.
    void nearbyFriendsGatherByZoom()
    {
        NavEnv env;
        NavigateModel &m = *env.model;
        QVERIFY(env.start());
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(env.clock.now() * 1000), Qt::UTC);
        env.friends.fixes.insert(
            "u-a", FriendLocation { "u-a", 7.438, 46.951, {}, {}, {}, {}, {}, now.addSecs(-60) });
        env.friends.fixes.insert(
            "u-b", FriendLocation { "u-b", 7.43805, 46.951, {}, {}, {}, {}, {}, now.addSecs(-60) });
        const auto zoomTo = [&](double zoom) {
            env.scene().setVisibleRegion({ 7.438, 46.951 }, zoom);
            env.scene().onRegionChange({ 7.438, 46.951 }, zoom, 0);
        };
        const auto ids = [&] {
            QStringList out;
            for (const NavMarker &marker : env.scene().markers())
                out << marker.id;
            return out;
        };
        zoomTo(17);
        m.setModeText("friends");
        QCOMPARE(ids().size(), 1);
        const QString group = ids().first();
        QVERIFY(group.startsWith(QLatin1String("group-")));
        zoomTo(21);
        QCOMPARE(ids().size(), 2);
        zoomTo(17);
        QCOMPARE(ids(), QStringList { group });
        const QUuid before = env.scene().camera() ? env.scene().camera()->id : QUuid();
        env.scene().onTapMarker(group);
        QVERIFY(env.scene().camera() && env.scene().camera()->id != before && env.scene().camera()->fit);
        QCOMPARE(*env.scene().camera()->fit, (QList<NavLonLat> { { 7.438, 46.951 }, { 7.43805, 46.951 } }));
    }

    // Without a route: the browse mode's markers, each leading back to what it shows.
    void browseMarkers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("food") << "food";
        QTest::newRow("study") << "study";
        QTest::newRow("friends") << "friends";
    }
    void browseMarkers()
    {
        QFETCH(QString, mode);
        NavEnv env;
        NavigateModel &m = *env.model;
        QVERIFY(env.start());
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(env.clock.now() * 1000), Qt::UTC);
        env.friends.fixes.insert(
            "u-fresh", FriendLocation { "u-fresh", 7.438, 46.951, {}, {}, {}, {}, {}, now.addSecs(-899) });
        env.friends.fixes.insert(
            "u-stale", FriendLocation { "u-stale", 7.439, 46.951, {}, {}, {}, {}, {}, now.addSecs(-901) });
        m.setModeText(mode);
        QVERIFY(QTest::qWaitFor([&] { return !m.foodLoading() && !m.studyLoading(); }, 20000));
        QList<NavMarker> expected;
        if (mode == u"food") {
            for (const CanteenDTO &c : m.canteens())
                if (c.lon && c.lat)
                    expected.append(
                        { "canteen-" + c.id, NavMarker::Pin { "fork.knife" }, { *c.lon, *c.lat }, c.name });
        } else if (mode == u"study") {
            for (const NavStudyRoom &r : m.studyRooms()) {
                const bool calm = r.band == u"empty" || r.band == u"quiet";
                const NavFeature &f = r.feature;
                if (f.center())
                    expected.append(
                        { "study-" + f.id, NavMarker::Pin { calm ? "books.vertical.fill" : "person.3.fill" },
                            *f.center(), f.code.value_or(f.name.value_or(f.id)) });
            }
        } else {
            expected.append(
                { "friend-u-fresh", NavMarker::Friend { "u-fresh" }, { 7.438, 46.951 }, "Friend" });
        }
        QVERIFY(!expected.isEmpty());
        // Drawn gathered for the zoom shown, as the map would part or count them.
        QCOMPARE(
            env.scene().markers(), MarkerDeclutter::declutter(expected, env.scene().visibleZoom()).markers);
    }
};

QTEST_MAIN(TestNavRouteDrawing)
#include "tst_navroutedrawing.moc"
