// SPDX-License-Identifier: MIT
// The hunt screen's controller on a replayed rig and a scripted server: the session follows
// the page and a placement sheet over it, the header without a position, the target card's
// values, and the award banner's timing on the clock.
#include "contribute/api/testsupport/recordingcontributeapi.h"
#include "core/waitfortask.h"
#include "hunt/beaconhuntscreen.h"
#include "hunt/huntscreenrules.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/replay/sensorreplay.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qvn;

namespace {

// Declaration order matters: the replay is built with the clock's address, and the screen gets raw
// pointers to the clock and feedback. Declared last, the screen is destroyed first, while those
// objects still exist.
struct HuntScreenRig
{
    // Starts at 1000, the same instant as the trace header's t0. The trace holds nothing but that
    // header, so the replay has no samples to deliver and each test feeds its own readings through
    // the controller.
    ReplayClock clock { 1000 };
    SensorReplay replay { *SensorTrace::parse("{\"type\":\"header\",\"t0\":1000}\n"), &clock };
    RecordingFeedback feedback;
    std::shared_ptr<test::RecordingContributeAPI> api = std::make_shared<test::RecordingContributeAPI>();
    std::unique_ptr<BeaconHuntScreen> screen;

    HuntScreenRig()
    {
        // An empty item list is a harmless answer for requests a test doesn't script, such as the
        // hunt list.
        api->otherwise = { R"({"items":[]})", 200 };
        api->clock = &clock;
        // With permission granted, a missing position in these tests comes from the empty trace
        // and not from a refusal.
        replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        BeaconHuntScreen::Services services { replay.locationManagerFactory(), replay.motionSensorsFactory(),
            &clock, &feedback, QStringLiteral("HG"), {}, {}, {}, {}, {}, {} };
        screen = std::make_unique<BeaconHuntScreen>(services, nullptr);
        screen->setEnvironment({ api, {} });
    }

    /// Hands the controller `count` awards in one sightings answer.
    void award(int count)
    {
        // Keys count from 1:1 again on each call, so award(2) yields 1:1 and 1:2, with 1:2 last.
        // The comma goes before each object except the first, which keeps the array valid JSON.
        QByteArray points = "[";
        for (int i = 0; i < count; ++i)
            points += QStringLiteral(R"(%1{"kind":"first_sighting","key":"1:%2","points":1})")
                          .arg(i ? "," : "")
                          .arg(i + 1)
                          .toUtf8();
        api->queue.append({ R"({"points":)" + points + "]}", 200 });
        // The reading gives the flush a sighting to report; the awards come back in the answer to
        // that report.
        screen->controller()->ingest({ { "1:1", -70 } });
        // Waiting for the flush means the awards are already in the controller when the caller
        // reads them or moves the clock.
        QVERIFY(waitForTask(screen->controller()->flushSightings()));
    }
};

} // namespace

class TestBeaconHuntScreen : public QObject
{
    Q_OBJECT
private slots:
    void sessionFollowsThePageAndTheSheet()
    {
        HuntScreenRig rig;
        QVERIFY(rig.screen->ready());
        QVERIFY(!rig.screen->controller()->running());
        rig.screen->setShowing(true);
        QVERIFY(rig.screen->controller()->running());
        // The sheet opens before the page hides, so at no moment are both closed and the session
        // has no reason to stop in between.
        rig.screen->setPlacementOpen(true);
        rig.screen->setShowing(false);
        QVERIFY(rig.screen->controller()->running()); // the sheet keeps it
        rig.screen->setPlacementOpen(false);
        rig.screen->setShowing(true);
        // Hiding the page with the sheet already closed leaves nothing that holds the session, so
        // it must stop.
        rig.screen->setShowing(false);
        QVERIFY(!rig.screen->controller()->running());
    }

    void headerWithoutAPosition()
    {
        HuntScreenRig rig;
        rig.screen->setShowing(true);
        rig.clock.advance(1);
        const QVariantMap header = rig.screen->header();
        QCOMPARE(header.value("positionText").toString(), QString("No indoor position yet"));
        QCOMPARE(header.value("positionKind").toInt(), int(HuntPillKind::amber));
        QCOMPARE(header.value("heardText").toString(), QString("0 heard"));
        // With no position the empty list explains itself by asking the user to go inside, rather
        // than by reporting that nothing is nearby.
        QVERIFY(header.value("emptyText").toString().startsWith("Go inside"));
        QVERIFY(rig.screen->target().isEmpty());
        rig.screen->setShowing(false);
    }

    void targetCard()
    {
        HuntScreenRig rig;
        BeaconHuntItemDTO item;
        item.key = "1:7";
        item.goal = "confirm";
        // The spy must exist before select(), or the single change signal would be missed.
        QSignalSpy target(rig.screen.get(), &BeaconHuntScreen::targetChanged);
        rig.screen->controller()->select(item);
        QCOMPARE(target.size(), 1);
        QVariantMap card = rig.screen->target();
        QCOMPARE(card.value("title").toString(), QString("Hunting 1:7"));
        QCOMPARE(
            card.value("reward").toString(), QString("Someone placed it \u2014 confirm it within 1 m (+10)"));
        // No reading has arrived for 1:7 yet, so the readout is empty and the gauge says "lost",
        // while the trend already reads "Steady".
        QVERIFY(card.value("readout").toString().isEmpty());
        QCOMPARE(card.value("trendText").toString(), QString("Steady"));
        QCOMPARE(card.value("gaugeValue").toString(), QString("lost"));
        QVERIFY(!card.value("cameraAvailable").toBool());
        // The key matches the selected beacon, so the reading reaches the card. The half rounds
        // away from zero: -67.5 is shown as -68.
        rig.screen->controller()->ingest({ { "1:7", -67.5 } });
        QCOMPARE(rig.screen->target().value("readout").toString(), QString("-68"));
        rig.screen->closeTarget();
        QVERIFY(rig.screen->target().isEmpty());
    }

    void twoAwardsInOneAnswer()
    {
        HuntScreenRig rig;
        rig.award(2);
        // The banner shows the last award of the answer, 1:2, not the first.
        QCOMPARE(rig.screen->awardText(), QString("+1 \u00b7 First to hear 1:2"));
        rig.clock.advance(2.9);
        QVERIFY(!rig.screen->awardText().isEmpty());
        // 2.9 s and 0.1 s make the full 3 s wait. Both awards leave together, so the second
        // doesn't get a turn of its own.
        rig.clock.advance(0.1);
        QVERIFY(rig.screen->awardText().isEmpty());
        QVERIFY(rig.screen->controller()->awards().isEmpty());
    }

    void aLaterAwardRestartsTheWait_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("later");
        QTest::addColumn<int>("kept");
        // Columns are first, later and kept: 1 + 2 stays below the limit and keeps 3.
        QTest::newRow("one, then two") << 1 << 2 << 3;
        // The list keeps six: its size does not change, the wait restarts all the same.
        QTest::newRow("a full list, then one") << 6 << 1 << 6;
    }
    void aLaterAwardRestartsTheWait()
    {
        QFETCH(int, first);
        QFETCH(int, later);
        QFETCH(int, kept);
        HuntScreenRig rig;
        rig.award(first);
        rig.clock.advance(2);
        // This comes 2 s into the first wait. Had the wait not restarted, the banner would clear 1
        // s from here, well before the check at 2.9 s.
        rig.award(later);
        QCOMPARE(rig.screen->controller()->awards().size(), kept);
        rig.clock.advance(2.9); // 4.9 s after the first
        // Since keys restart at 1, the number in the text equals `later`. In the full-list case it
        // must change from 1:6 to 1:1, which shows that the newest award was kept and an older one
        // dropped.
        QCOMPARE(rig.screen->awardText(), QStringLiteral("+1 \u00b7 First to hear 1:%1").arg(later));
        rig.clock.advance(0.1);
        QVERIFY(rig.screen->controller()->awards().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBeaconHuntScreen)
#include "tst_beaconhuntscreen.moc"
