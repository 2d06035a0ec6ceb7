// SPDX-License-Identifier: MIT
#include "contribute/screens/tourfeedbackmodel.h"
#include "contributerig.h"
#include "core/processuntil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

// Drives a TourFeedbackModel through real sends against an API whose answers are scripted in
// api->serve and a clock that moves only when a test calls advance(). A test installs its answers
// first, then fills in the model, calls send(), advances the clock to let the polls fall due, and
// reads both the model's properties and the API's request log. The rig and screen are shared
// through members and built anew around each test, so counts start from nothing. The model is made
// last and goes before them, since it works through the screen's controller and clock.
class TestTourFeedbackModel : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() before and cleanup() after each test function and each data row, so no
    // row sees the requests or clock time of another.
    void init();
    void cleanup();
    void sendNeedsTwoCharactersAndNoSendingUnderWay();
    void noteCarriesCheckpointAndLevelOrNulls_data();
    void noteCarriesCheckpointAndLevelOrNulls();
    void verdictsShowTheirReply_data();
    void verdictsShowTheirReply();
    void pollsExactly120TimesOnTheClock();
    void refusedNoteStaysInTheField();
    void lateVerdictLeavesTheNextWalkAlone();
    void goneModelEndsItsPollUntouched();

private:
    TourFeedbackModel *makeModel(const QString &missionId);
    void answerNote(const QByteArray &verdict);

    // Declared before the screen it makes, so that member destruction, which runs in reverse, also
    // takes the screen first.
    std::unique_ptr<ContributeRig> m_rig;
    std::unique_ptr<ContributeScreen> m_screen;
};

void TestTourFeedbackModel::init()
{
    m_rig = std::make_unique<ContributeRig>();
    m_screen = m_rig->makeScreen();
    // A failure here makes Qt Test skip the body of the test, so the tests may use m_screen
    // unchecked.
    QVERIFY(m_screen->ready());
}

void TestTourFeedbackModel::cleanup()
{
    // Reverse of init(): the screen was made by the rig, so it goes while the rig still stands.
    m_screen.reset();
    m_rig.reset();
}

TourFeedbackModel *TestTourFeedbackModel::makeModel(const QString &missionId)
{
    // The callers delete the model themselves, mostly by unique_ptr. That works alongside the
    // parent, because a QObject takes itself off its parent's child list when destroyed.
    auto *model = new TourFeedbackModel(this);
    // Gives the model its controller and clock; without them send() returns before any request
    // goes out.
    model->setScreen(m_screen.get());
    model->setMissionId(missionId);
    return model;
}

void TestTourFeedbackModel::answerNote(const QByteArray &verdict)
{
    // The verdict is captured by value because the handler runs long after this function has
    // returned. The POST path ends in "/feedback" and gets the id f1; the polls then ask for
    // "/feedback/f1", which only the second test matches.
    m_rig->api->serve = [verdict](const QByteArray &method, const QString &path) -> ContributeAPI::Answer {
        if (method == "POST" && path.endsWith(u"/feedback"))
            return { R"({"id": "f1"})", 200 };
        if (path.contains(u"/feedback/"))
            return { verdict, 200 };
        return { "{}", 200 };
    };
}

void TestTourFeedbackModel::sendNeedsTwoCharactersAndNoSendingUnderWay()
{
    // An undecided verdict keeps the model thinking, so the second send() below meets one still
    // under way.
    answerNote(R"({"status": "thinking"})");
    std::unique_ptr<TourFeedbackModel> model(makeModel(QStringLiteral("m1")));
    // Whitespace does not count: three characters here, but only one after trimming.
    model->setText(QStringLiteral(" x\n"));
    QVERIFY(!model->canSend());
    // Called although canSend is false, to show that send() itself refuses and does not rely on a
    // disabled button.
    model->send();
    QCOMPARE(m_rig->api->count(QStringLiteral("POST")), 0);
    model->setText(QStringLiteral("locked"));
    QVERIFY(model->canSend());
    model->send();
    QVERIFY(model->thinking());
    QVERIFY(model->text().isEmpty()); // accepted: the field empties
    // Long enough to send by itself, so only the sending under way can hold it back.
    model->setText(QStringLiteral("again"));
    QVERIFY(!model->canSend());
    model->send();
    QCOMPARE(m_rig->api->count(QStringLiteral("POST")), 1);
}

void TestTourFeedbackModel::noteCarriesCheckpointAndLevelOrNulls_data()
{
    // -1 stands for no checkpoint and an empty level for no level; both have to leave as JSON
    // null.
    QTest::addColumn<int>("checkpoint");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("about");
    QTest::newRow("the walk as a whole")
        << -1 << "" << QByteArray(R"({"checkpoint_index":null,"level_id":null,"text":"a locked lab"})") << "";
    // Index 0 is a real stop: it must go out as 0, not null, while the reader sees it counted from
    // one.
    QTest::newRow("a stop") << 0 << "QHV.HG.E"
                            << QByteArray(
                                   R"({"checkpoint_index":0,"level_id":"QHV.HG.E","text":"a locked lab"})")
                            << "About checkpoint 1";
}

void TestTourFeedbackModel::noteCarriesCheckpointAndLevelOrNulls()
{
    QFETCH(int, checkpoint);
    QFETCH(QString, level);
    QFETCH(QByteArray, body);
    QFETCH(QString, about);
    answerNote(R"({"status": "done"})");
    std::unique_ptr<TourFeedbackModel> model(makeModel(QStringLiteral("m1")));
    // Set through the property as a plain int, so the row's -1 has to be turned into "no
    // checkpoint" by the model.
    model->setProperty("checkpoint", checkpoint);
    model->setLevelId(level);
    model->setText(QStringLiteral("  a locked lab \n"));
    QCOMPARE(model->checkpointText(), about);
    model->send();
    QCOMPARE(m_rig->api->log.value(0), QStringLiteral("POST /api/v2/missions/m1/feedback"));
    // Compared as parsed objects, so key order and spacing in the request do not matter. The
    // expected text has lost the blanks and line break typed around it.
    QCOMPARE(QJsonDocument::fromJson(m_rig->api->bodies.value(0)).object(),
        QJsonDocument::fromJson(body).object());
}

void TestTourFeedbackModel::verdictsShowTheirReply_data()
{
    QTest::addColumn<QByteArray>("verdict");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("failed");
    QTest::newRow("done without reply") << QByteArray(R"({"status": "done"})") << "Thanks, noted." << false;
    QTest::newRow("refused with reply")
        << QByteArray(R"({"status": "failed", "reply": "Not a tour problem."})") << "Not a tour problem."
        << true;
    // Status and reply may come as numbers: 2 counts as done and 7 is shown as the text "7".
    QTest::newRow("number status is done") << QByteArray(R"({"status": 2, "reply": 7})") << "7" << false;
    QTest::newRow("a rich-text reply stays text")
        << QByteArray(R"({"status": "ok", "reply": "<b>bold</b>"})") << "<b>bold</b>" << false;
}

void TestTourFeedbackModel::verdictsShowTheirReply()
{
    QFETCH(QByteArray, verdict);
    QFETCH(QString, reply);
    QFETCH(bool, failed);
    answerNote(verdict);
    std::unique_ptr<TourFeedbackModel> model(makeModel(QStringLiteral("m1")));
    model->setText(QStringLiteral("odd"));
    model->send();
    // The first poll waits before it asks, so the verdict cannot have arrived yet.
    QVERIFY(model->reply().isEmpty());
    // Exactly the first interval: one poll goes out and brings the final verdict.
    m_rig->clock.advance(1.5);
    QCOMPARE(model->thinking(), false);
    QCOMPARE(model->reply(), reply);
    QCOMPARE(model->failed(), failed);
}

// Five polls 1.5 s apart end at 7.5 s, then 115 polls 3 s apart end at 7.5 + 345 = 352.5 s. Each
// boundary is tried 0.01 s early and then on time, so a poll that is too soon, too late or one too
// many shows up.
void TestTourFeedbackModel::pollsExactly120TimesOnTheClock()
{
    answerNote(R"({"status": "thinking"})");
    std::unique_ptr<TourFeedbackModel> model(makeModel(QStringLiteral("m1")));
    model->setText(QStringLiteral("odd"));
    model->send();
    const QString polls = QStringLiteral("GET /api/v2/missions/m1/feedback/f1");
    m_rig->clock.advance(1.49);
    QCOMPARE(m_rig->api->count(polls), 0);
    m_rig->clock.advance(0.01 + 4 * 1.5); // the first five, 1.5 s apart
    QCOMPARE(m_rig->api->count(polls), 5);
    // 10.49 s in all: the sixth poll is due 3 s after the fifth, not 1.5 s.
    m_rig->clock.advance(2.99);
    QCOMPARE(m_rig->api->count(polls), 5);
    m_rig->clock.advance(0.01);
    QCOMPARE(m_rig->api->count(polls), 6);
    // From 10.5 s, 114 more polls at 3 s would reach number 120; stopping 0.01 s short leaves 119.
    m_rig->clock.advance(114 * 3 - 0.01);
    QCOMPARE(m_rig->api->count(polls), 119);
    QVERIFY(model->thinking());
    m_rig->clock.advance(0.01);
    QCOMPARE(m_rig->api->count(polls), 120);
    QVERIFY(!model->thinking());
    QCOMPARE(model->reply(), QStringLiteral("Still thinking — your note is saved for the map team."));
    // Running out of polls is no failure, since the server has already accepted the note.
    QVERIFY(!model->failed());
    // Time enough for twenty more polls if the loop had not ended.
    m_rig->clock.advance(60);
    QCOMPARE(m_rig->api->count(polls), 120);
}

void TestTourFeedbackModel::refusedNoteStaysInTheField()
{
    // Each request is refused, so the POST itself fails and no polling begins.
    m_rig->api->serve = [](const QByteArray &, const QString &) -> ContributeAPI::Answer {
        return { "busy", 500 };
    };
    std::unique_ptr<TourFeedbackModel> model(makeModel(QStringLiteral("m1")));
    model->setText(QStringLiteral("a locked lab"));
    model->send();
    QVERIFY(!model->thinking());
    QVERIFY(model->failed());
    QCOMPARE(model->reply(), QStringLiteral("Couldn't send: Server error 500: busy"));
    // The field is emptied only after acceptance, so the words are still there, and canSend is
    // true again for another try.
    QCOMPARE(model->text(), QStringLiteral("a locked lab"));
    QVERIFY(model->canSend());
}

void TestTourFeedbackModel::lateVerdictLeavesTheNextWalkAlone()
{
    ContributeController &controller = *m_screen->controller();
    // The handler below captures this by reference, so assigning "B" later changes which mission
    // the next plan() receives.
    QString plan = QStringLiteral("A");
    const QByteArray verdict = R"({"status": "done", "new_mission_id": "C",
        "mission": {"id": "C", "checkpoints": [{"x": 0, "y": 0}, {"x": 9, "y": 0}]}})";
    m_rig->api->serve = [&](const QByteArray &method, const QString &path) -> ContributeAPI::Answer {
        if (path == u"/api/v2/missions/plan")
            return { missionJson(plan), 200 };
        if (method == "POST" && path.endsWith(u"/feedback"))
            return { R"({"id": "f1"})", 200 };
        if (path.contains(u"/feedback/"))
            return { verdict, 200 };
        return { "{}", 200 };
    };
    controller.plan();
    QCOMPARE(controller.missionId(), QStringLiteral("A"));
    controller.startWalk();
    std::unique_ptr<TourFeedbackModel> model(makeModel(QStringLiteral("A")));
    model->setText(QStringLiteral("wrong way"));
    // The note is tied to mission A from here on, whatever the controller walks afterwards.
    model->send();
    // Walk A ends and walk B starts before the server has made up its mind about A.
    controller.finish(QStringLiteral("aborted"));
    controller.reset();
    plan = QStringLiteral("B");
    controller.plan();
    controller.startWalk();
    QCOMPARE(controller.phase(), ContributeController::Phase::recording);
    // The first poll now brings a verdict that carries mission C as a replacement for A.
    m_rig->clock.advance(1.5);
    QCOMPARE(model->reply(), QStringLiteral("Thanks, noted."));
    // The reply still reaches the reader, but mission C is not taken over, because the controller
    // has moved on from A to B.
    QCOMPARE(controller.missionId(), QStringLiteral("B"));
}

void TestTourFeedbackModel::goneModelEndsItsPollUntouched()
{
    // The verdict carries a mission, so a poll that went on after the delete would have something
    // to hand to the controller.
    answerNote(R"({"status": "done", "mission": {"id": "m1", "checkpoints": [{"x": 0, "y": 0}]}})");
    // A raw pointer, because the test deletes the model in the middle of a request.
    auto *model = makeModel(QStringLiteral("m1"));
    model->setText(QStringLiteral("odd"));
    model->send();
    // The card leaves the screen while the verdict is on its way.
    m_rig->api->holdPrefix = QStringLiteral("/api/v2/missions/m1/feedback/");
    m_rig->clock.advance(1.5);
    // The poll has been asked but its answer is held back, which leaves the coroutine suspended
    // when the model goes.
    QCOMPARE(m_rig->api->count(QStringLiteral("GET")), 1);
    delete model;
    m_rig->api->release();
    // The POST and the released GET: the coroutine did resume after the model was gone, and had to
    // end without touching it.
    QCOMPARE(m_rig->api->answered, 2);
    m_rig->clock.advance(600);
    QCOMPARE(m_rig->api->count(QStringLiteral("GET")), 1);
}

QTEST_GUILESS_MAIN(TestTourFeedbackModel)
#include "tst_tourfeedbackmodel.moc"
