// SPDX-License-Identifier: MIT
#include "contribute/screens/floorpickermodel.h"
#include "contributerig.h"

#include <QSignalSpy>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Drives a FloorPickerModel against coverage answers served by the rig's API and checks the chips,
// the automatic choice and the stairs options built from them. init() installs a handler that
// reads m_answer and m_status at request time, so a test sets those first and then loads.
// loadedModel() connects the model to the screen's controller, names the building and reloads. The
// tests read the result straight after reload(), without turning the event loop. Choices made on
// the model are checked on the controller as well, because the two share that state.
const QByteArray kCoverage = R"({"auto_level": "QHV.HG.1", "levels": [
    {"level_id": "QHV.HG.E", "name": "E", "pct": 42, "open_m": 130, "transitions_to": ["QHV.HG.1", 7]},
    {"level_id": "QHV.HG.1", "name": "1", "pct": "57.9"},
    {"name": "no id"},
    {"level_id": true}]})";

// Flattens one key of the rows into strings so that a whole column fits in one QCOMPARE. Booleans
// come out as "true" or "false", and a missing key as an empty string.
QStringList field(const QVariantList &list, const char *key)
{
    QStringList values;
    for (const QVariant &item : list)
        values << item.toMap().value(QLatin1String(key)).toString();
    return values;
}

} // namespace

class TestFloorPickerModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheFloorsOfTheAnswer();
    void choosingAFloorClearsTheStairsTarget();
    void answersWithoutFloors_data();
    void answersWithoutFloors();
    void failureKeepsTheChips();

private:
    std::unique_ptr<FloorPickerModel> loadedModel();

    std::unique_ptr<ContributeRig> m_rig;
    std::unique_ptr<ContributeScreen> m_screen;
    QByteArray m_answer = kCoverage;
    int m_status = 200;
};

void TestFloorPickerModel::init()
{
    m_rig = std::make_unique<ContributeRig>();
    // The handler captures this and looks up both members on each call, so changing them between
    // two loads changes the next answer.
    m_rig->api->serve = [this](const QByteArray &, const QString &path) -> ContributeAPI::Answer {
        if (path.startsWith(u"/api/v2/coverage"))
            return { m_answer, m_status };
        return { "{}", 200 };
    };
    m_screen = m_rig->makeScreen();
}

void TestFloorPickerModel::cleanup()
{
    // The screen goes before the rig that made it.
    m_screen.reset();
    m_rig.reset();
    // Qt Test runs all test functions on one object, so a changed answer or status would leak into
    // the next test.
    m_answer = kCoverage;
    m_status = 200;
}

std::unique_ptr<FloorPickerModel> TestFloorPickerModel::loadedModel()
{
    auto model = std::make_unique<FloorPickerModel>();
    model->setController(m_screen->controller());
    model->setBuilding(QStringLiteral("HG"));
    model->reload();
    return model;
}

void TestFloorPickerModel::showsTheFloorsOfTheAnswer()
{
    const auto model = loadedModel();
    // The log holds the whole setup: setting the controller and the building and then reloading
    // sends one request in total.
    QCOMPARE(m_rig->api->log, QStringList { QStringLiteral("GET /api/v2/coverage?building=HG") });
    QVERIFY(!model->loading());
    // Four entries give two chips: the one without a level_id and the one whose level_id is a
    // boolean are dropped.
    QCOMPARE(field(model->chips(), "title"),
        (QStringList { QStringLiteral("Floor E"), QStringLiteral("Floor 1") }));
    // The text "57.9" is read as a number and cut to 57, not rounded to 58. That floor has no
    // open_m, so its chip says "done" instead of a length.
    QCOMPARE(field(model->chips(), "subtitle"),
        (QStringList { QStringLiteral("42% · 130 m open"), QStringLiteral("57% · done") }));
    QVERIFY(model->autoSelected());
    QCOMPARE(model->autoSubtitle(), QStringLiteral("most needed: 1"));
    QVERIFY(model->stairsOptions().isEmpty());
}

void TestFloorPickerModel::choosingAFloorClearsTheStairsTarget()
{
    const auto model = loadedModel();
    ContributeController &controller = *m_screen->controller();
    model->choose(QStringLiteral("QHV.HG.E"));
    QCOMPARE(controller.floorChoice(), QStringLiteral("QHV.HG.E"));
    // The chips keep the order of the answer, so E is the first value.
    QCOMPARE(
        field(model->chips(), "selected"), (QStringList { QStringLiteral("true"), QStringLiteral("false") }));
    // Staying is option 0 and the targets follow in the order of transitions_to. The bare number 7
    // in that list is accepted and shown as a floor name.
    QCOMPARE(field(model->stairsOptions(), "label"),
        (QStringList { QStringLiteral("Stay on E"), QStringLiteral("Stairs to floor 1"),
            QStringLiteral("Stairs to floor 7") }));
    model->chooseStairs(QStringLiteral("QHV.HG.1"));
    QCOMPARE(controller.floorTo(), std::optional(QStringLiteral("QHV.HG.1")));
    QCOMPARE(model->stairsIndex(), 1);
    model->choose(QStringLiteral("QHV.HG.1"));
    // The target belonged to the stairs of floor E, so choosing another floor must empty it.
    QCOMPARE(controller.floorTo(), std::nullopt);
    QVERIFY(model->stairsOptions().isEmpty()); // floor 1 has no stairs
    model->choose(QStringLiteral("QHV.HG.E"));
    // Coming back to E starts at "Stay on E"; the earlier target is not remembered.
    QCOMPARE(model->stairsIndex(), 0);
    // A floor that is not in the answer still counts as a choice: no chip is selected, and neither
    // is the automatic one.
    model->choose(QStringLiteral("QHV.XX.9"));
    QCOMPARE(field(model->chips(), "selected"),
        (QStringList { QStringLiteral("false"), QStringLiteral("false") }));
    QVERIFY(!model->autoSelected());
}

void TestFloorPickerModel::answersWithoutFloors_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("empty list, null level") << QByteArray(R"({"levels": [], "auto_level": null})");
    QTest::newRow("not JSON") << QByteArray("<html>");
    QTest::newRow("levels not a list") << QByteArray(R"({"levels": {"level_id": "x"}})");
}

void TestFloorPickerModel::answersWithoutFloors()
{
    QFETCH(QByteArray, answer);
    // Must be set before loadedModel(), which sends the request.
    m_answer = answer;
    const auto model = loadedModel();
    QVERIFY(!model->loading());
    QVERIFY(model->chips().isEmpty());
    QCOMPARE(model->autoSubtitle(), QStringLiteral("your floor"));
}

void TestFloorPickerModel::failureKeepsTheChips()
{
    const auto model = loadedModel();
    // Created after the first load, so it counts only what the second one emits.
    QSignalSpy loading(model.get(), &FloorPickerModel::loadingChanged);
    m_status = 404;
    model->reload();
    QCOMPARE(model->chips().size(), 2);
    QCOMPARE(model->autoSubtitle(), QStringLiteral("most needed: 1"));
    QCOMPARE(loading.count(), 0); // a later load never shows the loading row again
}

QTEST_GUILESS_MAIN(TestFloorPickerModel)
#include "tst_floorpickermodel.moc"
