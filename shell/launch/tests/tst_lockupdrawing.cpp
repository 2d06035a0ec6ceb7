// SPDX-License-Identifier: MIT
// The lockup drawing: the pin's fill table, the face, golden frames and frames with pieces
// missing. A golden mismatch writes the drawn image to QVN_BUILD_DIR/launch-golden-actual/ and
// fails with the size of the difference; QVN_UPDATE_GOLDEN=1 rewrites the committed images.
#include "shell/launch/lockupdrawing.h"
#include "ui/appfonts.h"
#include "ui/pinpaths.h"
#include "ui/themecolor.h"

#include <QDir>
#include <QPainter>
#include <QtTest>
#include <cmath>

using namespace qvn;

namespace {

// Shoelace area of a closed polygon.
double area(const QPolygonF &polygon)
{
    // Sums the cross product of each edge, which gives twice the signed area: the square (0,0),
    // (2,0), (2,2), (0,2) adds 0 + 4 + 4 + 0 = 8, so its area is 4. An empty polygon gives 0.
    double twice = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        // The modulo joins the last point to the first; where the polygon already repeats its
        // first point, that extra edge adds 0.
        const QPointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    // The sign of the sum depends on the winding direction, which must not matter here.
    return std::abs(twice) / 2;
}

// The part of the pin below a flat surface at `y` (design units).
double areaBelow(double y)
{
    const QPolygonF pin = PinPaths::outline().toFillPolygon();
    // The clip rectangle reaches 40 units down from `y` and covers x from 0 to 32; y grows
    // downwards, so a smaller `y` keeps more of the pin.
    return area(pin.intersected(QPolygonF(QRectF(0, y, 32, 40))));
}

QImage frameImage(const SplashFrameValues &v, const LockupLook &look, const LockupFont &font,
    const LockupShapes &shapes = LockupShapes::brand())
{
    // A canvas of 390 by 140 logical units at double density, so 780 by 280 pixels; inked() relies
    // on the same factor of 2.
    QImage image(QSize(390, 140) * 2, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is created, so that drawing uses logical units rather than pixels.
    image.setDevicePixelRatio(2);
    // A new QImage holds uninitialised pixels, and inked() needs a plain ground to compare with.
    image.fill(ThemeColor::resolve(ThemeColor::Token::background, look.dark, look.parchment));
    QPainter painter(&image);
    LockupDrawing::draw(painter, QSizeF(390, 140), v, font, look, shapes);
    return image;
}

// Pixels in `rect` (logical) that differ from the background of the top left corner.
int inked(const QImage &image, const QRectF &rect)
{
    // Holds only while nothing is drawn in the top left corner.
    const QRgb ground = image.pixel(0, 0);
    const QRect px = QRectF(rect.topLeft() * 2, rect.size() * 2).toRect();
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=. The
    // rectangle must lie within the image.
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x)
            count += image.pixel(x, y) != ground;
    return count;
}

// Channels may differ by 40 (antialiasing and font rasterisation); at most 1 % of the pixels
// may differ by more.
void compareWithGolden(const QImage &drawn, const QString &name)
{
    // Both images are brought to the same unpremultiplied format, so their channels can be
    // compared directly.
    const QImage actual = drawn.convertToFormat(QImage::Format_ARGB32);
    const QString goldenPath = qEnvironmentVariable("QVN_SOURCE_DIR")
        + QStringLiteral("/shell/launch/tests/data/") + name + ".png";
    // The QtTest macros return from this helper only, not from the test that called it, so the
    // call must stay the last step of golden().
    if (qEnvironmentVariableIntValue("QVN_UPDATE_GOLDEN") == 1) {
        QVERIFY(actual.save(goldenPath));
        QSKIP("golden image rewritten");
    }
    const QString outDir = QDir(qEnvironmentVariable("QVN_BUILD_DIR", QDir::currentPath()))
                               .filePath(QStringLiteral("launch-golden-actual"));
    QDir().mkpath(outDir);
    const QString actualPath = QDir(outDir).filePath(name + QStringLiteral(".png"));
    // A missing file loads as a null image of size 0 by 0 and so ends in the size check below.
    const QImage golden = QImage(goldenPath).convertToFormat(QImage::Format_ARGB32);
    if (golden.size() != actual.size()) {
        actual.save(actualPath);
        QFAIL(qPrintable(
            QStringLiteral("%1: no golden image of this size; drawn image at %2").arg(name, actualPath)));
    }
    int off = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), g = golden.pixel(x, y);
            // A pixel counts once, by its worst channel: a difference of 40 passes, 41 counts.
            off += std::max({ qAbs(qRed(a) - qRed(g)), qAbs(qGreen(a) - qGreen(g)), qAbs(qBlue(a) - qBlue(g)),
                       qAbs(qAlpha(a) - qAlpha(g)) })
                > 40;
        }
    }
    // For the 780 by 280 frames this is 218400 / 100 = 2184 pixels.
    const int allowed = actual.width() * actual.height() / 100;
    if (off > allowed) {
        actual.save(actualPath);
        QFAIL(
            qPrintable(QStringLiteral("%1: %2 pixels differ by more than 40 (allowed %3); drawn image at %4")
                           .arg(name)
                           .arg(off)
                           .arg(allowed)
                           .arg(actualPath)));
    }
}

// A frame at rest: the wave, tilt and other values not set here keep the defaults of
// SplashFrameValues.
SplashFrameValues still(double level, double reveal = 1)
{
    SplashFrameValues v;
    v.level = level;
    v.reveal = reveal;
    v.opacity = 1;
    return v;
}

} // namespace

class TestLockupDrawing : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the tests, which look the bundled faces up by family name; if it fails, QtTest
    // runs none of them.
    void initTestCase() { QVERIFY(AppFonts::registerBundledFonts()); }

    void fillTable()
    {
        // Entry j is the height of the liquid's surface at j percent. As y grows downwards, a
        // rising level means entries that never increase.
        const LockupFillTable::Table &table = LockupFillTable::brand();
        QCOMPARE(table[0], 30.1);
        for (int j = 1; j <= 100; ++j)
            QVERIFY2(table[j] <= table[j - 1], qPrintable(QStringLiteral("entry %1").arg(j)));
        QVERIFY(table[100] > 1.9 && table[100] < 2.5);
    }

    // Equal steps of the level add equal amounts of liquid.
    void fillTableEqualArea()
    {
        // Starting at -10 the clip spans y from -10 to 30, and this area is the whole against
        // which the shares are measured.
        const double total = areaBelow(-10);
        for (double level : { 0.1, 0.25, 0.5, 0.75, 0.9 }) {
            const double y = LockupFillTable::surfaceY(LockupFillTable::brand(), level);
            const double share = areaBelow(y) / total;
            // At level 0.25, for example, the share must lie between 0.24 and 0.26.
            QVERIFY2(qAbs(share - level) < 0.01,
                qPrintable(QStringLiteral("level %1 fills %2").arg(level).arg(share)));
        }
    }

    // Outlines with no or hardly any area, where finding equal shares could divide by zero; the
    // last has area, but lies well away from x = 16, where the line and the sliver sit.
    void degenerateOutline_data()
    {
        QTest::addColumn<QString>("outline");
        QTest::newRow("empty") << QString();
        QTest::newRow("a line") << QStringLiteral("M16,2 L16,30");
        QTest::newRow("a sliver") << QStringLiteral("M15.999,2 L16.001,2 L16.001,30 L15.999,30Z");
        QTest::newRow("beside the axis") << QStringLiteral("M1,2 L4,2 L4,30 L1,30Z");
    }
    void degenerateOutline()
    {
        QFETCH(QString, outline);
        QPainterPath path;
        if (!outline.isEmpty()) {
            // Reads just the form used in the rows: "M16,2 L16,30" becomes "16,2" and "16,30". Z
            // is dropped, so the path is not closed explicitly.
            const QStringList points = outline.mid(1).remove('Z').split(QRegularExpression("[ L]+"));
            for (int i = 0; i < points.size(); ++i) {
                const QStringList xy = points[i].split(',');
                const QPointF p(xy[0].toDouble(), xy[1].toDouble());
                i == 0 ? path.moveTo(p) : path.lineTo(p);
            }
        }
        const LockupFillTable::Table table = LockupFillTable::build(path);
        QCOMPARE(table[0], 30.1);
        for (int j = 0; j <= 100; ++j) {
            // The order check alone would let an entry of minus infinity through.
            QVERIFY(std::isfinite(table[j]));
            QVERIFY(j == 0 || table[j] <= table[j - 1]);
        }
    }

    // Inside tests count every area the outline winds around, whatever rule the path carries.
    void fillTableNonZeroRule()
    {
        QPainterPath plain;
        plain.addRect(6, 2, 20, 28);
        QPainterPath overlapping = plain;
        overlapping.addRect(10, 10, 12, 10);
        // Under the odd-even rule the inner rectangle would be a hole, leaving 560 - 120 = 440 of
        // the area; the table must come out as for the full 560.
        overlapping.setFillRule(Qt::OddEvenFill);
        QCOMPARE(LockupFillTable::build(overlapping), LockupFillTable::build(plain));
    }

    void surfaceY_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("entry"); // expected: an entry, or -1 for half way from 0 to 1
        QTest::newRow("empty") << 0.0 << 0;
        QTest::newRow("below") << -0.5 << 0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
        // Entries are 0.01 apart in level, so 0.005 must give the mean of entries 0 and 1.
        QTest::newRow("half a step") << 0.005 << -1;
        QTest::newRow("middle") << 0.5 << 50;
        QTest::newRow("full") << 1.0 << 100;
        QTest::newRow("above") << 3.0 << 100;
    }
    void surfaceY()
    {
        QFETCH(double, level);
        QFETCH(int, entry);
        const LockupFillTable::Table &table = LockupFillTable::brand();
        const double expected = entry >= 0 ? table[entry] : (table[0] + table[1]) / 2;
        QVERIFY(qAbs(LockupFillTable::surfaceY(table, level) - expected) < 1e-9);
    }

    void fitFactor_data()
    {
        QTest::addColumn<double>("canvas");
        QTest::addColumn<double>("text");
        QTest::addColumn<double>("factor");
        QTest::newRow("room to spare") << 390.0 << 150.0 << 1.0;
        // 218.5 is the text's 150 plus the 68.5 in front of it, and 168 is the canvas less 32. By
        // the same sum 390 leaves more than enough, capped at 1, and 20 leaves less than nothing,
        // held at 0.
        QTest::newRow("narrow") << 200.0 << 150.0 << 168 / 218.5;
        QTest::newRow("no room") << 20.0 << 150.0 << 0.0;
    }
    void fitFactor()
    {
        QFETCH(double, canvas);
        QFETCH(double, text);
        QFETCH(double, factor);
        QVERIFY(qAbs(LockupDrawing::fitFactor(canvas, text) - factor) < 1e-9);
    }

    void font_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("fallback");
        QTest::newRow("display sans") << AppFonts::shared()->displayFamily() << 30.0 << false;
        QTest::newRow("serif") << AppFonts::shared()->serifFamily() << 33.0 << false;
        QTest::newRow("missing") << QStringLiteral("No Such Face Anywhere") << 30.0 << true;
        QTest::newRow("missing serif size") << QStringLiteral("No Such Face Anywhere") << 33.0 << true;
    }
    void font()
    {
        QFETCH(QString, family);
        QFETCH(double, size);
        QFETCH(bool, fallback);
        const LockupFont f = LockupFont::of(family, size, QFont::ExtraBold);
        // For a missing family the height comes from the size, 21 for 30, not from whatever face
        // Qt substitutes.
        QCOMPARE(f.capHeight, fallback ? 0.7 * size : QFontMetricsF(f.font).capHeight());
        QVERIFY(f.capHeight > 0);
    }

    void golden_data()
    {
        QTest::addColumn<SplashFrameValues>("frame");
        QTest::addColumn<LockupLook>("look");
        SplashFrameValues waving = still(0.5);
        waving.waveAmplitude = 1;
        waving.tilt = 0.03;
        waving.elapsed = 0.3;
        waving.markScale = 1.0074;
        // The row names double as file names of the golden images, so renaming a row means
        // renaming its image.
        QTest::newRow("lockup-empty") << still(0) << LockupLook {};
        QTest::newRow("lockup-half-waving") << waving << LockupLook {};
        QTest::newRow("lockup-full") << still(1) << LockupLook {};
        // The look's flags are in the order dark, parchment, reduce motion.
        QTest::newRow("lockup-dark") << waving << LockupLook { true, false, false };
        QTest::newRow("lockup-parchment") << waving << LockupLook { false, true, false };
        QTest::newRow("lockup-reduce-motion") << still(1, 0.5) << LockupLook { false, false, true };
    }
    void golden()
    {
        QFETCH(SplashFrameValues, frame);
        QFETCH(LockupLook, look);
        compareWithGolden(
            frameImage(frame, look, LockupFont::forTheme(look.parchment)), QTest::currentDataTag());
    }

    // Without the face or the pin's data the frame still draws what it can.
    void missingPieces_data()
    {
        QTest::addColumn<bool>("font");
        QTest::addColumn<bool>("pin");
        QTest::newRow("no face") << false << true;
        QTest::newRow("no pin") << true << false;
        QTest::newRow("neither") << false << false;
    }
    void missingPieces()
    {
        QFETCH(bool, font);
        QFETCH(bool, pin);
        const LockupFont face = font
            ? LockupFont::forTheme(false)
            : LockupFont::of(QStringLiteral("No Such Face Anywhere"), 30, QFont::ExtraBold);
        // Empty design data stands for a pin that could not be read.
        const LockupShapes shapes = pin ? LockupShapes::brand() : LockupShapes::fromDesign({}, {}, {});
        SplashFrameValues half = still(0.5);
        half.waveAmplitude = 1;
        const QImage image = frameImage(half, {}, face, shapes);
        // The lockup is centred: the pin's box, then the word mark from 68.5 on.
        const QFontMetricsF metrics(face.font);
        const double textWidth = metrics.horizontalAdvance(LockupDrawing::firstWord())
            + metrics.horizontalAdvance(LockupDrawing::secondWord());
        // 195 is the middle of the canvas. With a text width of 150 the lockup starts at 195 -
        // 109.25 = 85.75. This assumes a lockup drawn at full size, not shrunk to fit.
        const double left = 195 - (textWidth + 68.5) / 2;
        const QRectF pinBox(left + 5, 30, 50, 80);
        const QRectF textBox(left + 72, 30, textWidth - 8, 80);
        // Checked both ways: ink with the pin, and none at all without it, so the word mark must
        // not stray into this box.
        QCOMPARE(inked(image, pinBox) > 0, pin);
        // The words must appear even without their face, drawn in the substitute; the count is in
        // device pixels, four to a logical unit square.
        QVERIFY(inked(image, textBox) > 500);
    }
};

// Fonts need a GUI application, so the guiless main would not do here.
QTEST_MAIN(TestLockupDrawing)
#include "tst_lockupdrawing.moc"
