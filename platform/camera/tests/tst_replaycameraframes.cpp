// SPDX-License-Identifier: MIT
// Replayed camera frames on a manual clock: name order, the pace, starting over, pictures that
// are not, and nothing left waiting after a stop; and the scripted permission's answers.
#include "platform/camera/cameraaccess.h"
#include "platform/camera/replaycameraframes.h"
#include "platform/clock/manualclock.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

// Drives the replay source with a ManualClock, so frames half a second apart need no real waiting.
// Pictures written to a temporary folder pass through the source into a signal spy, and the
// clock's pending count tells whether a call is still armed. The access test stands apart: it
// scripts a permission answer and checks the callback and the status.
class TestReplayCameraFrames : public QObject
{
    Q_OBJECT
private slots:
    void framesInNameOrderOnTheClock()
    {
        QTemporaryDir dir;
        // Written in reverse order and 10 or 20 pixels wide, so the widths received tell which
        // file each frame came from.
        for (int i : { 2, 1 }) {
            QImage image(10 * i, 10, QImage::Format_Grayscale8);
            image.fill(0);
            QVERIFY(image.save(dir.filePath(QStringLiteral("%1.png").arg(i))));
        }
        // The name matches the *.png filter, so the file takes its turn; only decoding fails,
        // which costs one interval without a frame.
        QFile broken(dir.filePath(QStringLiteral("3.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();

        ManualClock clock;
        ReplayCameraFrames frames(dir.path(), clock, 0.5);
        QSignalSpy spy(&frames, &CameraFrames::frame);
        QVERIFY(frames.hasCamera());
        frames.start();
        clock.advance(0.49);
        QCOMPARE(spy.size(), 0);
        // Time reaches 2.5, with calls due at 0.5, 1.0, 1.5, 2.0 and 2.5; the one at 1.5 emits
        // nothing, which leaves four widths.
        clock.advance(2.01); // five frames due: 1, 2, broken, 1, 2
        QList<int> widths;
        for (const auto &call : spy)
            widths << call.at(0).value<QImage>().width();
        QCOMPARE(widths, (QList<int> { 10, 20, 10, 20 }));
        frames.stop();
        QVERIFY(!frames.running());
        // The fifth call had already armed a sixth for 3.0, which stop must take off the clock.
        QCOMPARE(clock.pending(), 0);
    }

    void aFolderWithoutPicturesIsNoCamera()
    {
        QTemporaryDir dir;
        ManualClock clock;
        ReplayCameraFrames frames(dir.filePath(QStringLiteral("missing")), clock);
        QVERIFY(!frames.hasCamera());
        // Without files start returns before it arms anything; next would otherwise index an empty
        // list.
        frames.start();
        QCOMPARE(clock.pending(), 0);
    }

    void scriptedAccessAnswersOnce_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }
    void scriptedAccessAnswersOnce()
    {
        QFETCH(bool, granted);
        ScriptedCameraAccess access(CameraAccess::Status::NotDetermined);
        std::optional<bool> answer;
        access.request([&](bool ok) { answer = ok; });
        QVERIFY(access.asking() && !answer);
        access.answer(granted);
        QCOMPARE(answer, std::optional<bool>(granted));
        QCOMPARE(access.status(), granted ? CameraAccess::Status::Authorized : CameraAccess::Status::Denied);
    }
};

QTEST_GUILESS_MAIN(TestReplayCameraFrames)
#include "tst_replaycameraframes.moc"
