// SPDX-License-Identifier: MIT
// The machine's camera through Qt Multimedia: a machine without one starts nothing and sends
// no frame; a captured frame reads as the picture it holds.
#include "platform/camera/multimediacameraframes.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QtTest>

using namespace qvn;

// Exercises the camera source without capturing from real hardware. One test runs only where no
// video input exists; the other paints a small frame in memory and converts it through the static
// pictureOf. The two share no state.
class TestMultimediaCameraFrames : public QObject
{
    Q_OBJECT
private slots:
    void withoutACameraNothingStarts()
    {
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera");
        MultimediaCameraFrames frames;
        QSignalSpy spy(&frames, &CameraFrames::frame);
        QVERIFY(!frames.hasCamera());
        frames.start();
        QVERIFY(!frames.running());
        frames.stop();
        QVERIFY(!frames.running());
        // Lets events queued by start and stop run first, so that a late frame would still be
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(spy.size(), 0);
    }

    void aFrameReadsAsItsPicture()
    {
        QVideoFrame videoFrame(QVideoFrameFormat(QSize(4, 2), QVideoFrameFormat::Format_BGRX8888));
        QVERIFY(videoFrame.map(QVideoFrame::WriteOnly));
        for (int y = 0; y < 2; ++y) {
            // Rows are found through bytesPerLine, as a mapped frame may pad them beyond the 16
            // bytes that four pixels take.
            auto *row = reinterpret_cast<quint32 *>(videoFrame.bits(0) + y * videoFrame.bytesPerLine(0));
            for (int x = 0; x < 4; ++x)
                row[x] = x == 3 && y == 1 ? 0xff00ff00u : 0xff102030u; // little-endian B, G, R, X
        }
        videoFrame.unmap();

        const QImage picture = MultimediaCameraFrames::pictureOf(videoFrame);
        QCOMPARE(picture.size(), QSize(4, 2));
        // 0xff102030 lies in memory as 30 20 10 ff, so red is 0x10; swapped channels would read
        // 0x30 here.
        QCOMPARE(QColor(picture.pixel(0, 0)), QColor(0x10, 0x20, 0x30));
        // The one green pixel sits in the last column of the last row, so a flipped or mirrored
        // picture fails.
        QCOMPARE(QColor(picture.pixel(3, 1)), QColor(0x00, 0xff, 0x00));
        QVERIFY(MultimediaCameraFrames::pictureOf(QVideoFrame()).isNull());
    }
};

QTEST_MAIN(TestMultimediaCameraFrames)
#include "tst_multimediacameraframes.moc"
