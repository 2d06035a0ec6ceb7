// SPDX-License-Identifier: MIT
#include "contributerig.h"
#include "core/processuntil.h"

#include <QSignalSpy>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

// Drives a ContributeScreen through its public calls against scripted services and checks what the
// screen, its controller and its recorder report. The fixture is rebuilt around each test, and its
// scripted API answers from two byte arrays that a test may change between requests. A test makes
// a screen from the rig, usually gives consent, then triggers an action and compares the resulting
// phase, texts and request counts. Where a result arrives through the event loop, the test waits
// with a time limit; elsewhere it checks straight after the call.
class TestContributeScreen : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstLaunchStartsNothing();
    void consentStartsTheSensorCheckOnce();
    void twoQuickTapsPlanOnce();
    void failedPlanShowsItsMessageAndRetries();
    void freeScanWaitsWhileAWalkIsReady();
    void leaderboardKeepsTheLastAnswer();
    void openerEnvironmentReachesControllerAndHunt();
    void aHeldEnvironmentIsReadAtEveryAppearance();
    void withoutWorldTrackingTheCameraStaysOff();
    void leavingStopsTheSensorsUnlessAWalkShows();
    void sensorCheckFollowsTheRecorder();

private:
    void appear(ContributeScreen &screen);

    // Holds the fakes and the settings that the screens of one test share. A second screen made
    // from the same rig therefore sees what the first one saved.
    std::unique_ptr<ContributeRig> m_rig;
    // Body of the next plan answer. It goes out with status 200 whatever it contains, so a refusal
    // is expressed in the body alone.
    QByteArray m_plan;
    // Body of the next leaderboard answer. An empty array makes the request fail with 503, while
    // the two characters "[]" are a successful answer without rows.
    QByteArray m_leaders = "[]";
};

// Qt Test calls this before every test function, so changes to the answers, settings or
// permissions in one test don't carry over to the next.
void TestContributeScreen::init()
{
    m_rig = std::make_unique<ContributeRig>();
    m_plan = missionJson(QStringLiteral("m1"));
    m_leaders = "[]";
    // The lambda captures this and reads the members when a request arrives, not when it is
    // installed. Assigning m_plan or m_leaders in the middle of a test is therefore enough to
    // change the following answer. Paths not named here get an empty object with status 200.
    m_rig->api->serve = [this](const QByteArray &, const QString &path) -> ContributeAPI::Answer {
        if (path == u"/api/v2/missions/plan")
            return { m_plan, 200 };
        if (path == u"/api/v2/leaderboard")
            return { m_leaders, m_leaders.isEmpty() ? 503 : 200 };
        return { "{}", 200 };
    };
}

void TestContributeScreen::cleanup()
{
    m_rig.reset();
}

// Shows the screen and waits up to ten seconds for its prepared signal. Tests that check
// leaderboard rows or the environment use it, because those are settled during an appearance.
void TestContributeScreen::appear(ContributeScreen &screen)
{
    // The spy has to exist before appear() is called, or a signal emitted within that call would
    // be missed and the wait would run into its limit.
    QSignalSpy prepared(&screen, &ContributeScreen::prepared);
    screen.appear();
    QVERIFY(processUntil([&] { return prepared.count() > 0; }, 10000));
}

void TestContributeScreen::firstLaunchStartsNothing()
{
    const auto screen = m_rig->makeScreen();
    appear(*screen);
    QVERIFY(!screen->consent());
    QCOMPARE(screen->minutes(), 5);
    QVERIFY(screen->arEnabled());
    QVERIFY(screen->lidarShown());
    QCOMPARE(screen->freeLevel(), QStringLiteral("QHV.HG.E"));
    QCOMPARE(screen->freeScanButtonTitle(), QStringLiteral("Start free scan on HG E"));
    QVERIFY(!screen->canStart());
    QVERIFY(!screen->recorderRunning());
    QVERIFY(m_rig->replay.authorizationRequests().isEmpty());
    // Both actions are called although canStart() is false. Without consent they must do nothing
    // themselves, as the zero plan requests and the idle phase show, and not rely on a disabled
    // button.
    screen->planWalk();
    screen->startFreeScan();
    QCOMPARE(m_rig->api->count(QStringLiteral("POST /api/v2/missions/plan")), 0);
    QCOMPARE(screen->controller()->phase(), ContributeController::Phase::idle);
    QCOMPARE(screen->pendingChunks(), 0);
    QVERIFY(screen->pendingText().isEmpty());
}

// Consent starts the recorder and asks for location permission. Withdrawing it and giving it again
// must neither stop nor restart the recorder.
void TestContributeScreen::consentStartsTheSensorCheckOnce()
{
    const auto screen = m_rig->makeScreen();
    appear(*screen);
    QSignalSpy running(&screen->controller()->recorder(), &SensorRecorder::isRunningChanged);
    screen->setConsent(true);
    QVERIFY(screen->recorderRunning());
    QCOMPARE(m_rig->replay.authorizationRequests().value(0), QStringLiteral("whenInUse"));
    screen->setConsent(false);
    screen->setConsent(true);
    // One change means the recorder went from stopped to running and stayed there through the off
    // and on above. A stop and restart would have brought the count to three.
    QCOMPARE(running.count(), 1);
    QVERIFY(screen->canStart());
    // Kept for the next visit.
    QCOMPARE(m_rig->settings.value(QLatin1String(ContributeScreen::kConsent)).toBool(), true);
    // The second screen is built from the same settings, so reading 10 instead of the first-launch
    // value of 5 proves that the choice was stored.
    screen->setMinutes(10);
    QCOMPARE(m_rig->makeScreen()->minutes(), 10);
}

void TestContributeScreen::twoQuickTapsPlanOnce()
{
    const auto screen = m_rig->makeScreen();
    screen->setConsent(true);
    // Holding the answer keeps the first request open, so the second tap lands while requesting()
    // is true. With an immediate answer the walk would already be ready and the test would no
    // longer cover the overlap.
    m_rig->api->holdPrefix = QStringLiteral("/api/v2/missions/plan");
    screen->planWalk();
    screen->planWalk();
    QVERIFY(screen->requesting());
    QVERIFY(!screen->canStart());
    // The checks below follow without a wait, so the held answer has to be handled completely
    // before release() returns.
    m_rig->api->release();
    QCOMPARE(m_rig->api->count(QStringLiteral("POST /api/v2/missions/plan")), 1);
    QVERIFY(!screen->requesting());
    QCOMPARE(screen->controller()->phase(), ContributeController::Phase::ready);
    QVERIFY(screen->showMission());
    QVERIFY(!screen->showFree());
}

void TestContributeScreen::failedPlanShowsItsMessageAndRetries()
{
    const auto screen = m_rig->makeScreen();
    screen->setConsent(true);
    // This answer still has status 200 but carries a message where the mission should be. The
    // controller goes back to idle and the screen shows the server's text unchanged.
    m_plan = R"({"message": "No walk near you right now."})";
    screen->planWalk();
    QCOMPARE(screen->controller()->phase(), ContributeController::Phase::idle);
    QCOMPARE(screen->errorMessage(), QStringLiteral("No walk near you right now."));
    QVERIFY(!screen->showMission());
    m_plan = missionJson(QStringLiteral("m2"));
    screen->planWalk(); // the error's retry
    // Two requests are the failed attempt plus the retry. A successful retry also clears the old
    // error text.
    QCOMPARE(m_rig->api->count(QStringLiteral("POST /api/v2/missions/plan")), 2);
    QVERIFY(screen->errorMessage().isEmpty());
    QVERIFY(screen->showMission());
}

void TestContributeScreen::freeScanWaitsWhileAWalkIsReady()
{
    const auto screen = m_rig->makeScreen();
    screen->setConsent(true);
    screen->planWalk();
    QCOMPARE(screen->controller()->phase(), ContributeController::Phase::ready);
    // A planned walk blocks a free scan: the phase stays ready and the free view stays hidden. The
    // same call works further down, once the mission is closed and the controller is reset.
    screen->startFreeScan();
    QCOMPARE(screen->controller()->phase(), ContributeController::Phase::ready);
    QVERIFY(!screen->showFree());
    screen->closeMission();
    screen->controller()->reset();
    // Picks a level other than the default QHV.HG.E, so the check on the controller's level shows
    // that the choice was passed on.
    screen->setFreeLevel(QStringLiteral("QHV.HG.D"));
    screen->startFreeScan();
    QCOMPARE(screen->controller()->phase(), ContributeController::Phase::recording);
    QCOMPARE(screen->controller()->freeLevelId(), std::optional(QStringLiteral("QHV.HG.D")));
    QVERIFY(screen->showFree());
    QCOMPARE(screen->firstTileLabel(), QStringLiteral("taps"));
}

void TestContributeScreen::leaderboardKeepsTheLastAnswer()
{
    // Builds a JSON array of eleven rows by hand. The comma goes in front of each row but the
    // first, and %2 fills both the rank and the name, so rank 2 gives the name <b>P2</b>. The
    // markup in the names must come back as plain, unaltered text.
    QByteArray eleven = "[";
    for (int rank = 1; rank <= 11; ++rank)
        eleven += QStringLiteral(R"(%1{"rank": %2, "name": "<b>P%2</b>", "missions": 1})")
                      .arg(rank > 1 ? "," : "")
                      .arg(rank)
                      .toUtf8();
    m_leaders = eleven + "]";
    const auto screen = m_rig->makeScreen();
    appear(*screen);
    QCOMPARE(screen->leaderboardRows().size(), 11);
    QCOMPARE(screen->leaderboardRows().value(0).toMap().value(QStringLiteral("name")).toString(),
        QStringLiteral("<b>P1</b>"));
    // Emptying the body turns the next answer into a 503. The second appearance must then keep the
    // eleven rows already loaded instead of clearing the list.
    m_leaders.clear(); // the next answer fails
    appear(*screen);
    QCOMPARE(screen->leaderboardRows().size(), 11);
}

void TestContributeScreen::openerEnvironmentReachesControllerAndHunt()
{
    const auto screen = m_rig->makeScreen();
    QCOMPARE(screen->controller()->api(), std::shared_ptr<ContributeAPI>(m_rig->api));
    QCOMPARE(screen->huntAPI(), std::shared_ptr<ContributeAPI>(m_rig->api));
    QVERIFY(!screen->huntPositionSource());

    auto other = std::make_shared<ScriptedContributeAPI>();
    // The copied function still reads this fixture's m_plan and m_leaders, so both APIs give the
    // same answers. Only the request counts tell which one the screen used.
    other->serve = m_rig->api->serve;
    int asked = 0;
    screen->setEnvironment(
        { other, [&asked] {
             ++asked;
             return std::optional(PositionSnapshot { QStringLiteral("QHV.HG.E"), 1, 2, 8.1, 50.1, 3 });
         } });
    // The environment is set before the appearance, so the leaderboard request must go to the new
    // API, and the controller and the hunt must both have switched to it.
    appear(*screen);
    QCOMPARE(screen->controller()->api(), std::shared_ptr<ContributeAPI>(other));
    QCOMPARE(screen->huntAPI(), std::shared_ptr<ContributeAPI>(other));
    QVERIFY(screen->huntPositionSource());
    QCOMPARE(other->count(QStringLiteral("GET /api/v2/leaderboard")), 1);
    screen->setConsent(true);
    screen->planWalk();
    QVERIFY(asked > 0);
    QCOMPARE(other->count(QStringLiteral("POST /api/v2/missions/plan")), 1);
}

// With a holder, the screen takes the API and the position source anew each time it appears.
// Setting the same holder twice counts as one change.
void TestContributeScreen::aHeldEnvironmentIsReadAtEveryAppearance()
{
    const auto screen = m_rig->makeScreen();
    auto first = std::make_shared<ScriptedContributeAPI>();
    auto second = std::make_shared<ScriptedContributeAPI>();
    ContributeEnvironmentHolder holder;
    holder.setEnvironment({ first, [] { return std::optional(PositionSnapshot {}); } });
    QSignalSpy changed(screen.get(), &ContributeScreen::environmentChanged);
    screen->setEnvironmentHolder(&holder);
    screen->setEnvironmentHolder(&holder);
    QCOMPARE(changed.count(), 1);
    appear(*screen);
    QCOMPARE(screen->controller()->api(), std::shared_ptr<ContributeAPI>(first));
    QVERIFY(screen->huntPositionSource());
    QCOMPARE(first->count(QStringLiteral("GET /api/v2/leaderboard")), 1);

    // A change reaches the screen at its next appearance, not before.
    holder.setEnvironment({ second, {} });
    QCOMPARE(screen->huntAPI(), std::shared_ptr<ContributeAPI>(first));
    appear(*screen);
    QCOMPARE(screen->controller()->api(), std::shared_ptr<ContributeAPI>(second));
    QCOMPARE(screen->huntAPI(), std::shared_ptr<ContributeAPI>(second));
    // The second environment has an empty position function, so the source taken from the first
    // one must be dropped and not kept as a fallback.
    QVERIFY(!screen->huntPositionSource());
    QCOMPARE(second->count(QStringLiteral("GET /api/v2/leaderboard")), 1);
}

void TestContributeScreen::withoutWorldTrackingTheCameraStaysOff()
{
    m_rig->worldTracking = false;
    const auto screen = m_rig->makeScreen();
    appear(*screen);
    QVERIFY(!screen->worldTracking());
    // The screen's own switch still reads on while the controller's value is off. The two are
    // separate, and missing world tracking affects what the controller gets, not the switch.
    QVERIFY(screen->arEnabled());
    QVERIFY(!screen->lidarShown());
    QVERIFY(!screen->controller()->arEnabled());
    QVERIFY(!screen->hasAppModel());
    QVERIFY(!screen->stepFree());
    screen->setStepFree(true);
    QVERIFY(!screen->stepFree());
}

// Leaving the screen stops the recorder only when no walk needs it. Three departures are tried:
// with a walk planned, with a free scan recording behind a closed view, and after the scan has
// finished.
void TestContributeScreen::leavingStopsTheSensorsUnlessAWalkShows()
{
    const auto screen = m_rig->makeScreen();
    screen->setConsent(true);
    appear(*screen);
    screen->planWalk();
    QVERIFY(screen->showMission()); // planned, not yet recording
    screen->disappear();
    QVERIFY(screen->recorderRunning());
    screen->closeMission();
    screen->controller()->reset();
    screen->startFreeScan();
    screen->closeFreeScan(); // hidden while still recording
    screen->disappear();
    QVERIFY(screen->recorderRunning());
    screen->controller()->finish(QStringLiteral("completed"));
    screen->disappear();
    QVERIFY(!screen->recorderRunning());
}

void TestContributeScreen::sensorCheckFollowsTheRecorder()
{
    // Has to come before consent, because consent triggers the permission request and an automatic
    // grant would skip the undecided state checked first.
    m_rig->replay.setAutoGrant(false);
    const auto screen = m_rig->makeScreen();
    screen->setConsent(true);
    QCOMPARE(screen->locationText(), QStringLiteral("Location permission needed"));
    QVERIFY(screen->sensorActionTitle().isEmpty());
    m_rig->replay.setAuthorization(AuthorizationStatus::Denied);
    QCOMPARE(screen->locationText(), QStringLiteral("Location is off for Quorvane"));
    QCOMPARE(screen->sensorActionTitle(), QStringLiteral("Open Settings"));
    screen->sensorAction();
    QCOMPARE(m_rig->systemSettings.opened(), 1);
    // Location is now allowed but not yet precise, so the row is still not satisfied. The same
    // sensorAction() that opened the settings when denied now asks for precise location, and the
    // result arrives through the event loop.
    m_rig->replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
    QCOMPARE(screen->locationText(), QStringLiteral("Turn on Precise Location"));
    QCOMPARE(screen->sensorActionTitle(), QStringLiteral("Allow precise location"));
    QSignalSpy sensors(screen.get(), &ContributeScreen::sensorsChanged);
    screen->sensorAction();
    QVERIFY(processUntil([&] { return screen->locationOk(); }, 5000));
    QCOMPARE(screen->locationText(), QStringLiteral("Precise location on"));
    QVERIFY(screen->sensorActionTitle().isEmpty());
    QVERIFY(sensors.count() > 0);

    QCOMPARE(screen->bluetoothText(), QStringLiteral("Bluetooth on"));
    m_rig->bluetooth->setPoweredOn(false);
    QCOMPARE(screen->bluetoothText(), QStringLiteral("Bluetooth is off"));
    QVERIFY(!screen->bluetoothOk());
    QCOMPARE(screen->bluetoothActionTitle(), QStringLiteral("Open Settings"));
    screen->bluetoothAction();
    // The counter runs across the whole test: one opening came from the location row and this is
    // the second. It must still be 2 after the action is called with Bluetooth on.
    QCOMPARE(m_rig->systemSettings.opened(), 2);
    m_rig->bluetooth->setPoweredOn(true);
    QVERIFY(screen->bluetoothOk());
    QVERIFY(screen->bluetoothActionTitle().isEmpty());
    screen->bluetoothAction();
    QCOMPARE(m_rig->systemSettings.opened(), 2);

    QCOMPARE(screen->beaconsText(), QStringLiteral("No QHV beacons heard yet (go inside a building)"));
    // Five beacons differing only in their minor number arrive in one batch stamped with the rig's
    // clock. They must be counted separately to give the text with 5.
    RangingBatch batch { m_rig->clock.now(), {} };
    for (int minor = 1; minor <= 5; ++minor)
        batch.beacons.append(RangedBeacon { 1, minor, -70, 2.0, RangedBeacon::Proximity::Near });
    m_rig->replay.injectRanging(batch);
    QVERIFY(processUntil([&] { return screen->beaconsOk(); }, 5000));
    QCOMPARE(screen->beaconsText(), QStringLiteral("5 QHV beacons heard"));
}

// Runs the tests with a QCoreApplication, which supplies the event loop without needing a display.
// The include below is required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestContributeScreen)
#include "tst_contributescreen.moc"
