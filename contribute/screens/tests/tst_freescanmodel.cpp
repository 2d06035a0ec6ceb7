// SPDX-License-Identifier: MIT
// The free-scan screen's state over a real walk controller on a replay clock: no taps, one tap,
// two taps 7.9 m apart, the elapsed time and the tap reminder moving with the clock, "Stop"
// ending at once and "Finish and upload" asking first.
#include "contribute/screens/contributemapview.h"
#include "contribute/screens/freescanmodel.h"
#include "contribute/walk/contributecontroller.h"
#include "contributerig.h"
#include "positioning/localframe.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <numbers>

using namespace qvn;
using State = WalkMapContent::MarkState;

namespace {

/// Degrees `north` metres north of the campus frame's origin.
std::pair<double, double> northOf(double metres)
{
    // Going north leaves the longitude alone and adds metres / 110574 degrees of latitude; 7.9 m
    // adds about 0.0000714 degrees.
    const LocalFrame frame = LocalFrame::campusDefault();
    return { frame.originLon, frame.originLat + metres / 110574 };
}

} // namespace

// Each test starts with a free scan already recording, set up by init(), and builds its own
// FreeScanModel on the shared screen. The model is a local variable, so it is gone before
// cleanup() takes the screen and then the rig away. Taps go in as degrees, as from the map, and
// the results are read back from the model's properties.
class TestFreeScanModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ContributeRig> m_rig;
    std::unique_ptr<ContributeScreen> m_screen;

    // The model hands its map content out as a QVariant; a variant of another type would give a
    // default-constructed content here.
    WalkMapContent content(const FreeScanModel &model) { return model.mapContent().value<WalkMapContent>(); }
    QStringList pillTexts(const FreeScanModel &model)
    {
        QStringList texts;
        for (const QVariant &row : model.pills())
            texts << row.toMap().value("text").toString();
        return texts;
    }

private slots:
    // Consent is given before the scan starts. If the phase check fails, Qt Test skips the test
    // function, so no test runs on a scan that is not recording.
    void init()
    {
        m_rig = std::make_unique<test::ContributeRig>();
        m_screen = m_rig->makeScreen();
        m_screen->setConsent(true);
        m_screen->startFreeScan();
        QCOMPARE(m_screen->controller()->phase(), ContributeController::Phase::recording);
    }
    void cleanup()
    {
        // The screen is dropped while the rig that made it still exists.
        m_screen.reset();
        m_rig.reset();
    }

    void taps_data()
    {
        QTest::addColumn<QList<double>>("metres"); // taps, metres north of the origin
        QTest::addColumn<bool>("canUndo");
        QTest::addColumn<bool>("canFinish");
        QTest::addColumn<QString>("stretch");
        QTest::addColumn<QString>("marks"); // states in order
        QTest::newRow("no taps") << QList<double> {} << false << false << "—"
                                 << "";
        // One tap can be taken back, but finishing needs two, since a single point makes no
        // stretch.
        QTest::newRow("one tap") << QList<double> { 0 } << true << false << "—"
                                 << "next";
        // The length is cut to whole metres, so 7.9 m reads "7 m". The newest tap is "next" and
        // the ones before it are "done".
        QTest::newRow("two taps 7.9 m apart") << QList<double> { 0, 7.9 } << true << true << "7 m"
                                              << "done next";
    }
    void taps()
    {
        QFETCH(QList<double>, metres);
        QFETCH(bool, canUndo);
        QFETCH(bool, canFinish);
        QFETCH(QString, stretch);
        QFETCH(QString, marks);
        FreeScanModel model;
        model.setScreen(m_screen.get());
        // The spy starts after setScreen(), so signals from connecting the screen do not count as
        // changes made by a tap.
        QSignalSpy changed(&model, &FreeScanModel::changed);
        for (double m : metres) {
            const auto [lon, lat] = northOf(m);
            model.tapMap(lon, lat);
        }
        // Both sides must agree: taps emit changed, and the row without taps emits nothing.
        QCOMPARE(changed.isEmpty(), metres.isEmpty());
        QCOMPARE(model.taps(), metres.size());
        QCOMPARE(model.canUndo(), canUndo);
        QCOMPARE(model.canFinish(), canFinish);
        QCOMPARE(model.lastStretchText(), stretch);
        QCOMPARE(model.headerText(), QStringLiteral("HG · Floor E · free scan"));
        const WalkMapContent c = content(model);
        QStringList states;
        for (const WalkMapContent::Mark &mark : c.marks)
            states << WalkMapContent::stateText(mark.state);
        QCOMPARE(states.join(' '), marks);
        // The starting hint is there exactly as long as there is no tap.
        QCOMPARE(pillTexts(model).contains("Tap the map where you stand to start"), metres.isEmpty());
        // Without a tap the walker is drawn at the frame's origin; from the first tap on, at the
        // last point walked. The else branch may call back() because there is at least one point
        // by then.
        if (metres.isEmpty()) {
            const LocalFrame frame = LocalFrame::campusDefault();
            QCOMPARE(c.me, (WalkMapContent::LonLat { frame.originLon, frame.originLat }));
        } else {
            QCOMPARE(c.me, c.walked.back());
        }
    }

    /// The clock moves the elapsed time and the tap reminder without any tap.
    void theClockMovesTheTimeAndTheReminder()
    {
        FreeScanModel model;
        model.setScreen(m_screen.get());
        const auto [lon, lat] = northOf(0);
        model.tapMap(lon, lat);
        // Created after the tap, so anything it records comes from the clock.
        QSignalSpy changed(&model, &FreeScanModel::changed);
        // The clock has not moved since the scan started, so 61 s is both the elapsed time, shown
        // as "1:01", and the gap since the tap, just past the 60 s after which the reminder
        // appears.
        m_rig->clock.advance(61);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(model.elapsedText(), QStringLiteral("1:01"));
        QVERIFY(pillTexts(model).contains("Tap where you are now (at least every 1–2 min)"));
        model.undo();
        QCOMPARE(model.taps(), 0);
    }

    void stopEndsAtOnce()
    {
        FreeScanModel model;
        model.setScreen(m_screen.get());
        // Stopping leaves no question open and ends the recording in the same call.
        model.stop();
        QVERIFY(!model.recording());
        QVERIFY(!model.confirmStop());
    }

    void finishAsksFirst()
    {
        FreeScanModel model;
        model.setScreen(m_screen.get());
        // Two taps, the fewest with which canFinish() is true.
        for (double m : { 0.0, 7.9 }) {
            const auto [lon, lat] = northOf(m);
            model.tapMap(lon, lat);
        }
        model.askFinish();
        QVERIFY(model.confirmStop());
        // The question alone must not end the scan; recording goes on behind it.
        QVERIFY(model.recording());
        // Declining closes the question and changes nothing else, so it can be asked again below.
        model.keepScanning();
        QVERIFY(!model.confirmStop());
        QVERIFY(model.recording());
        model.askFinish();
        model.confirmFinish();
        QVERIFY(!model.confirmStop());
        QVERIFY(!model.recording());
    }

    void showAllAsksTheOverviewOnce()
    {
        // No screen is set: the request is a plain counter in the model, going from 0 to 1, and
        // works without a controller.
        FreeScanModel model;
        QSignalSpy asked(&model, &FreeScanModel::overviewRequestChanged);
        model.showAll();
        QCOMPARE(model.overviewRequest(), 1);
        QCOMPARE(asked.count(), 1);
    }
};

// Unlike the guiless mains, this one creates a GUI application when the test is built with Qt GUI.
QTEST_MAIN(TestFreeScanModel)
#include "tst_freescanmodel.moc"
