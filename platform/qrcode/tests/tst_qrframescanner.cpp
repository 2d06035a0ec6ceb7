// SPDX-License-Identifier: MIT
// Frames read off the main thread: each new text reported once, a different one at once, the
// first again after another; frames that outrun the reader replace each other; huge and empty
// frames cost nothing special.
#include "platform/qrcode/qrencoder.h"
#include "platform/qrcode/qrframescanner.h"

#include <QPainter>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using namespace qvn;

namespace {

QImage frameShowing(const QString &text, QSize size = { 640, 480 }, int scale = 6)
{
    QImage frame(size, QImage::Format_Grayscale8);
    frame.fill(200);
    if (!text.isEmpty()) {
        const QImage code = qrCodeImage(text, scale);
        QPainter(&frame).drawImage(
            QPoint((size.width() - code.width()) / 2, (size.height() - code.height()) / 2), code);
    }
    return frame;
}

} // namespace

class TestQrFrameScanner : public QObject
{
    Q_OBJECT
private slots:
    void eachNewTextOnce_data()
    {
        QTest::addColumn<QStringList>("frames"); // the code in each frame; "-": none
        QTest::addColumn<QStringList>("found");
        QTest::newRow("A, A, A") << QStringList { "A", "A", "A" } << QStringList { "A" };
        QTest::newRow("A, B, A") << QStringList { "A", "B", "A" } << QStringList { "A", "B", "A" };
        QTest::newRow("A, nothing, A") << QStringList { "A", "-", "A" } << QStringList { "A" };
        QTest::newRow("nothing") << QStringList { "-", "-" } << QStringList {};
    }
    void eachNewTextOnce()
    {
        QFETCH(QStringList, frames);
        QFETCH(QStringList, found);
        QrFrameScanner scanner;
        QSignalSpy spy(&scanner, &QrFrameScanner::found);
        for (const QString &code : frames) {
            scanner.submit(frameShowing(code == u"-" ? QString() : code));
            QTRY_VERIFY(!scanner.busy()); // one frame at a time, so none is replaced here
        }
        QStringList got;
        for (const auto &call : spy)
            got << call.at(0).toString();
        QCOMPARE(got, found);
        QCOMPARE(scanner.lastValue().value_or(QString()), found.isEmpty() ? QString() : found.last());
    }

    void framesArrivingWhileReadingReplaceEachOther()
    {
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        QrFrameScanner scanner(&pool);
        QSignalSpy spy(&scanner, &QrFrameScanner::found);
        scanner.submit(frameShowing(QStringLiteral("first")));
        scanner.submit(frameShowing(QStringLiteral("dropped")));
        scanner.submit(frameShowing(QStringLiteral("newest")));
        QTRY_VERIFY(!scanner.busy());
        QStringList got;
        for (const auto &call : spy)
            got << call.at(0).toString();
        QCOMPARE(got, (QStringList { "first", "newest" }));
    }

    void hugeAndNullFrames()
    {
        QrFrameScanner scanner;
        QSignalSpy spy(&scanner, &QrFrameScanner::found);
        scanner.submit(QImage());
        QVERIFY(!scanner.busy());
        scanner.submit(frameShowing(QStringLiteral("big"), { 4000, 3000 }, 16));
        QTRY_VERIFY(!scanner.busy());
        // Scaled to 1280 px the code's modules are still five pixels wide: it reads.
        QCOMPARE(spy.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestQrFrameScanner)
#include "tst_qrframescanner.moc"
