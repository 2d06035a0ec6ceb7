// SPDX-License-Identifier: MIT
// Codes drawn by the encoder read back: random texts up to 300 bytes, error correction M,
// modules sharp when scaled, and the reader on turned, shrunk and noisy pictures.
#include "platform/qrcode/qrencoder.h"
#include "platform/qrcode/qrreader.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>
#include <QtTest>

using namespace qvn;

namespace {

/// A text of `bytes` UTF-8 bytes at most: printable ASCII with now and then a two-byte letter.
QString randomText(QRandomGenerator &random, int bytes)
{
    QString text;
    int used = 0;
    while (used < bytes) {
        // A two-byte letter is taken only while two bytes are left, so `used` lands exactly on
        // `bytes`; with `bytes` = 1 the text is one ASCII character.
        if (bytes - used >= 2 && random.bounded(8) == 0) {
            // bounded() excludes its limit, so this gives U+00E0 to U+00FE, each two bytes in
            // UTF-8.
            text += QChar(0x00E0 + random.bounded(0x1F));
            used += 2;
        } else {
            // 0x20 to 0x7E, space to tilde: no control characters.
            text += QChar(0x20 + random.bounded(0x5F));
            used += 1;
        }
    }
    return text;
}

/// `code` drawn on a grey `width` × `height` frame, turned by `degrees` about its centre.
QImage frameWith(const QImage &code, int width, int height, double degrees, QPointF centre)
{
    QImage frame(width, height, QImage::Format_Grayscale8);
    frame.fill(180);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter applies the last transformation first: the code is drawn centred on the origin,
    // turned there, then moved to `centre`. With the two calls swapped it would swing around the
    // frame's corner instead.
    painter.translate(centre);
    painter.rotate(degrees);
    painter.drawImage(QPointF(-code.width() / 2.0, -code.height() / 2.0), code);
    return frame;
}

} // namespace

class TestQrCode : public QObject
{
    Q_OBJECT
private slots:
    void randomTextsReadBackWithLevelM()
    {
        // A fixed seed draws the same texts on every run, so a failure can be repeated.
        QRandomGenerator random(57);
        for (int bytes : { 1, 20, 64, 150, 200, 300 }) {
            const QString text = randomText(random, bytes);
            const QImage image = qrCodeImage(text, 4);
            QVERIFY2(!image.isNull(), qPrintable(text));
            const QList<QrReading> read = readQrCodes(image);
            QCOMPARE(read.size(), 1);
            QCOMPARE(read.first().text, text);
            QCOMPARE(read.first().errorCorrection, QStringLiteral("M"));
        }
    }

    void modulesStaySharpAtTen()
    {
        const QString link = QStringLiteral("quorvane://invite?code=EMMY2345");
        const std::optional<QrMatrix> matrix = encodeQrCode(link);
        QVERIFY(matrix);
        const QImage image = qrCodeImage(link, 10);
        // The border adds one module on each side: a matrix of 29 modules gives (29 + 2) * 10 =
        // 310 pixels.
        QCOMPARE(image.width(), (matrix->size + 2) * 10);
        for (int y = 0; y < image.height(); ++y) {
            const uchar *row = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                const bool inside = x >= 10 && y >= 10 && x < image.width() - 10 && y < image.height() - 10;
                // `inside` comes first so that at() is not called for border pixels, where the
                // module index would be -1 or `size`. Pixels 10 to 19 map to module 0, pixel 20 to
                // module 1.
                const bool dark = inside && matrix->at(x / 10 - 1, y / 10 - 1);
                QVERIFY2(row[x] == (dark ? 0 : 255), qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
    }

    void whatCannotBeEncodedIsNull()
    {
        QVERIFY(qrCodeImage(QString(), 10).isNull());
        QVERIFY(qrCodeImage(QString(4000, u'x'), 10).isNull()); // beyond the largest version at M
        QVERIFY(qrCodeImage(QStringLiteral("x"), 0).isNull());
    }

    // QtTest calls this first, then runs the test of the same name once for each row; QFETCH picks
    // the values by column name.
    void readsTurnedShrunkAndNoisyFrames_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("noise"); // grey levels of random noise added
        QTest::newRow("plain") << 0.0 << 6 << 0;
        QTest::newRow("turned 30°") << 30.0 << 6 << 0;
        QTest::newRow("upside down") << 180.0 << 5 << 0;
        QTest::newRow("small") << 0.0 << 3 << 0;
        QTest::newRow("noisy") << 12.0 << 6 << 60;
    }
    void readsTurnedShrunkAndNoisyFrames()
    {
        QFETCH(double, degrees);
        QFETCH(int, scale);
        QFETCH(int, noise);
        const QString link = QStringLiteral("https://qhv.example/invite/AB12CD34");
        QImage frame = frameWith(qrCodeImage(link, scale), 640, 480, degrees, QPointF(320, 240));
        QRandomGenerator random(3);
        // Without noise the loop ends at once, which also keeps bounded() from being asked for an
        // empty range.
        for (int y = 0; noise && y < frame.height(); ++y) {
            uchar *row = frame.scanLine(y);
            // With `noise` = 60 the change runs from -30 to 29, so the background of 180 becomes
            // 150 to 209. The clamp keeps white from wrapping to dark: 255 + 29 would be stored as
            // 28.
            for (int x = 0; x < frame.width(); ++x)
                row[x] = uchar(std::clamp(int(row[x]) + int(random.bounded(noise)) - noise / 2, 0, 255));
        }
        const QList<QrReading> read = readQrCodes(frame);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().text, link);
    }

    void twoCodesInOneFrame()
    {
        QImage frame(800, 400, QImage::Format_Grayscale8);
        // White, so the background widens the one-module border that each code brings along.
        frame.fill(255);
        QPainter painter(&frame);
        painter.drawImage(QPoint(40, 60), qrCodeImage(QStringLiteral("first"), 6));
        painter.drawImage(QPoint(460, 60), qrCodeImage(QStringLiteral("second"), 6));
        // The painter lives until the end of the test, so it is ended by hand before the frame is
        // read.
        painter.end();
        QStringList texts;
        for (const QrReading &reading : readQrCodes(frame))
            texts << reading.text;
        // The order of the results is the reader's own; the test asks only that both codes are
        // found.
        texts.sort();
        QCOMPARE(texts, (QStringList { "first", "second" }));
    }

    void aBufferTooSmallForItsSizeReadsAsNothing()
    {
        const uchar pixels[4] = { 0, 255, 0, 255 };
        QCOMPARE(readQrCodes(pixels, 2, 2, 1).size(), 0); // stride below the width
        QCOMPARE(readQrCodes(nullptr, 10, 10, 10).size(), 0);
        QCOMPARE(readQrCodes(QImage()).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestQrCode)
#include "tst_qrcode.moc"
