// SPDX-License-Identifier: MIT
// The guided walk screen's state over a real walk controller on a replay clock: the briefing,
// the walk layout's values, the tap guard and the long press on the clock, the notice of a new
// floor, the stop dialog and the close button, the rooms reloaded only for a new key, and the
// blocked-passage sheet's report outliving the sheet.
#include "contribute/screens/blockedsheetmodel.h"
#include "contribute/screens/missionscreenmodel.h"
#include "contribute/walk/contributecontroller.h"
#include "contributerig.h"
#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/processuntil.h"
#include "venue/store/venuestore.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace qvn;
using Phase = ContributeController::Phase;

namespace {

/// Three stops: two on the ground floor naming rooms, the third upstairs.
const QByteArray kPlan = R"({"mission": {"id": "w1", "level_id": "QHV.LB.E", "explore": true,
    "route": [[0, 0], [20, 0], [20, 30]],
    "checkpoints": [
      {"x": 10, "y": 0, "level_id": "QHV.LB.E", "label": "E 10", "left_rooms": ["E 11", "E 12"],
       "stop_at": {"room": "E 10", "side": "left"}, "lane": "left", "corridor_width_m": "NaN"},
      {"x": 20, "y": 0, "level_id": "QHV.LB.E", "label": "E 20", "right_rooms": ["E 12", "E 11"],
       "stop_at": "E 10"},
      {"x": 20, "y": 30, "level_id": "QHV.LB.1", "label": "Library", "level_name": "First"}]}})";

} // namespace

// Every test begins in the briefing: init() serves the plan above, connects the model to the
// screen and plans, which leaves the controller ready. The model passes taps and presses on to the
// controller and reads its state back, so the tests check both ends. Time moves only through the
// rig's clock, which makes guards, long presses and ticks exact. Feedback and API calls are read
// from the rig's logs.
class TestMissionScreenModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ContributeRig> m_rig;
    std::unique_ptr<ContributeScreen> m_screen;
    std::unique_ptr<MissionScreenModel> m_model;

    ContributeController &controller() { return *m_screen->controller(); }
    // The tap guard logs a warning for each tap it refuses, so this number counts refusals.
    int warnings() const { return int(m_rig->feedback.log().count(QStringLiteral("notify warning"))); }
    QStringList pillIds() const
    {
        QStringList ids;
        for (const QVariant &row : m_model->pills())
            ids << row.toMap().value("id").toString();
        return ids;
    }

private slots:
    void init()
    {
        m_rig = std::make_unique<test::ContributeRig>();
        // Only the plan request gets a mission; the other requests get an empty object with status
        // 200.
        m_rig->api->serve = [](const QByteArray &, const QString &path) -> ContributeAPI::Answer {
            if (path == u"/api/v2/missions/plan")
                return { kPlan, 200 };
            return { "{}", 200 };
        };
        m_screen = m_rig->makeScreen();
        m_screen->setConsent(true);
        m_model = std::make_unique<MissionScreenModel>();
        // Connected before plan(), so the model is already listening when the mission arrives.
        m_model->setScreen(m_screen.get());
        controller().plan();
        // The phase is ready straight after plan(), with no event loop turned in between.
        QCOMPARE(controller().phase(), Phase::ready);
    }
    void cleanup()
    {
        // Taken down in the reverse order of creation: the model uses the screen, and the screen
        // was made by the rig.
        m_model.reset();
        m_screen.reset();
        m_rig.reset();
    }

    void briefingThenWalk()
    {
        QCOMPARE(m_model->phase(), int(Phase::ready));
        QCOMPARE(m_model->title(), QStringLiteral("LB · E"));
        // The length follows from the route: 20 m along x and then 30 m along y.
        QCOMPARE(m_model->briefingLine(), QStringLiteral("50 m · 3 checkpoints · about 1 min"));
        QVERIFY(m_model->explore());
        QVERIFY(!m_model->cameraButton()); // not in the briefing
        m_model->start();
        QCOMPARE(m_model->phase(), int(Phase::recording));
        QVERIFY(m_model->cameraButton());
        QCOMPARE(m_model->counterText(), QStringLiteral("0/3"));
        QCOMPARE(m_model->dots(), 3);
        QCOMPARE(m_model->bigButtonLabel(), QStringLiteral("I'm at E 10"));
        QVERIFY(!m_model->canUndo());
        const QVariantMap card = m_model->card();
        // This stop gives stop_at as an object with a side, which supplies "on your left".
        QCOMPARE(card.value("stopLine").toString(), QStringLiteral("Stop at the door \"E 10\" on your left"));
        QCOMPARE(card.value("laneHint").toString(), QStringLiteral("Keep about 1 m from the LEFT wall"));
        QCOMPARE(card.value("widthM").toDouble(), 3.0); // the server's "NaN" counts as absent
        QCOMPARE(card.value("rows").toList().size(), 2);
        QVERIFY(m_model->hasMapContent());
        QCOMPARE(m_model->feedbackLevelId(), QStringLiteral("QHV.LB.E"));
    }

    // The guard lasts 2 s from the last accepted tap. The tap refused after 1.5 s does not restart
    // it, since another 0.5 s is enough for the next one to count.
    void tapGuardReadsTheClock()
    {
        m_model->start();
        QVERIFY(m_model->tap());
        QCOMPARE(controller().nextIndex(), 1);
        m_rig->clock.advance(1.5);
        // The button's label changes with the guard, so it names the long press as the way through
        // while a plain tap is refused.
        QCOMPARE(m_model->bigButtonLabel(), QStringLiteral("Hold to confirm"));
        QVERIFY(!m_model->tap());
        QCOMPARE(controller().nextIndex(), 1);
        QCOMPARE(warnings(), 1);
        m_rig->clock.advance(0.5);
        QCOMPARE(m_model->bigButtonLabel(), QStringLiteral("I'm at E 20"));
        QVERIFY(m_model->tap());
        QCOMPARE(controller().nextIndex(), 2);
        QVERIFY(m_model->canUndo());
    }

    void longPress_data()
    {
        QTest::addColumn<double>("held"); // seconds
        QTest::addColumn<double>("moved"); // points
        QTest::addColumn<qint64>("nextIndex"); // after a first tap, then the press
        QTest::addColumn<int>("refused");
        // A long press confirms even inside the guard time, and 0.5 s is already long enough.
        QTest::newRow("held 0.5 s right after a tap: confirms") << 0.5 << 0.0 << qint64(2) << 0;
        // 10 points of movement are tolerated, the limit included.
        QTest::newRow("moved 10 points: still a long press") << 0.6 << 10.0 << qint64(2) << 0;
        // Moving further cancels the press altogether: it does not fall back to a tap, so there is
        // no warning either.
        QTest::newRow("moved 11 points: nothing") << 0.6 << 11.0 << qint64(1) << 0;
        // Letting go before 0.5 s makes it an ordinary tap, which the guard refuses with one
        // warning.
        QTest::newRow("let go at 0.4 s: a guarded tap") << 0.4 << 0.0 << qint64(1) << 1;
    }
    void longPress()
    {
        QFETCH(int, refused);
        QFETCH(qint64, nextIndex);
        QFETCH(double, moved);
        QFETCH(double, held);
        m_model->start();
        // Moves the index to 1 and starts the guard, so the press below happens inside it.
        QVERIFY(m_model->tap());
        m_model->pressBegan();
        m_model->pressMoved(moved);
        m_rig->clock.advance(held);
        // After a press that has already confirmed, the release must not count as a second tap;
        // the expected index of 2 with no refusal shows that.
        m_model->pressEnded();
        QCOMPARE(controller().nextIndex(), nextIndex);
        QCOMPARE(warnings(), refused);
        // A press the model outlives on the clock does nothing later.
        m_rig->clock.advance(1);
        QCOMPARE(controller().nextIndex(), nextIndex);
    }

    void newFloorNotice()
    {
        m_model->start();
        QVERIFY(m_model->tap()); // to E 20, the same floor
        QVERIFY(m_model->message().isEmpty());
        // Waits out the guard; otherwise the second tap would be refused.
        m_rig->clock.advance(2);
        // Leaves only the feedback of the tap that changes floors, which is two success notes.
        m_rig->feedback.clear();
        QVERIFY(m_model->tap()); // to the library upstairs
        QCOMPARE(m_model->message(), QStringLiteral("Now on the First floor"));
        QCOMPARE(m_rig->feedback.log(), (QStringList { "notify success", "notify success" }));
        // The notice comes first among the pills. value(0) gives an empty string on an empty list,
        // so a missing pill fails the comparison without a crash.
        QCOMPARE(pillIds().value(0), QStringLiteral("message"));
        // The checkpoint's level_name "First" is preferred to the "1" at the end of its level id.
        QCOMPARE(m_model->title(), QStringLiteral("LB · First"));
        m_model->dismissMessage();
        QVERIFY(m_model->message().isEmpty());
        QVERIFY(!pillIds().contains(QStringLiteral("message")));
    }

    void secondTicks()
    {
        m_model->start();
        // Created after start(), so only the clock's ticks are counted: none at 0.99 s, one when
        // the full second is reached.
        QSignalSpy changed(m_model.get(), &MissionScreenModel::changed);
        m_rig->clock.advance(0.99);
        QCOMPARE(changed.count(), 0);
        m_rig->clock.advance(0.01);
        QCOMPARE(changed.count(), 1);
        m_model.reset(); // the next tick finds nothing to run on
        m_rig->clock.advance(5);
    }

    void stopDialogAndClose()
    {
        QSignalSpy asked(m_model.get(), &MissionScreenModel::confirmStopChanged);
        // Closing in the briefing drops the mission without asking, so the spy has counted nothing
        // so far.
        m_model->close();
        QCOMPARE(controller().phase(), Phase::idle);
        QVERIFY(!controller().mission());
        // The close threw the mission away, so a new plan is needed before starting.
        controller().plan();
        m_model->start();
        m_model->askStop();
        QVERIFY(m_model->confirmStop());
        m_model->keepGoing();
        QCOMPARE(controller().phase(), Phase::recording);
        m_model->askStop();
        m_model->stopAndUpload();
        QVERIFY(!m_model->confirmStop());
        // Compares by order because the upload may already have moved past finishing; this relies
        // on the later phases having higher values.
        QVERIFY(m_model->phase() >= int(Phase::finishing));
        // Two openings and two closings of the question, with one signal for each change.
        QCOMPARE(asked.count(), 4);
    }

    void roomsReloadOnlyForANewKey()
    {
        QTemporaryDir dir;
        AppConfig config;
        config.baseURL = QUrl("http://127.0.0.1:1");
        APIClient client(config);
        AppSettings settings(dir.filePath("settings.ini"));
        QSignalSpy loading(m_model.get(), &MissionScreenModel::unitsLoadingChanged);
        // The store is made by a factory that captures client and settings by reference, so both
        // must outlive the model's use of it. Setting the services starts the first load at once.
        m_model->setServices({ [&] { return std::make_unique<VenueStore>(client, settings); } });
        QVERIFY(m_model->unitsLoading());
        // The server is not there: the load ends with no rooms, and is no longer under way.
        QVERIFY(processUntil([&] { return m_model->unitsRevision() == 1; }));
        // A load that fails still raises the revision and ends the loading state, so the screen
        // does not wait forever.
        QVERIFY(!m_model->unitsLoading());
        QCOMPARE(loading.count(), 2);
        // The key joins the level, the room names and the dark flag. The names are sorted and
        // without duplicates, so the order in the plan does not matter.
        QCOMPARE(m_model->unitsKey(), QStringLiteral("QHV.LB.E|E 10,E 11,E 12|false"));
        m_model->start();
        QVERIFY(m_model->tap()); // the next stop names the same rooms in another order
        QCOMPARE(m_model->unitsKey(), QStringLiteral("QHV.LB.E|E 10,E 11,E 12|false"));
        QVERIFY(!m_model->unitsLoading());
        // The dark flag is part of the key, so changing it loads the same rooms again.
        m_model->setDark(true);
        QCOMPARE(m_model->unitsKey(), QStringLiteral("QHV.LB.E|E 10,E 11,E 12|true"));
        QVERIFY(m_model->unitsLoading());
        QVERIFY(processUntil([&] { return m_model->unitsRevision() == 2; }));
        QVERIFY(!m_model->unitsLoading());
        QCOMPARE(loading.count(), 4);
        // Going back to an earlier key loads again too; only the current key is compared.
        m_model->setDark(false);
        QVERIFY(m_model->unitsLoading());
        // It also ends the model's use of the factory while client and settings, which are locals
        // of this function, still exist.
        m_model.reset(); // gone before its next load ends
    }

    void blockedReportOutlivesTheSheet_data()
    {
        QTest::addColumn<bool>("sheetStays");
        QTest::newRow("sheet open") << true;
        QTest::newRow("sheet gone") << false;
    }
    void blockedReportOutlivesTheSheet()
    {
        QFETCH(bool, sheetStays);
        m_model->start();
        auto sheet = std::make_unique<BlockedSheetModel>();
        sheet->setScreen(m_screen.get());
        QVERIFY(!sheet->canSubmit());
        // Does no harm without a reason: the call returns without sending a report.
        sheet->submit(); // without a reason: nothing
        QCOMPARE(m_rig->api->count(QStringLiteral("POST /api/v2/blocked")), 0);
        sheet->select(4);
        sheet->select(5);
        // Choosing the same reason twice keeps it selected and does not toggle it off, and it
        // gives feedback each time, hence three entries.
        sheet->select(5);
        QCOMPARE(sheet->reason(), 5);
        QCOMPARE(m_rig->feedback.log().count(QStringLiteral("selection")), 3);
        QSignalSpy finished(sheet.get(), &BlockedSheetModel::finished);
        // Holds back the answer to the report until release(), so the state in between can be
        // checked and the sheet can be destroyed while the request is under way.
        m_rig->api->holdPrefix = QStringLiteral("/api/v2/blocked");
        sheet->submit();
        QVERIFY(sheet->rerouting());
        QVERIFY(!sheet->canSubmit());
        QCOMPARE(sheet->submitLabel(), QStringLiteral("Finding another way…"));
        if (!sheetStays)
            sheet.reset();
        m_rig->api->release();
        // Waits on the controller and not on the sheet, which no longer exists in the second row.
        // The report belongs to the controller and is counted there either way.
        QVERIFY(processUntil([&] { return !controller().rerouting(); }));
        QCOMPARE(controller().reportsCount(), 1);
        // Bodies are stored at the same index as their log entries, so the report's position in
        // the log finds its body.
        const qsizetype sent = m_rig->api->log.indexOf(QStringLiteral("POST /api/v2/blocked"));
        const QJsonObject body = QJsonDocument::fromJson(m_rig->api->bodies.value(sent)).object();
        // Reason 5 goes out as the word "other", and without a note the field reads as empty.
        QCOMPARE(body.value("reason").toString(), QStringLiteral("other"));
        QCOMPARE(body.value("note").toString(), QString());
        if (sheetStays) {
            // The sheet announces the end once and offers its normal label again.
            QCOMPARE(finished.count(), 1);
            QCOMPARE(sheet->submitLabel(), QStringLiteral("Report & find another way"));
        }
    }
};

QTEST_GUILESS_MAIN(TestMissionScreenModel)
#include "tst_missionscreenmodel.moc"
