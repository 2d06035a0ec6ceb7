// SPDX-License-Identifier: MIT
// Reading a screenshot: the work runs off the GUI thread, which keeps handling events; bytes
// that are no image or announce too many pixels give no reading; orientation codes.
#include "core/waitfortask.h"
#include "platform/textrecognition/fixturetextrecognizer.h"
#include "platform/textrecognition/tesseracttextrecognizer.h"
#include "timetable/timetableocrreader.h"

#include <QBuffer>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <zlib.h>

using namespace qvn;
using namespace qvn::timetable;

namespace {

/// Answers one line once the test releases it, and notes the thread it ran on.
class GatedRecognizer : public TextRecognizer
{
public:
    // Starts without a permit, so recognize() blocks until the test releases one. It is mutable
    // because recognize() is const.
    mutable QSemaphore gate;
    // Atomic because the worker writes it and the test thread reads it. The request in `seen`
    // needs no such care as long as it is read after the task has ended.
    mutable std::atomic<QThread *> thread { nullptr };
    mutable TextRecognitionRequest seen;

    QList<RecognizedLine> recognize(const QImage &, const TextRecognitionRequest &request) const override
    {
        thread = QThread::currentThread();
        seen = request;
        gate.acquire();
        return { { "KX E 12", 0.9, QRectF(0.4, 0.5, 0.1, 0.01) } };
    }
};

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG chunk is the length, the type, the data and a checksum. The length counts the data alone:
// an IHDR of 13 bytes starts with 00 00 00 0d and takes 4 + 4 + 13 + 4 = 25 bytes.
QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out;
    // Writes the highest byte first, as PNG wants its numbers: 30,000 is 0x7530 and becomes 00 00
    // 75 30.
    const auto be32 = [&](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((v >> shift) & 0xff));
    };
    be32(quint32(data.size()));
    out += type + data;
    // The checksum covers the type and the data but not the length. With a wrong one the chunk
    // could be refused as damaged, whatever size it announces.
    const QByteArray crcd = type + data;
    be32(quint32(crc32(0, reinterpret_cast<const Bytef *>(crcd.constData()), uInt(crcd.size()))));
    return out;
}

/// The start of a PNG that announces 30,000 × 30,000 pixels: a decompression bomb's header.
QByteArray hugePngHeader()
{
    QByteArray ihdr;
    for (quint32 v : { 30000u, 30000u })
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.append(char((v >> shift) & 0xff));
    ihdr += QByteArray::fromHex("0802000000"); // 8 bits, RGB, no interlace
    return QByteArray::fromHex("89504e470d0a1a0a") + chunk("IHDR", ihdr)
        + chunk("IDAT", QByteArray(64, '\0'));
}

QImage white(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so without the fill the picture could differ from run
    // to run.
    image.fill(Qt::white);
    return image;
}

} // namespace

// The gated recognizer proves where the work runs, the fixture one finds no lines so that only the
// decoding decides the result, and Tesseract is used once to try a real engine on a tiny picture.
class TestTimetableOcrReader : public QObject
{
    Q_OBJECT

private slots:
    void readRunsOffTheGuiThread()
    {
        auto recognizer = std::make_shared<GatedRecognizer>();
        // If recognition ran on this thread, the call would hang at the gate, since the release
        // comes further down.
        auto task = TimetableOCR::read(recognizer, white(100, 100), 6, { "KX" });
        // The caller got control back while recognition waits on the gate; events still run.
        QVERIFY(!task.isReady());
        bool timerRan = false;
        QTimer::singleShot(0, [&] { timerRan = true; });
        QCoreApplication::processEvents();
        QVERIFY(timerRan);
        QVERIFY(!task.isReady());
        // Has to come after the checks that the task is still waiting, and before waitForTask(),
        // which would otherwise wait for a worker stuck at the gate.
        recognizer->gate.release();
        const TimetableOCR::Reading reading = waitForTask(std::move(task));
        QVERIFY(recognizer->thread.load() != QThread::currentThread());
        QCOMPARE(recognizer->seen.orientation, 6);
        QCOMPARE(recognizer->seen.languages, (QStringList { "de-CH", "en-US" }));
        QCOMPARE(recognizer->seen.customWords, QStringList { "KX" });
        QCOMPARE(recognizer->seen.minimumTextHeight, 0.005);
        QCOMPARE(reading.linesRead, 1);
        QCOMPARE(reading.entries.size(), 1);
        QCOMPARE(reading.entries.front().room, std::optional<QString>("KX E 12"));
    }

    void screenshotBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::newRow("a screenshot") << png(white(390, 844)) << true;
        QTest::newRow("one pixel") << png(white(1, 1)) << true;
        QTest::newRow("not an image") << QByteArray("BEGIN:VCALENDAR\r\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("30,000 x 30,000") << hugePngHeader() << false;
        // A real picture just over the limit (one bit a pixel keeps the test small): refused too.
        QImage big(8000, 5001, QImage::Format_Mono);
        big.fill(1);
        QTest::newRow("40,008,000 pixels") << png(big) << false;
        QImage limit(8000, 5000, QImage::Format_Mono);
        limit.fill(1);
        QTest::newRow("40,000,000 pixels") << png(limit) << true;
        // The signature and the IHDR chunk take 8 + 25 = 33 bytes, so the size can still be read
        // and it is the picture data that is missing.
        QTest::newRow("cut off") << png(white(390, 844)).left(60) << false;
    }
    void screenshotBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        // Without any lines a decoded picture still gives a reading, just an empty one, so
        // has_value() tells whether the bytes were accepted.
        auto recognizer = std::make_shared<FixtureTextRecognizer>(QList<RecognizedLine> {});
        const std::optional<TimetableOCR::Reading> reading
            = waitForTask(readScreenshot(recognizer, bytes, {}));
        QCOMPARE(reading.has_value(), read);
    }

    void nullImage()
    {
        auto recognizer = std::make_shared<FixtureTextRecognizer>(QList<RecognizedLine> {});
        QVERIFY(!waitForTask(readScreenshot(recognizer, QImage(), 1, {})));
    }

    void onePixelWithTesseract()
    {
        auto recognizer = std::make_shared<TesseractTextRecognizer>();
        const auto reading = waitForTask(readScreenshot(recognizer, white(1, 1), 1, {}));
        QVERIFY(reading);
        // Zero lines in a reading that exists: finding no text is a result, not a failure.
        QCOMPARE(reading->linesRead, 0);
    }

    void orientationCodes()
    {
        // The codes are those of the Exif orientation tag. Qt's enum is made of bit flags in
        // another order, so a cast or an offset would not do: Rotate90 has the value 4 but the
        // code 6, and FlipAndRotate90 has the value 6 but the code 5.
        QCOMPARE(orientationCode(QImageIOHandler::TransformationNone), 1);
        QCOMPARE(orientationCode(QImageIOHandler::TransformationMirror), 2);
        QCOMPARE(orientationCode(QImageIOHandler::TransformationRotate180), 3);
        QCOMPARE(orientationCode(QImageIOHandler::TransformationFlip), 4);
        QCOMPARE(orientationCode(QImageIOHandler::TransformationFlipAndRotate90), 5);
        QCOMPARE(orientationCode(QImageIOHandler::TransformationRotate90), 6);
        QCOMPARE(orientationCode(QImageIOHandler::TransformationMirrorAndRotate90), 7);
        QCOMPARE(orientationCode(QImageIOHandler::TransformationRotate270), 8);
    }
};

// Creates a GUI application, so the thread the tests run on is the GUI thread that
// readRunsOffTheGuiThread() compares with.
QTEST_MAIN(TestTimetableOcrReader)
#include "tst_timetableocrreader.moc"
