// SPDX-License-Identifier: MIT
// Turn-by-turn guidance in the navigate model on the sample campus over loopback: a walk along
// the planned route from HG 1.04 up to HG 3.04 with the screen reader on, leaving the route and
// re-planning, lift rides, stepping by hand, the periodic check and the guidance camera.
// Virtual time; positions are beacon estimates set on the fake provider.
#include "guidance/guidepath.h"
#include "navigate/navguidancepresenter.h"
#include "navigate/navguiding.h"
#include "navigate/navrouting.h"
#include "navigate/tests/withserver/navtestenv.h"
#include "positioning/fusedestimate.h"

#include <cmath>

using namespace qvn;
using namespace qvn::testing;

namespace {

constexpr double kMetresPerDegLat = 111132;

/// One fix of a walk: where, on which level.
struct WalkFix
{
    double lon = 0;
    double lat = 0;
    QString level;
};

/// Whether the guidance progress lies on stairs or in a lift.
bool onVerticalLeg(const NavigateModel &m)
{
    const GuidePath &path = m.guide()->tracker.path();
    const int leg = path.legIndex(m.guide()->tracker.progress().s);
    return leg >= 0 && size_t(leg) < path.legs().size() && path.legs()[size_t(leg)].isVertical();
}

/// A faithful walk along the route's legs, one fix every `stepM` metres; vertical legs are
/// reported on the level they start from, the next leg on its own.
QList<WalkFix> walkOf(const RouteDTO &route, double stepM = 1.2)
{
    QList<WalkFix> out;
    for (const RouteLegDTO &leg : route.legs) {
        const QString level = leg.levelId.value_or(QString());
        for (int i = 0; i + 1 < leg.coords.size(); ++i) {
            const auto &a = leg.coords[i];
            const auto &b = leg.coords[i + 1];
            const double cosLat = std::cos(a[1] * M_PI / 180);
            const double dx = (b[0] - a[0]) * cosLat * 111320;
            const double dy = (b[1] - a[1]) * kMetresPerDegLat;
            const int n = std::max(1, int(std::ceil(std::hypot(dx, dy) / stepM)));
            for (int k = 0; k < n; ++k) {
                const double u = double(k) / n;
                out.append({ a[0] + u * (b[0] - a[0]), a[1] + u * (b[1] - a[1]), level });
            }
        }
        if (!leg.coords.isEmpty())
            out.append({ leg.coords.last()[0], leg.coords.last()[1], level });
    }
    return out;
}

struct Guided : NavEnv
{
    Guided()
    {
        QVERIFY(start());
        feedback.setScreenReaderRunning(true);
        std::optional<RouteOutcome> outcome;
        model
            ->requestRoute(
                hg304(), kHG104, QStringLiteral("QHV.HG.1"), QStringLiteral("Start"), false, std::nullopt)
            .then([&outcome](RouteOutcome o) { outcome = o; });
        QVERIFY(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
        QCOMPARE(*outcome, RouteOutcome::applied);
        walk = walkOf(model->routeSession()->route);
        feedback.clear();
    }
    /// One beacon fix, a second after the last, handed to the model as the screen would.
    void fix(const WalkFix &f)
    {
        advance(1);
        position(f.lon, f.lat, f.level, QStringLiteral("HG"));
        model->handleLocationUpdate();
        QCoreApplication::processEvents();
    }
    /// Walks fixes [from, to) of the walk.
    void walkTo(int from, int to)
    {
        for (int i = from; i < std::min(to, int(walk.size())); ++i)
            fix(walk[i]);
    }
    [[nodiscard]] GuideState::Kind state() const { return model->guide()->state.kind(); }
    [[nodiscard]] double s() const { return model->guide()->tracker.progress().s; }
    QList<WalkFix> walk;
};

QStringList only(const QStringList &log, const QString &prefix)
{
    QStringList out;
    for (const QString &line : log)
        if (line.startsWith(prefix))
            out << line;
    return out;
}

} // namespace

class TestNavGuide : public QObject
{
    Q_OBJECT

private slots:
    void walkToTheDoor()
    {
        Guided env;
        NavigateModel &m = *env.model;
        QStringList shown;
        connect(&m, &NavigateModel::levelIdChanged, this, [&] { shown << m.levelIdText(); });
        // The route's levels in order, each change once (vertical legs count on their start).
        QStringList routeLevels;
        for (const RouteLegDTO &leg : m.routeSession()->route.legs)
            if (leg.levelId && (routeLevels.isEmpty() || routeLevels.last() != *leg.levelId))
                routeLevels << *leg.levelId;
        env.fix(env.walk.first());
        env.feedback.clear();
        m.startGuidance();
        QVERIFY(m.guideActive());
        QVERIFY(env.scene().guiding());
        QVERIFY(env.scene().follow());
        QCOMPARE(env.feedback.log(),
            QStringList({ "impact medium", "idle off", "announce In 30 m, Take the stairs up to floor 3" }));
        env.feedback.clear();

        // Once on the last floor the user looks at another one by hand: it stays.
        int i = 1;
        for (; i < env.walk.size() && m.levelIdText() != routeLevels.last(); ++i)
            env.fix(env.walk[i]);
        QVERIFY(finish(m.selectLevel(routeLevels.first())));
        env.walkTo(i, int(env.walk.size()));
        for (int k = 0; k < 10 && env.state() != GuideState::Kind::Arrived; ++k)
            env.fix(env.walk.last());
        const QStringList log = env.feedback.log();
        QCOMPARE(env.state(), GuideState::Kind::Arrived);
        QCOMPARE(m.currentInstruction()->text, QStringLiteral("Arrived at HG 3.04"));
        QVERIFY(!env.scene().follow());
        // The arrival camera puts the destination itself in the middle of the free area, at
        // least as close as the walk was shown.
        const Destination &destination = m.routeSession()->destination;
        QVERIFY(destination.lon && destination.lat);
        const std::optional<NavCameraCommand> &camera = env.scene().camera();
        QVERIFY(camera);
        QCOMPARE(camera->center, (NavLonLat { *destination.lon, *destination.lat }));
        QVERIFY(!camera->fit);
        QCOMPARE_GE(camera->zoom, 18.5);
        QVERIFY(!env.feedback.isIdleTimerDisabled());
        // Floor change once, each step once, arrival once, in walking order (the floor
        // switches' own selection ticks left out).
        QStringList guidance = log;
        guidance.removeAll(QStringLiteral("selection"));
        QCOMPARE(guidance,
            QStringList({ "impact medium", "announce Take the stairs to floor 3", "impact light",
                "announce Continue on floor 3", "impact light", "announce In 35 m, Arrive at HG 3.04",
                "notify success", "announce You have arrived at HG 3.04", "idle on" }));
        // The map followed the route's floor once per change of the route's level.
        QCOMPARE(shown, routeLevels.mid(1) << routeLevels.first()); // the first came with the route
        QCOMPARE(m.levelIdText(), routeLevels.first());

        // After arrival positions change nothing.
        const auto before = m.guide()->tracker.progress();
        env.feedback.clear();
        env.fix(env.walk.first());
        QCOMPARE(m.guide()->tracker.progress(), before);
        QVERIFY(env.feedback.log().isEmpty());
    }
    // From the first fix to the door the banner's floor chip and the map show the same floor,
    // on the stairs too (the floor of their leg, the one the chip names), and the
    // map changes floor with the chip.
    void bannerChipAndMapShowOneFloor()
    {
        Guided env;
        NavigateModel &m = *env.model;
        NavGuidancePresenter banner;
        banner.setModel(&m);
        env.fix(env.walk.first());
        m.startGuidance();
        const auto mapFloor = [&] { return QStringLiteral("Floor ") + m.venue().levelName(m.levelIdText()); };
        QStringList floors;
        bool stairsSeen = false;
        for (const WalkFix &f : std::as_const(env.walk)) {
            env.fix(f);
            stairsSeen = stairsSeen || onVerticalLeg(m);
            QCOMPARE(banner.floorChip(), mapFloor());
            if (floors.isEmpty() || floors.last() != mapFloor())
                floors << mapFloor();
        }
        QVERIFY(stairsSeen);
        // Each floor of the route's legs once, in walking order, from floor 1 up to floor 3.
        QStringList routeFloors;
        for (const RouteLegDTO &leg : m.routeSession()->route.legs) {
            const QString floor
                = QStringLiteral("Floor ") + m.venue().levelName(leg.levelId.value_or(QString()));
            if (leg.levelId && (routeFloors.isEmpty() || routeFloors.last() != floor))
                routeFloors << floor;
        }
        QCOMPARE(floors, routeFloors);
        QCOMPARE(floors.first(), QStringLiteral("Floor 1"));
        QCOMPARE(floors.last(), QStringLiteral("Floor 3"));
    }
    void offRoutePromptsOnceAndReplansCount()
    {
        Guided env;
        NavigateModel &m = *env.model;
        env.fix(env.walk.first());
        m.startGuidance();
        env.walkTo(1, 6);
        WalkFix away = env.walk[5];
        away.lat += 60 / kMetresPerDegLat;
        env.feedback.clear();
        for (int i = 0; i < 8; ++i)
            env.fix(away);
        QCOMPARE(env.state(), GuideState::Kind::OffRoute);
        QCOMPARE(env.feedback.log(),
            QStringList({ "impact rigid", "announce You seem to be off the route. Reroute?" }));

        // Failing re-plans from off the route: each one counted, its text kept, an error haptic;
        // a second tap while one runs is ignored.
        env.settings->setRoutingMode(AppSettings::RoutingMode::server);
        dev::DevFaults faults;
        faults.errorStatus = 404;
        faults.errorBody = R"({"detail":"Stairs closed"})";
        faults.pathPrefix = QStringLiteral("/api/route");
        env.server.server().setFaults(faults);
        for (int k = 1; k <= 3; ++k) {
            env.feedback.clear();
            m.guideReroute();
            m.guideReroute();
            QVERIFY(m.guide()->rerouting);
            QVERIFY(QTest::qWaitFor([&] { return !m.guide()->rerouting; }, 20000));
            QCOMPARE(m.guide()->offRouteReroutes, k);
            QCOMPARE(m.guide()->rerouteError.value_or("-"), QStringLiteral("No route found: Stairs closed."));
            QCOMPARE(env.feedback.log(), QStringList({ "impact light", "notify error" }));
            QCOMPARE(env.state(), GuideState::Kind::OffRoute);
        }

        // Back on the route: count and text cleared; leaving again prompts again, once.
        env.walkTo(5, 9);
        QCOMPARE(env.state(), GuideState::Kind::Guiding);
        QCOMPARE(m.guide()->offRouteReroutes, 0);
        QVERIFY(!m.guide()->rerouteError);
        env.feedback.clear();
        for (int i = 0; i < 8; ++i)
            env.fix(away);
        QCOMPARE(only(env.feedback.log(), QStringLiteral("impact rigid")).size(), 1);
    }

    void replanFromPositionKeepsGuidance()
    {
        Guided env;
        NavigateModel &m = *env.model;
        env.fix(env.walk.first());
        m.startGuidance();
        env.walkTo(1, 6);
        WalkFix away = env.walk[5];
        away.lat += 60 / kMetresPerDegLat;
        for (int i = 0; i < 8; ++i)
            env.fix(away);
        m.guideUserPanned();
        QVERIFY(!env.scene().follow());
        env.feedback.clear();
        m.guideReroute();
        QVERIFY(QTest::qWaitFor([&] { return !m.guide()->rerouting; }, 20000));
        QCOMPARE(m.routeSession()->startLabel, QStringLiteral("Your position"));
        QCOMPARE(env.state(), GuideState::Kind::Guiding);
        QVERIFY(m.guide()->state.follow());
        QVERIFY(env.scene().follow()); // recentred although the user had panned away
        QCOMPARE(m.guide()->offRouteReroutes, 1); // a new route does not reset the count
        QVERIFY(!m.guide()->rerouteError);
        QVERIFY(m.guide()->tracker.progress().s < 5); // the new route starts where the user is
        const QStringList log = env.feedback.log();
        QCOMPARE(log.first(), QStringLiteral("impact light"));
        QVERIFY(log.contains(QStringLiteral("notify success")));
        QCOMPARE(log.last(), QStringLiteral("announce New route"));
    }

    void liftRideHoldsGuidance()
    {
        Guided env;
        NavigateModel &m = *env.model;
        env.fix(env.walk.first());
        m.startGuidance();
        env.walkTo(1, 5);
        const RouteProgress held = m.guide()->tracker.progress();
        FusedEstimate riding;
        riding.inLift = true;
        env.provider.fus = riding;
        env.walkTo(5, 12);
        QCOMPARE(m.guide()->tracker.progress(), held);
        env.provider.fus.reset();
        env.walkTo(12, 13);
        QVERIFY(m.guide()->tracker.progress().s > held.s);
    }

    void agingPositionPausesTracking()
    {
        Guided env;
        NavigateModel &m = *env.model;
        env.fix(env.walk.first());
        m.startGuidance();
        env.walkTo(1, 4);
        m.guideApplyCurrentLocation();
        QVERIFY(!m.guideNeedsManualSteps());
        QVERIFY(!m.guide()->tracker.progress().frozen);
        env.advance(31);
        QVERIFY(m.currentPosition());
        m.guideApplyCurrentLocation();
        QVERIFY(m.guide()->tracker.progress().frozen);
        QVERIFY(m.guideNeedsManualSteps());
        QCOMPARE(m.guidePositionNotice(),
            QStringLiteral("Your position is out of date, so tracking is paused. Tap Next step after each "
                           "instruction."));
    }

    void withoutPositionStepsByHand()
    {
        Guided env;
        NavigateModel &m = *env.model;
        m.startGuidance();
        QVERIFY(m.guideNeedsManualSteps());
        QCOMPARE(m.guidePositionNotice(),
            QStringLiteral("No position yet. Tap Next step after each instruction."));
        const int step = m.guide()->tracker.progress().stepIndex;
        env.feedback.clear();
        m.guideNextStep();
        QCOMPARE(m.guide()->tracker.progress().stepIndex, step + 1);
        QCOMPARE(env.feedback.log().first(), QStringLiteral("selection"));
        const auto camera = env.scene().camera();
        QVERIFY(camera && !camera->fit);
        QVERIFY(camera->zoom >= 18.5);
        const GuideCoord start = m.guide()->tracker.progress().snapped;
        QCOMPARE(camera->center.lon, start.lon);
        QCOMPARE(camera->center.lat, start.lat);
    }

    void cameraPanRecentreOrientation()
    {
        Guided env;
        NavigateModel &m = *env.model;
        env.fix(env.walk.first());
        m.startGuidance();
        env.walkTo(1, 3);
        QCOMPARE(env.scene().follow()->bearing, 0.0);
        QCOMPARE(env.scene().follow()->zoom, 18.8);
        env.heading(120);
        m.headingDidChange();
        QCOMPARE(env.scene().follow()->bearing, 0.0); // north up ignores the compass

        env.feedback.clear();
        m.toggleGuideOrientation();
        QCOMPARE(env.settings->guideOrientation(), AppSettings::GuideOrientation::headingUp);
        QCOMPARE(env.feedback.log(), QStringList({ "selection", "announce Heading up" }));
        QCOMPARE(env.scene().follow()->bearing, *m.headingEMA().value);

        m.guideUserPanned();
        QVERIFY(!m.guide()->state.follow());
        QVERIFY(!env.scene().follow());
        env.walkTo(3, 5);
        QVERIFY(!env.scene().follow()); // progress leaves a panned map alone
        m.guideRecenter();
        QVERIFY(m.guide()->state.follow());
        const QUuid recentred = env.scene().follow()->recenterId;
        m.guideRecenter();
        QVERIFY(env.scene().follow()->recenterId != recentred); // each recentre jumps back

        m.guideUserPanned();
        m.toggleGuideOrientation(); // panned away: switching recentres
        QVERIFY(m.guide()->state.follow());
        QCOMPARE(env.scene().follow()->bearing, 0.0);

        m.endGuidance();
        QVERIFY(!m.guide());
        QVERIFY(!env.scene().follow());
        QVERIFY(!env.scene().guiding());
        QVERIFY(!env.feedback.isIdleTimerDisabled());
    }
    void overtakenReplanEndsSilently()
    {
        Guided env;
        NavigateModel &m = *env.model;
        env.fix(env.walk.first());
        m.startGuidance();
        env.walkTo(1, 4);
        env.settings->setRoutingMode(AppSettings::RoutingMode::server);
        env.server.holdAnswers(QStringLiteral("/api/route"));
        env.feedback.clear();
        m.guideReroute();
        QVERIFY(QTest::qWaitFor([&] { return env.server.heldAnswers().size() == 1; }, 20000));
        // A newer request overtakes the re-plan and fails; the re-plan's late answer is dropped.
        env.server.stopHolding();
        dev::DevFaults faults;
        faults.errorStatus = 404;
        faults.errorBody = R"({"detail":"Stairs closed"})";
        faults.pathPrefix = QStringLiteral("/api/route");
        faults.count = 1;
        env.server.server().setFaults(faults);
        std::optional<RouteOutcome> newer;
        m.requestRoute(
             hg304(), kHG104, QStringLiteral("QHV.HG.1"), QStringLiteral("Start"), true, std::nullopt)
            .then([&newer](RouteOutcome o) { newer = o; });
        QVERIFY(QTest::qWaitFor([&] { return newer.has_value(); }, 20000));
        QCOMPARE(*newer, RouteOutcome::failed);
        QVERIFY(m.guide()->rerouting);
        QVERIFY(env.server.releaseAnswer(env.server.heldAnswers().first().id));
        QVERIFY(QTest::qWaitFor([&] { return !m.guide()->rerouting; }, 20000));
        QVERIFY(!m.guide()->rerouteError);
        QCOMPARE(env.feedback.log(), QStringList({ "impact light" }));
        QCOMPARE(env.state(), GuideState::Kind::Guiding);
    }
};

QTEST_MAIN(TestNavGuide)
#include "tst_navguide.moc"
