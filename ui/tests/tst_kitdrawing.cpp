// SPDX-License-Identifier: MIT
// Grain, marker geometry, dish symbols, confetti kinematics and the small formulas of the kit.
#include "ui/confetticanvas.h"
#include "ui/dishsymbols.h"
#include "ui/kitmath.h"
#include "ui/markerdrawing.h"
#include "ui/markerimagecache.h"
#include "ui/parchmentgrain.h"
#include "ui/quillstroke.h"
#include "ui/splitmix64.h"

#include <QPainter>
#include <QtTest>

using namespace qvn;

namespace {

// Gives the bounding box of each subpath in the order it was added, so a test can check the
// ellipses of a path one by one.
QList<QRectF> ellipses(const QPainterPath &path)
{
    QList<QRectF> out;
    for (const QPolygonF &polygon : path.toSubpathPolygons())
        out.append(polygon.boundingRect());
    return out;
}

// Compares position and size, each to within `eps`. A NaN in either rectangle makes the result
// false, because comparisons with NaN fail.
bool near(const QRectF &a, const QRectF &b, qreal eps = 1e-6)
{
    return qAbs(a.x() - b.x()) < eps && qAbs(a.y() - b.y()) < eps && qAbs(a.width() - b.width()) < eps
        && qAbs(a.height() - b.height()) < eps;
}

// The fill is needed because a new QImage holds uninitialised memory, and stray pixels would count
// as painted in `paintedBounds`.
QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Any alpha above 0 counts, so faint antialiased edges widen the result by up to a pixel. An
// untouched image gives an empty rectangle, because the union starts from a null one.
QRect paintedBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

// Qt Test runs the private slots in the order of declaration, and a slot ending in `_data`
// supplies the rows for the slot it is named after. The tests share no state of their own except
// the process-wide marker cache.
class TestKitDrawing : public QObject
{
    Q_OBJECT

private slots:
    void splitMixMatchesTheReference()
    {
        // First outputs of the reference generator for seed 0.
        SplitMix64 zero(0);
        QCOMPARE(zero.next(), 0xE220A8397B1DCDAFULL);
        QCOMPARE(zero.next(), 0x6E789E6AA1B965F4ULL);
        QCOMPARE(zero.next(), 0x06C45D188009454FULL);
        SplitMix64 a(42), b(42);
        for (int i = 0; i < 100; ++i) {
            const double u = a.uniform();
            QVERIFY(u >= 0 && u < 1);
            // The second generator, with the same seed, shows that one `uniform()` uses exactly
            // one `next()`. The top 53 bits are scaled by 2^-53, so the largest result is 1 -
            // 2^-53 and 1 itself is never reached.
            QCOMPARE(double(b.next() >> 11) * 0x1.0p-53, u);
        }
    }

    void grainCount_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<int>("count");
        // One speck per 900 square units, rounded down: 30 x 30 gives 1, 29 x 30 = 870 gives 0,
        // and 393 x 852 = 334836 gives 372.
        QTest::newRow("30 x 30") << 30.0 << 30.0 << 1;
        QTest::newRow("29 x 30") << 29.0 << 30.0 << 0;
        QTest::newRow("phone") << 393.0 << 852.0 << 372;
        QTest::newRow("no width") << 0.0 << 852.0 << 0;
        // Two negative sides multiply to +900, which would count as one speck if only the area
        // were checked.
        QTest::newRow("negative") << -30.0 << -30.0 << 0;
        // NaN passes a test such as `w <= 0`, and turning it into an int is undefined, so it needs
        // its own row.
        QTest::newRow("not a number") << qQNaN() << 30.0 << 0;
    }

    void grainCount()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(int, count);
        QCOMPARE(ParchmentGrain::speckCount(w, h), count);
        // The list must agree with the count in every row, including the ones that give 0.
        QCOMPARE(ParchmentGrain::specks(w, h).size(), count);
    }

    void grainIsDeterministic()
    {
        const auto first = ParchmentGrain::specks(393, 852);
        const auto second = ParchmentGrain::specks(393, 852);
        QCOMPARE(first.size(), second.size());
        for (qsizetype i = 0; i < first.size(); ++i) {
            QCOMPARE(first[i].rect, second[i].rect);
            QCOMPARE(first[i].opacity, second[i].opacity);
            // The upper bounds are exclusive because `uniform()` stays below 1: 0.4 + 1.2u is
            // under 1.6 and 0.03 + 0.06u is under 0.09.
            QVERIFY(first[i].rect.width() >= 0.4 && first[i].rect.width() < 1.6);
            QVERIFY(first[i].opacity >= 0.03 && first[i].opacity < 0.09);
            QVERIFY(first[i].rect.x() >= 0 && first[i].rect.x() < 393);
        }
        // Four draws per speck in the order x, y, d, a from seed 42.
        SplitMix64 rng(42);
        // The declarators are evaluated from left to right, so these lines fix the order of the
        // draws. Drawing d before y, say, would move every speck. The point (x, y) is the top left
        // corner of the speck, not its middle.
        const double x = 393 * rng.uniform(), y = 852 * rng.uniform();
        const double d = 0.4 + 1.2 * rng.uniform(), a = 0.03 + 0.06 * rng.uniform();
        QCOMPARE(first[0].rect, QRectF(x, y, d, d));
        QCOMPARE(first[0].opacity, a);

        // Same size, same image; `dark` changes the colour only.
        QImage light1 = blank(120, 90), light2 = blank(120, 90), dark = blank(120, 90);
        for (auto [image, isDark] : { std::pair { &light1, false }, { &light2, false }, { &dark, true } }) {
            // The painter is destroyed at the end of each turn, so all three images are finished
            // before they are compared.
            QPainter p(image);
            ParchmentGrain::paintGrain(p, 120, 90, isDark);
        }
        QCOMPARE(light1, light2);
        int painted = 0;
        for (int yy = 0; yy < 90; ++yy) {
            for (int xx = 0; xx < 120; ++xx) {
                const QRgb l = light1.pixel(xx, yy), k = dark.pixel(xx, yy);
                // Equal alpha at each pixel shows that neither the positions nor the opacities
                // depend on the dark flag.
                QCOMPARE(qAlpha(l), qAlpha(k));
                if (qAlpha(l) > 0) {
                    ++painted;
                    QVERIFY(qRed(k) >= qRed(l)); // white against #5A3418
                }
            }
        }
        QVERIFY(painted > 0);
        QCOMPARE(ParchmentGrain::speckColor(false), QColor(0x5A, 0x34, 0x18));
        QCOMPARE(ParchmentGrain::speckColor(true), QColor(Qt::white));
    }

    void footprintGeometry()
    {
        const auto parts = ellipses(MarkerDrawing::footprintPath(QRectF(0, 0, 10, 20)));
        // In a 10 x 20 box the upper ellipse is inset by 10 % and takes 58 % of the height (11.6).
        // The lower one is inset by 20 %, starts at 66 % (13.2) and ends at the bottom edge,
        // leaving a gap of 1.6 between them.
        QCOMPARE(parts.size(), 2);
        QVERIFY(near(parts[0], QRectF(1, 0, 8, 11.6)));
        QVERIFY(near(parts[1], QRectF(2, 13.2, 6, 6.8)));
        const auto moved = ellipses(MarkerDrawing::footprintPath(QRectF(5, 7, 10, 20)));
        // An offset box moves the shape by (5, 7) and leaves its size alone.
        QVERIFY(near(moved[0], QRectF(6, 7, 8, 11.6)));
    }

    void footstepFillsItsSide()
    {
        // s = 20: a right print in (9, 0, 11, 20), a left one in (0, 0, 11, 20).
        for (bool left : { true, false }) {
            QImage image = blank(20, 20);
            QPainter p(&image);
            MarkerDrawing::drawFootstepMark(p, left, Qt::black, QRectF(0, 0, 11, 20), 20);
            p.end();
            const QRect bounds = paintedBounds(image);
            // The wider ellipse is inset by 10 % of 11, so the left print spans x 1.1 to 9.9 and
            // touches pixels 1 to 9. The right print starts 9 further on, at 10.1 to 18.9, and
            // touches pixels 10 to 18.
            const QRect expected = left ? QRect(1, 0, 9, 20) : QRect(10, 0, 9, 20);
            // The painted area may stick out by one pixel to the left and right but not above or
            // below, and it must cover the expected area less one pixel on each side. That allows
            // for antialiasing and still catches a print on the wrong side.
            QVERIFY2(expected.adjusted(-1, 0, 1, 0).contains(bounds)
                    && bounds.contains(expected.adjusted(1, 1, -1, -1)),
                qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                               .arg(bounds.x())
                               .arg(bounds.y())
                               .arg(bounds.width())
                               .arg(bounds.height())));
        }
    }

    void bannerGeometry()
    {
        // A name 18 wide: B = 40, W = 40, R = (6, 28, 28, 20); tails at x 0 and 40.
        QCOMPARE(MarkerDrawing::ribbonRect(40, 40), QRectF(6, 28, 28, 20));
        const QRectF ribbon = MarkerDrawing::ribbonPath(40, 40).boundingRect();
        QVERIFY(qAbs(ribbon.left() - 0) < 1e-9 && qAbs(ribbon.right() - 40) < 1e-9);
        // The outline rises 2 above the ribbon rectangle, from 28 to 26, and this edge gets a
        // looser tolerance than the others.
        QVERIFY(qAbs(ribbon.top() - 26) < 0.01 && qAbs(ribbon.bottom() - 48) < 1e-9);
        // The name is centred across the banner: (40 - 18) / 2 = 11.
        QCOMPARE(MarkerDrawing::namePosition(40, 40, 18, 16), QPointF(11, 28));
        // A long name widens everything; the prints stay 9 left and 2 right of the middle.
        const qreal B = 200 + 22, W = std::max<qreal>(40, B);
        QCOMPARE(MarkerDrawing::ribbonRect(W, B), QRectF(6, 28, B - 12, 20));
        const QRectF wide = MarkerDrawing::ribbonPath(W, B).boundingRect();
        QVERIFY(qAbs(wide.left()) < 1e-9 && qAbs(wide.right() - W) < 1e-9);
        QImage image = blank(int(W), 52);
        QPainter p(&image);
        MarkerDrawing::drawFriendBanner(p, Qt::black, Qt::white, QString(), QFont(), Qt::black, W, 52, 12, 0,
            10); // ribbon only B - 12 = 0 wide
        p.end();
        // Only the 25 rows above the ribbon are measured, so the box holds the prints alone.
        const QRect prints = paintedBounds(image.copy(0, 0, int(W), 25));
        // Each print is 7 wide with a 10 % inset, so its ink runs from 0.7 to 6.3. With W = 222
        // the left print's ink starts at 111 - 9 + 0.7 = 102.7 and the right one's ends at 111 + 2
        // + 6.3 = 119.3.
        QVERIFY(qAbs(prints.left() - (W / 2 - 9 + 0.7)) <= 1.5);
        // `QRect::right()` is the last pixel inside the rectangle, so 1 is added to get the edge.
        QVERIFY(qAbs(prints.right() + 1 - (W / 2 + 2 + 6.3)) <= 1.5);
        // A banner width below 12 draws the prints and nothing of a ribbon.
        QImage narrow = blank(40, 52);
        QPainter q(&narrow);
        MarkerDrawing::drawFriendBanner(
            q, Qt::black, Qt::white, QStringLiteral("x"), QFont(), Qt::black, 40, 52, 4, 0, 10);
        q.end();
        // A banner width of 4 would make the ribbon -8 wide. Nothing may be painted from row 26
        // down, where a ribbon's outline begins.
        QVERIFY(paintedBounds(narrow).bottom() < 26);
    }

    void cacheKeepsImages()
    {
        MarkerImageCache &cache = MarkerImageCache::shared();
        QVERIFY(&cache == &MarkerImageCache::shared());
        QVERIFY(cache.find(QStringLiteral("absent")) == nullptr);
        // Callers may hold on to the returned reference, so the entry must keep its address while
        // the cache grows. A container that moves its elements on growth would fail the pointer
        // comparison below.
        const QImage &stored = cache.insert(QStringLiteral("a"), blank(4, 4));
        for (int i = 0; i < 500; ++i) // many later entries move nothing
            cache.insert(QStringLiteral("k%1").arg(i), blank(2, 2));
        QCOMPARE(cache.find(QStringLiteral("a")), &stored);
        QCOMPARE(cache.find(QStringLiteral("a"))->cacheKey(), stored.cacheKey());
        // The test's own entries are 1 + 500. The cache is shared by the whole process, so more
        // may be there, and the check is a lower bound.
        QVERIFY(cache.size() >= 501);
    }

    void dishSymbol_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("symbol");
        // Both this name and the next match two rules, so the rows pin the order in which the
        // rules are tried: fish wins over curry, and rice over cake.
        QTest::newRow("fish before curry") << "Fish Curry"
                                           << ""
                                           << "fish.fill";
        QTest::newRow("rice before cake") << "Rice Cake"
                                          << ""
                                          << "flame.fill";
        QTest::newRow("inside words: burger") << "Cheeseburger"
                                              << ""
                                              << "takeoutbag.and.cup.and.straw.fill";
        QTest::newRow("inside words: cake") << "Pancakes"
                                            << ""
                                            << "birthday.cake.fill";
        // A compound that holds both "reis" and "nudeln" gets the same symbol as the rice row.
        QTest::newRow("Reisnudeln") << "Reisnudeln"
                                    << ""
                                    << "flame.fill";
        // The name is matched in any case, as "LACHS" shows below, but the key is taken as given.
        // "Pizza" therefore finds nothing, while "pizza" in the next row does.
        QTest::newRow("capital key not lowered") << "Tagesgericht"
                                                 << "Pizza"
                                                 << "fork.knife";
        QTest::newRow("lower-case key") << "Tagesgericht"
                                        << "pizza"
                                        << "triangle.fill";
        QTest::newRow("salat") << "Bunter Salat"
                               << ""
                               << "leaf.fill";
        QTest::newRow("suppe") << "Kürbissuppe"
                               << ""
                               << "mug.fill";
        QTest::newRow("lachs") << "LACHS"
                               << ""
                               << "fish.fill";
        QTest::newRow("spaghetti") << "Spaghetti"
                                   << ""
                                   << "fork.knife.circle.fill";
        QTest::newRow("kuchen") << "Apfelkuchen"
                                << ""
                                << "birthday.cake.fill";
        QTest::newRow("nothing") << "Tofu"
                                 << ""
                                 << "fork.knife";
        QTest::newRow("empty") << ""
                               << ""
                               << "fork.knife";
        // Joined without a space, "piz" and "za" would make "pizza" and wrongly match.
        QTest::newRow("key and name join with a space") << "za"
                                                        << "piz"
                                                        << "fork.knife";
    }

    void dishSymbol()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(QString, symbol);
        QCOMPARE(DishSymbols::dishSymbol(name, key), symbol);
    }

    void confettiPieces()
    {
        QRandomGenerator random(7);
        // A count of 0 or less gives an empty list.
        QVERIFY(ConfettiCanvas::makePieces(0, random).isEmpty());
        QVERIFY(ConfettiCanvas::makePieces(-3, random).isEmpty());
        const auto pieces = ConfettiCanvas::makePieces(90, random);
        QCOMPARE(pieces.size(), 90);
        int discs = 0;
        for (int i = 0; i < 90; ++i) {
            const auto &p = pieces[i];
            // The colour and the shape follow from the index, not from the random generator: five
            // colours in turn, and a disc for every third piece from 0 on, which makes 90 / 3 = 30
            // discs.
            QCOMPARE(p.colorSlot, i % 5);
            QCOMPARE(p.isCircle, i % 3 == 0);
            discs += p.isCircle;
            QVERIFY(p.x >= 0.2 && p.x <= 0.8);
            QVERIFY(p.vx >= -0.45 && p.vx <= 0.45);
            QVERIFY(p.vy >= 0.9 && p.vy <= 1.6);
            QVERIFY(p.spin >= -6 && p.spin <= 6);
            QVERIFY(p.size >= 6 && p.size <= 11);
        }
        QCOMPARE(discs, 30);
        QCOMPARE(ConfettiCanvas::slotColor(2), QColor(0xFD, 0xE2, 0x93));
        QCOMPARE(ConfettiCanvas::slotColor(4), QColor(0x70, 0xA0, 0xB5));
    }

    void confettiKinematics()
    {
        const ConfettiCanvas::Piece piece { 0.5, 0.2, 1.1, 3, 8, 0, false };
        // The values are x, vx, vy, spin, size, colour slot and disc flag. Positions and speeds
        // are fractions of the canvas size, so the same piece works on any canvas.
        const QSizeF size(400, 800);
        const auto start = ConfettiCanvas::frame(piece, 0, 2.4, size);
        // Checked before use because a frame outside the burst is empty, and reading through it
        // would be invalid.
        QVERIFY(start);
        // Pieces start at 55 % of the height: 0.55 x 800 = 440, with x at 0.5 x 400 = 200.
        QCOMPARE(start->origin, QPointF(200, 440));
        QCOMPARE(start->opacity, 1.0);
        // The shape is relative to the origin, so that a piece turns about it. A strip is half as
        // high as it is wide.
        QCOMPARE(start->shape, QRectF(-4, -2, 8, 4));
        // Half-way: opacity 0.5; X moves 0.5 vx widths a second; spin x t.
        const auto half = ConfettiCanvas::frame(piece, 1.2, 2.4, size);
        QCOMPARE(half->opacity, 0.5);
        // Sideways movement runs at half of vx: 400 x (0.5 + 0.5 x 0.2 x 1.2) = 248.
        QCOMPARE(half->origin.x(), 400 * (0.5 + 0.5 * 0.2 * 1.2));
        QCOMPARE(half->angle, 3.6);
        // Highest point after vy / 2.2 s.
        const double apex = 1.1 / 2.2;
        const double yApex = ConfettiCanvas::frame(piece, apex, 2.4, size)->origin.y();
        QVERIFY(yApex < ConfettiCanvas::frame(piece, apex - 0.02, 2.4, size)->origin.y());
        QVERIFY(yApex < ConfettiCanvas::frame(piece, apex + 0.02, 2.4, size)->origin.y());
        QCOMPARE(yApex, 0.55 * 800 - 0.5 * 800 * (1.1 * apex - 1.1 * apex * apex));
        // Over at the duration, and never for a duration of 0 or less.
        QVERIFY(!ConfettiCanvas::frame(piece, 2.4, 2.4, size));
        QVERIFY(!ConfettiCanvas::frame(piece, 5, 2.4, size));
        QVERIFY(!ConfettiCanvas::frame(piece, 0, 0, size));
        QVERIFY(!ConfettiCanvas::frame(piece, 0, -1, size));
        // NaN is neither below 0 nor at or above the duration, so plain range checks would let it
        // through.
        QVERIFY(!ConfettiCanvas::frame(piece, qQNaN(), 2.4, size));
        const ConfettiCanvas::Piece disc { 0.5, 0, 1, 0, 10, 0, true };
        // A disc keeps the strip's top left corner but is as high as it is wide, so its middle
        // lies 2.5 below the origin and it swings as it turns.
        QCOMPARE(ConfettiCanvas::frame(disc, 0, 1, size)->shape, QRectF(-5, -2.5, 10, 10));
    }

    void confettiDrawsOnlyDuringTheBurst()
    {
        QRandomGenerator random(3);
        const auto pieces = ConfettiCanvas::makePieces(90, random);
        // One moment within the burst, then exactly at its end, after it, and with no duration at
        // all. Only the first may leave any pixel painted.
        for (auto [t, duration, drawn] : { std::tuple { 0.1, 2.4, true }, { 2.4, 2.4, false },
                 { 3.0, 2.4, false }, { 0.0, 0.0, false } }) {
            QImage image = blank(200, 300);
            QPainter p(&image);
            ConfettiCanvas::paintFrame(p, pieces, t, duration, QSizeF(200, 300));
            p.end();
            QCOMPARE(!paintedBounds(image).isEmpty(), drawn);
        }
    }

    void kitMath()
    {
        QCOMPARE(KitMath::livePulseScale(0), 1.0);
        QCOMPARE(KitMath::livePulseOpacity(0), 0.5);
        // The phase is eased out over 1.8 s: half-way it is 1 - 0.5² = 0.75, not 0.5. The scale is
        // then 1 + 1.8 x 0.75 = 2.35 and the opacity 0.5 x 0.25 = 0.125.
        QCOMPARE(KitMath::livePulsePhase(0.9), 0.75);
        // 1800.9 s is 1000 whole periods and a half. The tolerance covers the rounding lost by
        // reducing such a large time.
        QVERIFY(qAbs(KitMath::livePulseScale(1800.9) - 2.35) < 1e-6); // the phase repeats
        QCOMPARE(KitMath::livePulseOpacity(0.9), 0.125);
        QVERIFY(KitMath::livePulseScale(1.7999) > 2.79);
        // The radius is the diagonal plus a tenth: 500 x 1.1 = 550. The diameter grows as 2 x 550
        // x progress + 1, which gives 23 at 0.02 and 1101 at 1.
        QCOMPARE(KitMath::inkRevealRadius(300, 400), 550.0);
        QVERIFY(qAbs(KitMath::inkRevealDiameter(300, 400, 0.02) - 23) < 1e-9);
        QCOMPARE(KitMath::inkRevealDiameter(300, 400, 1), 1101.0);
        // An empty area still gets a radius of 1, not 0.
        QCOMPARE(KitMath::inkRevealEndRadius(0, 0, 0), 1.0);
        QCOMPARE(KitMath::blotFrame(4), QSizeF(46, 42));
        QCOMPARE(KitMath::blotDiameter(4), 42.0);
        QCOMPARE(KitMath::blotOffset(4), QPointF(-4, -10));
        QCOMPARE(KitMath::blotOffset(2), QPointF(-11, 4));
        // An index without a blot gives the default, invalid size.
        QCOMPARE(KitMath::blotFrame(7), QSizeF());
        // With the flag set the value rests at 0.5 whatever the time.
        QCOMPARE(KitMath::breath(123, true), 0.5);
        QCOMPARE(KitMath::breath(1.5, false), 1.0);
        // Neighbouring indices are a third of a cycle apart, and 0.81667 - 0.48333 shows that the
        // flag keeps this spacing.
        QVERIFY(qAbs(KitMath::snoreProgress(0, 1, true) - 0.48333) < 1e-4);
        QVERIFY(qAbs(KitMath::snoreProgress(0, 2, true) - 0.81667) < 1e-4);
        QCOMPARE(KitMath::snoreOpacity(0.3, true), 0.8);
        QVERIFY(qAbs(KitMath::snoreProgress(3.6, 0, false)) < 1e-12);
        QCOMPARE(KitMath::snoreOffset(0.5).y(), -13.0);
        QCOMPARE(KitMath::brightness(QColor(100, 100, 100), -0.06),
            QColor::fromRgbF(100 / 255.f - 0.06f, 100 / 255.f - 0.06f, 100 / 255.f - 0.06f));
        // 5 / 255 - 0.1 is negative, so the channel must stop at 0.
        QCOMPARE(KitMath::brightness(QColor(5, 250, 0), -0.1).red(), 0);
    }

    void quillStrokeGeometry()
    {
        const QPainterPath p = QuillStroke::path(QRectF(0, 0, 100, 10));
        // A path of one move and one cubic curve has four elements: the start, two control points
        // and the end. As fractions of the rectangle they are (0, 0.6), (0.3, 0), (0.7, 1) and (1,
        // 0.4).
        QCOMPARE(p.elementCount(), 4);
        QCOMPARE(QPointF(p.elementAt(0)), QPointF(0, 6));
        QCOMPARE(QPointF(p.elementAt(1)), QPointF(30, 0));
        QCOMPARE(QPointF(p.elementAt(2)), QPointF(70, 10));
        QCOMPARE(QPointF(p.elementAt(3)), QPointF(100, 4));
    }
};

// Creates the application object before the tests run, which the fonts and the text drawing need.
QTEST_MAIN(TestKitDrawing)
#include "tst_kitdrawing.moc"
