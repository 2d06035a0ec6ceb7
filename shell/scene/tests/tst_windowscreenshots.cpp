// SPDX-License-Identifier: MIT
// The window's picture on disk: what is drawn, written whole; a folder that cannot be written
// is reported, never a crash.
#include "shell/scene/windowscreenshots.h"

#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

// Drives WindowScreenshots through direct writeNow() calls, so no case waits for its timer. The
// cases read the PNG back to compare size and colour, point it at paths that cannot be written,
// and delete the window before the grab.
class TestWindowScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void writesWhatTheWindowShows()
    {
        QQuickWindow window;
        window.resize(120, 80);
        window.setColor(QColor(0x20, 0x60, 0xA0));
        window.show();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("window.png"));
        WindowScreenshots shots(&window, path);
        QVERIFY(shots.writeNow());
        QCOMPARE(shots.written(), 1);
        const QImage image(path);
        // The grab is in device pixels: a 120 x 80 window at ratio 2 gives a 240 x 160 image.
        QCOMPARE(image.size(), window.size() * window.devicePixelRatio());
        QCOMPARE(image.pixelColor(10, 10), QColor(0x20, 0x60, 0xA0));
        // A second picture replaces the first.
        window.setColor(QColor(0xF0, 0x40, 0x10));
        QVERIFY(shots.writeNow());
        QCOMPARE(QImage(path).pixelColor(10, 10), QColor(0xF0, 0x40, 0x10));
    }

    void unwritablePlaceIsReportedNotFatal_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing folder") << QStringLiteral("/nonexistent-folder/window.png");
        // This path exists but names a directory, so opening it as a file fails.
        QTest::newRow("a folder") << QStringLiteral("/");
    }
    void unwritablePlaceIsReportedNotFatal()
    {
        QFETCH(QString, path);
        QQuickWindow window;
        window.resize(40, 40);
        window.show();
        WindowScreenshots shots(&window, path);
        QVERIFY(!shots.writeNow());
        // The second failure takes the branch that no longer prints, and must still return false.
        QVERIFY(!shots.writeNow());
        QCOMPARE(shots.written(), 0);
    }

    void windowGoneWritesNothing()
    {
        QTemporaryDir dir;
        auto *window = new QQuickWindow;
        WindowScreenshots shots(window, dir.filePath(QStringLiteral("window.png")));
        // The writer holds the window in a QPointer, which clears itself here, so writeNow()
        // returns before it opens a file.
        delete window;
        QVERIFY(!shots.writeNow());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("window.png"))));
    }
};

QTEST_MAIN(TestWindowScreenshots)
#include "tst_windowscreenshots.moc"
