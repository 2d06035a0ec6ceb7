// SPDX-License-Identifier: MIT
// Golden images of the marker drawings and the pin mark. A mismatch writes the drawn image next
// to the build (QVN_BUILD_DIR/ui-golden-actual/) and fails with the size of the difference;
// QVN_UPDATE_GOLDEN=1 rewrites the committed images instead.
#include "ui/appfonts.h"
#include "ui/markerdrawing.h"
#include "ui/pinmark.h"

#include <QDir>
#include <QPainter>
#include <QtTest>

using namespace qvn;

namespace {

const QColor kInk(0x3B, 0x24, 0x12);
const QColor kGround(0xF3, 0xE6, 0xC4);

QString goldenDir()
{
    // The test environment names the source tree (QVN_SOURCE_DIR); a baked-in path would tie
    // the object file to one clone.
    return qEnvironmentVariable("QVN_SOURCE_DIR") + QStringLiteral("/ui/tests/data");
}

// Channels may differ by 40 (antialiasing and font rasterisation); at most 1 % of the pixels
// may differ by more.
void compareWithGolden(const QImage &drawn, const QString &name)
{
    const QImage actual = drawn.convertToFormat(QImage::Format_ARGB32);
    const QString goldenPath = QDir(goldenDir()).filePath(name + QStringLiteral(".png"));
    if (qEnvironmentVariableIntValue("QVN_UPDATE_GOLDEN") == 1) {
        QVERIFY(actual.save(goldenPath));
        QSKIP("golden image rewritten");
    }
    const QString outDir = QDir(qEnvironmentVariable("QVN_BUILD_DIR", QDir::currentPath()))
                               .filePath(QStringLiteral("ui-golden-actual"));
    QDir().mkpath(outDir);
    const QString actualPath = QDir(outDir).filePath(name + QStringLiteral(".png"));
    QImage golden(goldenPath);
    if (golden.isNull()) {
        actual.save(actualPath);
        QFAIL(qPrintable(
            QStringLiteral("no golden image %1; drawn image written to %2").arg(goldenPath, actualPath)));
    }
    golden = golden.convertToFormat(QImage::Format_ARGB32);
    if (golden.size() != actual.size()) {
        actual.save(actualPath);
        QFAIL(qPrintable(QStringLiteral("%1: size %2x%3, golden %4x%5; drawn image at %6")
                             .arg(name)
                             .arg(actual.width())
                             .arg(actual.height())
                             .arg(golden.width())
                             .arg(golden.height())
                             .arg(actualPath)));
    }
    int off = 0;
    int worst = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), g = golden.pixel(x, y);
            const int d = std::max({ qAbs(qRed(a) - qRed(g)), qAbs(qGreen(a) - qGreen(g)),
                qAbs(qBlue(a) - qBlue(g)), qAbs(qAlpha(a) - qAlpha(g)) });
            worst = std::max(worst, d);
            off += d > 40;
        }
    }
    const int allowed = actual.width() * actual.height() / 100;
    if (off > allowed) {
        actual.save(actualPath);
        QFAIL(qPrintable(QStringLiteral("%1: %2 pixels differ by more than 40 (allowed %3, worst "
                                        "%4); drawn image at %5")
                             .arg(name)
                             .arg(off)
                             .arg(allowed)
                             .arg(worst)
                             .arg(actualPath)));
    }
}

} // namespace

class TestMarkerImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppFonts::registerBundledFonts()); }

    void footsteps()
    {
        compareWithGolden(MarkerDrawing::renderFootstep(true, kInk, 24, 2), QStringLiteral("footstep-left"));
        compareWithGolden(
            MarkerDrawing::renderFootstep(false, kInk, 24, 2), QStringLiteral("footstep-right"));
    }

    void banners()
    {
        QFont font(AppFonts::shared()->textFamily());
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        font.setHintingPreference(QFont::PreferNoHinting);
        compareWithGolden(
            MarkerDrawing::renderFriendBanner(QStringLiteral("Ada"), font, kInk, kGround, kInk, 2),
            QStringLiteral("banner-short"));
        compareWithGolden(MarkerDrawing::renderFriendBanner(
                              QStringLiteral("Bartholomew Quill"), font, kInk, kGround, kInk, 2),
            QStringLiteral("banner-long"));
    }

    void pinMark()
    {
        QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red); // the letters show the background
        QPainter p(&image);
        PinMark::paintMark(
            p, QRectF(0, 0, 128, 128), 0, 1, QColor(0x2F, 0x6F, 0x8F), QColor(0x8F, 0xC1, 0xD6));
        p.end();
        compareWithGolden(image, QStringLiteral("pin-mark"));
        // Red shows through a letter hole, with no highlight colour in it: the H's left stem.
        const QRgb hole = image.pixel(int(14.5 * 4), int(12.6 * 4));
        QCOMPARE(QColor(hole), QColor(Qt::red));
        const QRgb qCounterTop = image.pixel(int(9.9 * 4), int(11 * 4));
        QCOMPARE(QColor(qCounterTop), QColor(Qt::red));
        // Highlight on the body at upper left, plain accent at lower right.
        QCOMPARE(QColor(image.pixel(8 * 4, 12 * 4)), QColor(0x8F, 0xC1, 0xD6));
        QCOMPARE(QColor(image.pixel(20 * 4, 22 * 4)), QColor(0x2F, 0x6F, 0x8F));
    }
};

QTEST_MAIN(TestMarkerImages)
#include "tst_markerimages.moc"
