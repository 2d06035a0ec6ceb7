// SPDX-License-Identifier: MIT
// The Qt Quick frame ticker on an offscreen window: ticks while running, in time order, and
// none once stopped or once the window is gone.
#include "platform/quickframeticker/quickwindowframeticker.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace qvn;

class TestQuickWindowFrameTicker : public QObject
{
    Q_OBJECT
private slots:
    void ticksWhileRunning()
    {
        QQuickWindow window;
        window.resize(64, 64);
        window.show();
        QuickWindowFrameTicker ticker(&window);
        QSignalSpy ticks(&ticker, &FrameTicker::tick);
        QVERIFY(!ticker.isRunning());
        ticker.start();
        ticker.start(); // a second start changes nothing
        QVERIFY(ticker.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, 5000);
        for (const auto &args : std::as_const(ticks)) {
            const double timestamp = args.at(0).toDouble();
            const double target = args.at(1).toDouble();
            QVERIFY(target > timestamp);
        }
        QVERIFY(ticks.at(1).at(0).toDouble() >= ticks.at(0).at(0).toDouble());

        ticker.stop();
        QVERIFY(!ticker.isRunning());
        // The window draws another frame; the stopped ticker does not tick for it.
        const int stopped = ticks.count();
        QSignalSpy frames(&window, &QQuickWindow::afterAnimating);
        window.update();
        QVERIFY(frames.wait());
        QCOMPARE(ticks.count(), stopped);
    }

    void stopsWithItsWindow()
    {
        auto *window = new QQuickWindow;
        window->show();
        QuickWindowFrameTicker ticker(window);
        ticker.start();
        QVERIFY(ticker.isRunning());
        delete window;
        QVERIFY(!ticker.isRunning());
        ticker.start(); // no window: stays stopped
        QVERIFY(!ticker.isRunning());
    }
};

QTEST_MAIN(TestQuickWindowFrameTicker)
#include "tst_quickwindowframeticker.moc"
