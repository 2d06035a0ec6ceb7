// SPDX-License-Identifier: MIT
// Marker art: cache keys and identity, one golden image per renderer (QVN_UPDATE_GOLDEN=1
// rewrites them; a mismatch writes the drawn image to QVN_BUILD_DIR/map-golden-actual/), and the
// geometry promises of the footstep, friend and transition images.
#include "map/markerart.h"
#include "ui/themecolor.h"

#include <QDir>
#include <QtTest>

using namespace qvn;

namespace {

// Draws marker images through MarkerArt and checks them in three ways: by cache key and address,
// against stored golden images, and by counting or locating pixels. Sizes and positions are given
// in points and the images hold two pixels per point, so the tests multiply by this scale before
// they touch a pixel. The scale is set once before the first test, and the images come from caches
// shared by all of them.
constexpr qreal kScale = 2;

// Compares size first and then pixels, and saves the drawn image when either fails. QFAIL returns
// from this helper only, so goldens() goes on to its next image and one run can report several
// mismatches.
void compareWithGolden(const QImage &drawn, const QString &name)
{
    const QImage actual = drawn.convertToFormat(QImage::Format_ARGB32);
    const QString goldenPath
        = QDir(qEnvironmentVariable("QVN_SOURCE_DIR") + QStringLiteral("/map/tests/data"))
              .filePath(name + QStringLiteral(".png"));
    // In update mode the drawn image becomes the golden one and nothing is compared.
    if (qEnvironmentVariableIntValue("QVN_UPDATE_GOLDEN") == 1) {
        QVERIFY(actual.save(goldenPath));
        return;
    }
    const QString outDir = QDir(qEnvironmentVariable("QVN_BUILD_DIR", QDir::currentPath()))
                               .filePath(QStringLiteral("map-golden-actual"));
    QDir().mkpath(outDir);
    const QString actualPath = QDir(outDir).filePath(name + QStringLiteral(".png"));
    const QImage golden = QImage(goldenPath).convertToFormat(QImage::Format_ARGB32);
    // Equal sizes are needed before the loop, which uses the same x and y on both images. A golden
    // file that cannot be loaded gives a null image and ends here too.
    if (golden.isNull() || golden.size() != actual.size()) {
        actual.save(actualPath);
        QFAIL(qPrintable(
            QStringLiteral("%1: no golden image of this size; drawn image at %2").arg(name, actualPath)));
    }
    // Channels may differ by 40 (antialiasing, font rasterisation); at most 1 % of pixels more.
    int off = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), g = golden.pixel(x, y);
            // Takes the largest of the four channel differences and adds the result of the
            // comparison, 0 or 1. Differences of 10, 41, 0 and 0 count the pixel once; a largest
            // difference of 40 does not count.
            off += std::max({ qAbs(qRed(a) - qRed(g)), qAbs(qGreen(a) - qGreen(g)), qAbs(qBlue(a) - qBlue(g)),
                       qAbs(qAlpha(a) - qAlpha(g)) })
                > 40;
        }
    }
    // The division is in whole numbers: an image of 108 by 108 has 11664 pixels, so 116 may differ
    // and 117 fail.
    if (off > actual.width() * actual.height() / 100) {
        actual.save(actualPath);
        QFAIL(qPrintable(
            QStringLiteral("%1: %2 pixels differ; drawn image at %3").arg(name).arg(off).arg(actualPath)));
    }
}

/// Pixels close to white inside the square of side `side` points about `centre` (points).
int whitishPixels(const QImage &image, QPointF centre, qreal side)
{
    int count = 0;
    // Converts points to pixels, cutting off fractions. A square of side 8 about (12, 12) starts
    // at pixel 16 and is 16 wide. QRect's right() and bottom() are the last pixels inside, here
    // 31, which is why the loops use <=.
    const QRect box(int((centre.x() - side / 2) * kScale), int((centre.y() - side / 2) * kScale),
        int(side * kScale), int(side * kScale));
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Alpha has to be high as well, so a nearly transparent white pixel is not counted.
            count += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200 && qAlpha(p) > 200;
        }
    }
    return count;
}

} // namespace

class TestMarkerArt : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other tests. The keys checked below carry no scale, so it has to be set
    // before any image is drawn and cached.
    void initTestCase() { MarkerArt::setScreenScale(kScale); }

    void keys()
    {
        QCOMPARE(
            MarkerArt::pinKey("mappin", false, true, false), QStringLiteral("mappin-false-true-false-false"));
        // The size is written with one decimal, which keeps 14 and 14.5 apart as "14.0" and
        // "14.5".
        QCOMPARE(
            MarkerArt::footstepKey(true, QColor(0x33, 0x76, 0x91), 14), QStringLiteral("true-#337691-14.0"));
        QCOMPARE(MarkerArt::footstepKey(false, QColor(0x33, 0x76, 0x91), 14.5),
            QStringLiteral("false-#337691-14.5"));
        QCOMPARE(MarkerArt::meDotKey(true, false), QStringLiteral("true-false"));
        QCOMPARE(MarkerArt::friendNameKey("Ada", true), QStringLiteral("friend-Ada-true"));
        const QStringList directions { MarkerArt::transitionKey(true, true, "2", false, false),
            MarkerArt::transitionKey(true, false, "2", false, false),
            MarkerArt::transitionKey(true, std::nullopt, "2", false, false) };
        // Up, down and no direction need three different keys, or one badge would be shown in
        // place of another.
        QCOMPARE(QSet<QString>(directions.begin(), directions.end()).size(), 3);
        QCOMPARE(directions[0], QStringLiteral("tr-true-up-2-false-false"));
    }

    void cachedImagesAreTheSameObject()
    {
        // Addresses are compared, not contents: a second request has to return the stored image
        // and not an equal new one. The pointer is used again after the parchment image is made,
        // so stored images must stay in place while the cache grows.
        const QImage *first = &MarkerArt::pinMarkerImage("fork.knife", false, false, false);
        const QImage *again = &MarkerArt::pinMarkerImage("fork.knife", false, false, false);
        QCOMPARE(again, first);
        QVERIFY(MarkerArt::pinCache().find(MarkerArt::pinKey("fork.knife", false, false, false)));
        const QImage *parchment = &MarkerArt::pinMarkerImage("fork.knife", false, false, true);
        QVERIFY(parchment != first);
        // The body takes the look's accent: plain #337691, parchment #6B3F1D (lower right of the pin).
        const QPoint body(int(36 * kScale), int(28 * kScale));
        QCOMPARE(ThemeColor::hexString(first->pixelColor(body)), QStringLiteral("#337691"));
        QCOMPARE(ThemeColor::hexString(parchment->pixelColor(body)), QStringLiteral("#6B3F1D"));
        QCOMPARE(&MarkerArt::meDotMarkerImage(true, false), &MarkerArt::meDotMarkerImage(true, false));
        QCOMPARE(&MarkerArt::footstepMarkerImage(true, Qt::red, 14),
            &MarkerArt::footstepMarkerImage(true, Qt::red, 14));
    }

    void goldens()
    {
        compareWithGolden(MarkerArt::pinMarkerImage("fork.knife", false, false, false), "pin-fork-light");
        compareWithGolden(
            MarkerArt::pinMarkerImage("flag.checkered", true, true, true), "pin-flag-large-parchment-night");
        compareWithGolden(MarkerArt::meDotMarkerImage(false, false), "me-dot-light");
        compareWithGolden(MarkerArt::friendNameMarkerImage("Ada Lovelace", false), "friend-ada-light");
        compareWithGolden(
            MarkerArt::footstepMarkerImage(false, QColor(0x33, 0x76, 0x91), 14), "footstep-right");
        compareWithGolden(
            MarkerArt::transitionMarkerImage(true, true, "2", false, false), "transition-lift-up");
        compareWithGolden(
            MarkerArt::groupPinMarkerImage("fork.knife", 3, false, false), "group-fork-3-light");
        compareWithGolden(
            MarkerArt::groupPinMarkerImage("person.2.fill", 120, true, false), "group-many-dark");
    }

    // A group pin is the small pin with its count on the head's upper right, nowhere else.
    void groupBadgeSitsOnTheHeadsUpperRight()
    {
        const QImage &pin = MarkerArt::pinMarkerImage("fork.knife", false, false, false);
        const QImage &group = MarkerArt::groupPinMarkerImage("fork.knife", 7, false, false);
        // Both images are read at the same coordinates below, so their sizes have to agree first.
        QCOMPARE(group.size(), pin.size());
        int upperRight = 0, elsewhere = 0;
        for (int y = 0; y < pin.height(); ++y) {
            for (int x = 0; x < pin.width(); ++x) {
                if (pin.pixel(x, y) == group.pixel(x, y))
                    continue;
                (x >= pin.width() / 2 && y < pin.height() / 2 ? upperRight : elsewhere) += 1;
            }
        }
        // The upper right quarter has 54 by 54, or 2916, pixels. More than 200 have to differ, so
        // a few stray pixels do not pass for a badge.
        QVERIFY2(upperRight > 200, qPrintable(QString::number(upperRight)));
        QCOMPARE(elsewhere, 0);
        QVERIFY(&group != &MarkerArt::groupPinMarkerImage("fork.knife", 8, false, false));
        // Counts of 100 and 150 share one key, while the images for 7 and 8 above are separate.
        QCOMPARE(MarkerArt::groupPinKey("fork.knife", 150, true, false),
            MarkerArt::groupPinKey("fork.knife", 100, true, false));
    }

    void sizes()
    {
        // The pixel sizes are twice the point sizes: 65 points for the large pin, 54 for the small
        // one and 44 for the dot. The last check shows that the image also carries its scale, as
        // 130 pixels come back as 65 points.
        QCOMPARE(MarkerArt::pinMarkerImage("fork.knife", false, true, false).size(), QSize(130, 130));
        QCOMPARE(MarkerArt::pinMarkerImage("fork.knife", false, false, false).size(), QSize(108, 108));
        QCOMPARE(MarkerArt::meDotMarkerImage(false, false).size(), QSize(88, 88));
        QCOMPARE(MarkerArt::pinMarkerImage("fork.knife", false, true, false).deviceIndependentSize(),
            QSizeF(65, 65));
    }

    void unknownSymbolDrawsNothing()
    {
        // The symbol sits at (x0 + 0.5 s, y0 + 0.4 s) = (27, 22.8) of a 54-point pin (s = 44).
        const QPointF symbolCentre(27, 5 + 0.4 * 44);
        const QImage &known = MarkerArt::pinMarkerImage("fork.knife", false, false, false);
        const QImage &unknown = MarkerArt::pinMarkerImage("no.such.symbol", false, false, false);
        // The known symbol is the control: it shows that this spot does hold white pixels, so a
        // count of zero for the unknown one means that the symbol is absent.
        QVERIFY(whitishPixels(known, symbolCentre, 10) > 10);
        QCOMPARE(whitishPixels(unknown, symbolCentre, 10), 0); // not the table's fallback circle
        QCOMPARE(unknown, MarkerArt::pinMarkerImage("another.unknown", false, false, false));
    }

    void rightFootSitsInTheRightPart()
    {
        const qreal s = 20;
        for (bool left : { true, false }) {
            const QImage &image = MarkerArt::footstepMarkerImage(left, Qt::black, s);
            QCOMPARE(image.width(), int(s * kScale));
            // The starting values lie outside the image on either side, so the first drawn pixel
            // replaces both.
            int minX = image.width(), maxX = -1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qAlpha(image.pixel(x, y)) > 0) {
                        minX = std::min(minX, x);
                        maxX = std::max(maxX, x);
                    }
                }
            }
            if (left) {
                // The image is 40 pixels wide. The left foot may reach column 22 (0.55 * 40 + 1 is
                // 23, not included), and the right foot may start at column 17 (0.45 * 40 - 1).
                // The two may share the narrow band in the middle.
                QVERIFY(maxX < 0.55 * s * kScale + 1);
            } else {
                QVERIFY2(minX >= 0.45 * s * kScale - 1, qPrintable(QString::number(minX)));
                QVERIFY(maxX <= s * kScale);
            }
        }
    }

    void shortFriendNameIsFortyWide()
    {
        const QImage &image = MarkerArt::friendNameMarkerImage("Al", false);
        // A name as short as this gets a width of 40 points, 80 pixels; the longer name below has
        // to widen the image.
        QCOMPARE(image.width(), int(40 * kScale));
        QCOMPARE(image.height(), int(52 * kScale));
        QVERIFY(MarkerArt::friendNameMarkerImage("Bartholomew Quill", true).width() > 40 * kScale);
    }

    void transitionBadges()
    {
        // With no level text and no lift symbol, the badge is a square of 24 points even though a
        // direction is given.
        QCOMPARE(MarkerArt::transitionMarkerImage(false, true, "", false, false).size(), QSize(48, 48));
        const QImage &plain = MarkerArt::transitionMarkerImage(false, std::nullopt, "2", false, false);
        const QImage &up = MarkerArt::transitionMarkerImage(false, true, "2", false, false);
        QCOMPARE(plain.height(), 48);
        // The level text makes the badge wider but leaves its height at 48 pixels.
        QVERIFY(plain.width() > 48);
        QVERIFY(up.width() > plain.width()); // the arrow and its space come first
        // A lift badge shows its symbol in the left square.
        QVERIFY(whitishPixels(
                    MarkerArt::transitionMarkerImage(true, std::nullopt, "", false, false), { 12, 12 }, 8)
            > 0);
    }
};

// Names and counts are drawn as text, and fonts need a GUI application, which the guiless variant
// does not create.
QTEST_MAIN(TestMarkerArt)
#include "tst_markerart.moc"
