// SPDX-License-Identifier: MIT
// The navigate model's route requests and start picking on the sample campus over loopback:
// routes on the phone's walk graph, their options, failures, overtaken and cleared requests,
// and where a route starts. Virtual time.
#include "navigate/navrouting.h"
#include "navigate/navstartpicking.h"
#include "navigate/tests/withserver/navtestenv.h"

using namespace qvn;
using namespace qvn::testing;

namespace {

/// The held answers to route requests (the avoided spots under "/api/route/" are not held back).
QList<dev::DevHeldAnswer> heldRoutes(NavEnv &env)
{
    // The path is compared for equality, so answers to longer paths below it do not count. The
    // order of heldAnswers() is kept; answerOrders depends on that when it takes index 0 as the
    // older request and index 1 as the newer.
    QList<dev::DevHeldAnswer> routes;
    for (const dev::DevHeldAnswer &held : env.server.heldAnswers()) {
        if (held.path == u"/api/route")
            routes.append(held);
    }
    return routes;
}

// A started environment at rest: the avoided spots are fetched and the haptics log is empty, so
// what a test then sees in the log or among the held answers comes from its own steps.
struct Started : NavEnv
{
    explicit Started(Venue venue = Venue::campus, bool withApp = true)
        : NavEnv(venue, withApp)
    {
        QVERIFY(start());
        // The start fetches the avoided spots; let that end before a test holds route answers.
        QVERIFY(QTest::qWaitFor([this] { return !model->avoidLoading(); }, 20000));
        // Tests read the log by position or expect it to be empty (stepFreeReplans,
        // swapWithoutRouteDoesNothing), so entries from the start would break them.
        feedback.clear();
    }
    /// A route request from HG 1.04 to its end.
    std::optional<RouteOutcome> route(const Destination &to, std::optional<bool> stepFree = std::nullopt)
    {
        return routeOf(*this, to, stepFree);
    }
    // Static and given the environment, so that phoneFailsServerRoutes can use it with a plain
    // NavEnv whose faults must be set before start(). Without a stepFree value the request leaves
    // the choice to the user's setting.
    static std::optional<RouteOutcome> routeOf(
        NavEnv &env, const Destination &to, std::optional<bool> stepFree = std::nullopt)
    {
        std::optional<RouteOutcome> outcome;
        env.model
            ->requestRoute(to, kHG104, QStringLiteral("QHV.HG.1"), QStringLiteral("Start"), false, stepFree)
            .then([&outcome](RouteOutcome o) { outcome = o; });
        // The wait runs the event loop, which the request needs in order to finish. After 20 s
        // without an outcome the result is empty; that equals no RouteOutcome, so a comparison in
        // the calling test fails instead of hanging.
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 20000))
            return std::nullopt;
        return outcome;
    }
    // One entry per leg in travel order, repeats included. Without a shown route the list is
    // empty, so a check that a kind is absent proves something only once a route is known to be
    // shown; the tests make sure of that first.
    [[nodiscard]] QStringList legKinds() const
    {
        QStringList kinds;
        if (model->routeSession())
            for (const RouteLegDTO &leg : model->routeSession()->route.legs)
                kinds << leg.kind;
        return kinds;
    }
};

} // namespace

// Each test builds its own environment on the stack, so no state passes from one to the next or
// between the rows of a _data slot. Two kinds of time are in play: advance() moves the virtual
// clock that the position wait runs on, while the QTRY macros wait in real time for workers and
// the loopback server.
class TestNavRoute : public QObject
{
    Q_OBJECT

private slots:
    // ---- requests --------------------------------------------------------------------------

    void routeOnThePhone()
    {
        Started env;
        NavigateModel &m = *env.model;
        // Set so that the check for no mode below has something to show: an applied route ends the
        // mode. Without this line the check could pass on a model that never had one.
        m.setMode(NavMode::study);
        // The spy has to exist before the request, because loading goes on during the call to
        // requestRoute itself, as clearRouteMidRequest also shows.
        QSignalSpy loading(&m, &NavigateModel::routeLoadingChanged);
        QCOMPARE(env.route(hg304()), RouteOutcome::applied);
        QCOMPARE(loading.count(), 2); // on, then off once
        const auto &session = m.routeSession();
        QVERIFY(session);
        QVERIFY(!session->viaServer);
        QCOMPARE(session->destination, hg304());
        QCOMPARE(session->startLabel, QStringLiteral("Start"));
        QVERIFY(!session->route.legs.isEmpty());
        // The route climbs from floor 1 to floor 3, so its first leg lies on the start's level and
        // its last on the destination's. The model shows the start's floor afterwards.
        QCOMPARE(session->route.legs.first().levelId, std::optional<QString>(QStringLiteral("QHV.HG.1")));
        QCOMPARE(session->route.legs.last().levelId, std::optional<QString>(QStringLiteral("QHV.HG.3")));
        QVERIFY(!m.routeLoading());
        QVERIFY(!m.pendingRouteDestination());
        QVERIFY(!m.routeError());
        QVERIFY(!m.mode());
        QCOMPARE(m.levelIdText(), QStringLiteral("QHV.HG.1"));
        QVERIFY(env.feedback.log().contains(QStringLiteral("notify success")));
        // An applied route also moves the map: the camera gets a set of points to fit.
        const auto camera = env.scene().camera();
        QVERIFY(camera && camera->fit);
        QCOMPARE(m.lastRouteRequest()->startLabel, QStringLiteral("Start"));
    }

    void routeOptions_data()
    {
        // Each row sets the two settings and names one leg kind that must or must not occur in the
        // route to HG 3.04. The step-free row leaves vertical at "any", so the missing stairs
        // there come from the step-free setting alone.
        QTest::addColumn<bool>("stepFree");
        QTest::addColumn<QString>("vertical");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("present");
        QTest::newRow("stairs only") << false << "stairs"
                                     << "lift" << false;
        QTest::newRow("lift only") << false << "lift"
                                   << "stairs" << false;
        QTest::newRow("step-free") << true << "any"
                                   << "stairs" << false;
        // The counterpart to the rows that expect a kind to be absent: it proves that a stairs leg
        // really is reported as "stairs", so those rows cannot pass through a mismatch in the
        // text.
        QTest::newRow("stairs used at all") << false << "stairs"
                                            << "stairs" << true;
    }
    void routeOptions()
    {
        QFETCH(bool, stepFree);
        QFETCH(QString, vertical);
        QFETCH(QString, kind);
        QFETCH(bool, present);
        Started env;
        // The request itself carries no step-free value, so the settings decide.
        env.settings->setStepFree(stepFree);
        env.settings->setRouteVertical(*routeVerticalFromText(vertical));
        QCOMPARE(env.route(hg304()), RouteOutcome::applied);
        QCOMPARE(env.legKinds().contains(kind), present);
    }

    void unknownDestination()
    {
        Started env;
        NavigateModel &m = *env.model;
        Destination nowhere;
        // A title alone gives neither a point nor a room, so the request has to look it up and
        // fails there; the error text quotes the title.
        nowhere.title = QStringLiteral("zzqqxx");
        QCOMPARE(env.route(nowhere), RouteOutcome::failed);
        QCOMPARE(m.routeErrorText(), QStringLiteral("Couldn't find zzqqxx on the map."));
        QVERIFY(!m.routeLoading());
        // A failed request keeps its destination pending, whereas an applied one clears it (see
        // routeOnThePhone).
        QCOMPARE(m.pendingRouteDestination(), std::optional(nowhere));
    }

    void noRouteWithoutServer_data()
    {
        QTest::addColumn<bool>("stepFree");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain") << false << QString::fromLatin1(NavRouting::kNoRoute);
        QTest::newRow("step-free") << true << QString::fromLatin1(NavRouting::kNoStepFreeRoute);
    }
    void noRouteWithoutServer()
    {
        QFETCH(bool, stepFree);
        QFETCH(QString, error);
        Started env(NavEnv::Venue::fixture, false); // no walk graph, no app model
        NavigateModel &m = *env.model;
        m.setRouteSession(NavRouteSession {}); // a route shown before stays
        Destination d = hg304();
        // Step-free is passed with the request here, not through the settings. Both the text and
        // stepFreeFailed() must follow the value the request was made with.
        QCOMPARE(env.route(d, stepFree), RouteOutcome::failed);
        QCOMPARE(m.routeErrorText(), error);
        QCOMPARE(m.stepFreeFailed(), stepFree);
        QVERIFY(m.routeSession());
        QCOMPARE(m.pendingRouteDestination(), std::optional(d));
    }

    void forcedStairsToast_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QString>("toast");
        QTest::newRow("setting step-free") << true << QString::fromLatin1(NavRouting::kForcedStairs);
        QTest::newRow("setting off") << false << QString();
    }
    void forcedStairsToast()
    {
        QFETCH(bool, setting);
        QFETCH(QString, toast);
        Started env;
        env.settings->setStepFree(setting);
        // The request asks for a route that is not step-free. The toast appears only where that
        // overrides a step-free setting; with the setting off there is nothing to tell, and the
        // expected text is empty.
        QCOMPARE(env.route(hg304(), false), RouteOutcome::applied);
        QCOMPARE(env.model->toastText(), toast);
    }

    void clearRouteMidRequest()
    {
        Started env;
        NavigateModel &m = *env.model;
        std::optional<RouteOutcome> outcome;
        m.requestRoute(
             hg304(), kHG104, QStringLiteral("QHV.HG.1"), QStringLiteral("Start"), false, std::nullopt)
            .then([&](RouteOutcome o) { outcome = o; });
        // Checked before the event loop runs again: loading is already on when requestRoute
        // returns, and clearRoute turns it off at once without waiting for the request to end.
        QVERIFY(m.routeLoading());
        m.clearRoute();
        QVERIFY(!m.routeLoading());
        QCOMPARE(m.routeGen(), 1);
        // The cleared request still ends and reports its outcome. It must come out as dropped and
        // bring back neither a route, nor loading, nor an error; the last request is forgotten
        // too, so nothing is left to plan again.
        QTRY_VERIFY(outcome);
        QCOMPARE(*outcome, RouteOutcome::dropped);
        QVERIFY(!m.routeSession());
        QVERIFY(!m.routeLoading());
        QVERIFY(!m.routeError());
        QVERIFY(!m.lastRouteRequest());
    }

    void onlyTheLatestRequestApplies()
    {
        Started env;
        NavigateModel &m = *env.model;
        // Destinations without coordinates: each request waits for the search on a worker, so
        // both are out at once and may end in either order.
        Destination first = hg304(), second = nw203();
        // The room id goes as well as the coordinates, since either could settle the place without
        // a search. The title stays for the search to find.
        for (Destination *d : { &first, &second }) {
            d->lon.reset();
            d->lat.reset();
            d->roomId.reset();
        }
        std::optional<RouteOutcome> older, newer;
        // Which request ends first is not fixed, so the older one's callback records the state at
        // that very moment; looking after both have ended would always find loading off. If the
        // newer is still out, loading must be on; if it has ended already, loading must be off.
        // The last check of the test covers both cases with one comparison.
        bool loadingWhenOlderEnded = false, newerEndedFirst = false;
        m.requestRoute(
             first, kHG104, QStringLiteral("QHV.HG.1"), QStringLiteral("Start"), false, std::nullopt)
            .then([&](RouteOutcome o) {
                older = o;
                loadingWhenOlderEnded = m.routeLoading();
                newerEndedFirst = newer.has_value();
            });
        m.requestRoute(
             second, kHG104, QStringLiteral("QHV.HG.1"), QStringLiteral("Start"), false, std::nullopt)
            .then([&](RouteOutcome o) { newer = o; });
        QTRY_VERIFY(older && newer);
        // The outcome depends on the order of asking, not on the order of ending.
        QCOMPARE(*older, RouteOutcome::dropped);
        QCOMPARE(*newer, RouteOutcome::applied);
        QCOMPARE(m.routeSession()->destination, second);
        QVERIFY(!m.routeLoading());
        // Ending first, the older one left loading on for the newer.
        QCOMPARE(loadingWhenOlderEnded, !newerEndedFirst);
    }

    // ---- the server's route endpoint -----------------------------------------------------------

    void serverBodies_data()
    {
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<bool>("stepFree");
        QTest::addColumn<QString>("vertical");
        // "to" and "options" are pieces of JSON text that the test joins into the whole expected
        // body. The options piece has no braces of its own, because its keys sit at the top level
        // next to "from" and "to".
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QByteArray>("options");
        QTest::newRow("the destination's room")
            << hg304() << false << "any" << QByteArray(R"({"room_id":"QHV.HG.3.04"})")
            << QByteArray(R"("step_free":false,"vertical":"any")");
        // Only a title and a room code are given, yet the body must name the room by its id. The
        // destination is therefore completed by a search before the body is built.
        Destination byCode;
        byCode.title = QStringLiteral("HG 3.04");
        byCode.roomCode = QStringLiteral("HG 3.04");
        QTest::newRow("the completed hit's room")
            << byCode << false << "any" << QByteArray(R"({"room_id":"QHV.HG.3.04"})")
            << QByteArray(R"("step_free":false,"vertical":"any")");
        // This destination has a point of interest id but no room id. What the server gets is the
        // point with its level; the point of interest id does not appear in the body.
        Destination desk;
        desk.title = QStringLiteral("Desk");
        desk.poiId = QStringLiteral("p-desk");
        desk.levelId = QStringLiteral("QHV.NW.2");
        desk.lon = kNW203.lon;
        desk.lat = kNW203.lat;
        QTest::newRow("a point on its level")
            << desk << true << "lift"
            << QByteArray(R"({"point":{"lon":7.439104,"lat":46.950821,"level_id":"QHV.NW.2"}})")
            << QByteArray(R"("step_free":true,"vertical":"lift")");
    }
    void serverBodies()
    {
        QFETCH(Destination, destination);
        QFETCH(bool, stepFree);
        QFETCH(QString, vertical);
        QFETCH(QByteArray, to);
        QFETCH(QByteArray, options);
        Started env;
        env.settings->setRoutingMode(AppSettings::RoutingMode::server);
        env.settings->setStepFree(stepFree);
        env.settings->setRouteVertical(*routeVerticalFromText(vertical));
        // Holding the answer keeps the request listed, so that its body can be read before the
        // model goes on.
        env.server.holdAnswers(QStringLiteral("/api/route"));
        std::optional<RouteOutcome> outcome;
        env.model
            ->requestRoute(
                destination, kHG104, QStringLiteral("QHV.HG.1"), QStringLiteral("Start"), false, std::nullopt)
            .then([&](RouteOutcome o) { outcome = o; });
        QTRY_COMPARE(heldRoutes(env).size(), 1);
        // For the first row this gives
        // {"from":{"point":…},"to":{"room_id":"QHV.HG.3.04"},"step_free":false,"vertical":"any"}.
        // The start is the same for each row, HG 1.04 on floor 1.
        const QByteArray expected
            = R"({"from":{"point":{"lon":7.4377209,"lat":46.9508242,"level_id":"QHV.HG.1"}},"to":)" + to + ","
            + options + "}";
        // Both sides are parsed, so key order and spacing do not matter, but a missing or an
        // additional key fails the test.
        QCOMPARE(
            QJsonDocument::fromJson(heldRoutes(env).first().requestBody), QJsonDocument::fromJson(expected));
        // This ends the holding for later answers. The one already held stays in the list and has
        // to be released by its id.
        env.server.stopHolding();
        QVERIFY(env.server.releaseAnswer(heldRoutes(env).first().id));
        QTRY_VERIFY(outcome);
        // The body is what counts here, so the test accepts a route that fails; one that was
        // applied must have come from the server.
        if (*outcome == RouteOutcome::applied)
            QVERIFY(env.model->routeSession()->viaServer);
    }

    void answerOrders_data()
    {
        QTest::addColumn<bool>("olderFirst");
        QTest::newRow("older answer first") << true;
        QTest::newRow("newer answer first") << false;
    }
    void answerOrders()
    {
        QFETCH(bool, olderFirst);
        Started env;
        NavigateModel &m = *env.model;
        env.settings->setRoutingMode(AppSettings::RoutingMode::server);
        env.server.holdAnswers(QStringLiteral("/api/route"));
        std::optional<RouteOutcome> older, newer;
        m.requestRoute(
             hg304(), kHG104, QStringLiteral("QHV.HG.1"), QStringLiteral("Start"), false, std::nullopt)
            .then([&](RouteOutcome o) { older = o; });
        // The second request is made only once the first has reached the server. That fixes the
        // order of the held answers: held[0] belongs to the route to HG 3.04, held[1] to the newer
        // one.
        QTRY_COMPARE(heldRoutes(env).size(), 1);
        m.requestRoute(
             nw203(), kHG104, QStringLiteral("QHV.HG.1"), QStringLiteral("Start"), false, std::nullopt)
            .then([&](RouteOutcome o) { newer = o; });
        QTRY_COMPARE(heldRoutes(env).size(), 2);
        const auto held = heldRoutes(env);
        env.server.stopHolding();
        // With olderFirst the answers go out as 0, then 1; otherwise as 1, then 0.
        QVERIFY(env.server.releaseAnswer(held[olderFirst ? 0 : 1].id));
        QTRY_VERIFY(olderFirst ? older.has_value() : newer.has_value());
        // When the older answer comes first, the newer request is still out and loading stays on.
        // When the newer comes first, loading ends although the older is still unanswered, and
        // that late answer must not replace the shown route.
        QCOMPARE(m.routeLoading(), olderFirst); // loading ends with the newer request only
        QVERIFY(env.server.releaseAnswer(held[olderFirst ? 1 : 0].id));
        QTRY_VERIFY(older && newer);
        QCOMPARE(*older, RouteOutcome::dropped);
        QCOMPARE(*newer, RouteOutcome::applied);
        QCOMPARE(m.routeSession()->destination, nw203());
        QVERIFY(m.routeSession()->viaServer);
        QVERIFY(!m.routeLoading());
    }

    void phoneFailsServerRoutes_data()
    {
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<QString>("error");
        QTest::newRow("a route") << hg304() << QString();
        // The coordinates are still valid, but the room id takes precedence in the request body,
        // so the server answers that it does not know the room. Its reason follows "No route
        // found: " in the shown text.
        Destination unknown = hg304();
        unknown.roomId = QStringLiteral("QHV.ZZ.1.01");
        QTest::newRow("a room the server does not know")
            << unknown << QStringLiteral("No route found: Unknown room \"QHV.ZZ.1.01\".");
    }
    void phoneFailsServerRoutes()
    {
        QFETCH(Destination, destination);
        QFETCH(QString, error);
        // A plain NavEnv, because Started would run start() in its constructor and the phone would
        // have its walk graph before the fault is set.
        NavEnv env;
        dev::DevFaults faults; // the phone gets no walk graph
        faults.pathPrefix = QStringLiteral("/venue/graph");
        faults.errorStatus = 404;
        env.server.server().setFaults(faults);
        QVERIFY(env.start());
        // The outcome is not looked at; the error text tells success from failure, with an empty
        // text for the row that must get a route. The routing mode is left alone, so the one
        // request to the server comes from the phone having no graph.
        Started::routeOf(env, destination);
        QCOMPARE(env.server.requests(QStringLiteral("/api/route")), 1);
        QCOMPARE(env.model->routeErrorText(), error);
        if (error.isEmpty())
            QVERIFY(env.model->routeSession()->viaServer);
    }

    void serverTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stepFree");
        QTest::addColumn<QString>("error");
        // How a 404 is worded: a "detail" becomes a sentence of its own, with a capital and a full
        // stop; a "reason" is put after "No route found: " as it stands; with neither, a fixed
        // text is shown. Step-free changes only that fixed text, as the two rows with the same
        // detail show.
        QTest::newRow("404 detail") << 404 << QByteArray(R"({"detail":"no route between rooms"})") << false
                                    << "No route between rooms.";
        QTest::newRow("404 detail, step-free") << 404 << QByteArray(R"({"detail":"no route between rooms"})")
                                               << true << "No route between rooms.";
        QTest::newRow("404 reason") << 404 << QByteArray(R"({"reason":"the bridge is closed"})") << false
                                    << "No route found: the bridge is closed.";
        QTest::newRow("404 not JSON") << 404 << QByteArray("<html>nope</html>") << false << "No route found.";
        QTest::newRow("404 unexplained, step-free")
            << 404 << QByteArray("{}") << true << "No step-free route found.";
        // A failure that is no "no route" reads as the service's problem, never its raw text.
        QTest::newRow("500") << 500 << QByteArray(R"({"detail":"boom"})") << false
                             << "The route service had a problem. Try again in a moment.";
        // A success status is not enough: "legs" is a string here, so the answer cannot be read as
        // a route and is treated like a failure of the service.
        QTest::newRow("answer not a route") << 200 << QByteArray(R"({"legs":"x"})") << false
                                            << "The route service had a problem. Try again in a moment.";
    }
    void serverTexts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, stepFree);
        QFETCH(QString, error);
        Started env;
        env.settings->setRoutingMode(AppSettings::RoutingMode::server);
        env.settings->setStepFree(stepFree);
        dev::DevFaults faults;
        faults.pathPrefix = QStringLiteral("/api/route");
        faults.errorStatus = status;
        faults.errorBody = body;
        env.server.server().setFaults(faults);
        QCOMPARE(env.route(hg304()), RouteOutcome::failed);
        QCOMPARE(env.model->routeErrorText(), error);
    }

    void hostileRoutes_data()
    {
        // The rest of a route answer, so only the legs are odd.
        const QByteArray kRest = R"(,"steps":[],"distance_m":1,"duration_s":1,"warnings":[]})";
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("legs");
        // One leg with 50,000 distinct points. The longitude grows by 1e-8 degrees a point, from
        // 7.437 to 7.43749999, and is written with nine decimals so that neighbours do not round
        // to the same number. Only the first point goes without a leading comma.
        QByteArray many = R"({"legs":[{"kind":"walk","verified":true,"level_id":"QHV.HG.1","coords":[)";
        for (int i = 0; i < 50000; ++i)
            many += (i ? ",[" : "[") + QByteArray::number(7.437 + i * 1e-8, 'f', 9) + ",46.9508]";
        many += "]}]" + kRest;
        QTest::newRow("no legs") << QByteArray(R"({"legs":[])") + kRest << 0;
        // The first point has one number and the second lies outside the range of degrees; two
        // good points follow. The leg must survive with its good points.
        QTest::newRow("short and off-globe points")
            << QByteArray(R"({"legs":[{"kind":"walk","verified":true,"level_id":"QHV.HG.1","coords":)"
                          R"([[7.43],[500,95],[7.4377,46.9508],[7.4378,46.9509]]}])")
                + kRest
            << 1;
        QTest::newRow("50k points") << many << 1;
        QTest::newRow("repeated edge ids")
            << QByteArray(
                   R"({"legs":[{"kind":"walk","verified":true,"coords":[[7.4377,46.9508],[7.4378,46.9509]],)"
                   R"("edge_ids":["e1","e1","e1"]}])")
                + kRest
            << 1;
        QTest::newRow("a leg without coordinates")
            << QByteArray(R"({"legs":[{"kind":"stairs","verified":true,"coords":[]}])") + kRest << 1;
    }
    void hostileRoutes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, legs);
        Started env;
        env.settings->setRoutingMode(AppSettings::RoutingMode::server);
        dev::DevFaults faults;
        faults.pathPrefix = QStringLiteral("/api/route");
        // The fault mechanism serves as a way to give a chosen body with status 200, so the model
        // takes it for an ordinary answer.
        faults.errorStatus = 200;
        faults.errorBody = body;
        env.server.server().setFaults(faults);
        QCOMPARE(env.route(hg304()), RouteOutcome::applied);
        // Odd content does not make the model drop a leg: the leg without coordinates still
        // counts, and an answer with no legs is applied as a route with none.
        QCOMPARE(env.model->routeSession()->route.legs.size(), legs);
        const auto camera = env.scene().camera();
        QVERIFY(camera && camera->fit);
        // Points out of range must not reach the camera: [500,95] would fail both bounds. A
        // latitude that is not a number fails as well, since any comparison with NaN is false.
        for (const NavLonLat &p : *camera->fit)
            QVERIFY(std::isfinite(p.lon) && std::abs(p.lon) <= 180 && std::abs(p.lat) <= 90);
    }

    // ---- options of the shown route ----------------------------------------------------------

    void routeVerticalChoice()
    {
        Started env;
        NavigateModel &m = *env.model;
        m.setRouteVertical(RouteVertical::lift); // no route shown: nothing
        QVERIFY(!m.routeVerticalOverride());
        QCOMPARE(env.route(hg304()), RouteOutcome::applied);
        // The applied route has left its own entries in the log; without clearing them, value(0)
        // below would not be the haptic of the choice.
        env.feedback.clear();
        m.setRouteVertical(RouteVertical::lift);
        QCOMPARE(m.routeVerticalOverride(), std::optional(RouteVertical::lift));
        QCOMPARE(m.routeVertical(), RouteVertical::lift);
        QCOMPARE(env.feedback.log().value(0), QStringLiteral("impact light"));
        QTRY_VERIFY(!m.routeLoading());
        // Loading is set by hand, so the state under test holds still; a real request could end
        // before the next line.
        m.setRouteLoading(true);
        m.setRouteVertical(RouteVertical::stairs); // while loading: nothing
        QCOMPARE(m.routeVertical(), RouteVertical::lift);
        m.setRouteLoading(false);
        QVERIFY(!env.legKinds().contains(QStringLiteral("stairs")));
        m.setRouteVertical(RouteVertical::any); // the setting's value: no override
        QVERIFY(!m.routeVerticalOverride());
        QTRY_VERIFY(!m.routeLoading());
        // The choice on the shown route is an override kept in the model. After the changes above
        // the user's settings must be as they were.
        QVERIFY(!env.settings->stepFree());
        QCOMPARE(env.settings->routeVertical(), RouteVertical::any);
    }

    void saveVerticalAsDefault()
    {
        Started env;
        NavigateModel &m = *env.model;
        QCOMPARE(env.route(hg304()), RouteOutcome::applied);
        m.setRouteVertical(RouteVertical::stairs);
        QTRY_VERIFY(!m.routeLoading());
        // The override moves into the setting: it is empty afterwards, and the setting holds the
        // value it had.
        m.saveRouteVerticalAsDefault();
        QVERIFY(!m.routeVerticalOverride());
        QCOMPARE(env.settings->routeVertical(), RouteVertical::stairs);
        auto &state = env.server.server().state();
        // The profile reaches the server some time after the setting changes, so the check is
        // repeated. The lock sits inside the lambda and is released between tries; held across the
        // wait, it would keep the server from storing the value.
        QTRY_VERIFY([&] {
            QMutexLocker lock(&state.mutex);
            return state.users[QStringLiteral("u-ada")].profile.value(QStringLiteral("route_vertical"))
                == QJsonValue(QStringLiteral("stairs"));
        }());
    }

    void stepFreeReplans()
    {
        Started env;
        NavigateModel &m = *env.model;
        m.setStepFree(false); // already the setting: nothing, not even a haptic
        QVERIFY(env.feedback.log().isEmpty());
        QCOMPARE(env.route(hg304()), RouteOutcome::applied);
        // Shows that the first route does use stairs, so their absence after the switch can only
        // come from the new plan.
        QVERIFY(env.legKinds().contains(QStringLiteral("stairs")));
        env.feedback.clear();
        m.setStepFree(true);
        QVERIFY(env.settings->stepFree());
        QCOMPARE(env.feedback.log().value(0), QStringLiteral("impact light"));
        QTRY_VERIFY(!m.routeLoading());
        QVERIFY(!env.legKinds().contains(QStringLiteral("stairs")));
    }

    // ---- start picking -----------------------------------------------------------------------

    void routeToFromOwnPosition_data()
    {
        QTest::addColumn<bool>("gps");
        QTest::addColumn<QString>("label");
        QTest::newRow("beacons") << false << "Your position";
        QTest::newRow("satellites") << true << "Your location (GPS)";
    }
    void routeToFromOwnPosition()
    {
        QFETCH(bool, gps);
        QFETCH(QString, label);
        Started env;
        NavigateModel &m = *env.model;
        if (gps) {
            // Outdoors as the positioning layer says, then a satellite fix.
            FusedEstimate outdoor;
            outdoor.lon = kHG104.lon;
            outdoor.lat = kHG104.lat;
            outdoor.accuracyM = 5;
            outdoor.source = FusionSource::Gps;
            outdoor.environment = FusionEnvironment::Outdoor;
            outdoor.t = env.clock.now();
            // Two sources have to agree here: the fused estimate says outdoors, and the location
            // manager delivers the fix itself, with the same place, accuracy and time. The label
            // then names GPS instead of the indoor position.
            env.provider.fusion = true;
            env.provider.fus = outdoor;
            emit env.provider.estimateChanged();
            env.manager.fix(kHG104.lat, kHG104.lon, 5, env.clock.now());
            settle();
        } else {
            env.position(kHG104.lon, kHG104.lat, QStringLiteral("QHV.HG.1"), QStringLiteral("HG"));
        }
        QVERIFY(m.currentPosition());
        QSignalSpy locating(&m, &NavigateModel::locatingForRouteChanged);
        m.routeTo(hg304());
        QTRY_VERIFY(m.routeSession());
        QCOMPARE(m.routeSession()->startLabel, label);
        // With a position at hand the locating state is never entered, not even briefly, which a
        // check of its final value would miss.
        QCOMPARE(locating.count(), 0);
    }

    void routeToWaitsThenPicks()
    {
        Started env;
        NavigateModel &m = *env.model;
        m.routeTo(hg304());
        QTRY_VERIFY(m.locatingForRoute());
        // The wait is 2.5 s long and is checked in steps. At 2.45 s it must still run; 0.15 s
        // later, at 2.6 s, a check has passed the limit and the user is asked to pick a start.
        env.advance(2.45);
        QVERIFY(m.locatingForRoute());
        QVERIFY(!m.pickingStart());
        env.advance(0.15); // the check after the step that passed 2.5 s
        QVERIFY(!m.locatingForRoute());
        QVERIFY(m.pickingStart());
        QCOMPARE(m.pendingRouteDestination(), std::optional(hg304()));
        QVERIFY(!m.lastRouteRequest());
    }

    void routeToFindsPositionWhileWaiting()
    {
        Started env;
        NavigateModel &m = *env.model;
        m.routeTo(hg304());
        QTRY_VERIFY(m.locatingForRoute());
        env.advance(1);
        env.position(kHG104.lon, kHG104.lat, QStringLiteral("QHV.HG.1"), QStringLiteral("HG"));
        // One step is enough to notice the position. At 1.15 s in all the limit is still far off,
        // so it is the position that ended the wait.
        env.advance(0.15);
        QVERIFY(!m.locatingForRoute());
        QTRY_VERIFY(m.routeSession());
        QVERIFY(!m.pickingStart());
    }

    void cancelledWait()
    {
        Started env;
        NavigateModel &m = *env.model;
        m.routeTo(hg304());
        QTRY_VERIFY(m.locatingForRoute());
        env.advance(0.5);
        // Cancelling gives up the position, not the route: at 0.65 s the wait ends the way a
        // timeout does, with the user picking a start. clearRoute is the call that drops the
        // destination too.
        m.cancelPositionWait();
        env.advance(0.15);
        QVERIFY(!m.locatingForRoute());
        QVERIFY(m.pickingStart());
    }

    void deniedPermissionPicksAtOnce()
    {
        Started env;
        NavigateModel &m = *env.model;
        env.manager.setStatus(AuthorizationStatus::Denied);
        settle();
        QSignalSpy locating(&m, &NavigateModel::locatingForRouteChanged);
        m.routeTo(hg304());
        QTRY_VERIFY(m.pickingStart());
        // Without permission no position can come, so the wait is skipped altogether.
        QCOMPARE(locating.count(), 0);
    }

    void newerRouteToEndsTheOlderWait()
    {
        Started env;
        NavigateModel &m = *env.model;
        QSignalSpy picking(&m, &NavigateModel::pickingStartChanged);
        m.routeTo(hg304());
        QTRY_VERIFY(m.locatingForRoute());
        env.advance(1);
        m.routeTo(nw203());
        QTRY_VERIFY(m.locatingForRoute());
        // The clock now stands at 3.45 s. The older wait would have ended at 2.5 s, so locating
        // still being on, with no pick asked for, shows that it was replaced. The newer one began
        // at 1 s and ends at 3.5 s.
        env.advance(2.45);
        QVERIFY(m.locatingForRoute()); // the newer wait runs its own 2.5 s
        QCOMPARE(picking.count(), 0);
        env.advance(0.15);
        QVERIFY(m.pickingStart());
        QCOMPARE(picking.count(), 1);
        QCOMPARE(m.pendingRouteDestination(), std::optional(nw203()));
        // Time for a leftover wait to come in; a second change of the picking state would show up
        // in the count.
        env.advance(5);
        QCOMPARE(picking.count(), 1);
    }

    void clearRouteEndsTheWait()
    {
        Started env;
        NavigateModel &m = *env.model;
        m.routeTo(hg304());
        QTRY_VERIFY(m.locatingForRoute());
        env.advance(1);
        m.clearRoute();
        QVERIFY(!m.locatingForRoute());
        // A position arriving now is just what the ended wait was looking for. If it were still
        // alive, it would plan a route to the destination the user has cleared.
        env.position(kHG104.lon, kHG104.lat, QStringLiteral("QHV.HG.1"), QStringLiteral("HG"));
        env.advance(5);
        settle();
        QVERIFY(!m.pickingStart());
        QVERIFY(!m.pendingRouteDestination());
        QVERIFY(!m.lastRouteRequest()); // no request either
    }

    void startChoices()
    {
        Started env;
        NavigateModel &m = *env.model;
        // From the map centre in a building: the shown floor is the start level.
        m.setPendingRouteDestination(hg304());
        m.setPickingStart(true);
        // The map centre is put on HG 1.04, inside a building, which is the condition for the
        // shown floor to count as the start level.
        env.scene().setVisibleRegion(kHG104, 18);
        m.useMapCentreAsStart();
        QVERIFY(!m.pickingStart());
        QCOMPARE(m.lastRouteRequest()->startLabel, QString::fromLatin1(NavStartPicking::kMapCentre));
        QCOMPARE(m.lastRouteRequest()->startLevel, m.levelId());
        QTRY_VERIFY(m.routeSession());
        // Change the start: same destination, empty search, route hidden; guidance kept.
        env.feedback.clear();
        // Text is entered first, so that the empty query after changeStart() shows that the search
        // was reset.
        m.setQuery(QStringLiteral("typed"));
        m.changeStart();
        QCOMPARE(env.feedback.log(), QStringList { "impact light" });
        QVERIFY(!m.routeSession());
        QCOMPARE(m.pendingRouteDestination(), std::optional(hg304()));
        QCOMPARE(m.query(), QString());
        QVERIFY(m.pickingStart());
        QVERIFY(m.searchActive());
        // The own position without a fix keeps picking; with one it routes.
        m.useMyLocationAsStart();
        QVERIFY(m.pickingStart());
        env.position(kHG104.lon, kHG104.lat, QStringLiteral("QHV.HG.1"), QStringLiteral("HG"));
        m.useMyLocationAsStart();
        QVERIFY(!m.pickingStart());
        QVERIFY(!m.searchActive());
        QTRY_VERIFY(m.routeSession());
        QCOMPARE(m.routeSession()->startLabel, QStringLiteral("Your position"));
    }

    void swapPlansTheOtherWay_data()
    {
        QTest::addColumn<bool>("destinationHasPoint");
        QTest::newRow("destination with its point") << true;
        QTest::newRow("destination named only") << false;
    }
    void swapPlansTheOtherWay()
    {
        QFETCH(bool, destinationHasPoint);
        Started env;
        NavigateModel &m = *env.model;
        Destination to = hg304();
        // Title and room id stay. After the swap this destination is the start, which needs a
        // point and a level, so both must come from the resolved request or its route and not from
        // the destination as passed in.
        if (!destinationHasPoint) {
            to.lon.reset();
            to.lat.reset();
            to.levelId.reset();
        }
        QCOMPARE(env.route(to), RouteOutcome::applied);
        env.feedback.clear();
        m.swapStartAndDestination();
        QCOMPARE(env.feedback.log().value(0), QStringLiteral("impact light"));
        // The swap makes a new request, and that must not add a second haptic of this kind.
        QCOMPARE(env.feedback.log().count(QStringLiteral("impact light")), 1);
        // The old start turns into a destination: its label becomes the title, and its point and
        // level are taken over exactly.
        QCOMPARE(m.lastRouteRequest()->d.title, QStringLiteral("Start"));
        QCOMPARE(m.lastRouteRequest()->d.levelId, std::optional<QString>(QStringLiteral("QHV.HG.1")));
        QCOMPARE(m.lastRouteRequest()->d.lon, std::optional<double>(kHG104.lon));
        QCOMPARE(m.lastRouteRequest()->startLabel, QStringLiteral("HG 3.04"));
        QCOMPARE(m.lastRouteRequest()->startLevel, std::optional<QString>(QStringLiteral("QHV.HG.3")));
        // A tolerance, because the point need not be the room's own. At this latitude 2e-4 degrees
        // of longitude are about 15 m.
        QVERIFY(std::abs(m.lastRouteRequest()->start.lon - kHG304.lon) < 2e-4);
        QTRY_VERIFY(!m.routeLoading());
        QCOMPARE(m.routeSession()->startLabel, QStringLiteral("HG 3.04"));
        QCOMPARE(m.routeSession()->destination.title, QStringLiteral("Start"));
        QCOMPARE(
            m.routeSession()->route.legs.last().levelId, std::optional<QString>(QStringLiteral("QHV.HG.1")));
    }

    void swapWithoutRouteDoesNothing()
    {
        Started env;
        env.model->swapStartAndDestination();
        QVERIFY(env.feedback.log().isEmpty());
        QVERIFY(!env.model->lastRouteRequest());
    }

    void destroyedWhileWaiting()
    {
        Started env;
        env.model->routeTo(hg304());
        QTRY_VERIFY(env.model->locatingForRoute());
        env.model.reset();
        // Well past the 2.5 s limit, so anything left of the wait would run now, with its model
        // gone. There is nothing to compare: the test passes if the program gets through these two
        // lines.
        env.advance(5);
        settle();
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated
// .moc file has to be included after it; without that its meta-object code would be missing at
// link time.
QTEST_MAIN(TestNavRoute)
#include "tst_navroute.moc"
