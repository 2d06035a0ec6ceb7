// SPDX-License-Identifier: MIT
// Text recognition: orientation codes, the line fixture form, and Tesseract on rendered text,
// upright and turned.
#include "platform/textrecognition/fixturetextrecognizer.h"
#include "platform/textrecognition/orientedimage.h"
#include "platform/textrecognition/recognizedlinesjson.h"
#include "platform/textrecognition/tesseracttextrecognizer.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTest>
#include <cmath>

using namespace qvn;

namespace {

/// A 3×2 image whose pixels are all different, to follow where each one goes.
QImage marked()
{
    // Red carries the column (0, 80, 160) and green the row (0, 200). The pixel at (0,0) is the
    // only black one, so finding it after a turn shows where that corner went.
    QImage image(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, qRgb(x * 80, y * 200, 0));
    }
    return image;
}

QFont interFont(int pixelSize)
{
    // Being static, the font file is registered once for the whole run, whatever sizes are asked
    // for. An id of -1 means it could not be loaded, and the generic family "Sans" takes its
    // place.
    static const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/opentype/inter/Inter-Regular.otf"));
    QFont font(id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QStringLiteral("Sans"));
    // Pixels rather than points keep the text the same size on every screen resolution, so the
    // fixed positions in rendered() stay valid.
    font.setPixelSize(pixelSize);
    return font;
}

/// Two lines of dark text on white, the first at the upper left, the second lower right.
QImage rendered()
{
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(interFont(40));
    painter.setPen(Qt::black);
    // The point given is the left end of the baseline, not the top of the text: capitals reach up
    // from y = 80, and the "g" and "y" hang below it.
    painter.drawText(QPoint(40, 80), QStringLiteral("Widget Theory"));
    painter.drawText(QPoint(420, 320), QStringLiteral("KX E 12"));
    return image;
}

// The tolerance is absolute and inclusive. A NaN on either side makes the comparison false.
bool near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

} // namespace

class TestTextRecognition : public QObject
{
    Q_OBJECT

private slots:
    void orientation_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QSize>("size");
        // Where the stored pixel (0,0) appears in the upright image.
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("1 up") << 1 << QSize(3, 2) << QPoint(0, 0);
        QTest::newRow("2 mirrored") << 2 << QSize(3, 2) << QPoint(2, 0);
        QTest::newRow("3 down") << 3 << QSize(3, 2) << QPoint(2, 1);
        QTest::newRow("4 down mirrored") << 4 << QSize(3, 2) << QPoint(0, 1);
        // Codes 5 to 8 swap the axes, so 3×2 becomes 2×3. Size and origin together tell all eight
        // codes apart: 1 and 5 share the origin (0,0) but differ in size.
        QTest::newRow("5 left mirrored") << 5 << QSize(2, 3) << QPoint(0, 0);
        // A quarter turn clockwise takes the stored upper left corner to the upper right, x = 1 in
        // an image two pixels wide. Code 8 turns the other way and takes it to the lower left, (0,
        // 2).
        QTest::newRow("6 right") << 6 << QSize(2, 3) << QPoint(1, 0);
        QTest::newRow("7 right mirrored") << 7 << QSize(2, 3) << QPoint(1, 2);
        QTest::newRow("8 left") << 8 << QSize(2, 3) << QPoint(0, 2);
        QTest::newRow("9 reads as up") << 9 << QSize(3, 2) << QPoint(0, 0);
        QTest::newRow("0 reads as up") << 0 << QSize(3, 2) << QPoint(0, 0);
    }
    void orientation()
    {
        QFETCH(int, code);
        QFETCH(QSize, size);
        QFETCH(QPoint, origin);
        const QImage upright = orientedImage(marked(), code);
        QCOMPARE(upright.size(), size);
        QCOMPARE(upright.pixel(origin), marked().pixel(0, 0));
    }

    void fixtureRoundTrip()
    {
        const QList<RecognizedLine> lines { { "Mo", 0.93, QRectF(0.1, 0.9, 0.05, 0.01) },
            { QString::fromUtf8("Einführung"), 1.0, QRectF(0.3, 0.5, 0.2, 0.012) } };
        // RecognizedLine compares its confidence with plain ==, so the JSON has to give back
        // exactly the same double. The umlaut checks that the text survives as UTF-8.
        QCOMPARE(readRecognizedLines(writeRecognizedLines(lines)), lines);
        // The first line has no confidence and a box of only two entries, one of them text. The
        // second entry, 7, is not an object at all but still counts as a line.
        const std::optional<QList<RecognizedLine>> partial
            = readRecognizedLines(R"({"lines": [{"text": "Mo", "box": [0.1, "x"]}, 7]})");
        QVERIFY(partial);
        QCOMPARE(partial->size(), 2);
        // The width would be the third box number, which is absent. NaN never equals itself, so
        // isnan is needed here instead of QCOMPARE.
        QVERIFY(std::isnan(partial->at(0).confidence) && std::isnan(partial->at(0).box.width()));
        QVERIFY(!readRecognizedLines("[]"));
        QVERIFY(!readRecognizedLines("not json"));
    }

    void modelNames()
    {
        QCOMPARE(TesseractTextRecognizer::modelNames({ "de-CH", "en-US" }), "deu+eng");
        QCOMPARE(TesseractTextRecognizer::modelNames({ "xx" }), "eng");
    }

    void tesseract_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("upright") << 1;
        QTest::newRow("stored upside down") << 3;
        QTest::newRow("stored a quarter turn left") << 6;
    }
    void tesseract()
    {
        QFETCH(int, code);
        // Store the render so that the orientation code turns it back upright.
        QImage stored = rendered();
        // A half turn undoes itself, so code 3 also makes the stored form. A quarter turn does
        // not: code 8 turns the render left, and code 6 in the request turns it right again.
        if (code == 3)
            stored = orientedImage(stored, 3);
        else if (code == 6)
            stored = orientedImage(stored, 8);
        // A minimum height of 0.005 is 2 of the 400 pixels, far below the rendered text, so
        // neither line is lost to the filter.
        TextRecognitionRequest request { code, { "de-CH", "en-US" }, { "KX", "HG" }, 0.005 };
        const QList<RecognizedLine> lines = TesseractTextRecognizer().recognize(stored, request);
        QStringList texts;
        for (const RecognizedLine &line : lines)
            texts.append(line.text);
        // This also fixes the order and number of the lines. A mismatch leaves the test here, so
        // lines[0] and lines[1] exist below.
        QCOMPARE(texts, (QStringList { "Widget Theory", "KX E 12" }));
        // Boxes from the lower left: the first line near the top, the second near the bottom.
        QVERIFY(near(lines[0].box.x(), 40.0 / 800, 0.02));
        // box.y() is the lower edge measured from the bottom. The baselines give about 1 - 80/400
        // = 0.8 and 1 - 320/400 = 0.2; the margin of 0.1, or 40 pixels, leaves room for
        // descenders.
        QVERIFY(lines[0].box.y() > 0.7 && lines[1].box.y() < 0.3);
        QVERIFY(lines[0].confidence > 0.5 && lines[0].confidence <= 1);
    }

    void tesseractFailures()
    {
        const TextRecognitionRequest request { 1, { "en-US" }, {}, 0.005 };
        QVERIFY(TesseractTextRecognizer().recognize(QImage(), request).isEmpty());
        // One pixel is below the 2×2 minimum of recognize(), which returns before it starts the
        // engine.
        QImage dot(1, 1, QImage::Format_RGB32);
        dot.fill(Qt::white);
        QVERIFY(TesseractTextRecognizer().recognize(dot, request).isEmpty());
        // The image is the one that is read successfully elsewhere, so the empty result comes from
        // the model folder, where Init finds nothing to load.
        QVERIFY(
            TesseractTextRecognizer(QStringLiteral("/nonexistent")).recognize(rendered(), request).isEmpty());
        // Lines lower than the minimum height are dropped.
        const TextRecognitionRequest tall { 1, { "en-US" }, {}, 0.5 };
        // Half the image height is 200 pixels, while text set at 40 pixels gives much lower boxes.
        QVERIFY(TesseractTextRecognizer().recognize(rendered(), tall).isEmpty());
    }
};

// Fonts and QPainter text need a GUI application object, which this macro creates.
QTEST_MAIN(TestTextRecognition)
#include "tst_textrecognition.moc"
