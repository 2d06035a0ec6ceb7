// SPDX-License-Identifier: MIT
// Route problem reports and avoided spots of the navigate model against the dev server on
// loopback: picking a spot on a route planned on the phone, the body the server receives, the
// avoid and re-plan after the answer, the daily limit, a double send, and the refresh rules.
#include "guidance/routing/navgraph.h"
#include "navigate/guidesession.h"
#include "navigate/navrouting.h"
#include "navigate/tests/withserver/navtestenv.h"
#include "positioning/fusedestimate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <set>

using namespace qvn;
using namespace qvn::testing;

namespace {

/// Every stairs flight and lift ride between two levels of the sample campus's walk graph, as
/// route edge ids: closing them all leaves no way between the floors.
QStringList waysBetween(const QString &levelA, const QString &levelB)
{
    QFile file(campusDir() + QStringLiteral("/graph/tavrin.v2.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto graph = NavGraph::fromJson(file.readAll().toStdString());
    if (!graph)
        return {};
    const std::set<std::string> levels { levelA.toStdString(), levelB.toStdString() };
    QStringList ids;
    for (int e = 0; e < graph->edgeCount(); ++e) {
        const NavGraph::Kind kind = graph->edgeKind[std::size_t(e)];
        if (kind != NavGraph::Kind::stairs && kind != NavGraph::Kind::lift)
            continue;
        const std::string &a = graph->nodes[std::size_t(graph->edgeA[std::size_t(e)])].level;
        const std::string &b = graph->nodes[std::size_t(graph->edgeB[std::size_t(e)])].level;
        if (a != b && levels.count(a) && levels.count(b))
            ids.append(QString::fromStdString(
                graph->edgeId(graph->edgeA[std::size_t(e)], graph->edgeB[std::size_t(e)])));
    }
    return ids;
}

template <typename T> std::optional<T> await(QCoro::Task<T> task)
{
    std::optional<T> result;
    auto watched = task.then([&result](T value) { result = std::move(value); });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 20000);
    return result;
}

struct Routed : NavEnv
{
    Routed()
    {
        QVERIFY(start());
        Destination to = hg304();
        NavLonLat from = kHG104;
        std::optional<QString> level = QStringLiteral("QHV.HG.1");
        QString label = QStringLiteral("Start");
        std::optional<bool> stepFree;
        QCOMPARE(await(model->requestRoute(to, from, level, label, false, stepFree)),
            std::optional(RouteOutcome::applied));
        feedback.clear();
    }
    /// A point on the shown route where a tap picks a spot: the middle of the first walkable
    /// leg on the shown level (or without one).
    NavLonLat onTheRoute() const
    {
        for (const RouteLegDTO &leg : model->routeSession()->route.legs) {
            if (leg.kind == QLatin1String("stairs") || leg.kind == QLatin1String("lift")
                || leg.coords.size() < 2)
                continue;
            if (leg.levelId && leg.levelId != model->levelId())
                continue;
            const auto &a = leg.coords[0];
            const auto &b = leg.coords[1];
            return { (a[0] + b[0]) / 2, (a[1] + b[1]) / 2 };
        }
        return {};
    }
    QList<QJsonObject> reports()
    {
        QMutexLocker lock(&server.server().state().mutex);
        return server.server().state().routeReports.reports();
    }
    void reportSwitches(const QJsonObject &body)
    {
        QVERIFY(await(api->sendJSON("POST", QStringLiteral("/__dev/route-reports"), body)).has_value());
    }
};

} // namespace

class TestNavReport : public QObject
{
    Q_OBJECT

private slots:
    void avoidASpotFromThePreview()
    {
        Routed env;
        NavigateModel &m = *env.model;
        m.startAvoidSpotPick();
        QVERIFY(m.reportPicking() && m.reportQuick());
        QCOMPARE(m.toastText(), QStringLiteral("Tap the route where you can't pass"));

        // Far from the line: asked to tap closer, still picking.
        QVERIFY(env.scene().onTapPoint(NavLonLat { 7.30, 46.90 }));
        QCOMPARE(m.toastText(), QStringLiteral("Tap closer to the route line"));
        QVERIFY(m.reportPicking());

        QVERIFY(env.scene().onTapPoint(env.onTheRoute()));
        QVERIFY(!m.reportPicking() && m.reportSheet());
        QVERIFY(m.reportSegment() && !m.reportSegment()->edgeIds.isEmpty());
        QVERIFY(m.canSendReport());

        QCOMPARE(await(m.sendReport()), std::optional(true));
        const QList<QJsonObject> sent = env.reports();
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent.first();
        QCOMPARE(body.value("scope").toString(), QStringLiteral("segment"));
        QCOMPARE(body.value("reason").toString(), QStringLiteral("not_possible"));
        QCOMPARE(body.value("phase").toString(), QStringLiteral("preview"));
        QCOMPARE(body.value("campus").toString(), QStringLiteral("tavrin"));
        QCOMPARE(body.value("route").toObject().value("to_label").toString(), QStringLiteral("HG 3.04"));
        QVERIFY(!body.contains("note")); // no note: left out
        QVERIFY(!m.reportSheet() && !m.reportSegment()); // reset after success

        // The server avoids it for this user: avoided on the phone at once, and kept there
        // after the server's list is fetched again.
        QCOMPARE(m.avoidLocal().size(), 1);
        const QString edge = *m.avoidLocal().cbegin();
        QVERIFY(m.avoidEdges().contains(edge));
        QVERIFY(m.toastText().startsWith(QStringLiteral("Thanks. Your route now avoids this spot.")));
        QVERIFY(QTest::qWaitFor([&] { return !m.routeLoading() && m.avoidFetchedAt() > 0; }, 20000));
        QVERIFY(m.avoidEdges().contains(edge));
    }

    void failuresKeepTheSheet()
    {
        Routed env;
        NavigateModel &m = *env.model;
        env.reportSwitches({ { "daily_limit", 0 } });
        m.openReportSheet();
        m.setReportReason(RouteReportReason::construction);
        m.setReportNote(QStringLiteral("  site fence  "));
        QVERIFY(m.canSendReport()); // the whole route
        QCOMPARE(await(m.sendReport()), std::optional(false));
        QCOMPARE(m.reportErrorText(), QStringLiteral("Too many reports today."));
        QVERIFY(m.reportSheet());
        QCOMPARE(m.reportReason(), std::optional(RouteReportReason::construction));
        QVERIFY(!m.reportSending());

        // With the limit lifted the whole route goes: no spot avoided, the review text.
        env.reportSwitches({ { "daily_limit", 20 } });
        QCOMPARE(await(m.sendReport()), std::optional(true));
        QCOMPARE(m.toastText(), QStringLiteral("Thanks — we'll review this path"));
        const QJsonObject body = env.reports().first();
        QCOMPARE(body.value("scope").toString(), QStringLiteral("route"));
        QCOMPARE(body.value("note").toString(), QStringLiteral("site fence"));
        QVERIFY(body.value("lon").isDouble() && body.value("level_id").isString());
        QVERIFY(m.avoidLocal().isEmpty());
    }

    // A second send while the first is on its way reaches the server once.
    void doubleSendReachesTheServerOnce()
    {
        Routed env;
        NavigateModel &m = *env.model;
        m.openReportSheet();
        m.setReportReason(RouteReportReason::lockedDoor);
        auto first = m.sendReport();
        QCOMPARE(await(m.sendReport()), std::optional(false));
        QCOMPARE(await(std::move(first)), std::optional(true));
        QCOMPARE(env.reports().size(), 1);
    }

    void problemHereDuringGuidance()
    {
        Routed env;
        NavigateModel &m = *env.model;
        // Without guidance there is no place on the route: the user picks the spot.
        m.reportProblemHere();
        QVERIFY(m.reportPicking() && m.reportQuick());
        QVERIFY(m.reportPhase() == NavReportPhase::guidance);
        m.resetReport();
        // Guided, at the start of the route: the piece there, straight to the sheet.
        m.startGuidance();
        QVERIFY(m.guideActive());
        m.reportProblemHere();
        QVERIFY(m.reportSheet() && !m.reportPicking());
        QVERIFY(m.reportSegment());
        QVERIFY(m.reportScope() == NavReportScope::segment);
    }

    // A spot reported with one tap during guidance and avoided for the user: the guidance is
    // planned again and goes on, from the own position when there is one, else from the user's
    // place on the route; a re-plan that finds no way leaves the route and says why in the
    // guidance.
    void reportDuringGuidanceReplans_data()
    {
        QTest::addColumn<bool>("ownPosition");
        QTest::addColumn<bool>("wayRound");
        QTest::newRow("own position, a way round") << true << true;
        QTest::newRow("no position, a way round") << false << true;
        QTest::newRow("own position, no way") << true << false;
        QTest::newRow("no position, no way") << false << false;
    }
    void reportDuringGuidanceReplans()
    {
        QFETCH(bool, ownPosition);
        QFETCH(bool, wayRound);
        Routed env;
        NavigateModel &m = *env.model;
        const RouteDTO planned = m.routeSession()->route;
        // Guided from HG 1.04 into the corridor towards the stairs; the last fix lies a little
        // off the corridor's line, so the own position and the place on the route differ.
        env.position(kHG104.lon, kHG104.lat, QStringLiteral("QHV.HG.1"), QStringLiteral("HG"));
        m.handleLocationUpdate();
        m.startGuidance();
        env.advance(1);
        const NavLonLat corridor { 7.4376, 46.950873 + 1.5 / 111132 };
        env.position(corridor.lon, corridor.lat, QStringLiteral("QHV.HG.1"), QStringLiteral("HG"));
        m.handleLocationUpdate();
        QVERIFY(m.guideActive());
        const GuideCoord place = m.guide()->tracker.progress().snapped;
        QVERIFY(place.lat != corridor.lat);

        m.reportProblemHere();
        QVERIFY(m.reportSheet() && m.reportSegment());
        m.setReportReason(RouteReportReason::lockedDoor);
        if (!ownPosition) {
            // The positioning layer says "outdoors" without a satellite fix: the beacon position
            // is retired and there is none.
            FusedEstimate outdoors;
            outdoors.environment = FusionEnvironment::Outdoor;
            outdoors.t = env.clock.now();
            env.provider.est.reset();
            env.provider.fusion = true;
            env.provider.fus = outdoors;
            emit env.provider.estimateChanged();
            QVERIFY(!m.currentPosition());
        }
        if (!wayRound) { // every way up from floor 1 closed: the stairs at both ends and the lift
            const QStringList upFromFloor1
                = waysBetween(QStringLiteral("QHV.HG.1"), QStringLiteral("QHV.HG.2"));
            QCOMPARE(upFromFloor1.size(), 3);
            env.reportSwitches({ { "overridden_blocked", QJsonArray::fromStringList(upFromFloor1) } });
        }
        bool replanShown = false; // the guidance shows that a re-plan runs
        QObject::connect(&m, &NavigateModel::guideChanged, &m,
            [&] { replanShown = replanShown || (m.guide() && m.guide()->rerouting); });
        QCOMPARE(await(m.sendReport()), std::optional(true));
        QVERIFY(m.toastText().startsWith(QStringLiteral("Thanks. Your route now avoids this spot.")));
        QVERIFY(QTest::qWaitFor(
            [&] { return !m.avoidLoading() && !m.routeLoading() && m.guide() && !m.guide()->rerouting; },
            20000));

        QVERIFY(replanShown);
        QVERIFY(m.guideActive());
        const NavRouteSession &shown = *m.routeSession();
        if (!wayRound) {
            QVERIFY(m.routeError());
            QCOMPARE(m.guide()->rerouteError, m.routeError());
            QCOMPARE(shown.route.distanceM, planned.distanceM); // the route stays
            return;
        }
        QVERIFY(!m.guide()->rerouteError);
        QCOMPARE(shown.startLabel, QStringLiteral("Your position"));
        const NavLonLat expectedStart = ownPosition ? corridor : NavLonLat { place.lon, place.lat };
        QCOMPARE(shown.start.lon, expectedStart.lon);
        QCOMPARE(shown.start.lat, expectedStart.lat);
        // Round by the other stairs, never through the avoided piece.
        QCOMPARE(m.avoidLocal().size(), 1);
        const QString avoided = *m.avoidLocal().cbegin();
        for (const RouteLegDTO &leg : shown.route.legs)
            QVERIFY(!leg.edgeIds.value_or(QList<std::optional<QString>> {}).contains(avoided));
        QVERIFY(shown.route.distanceM > planned.distanceM);
    }

    // A report while the user's re-plan is under way: that re-plan was asked before the spot
    // was avoided, so the report's re-plan overtakes it and its route is the one guided.
    void reportOvertakesARunningReplan()
    {
        Routed env;
        NavigateModel &m = *env.model;
        const RouteDTO planned = m.routeSession()->route;
        env.position(kHG104.lon, kHG104.lat, QStringLiteral("QHV.HG.1"), QStringLiteral("HG"));
        m.handleLocationUpdate();
        m.startGuidance();
        env.advance(1);
        env.position(7.4376, 46.950873, QStringLiteral("QHV.HG.1"), QStringLiteral("HG"));
        m.handleLocationUpdate();
        m.reportProblemHere();
        QVERIFY(m.reportSheet() && m.reportSegment());
        m.setReportReason(RouteReportReason::lockedDoor);

        env.settings->setRoutingMode(AppSettings::RoutingMode::server);
        env.server.holdAnswers(QStringLiteral("/api/route"));
        m.guideReroute();
        QVERIFY(QTest::qWaitFor([&] { return env.server.heldAnswers().size() == 1; }, 20000));
        env.server.stopHolding();
        QCOMPARE(await(m.sendReport()), std::optional(true));
        QVERIFY(QTest::qWaitFor([&] { return !m.avoidLoading(); }, 20000));
        QVERIFY(m.guide()->rerouting);
        QVERIFY(env.server.releaseAnswer(env.server.heldAnswers().first().id));
        QVERIFY(QTest::qWaitFor([&] { return !m.routeLoading() && !m.guide()->rerouting; }, 20000));

        QVERIFY(m.guideActive());
        QVERIFY(!m.guide()->rerouteError);
        const RouteDTO &guided = m.routeSession()->route;
        const QString avoided = *m.avoidLocal().cbegin();
        for (const RouteLegDTO &leg : guided.legs)
            QVERIFY(!leg.edgeIds.value_or(QList<std::optional<QString>> {}).contains(avoided));
        QVERIFY(guided.distanceM > planned.distanceM);
    }

    // A forced refresh while a fetch runs asks nothing; the running fetch's answer stands.
    void forcedRefreshDuringAFetch()
    {
        Routed env;
        NavigateModel &m = *env.model;
        env.reportSwitches({ { "overridden_blocked", QJsonArray { "tavrin:x~y" } } });
        QVERIFY(QTest::qWaitFor([&] { return !m.avoidLoading(); }, 20000)); // the start's fetch
        env.server.holdAnswers(QStringLiteral("/api/route/avoid"));
        auto running = m.refreshAvoidEdges(true);
        QVERIFY(QTest::qWaitFor([&] { return env.server.heldAnswers().size() == 1; }, 20000));
        QVERIFY(m.avoidLoading());
        QVERIFY(finish(m.refreshAvoidEdges(true))); // returns at once
        QCOMPARE(env.server.heldAnswers().size(), 1);
        env.server.stopHolding();
        QVERIFY(env.server.releaseAnswer(env.server.heldAnswers().first().id));
        QVERIFY(finish(std::move(running)));
        QVERIFY(!m.avoidLoading());
        QVERIFY(m.avoidEdges().contains("tavrin:x~y"));
    }

    void cancellingAPick()
    {
        Routed env;
        NavigateModel &m = *env.model;
        m.startAvoidSpotPick();
        m.cancelReportPick();
        QVERIFY(!m.reportPicking() && !m.reportSheet() && !m.reportQuick() && !m.reportReason());
        // Started from the sheet: back to the sheet, about the whole route.
        m.openReportSheet();
        m.startReportSpotPick();
        QVERIFY(m.reportScope() == NavReportScope::segment);
        m.cancelReportPick();
        QVERIFY(m.reportSheet());
        QVERIFY(m.reportScope() == NavReportScope::route);
    }

    void avoidedSpotsRefresh()
    {
        Routed env;
        NavigateModel &m = *env.model;
        env.reportSwitches({ { "refresh_s", 3 }, { "overridden_blocked", QJsonArray { "tavrin:a~b" } } });
        QVERIFY(QTest::qWaitFor([&] { return !m.avoidLoading(); }, 20000));
        QVERIFY(finish(m.refreshAvoidEdges(true)));
        QVERIFY(QTest::qWaitFor([&] { return m.avoidEdges().contains("tavrin:a~b"); }, 20000));
        QCOMPARE(m.avoidRefreshS(), 10.0); // never below 10 s
        const int before = env.server.server().requestCountsByPath().value("/api/route/avoid");
        env.advance(9);
        (void)finish(m.refreshAvoidEdges(false));
        QCOMPARE(env.server.server().requestCountsByPath().value("/api/route/avoid"), before);
        env.advance(1);
        (void)finish(m.refreshAvoidEdges(false));
        QCOMPARE(env.server.server().requestCountsByPath().value("/api/route/avoid"), before + 1);
    }
};

QTEST_MAIN(TestNavReport)
#include "tst_navreport.moc"
