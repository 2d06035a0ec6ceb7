// SPDX-License-Identifier: MIT
// The avatar drawing: golden images of the presets, the fallback, a dark and a parchment
// figure, the initial and the badge; one vector picture at every size; the initial's letter.
#include "goldenimage.h"
#include "profile/avatarpainter.h"
#include "ui/appfonts.h"

#include <QPainter>
#include <QtTest>

using namespace qvn;

namespace {

// Renders avatars into memory and checks them against stored images, against each other at
// different sizes, and against expected sizes, rules and letters. A small helper turns a figure
// spec and theme flags into a picture, another paints that picture on a transparent canvas, and
// the result goes to the golden comparison or the pixel difference. The bundled fonts must be
// registered before the first drawing, since an initial is drawn as text. The rules for letter,
// ring and badge are checked without painting.
QImage draw(const AvatarPicture &picture, qreal size, qreal margin = 0)
{
    // Rounding up keeps a fractional size from being cut off. The margin adds room only at the
    // right and bottom, because the avatar itself is painted from (0, 0).
    QImage image(QSize(int(std::ceil(size + margin)), int(std::ceil(size + margin))),
        QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the clear has to come before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    AvatarPainter::paint(p, QRectF(0, 0, size, size), picture);
    return image;
}

AvatarPicture figure(const AvatarSpec &spec, bool dark = false, bool parchment = false)
{
    AvatarPicture picture;
    picture.figure = spec;
    picture.colors = AvatarColors::resolve(dark, parchment);
    return picture;
}

// Mean difference of all channels, 0–255.
double meanDifference(const QImage &a, const QImage &b)
{
    // Both images must have the same size: the loops run over the first one's rows and columns and
    // read the second at the same place.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q))
                + qAbs(qAlpha(p) - qAlpha(q));
        }
    }
    // Divides by four channels per pixel, so images that differ by 8 in one channel everywhere
    // give 2.
    return sum / (4.0 * x.width() * x.height());
}

} // namespace

class TestAvatarPainter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppFonts::registerBundledFonts()); }

    void presets()
    {
        for (const AvatarPreset &preset : AvatarSpec::presets())
            QVERIFY(test::compareWithGolden(
                draw(figure(preset.spec), 132), QStringLiteral("preset-") + preset.id));
        QVERIFY(test::compareWithGolden(draw(figure(AvatarSpec::fallback), 132), QStringLiteral("fallback")));
    }

    void themes()
    {
        const AvatarSpec jo = *AvatarSpec::preset(QStringLiteral("jo"));
        QVERIFY(test::compareWithGolden(draw(figure(jo, true), 132), QStringLiteral("jo-dark")));
        QVERIFY(test::compareWithGolden(draw(figure(jo, false, true), 132), QStringLiteral("jo-parchment")));
    }

    void initialAndBadge()
    {
        // No figure is set here, so the drawing falls back to the letter taken from the name.
        AvatarPicture initials;
        initials.name = QStringLiteral("émile");
        initials.colors = AvatarColors::resolve(false, false);
        QVERIFY(test::compareWithGolden(draw(initials, 72), QStringLiteral("initials-emile")));
        AvatarPicture badged = figure(*AvatarSpec::preset(QStringLiteral("max")));
        badged.badge = AvatarPose::eating;
        badged.ring = QColor(0x337691);
        // The badge reaches past the avatar's bottom right corner, hence the margin of 2. 32 is
        // also the size at which showsBadge still says yes while 31.5 gives no.
        QVERIFY(test::compareWithGolden(draw(badged, 32, 2), QStringLiteral("badge-32")));
    }

    // One picture at every size: a figure drawn large and scaled down is the one drawn small.
    void sameAtEverySize()
    {
        for (const AvatarPreset &preset : AvatarSpec::presets()) {
            const QImage large = draw(figure(preset.spec), 264);
            for (int size : { 24, 40, 68, 132 }) {
                const QImage scaled
                    = large.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                const double diff = meanDifference(scaled, draw(figure(preset.spec), size));
                // The limit of 4 out of 255 leaves room for smoothing differences between scaling
                // and direct drawing, but not for a shifted or differently proportioned figure.
                QVERIFY2(
                    diff < 4, qPrintable(QStringLiteral("%1 at %2: %3").arg(preset.id).arg(size).arg(diff)));
            }
        }
    }

    void initial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("accented lower case") << QStringLiteral("émile") << QStringLiteral("É");
        // The letter is a base character plus a combining mark, two code points that must stay
        // together and be upper-cased as one.
        QTest::newRow("decomposed accent stays whole")
            << QStringLiteral("e\u0301mile") << QStringLiteral("E\u0301");
        QTest::newRow("plain") << QStringLiteral("Ada Lovelace") << QStringLiteral("A");
        // This character takes two UTF-16 units, so cutting after the first QChar would leave half
        // of it.
        QTest::newRow("emoji") << QStringLiteral("\U0001F600 smile") << QStringLiteral("\U0001F600");
        QTest::newRow("empty") << QString() << QString();
    }
    void initial()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(AvatarPainter::initial(name), letter);
    }

    void ringAndBadgeRules()
    {
        QCOMPARE(AvatarPainter::ringWidth(20), 2.0);
        // 6 % of 33.3 is 1.998, just under the minimum of 2, while 72 gives 4.32 and follows the
        // percentage.
        QCOMPARE(AvatarPainter::ringWidth(33.3), 2.0);
        QCOMPARE(AvatarPainter::ringWidth(72), 0.06 * 72);
        QVERIFY(AvatarPainter::showsBadge(true, AvatarPose::eating, 32));
        QVERIFY(!AvatarPainter::showsBadge(true, AvatarPose::eating, 31.5));
        QVERIFY(!AvatarPainter::showsBadge(false, AvatarPose::eating, 72));
        QVERIFY(!AvatarPainter::showsBadge(true, AvatarPose::idle, 72));
        // The badge's side is 36 % of the avatar's: 0.36 × 32 = 11.52.
        QCOMPARE(AvatarPainter::badgeRect(QRectF(0, 0, 32, 32)).size(), QSizeF(11.52, 11.52));
        QCOMPARE(AvatarPainter::badgeRect(QRectF(0, 0, 100, 100)).bottomRight(), QPointF(104, 104));
    }
};

QTEST_MAIN(TestAvatarPainter)
#include "tst_avatarpainter.moc"
