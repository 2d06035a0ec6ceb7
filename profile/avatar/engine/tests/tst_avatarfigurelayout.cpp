// SPDX-License-Identifier: MIT
// The figure as plain shapes, and the friend pin's geometry and cache key.
#include "profile/avatar/engine/avatarfigurelayout.h"

#include <QJsonDocument>
#include <QtTest>

using namespace qvn;

namespace {

// Checks the figure's shapes, the pin's geometry and the pin's cache key against numbers worked
// out by hand. The figure tests mostly lay out a spec in a square of side 100, so that coordinates
// read as percentages, and then find the parts by fill colour or by their place in the drawing
// order. One test compares side 100 with side 1 to show that the layout only scales. The pin tests
// use a 40 point avatar for the geometry and compare whole key texts for the cache.
constexpr quint32 kOpaque = 0xFF000000;
using Kind = AvatarShape::Kind;

// A figure with one field changed; the rest draw nothing optional (no hair, no accessory).
AvatarSpec bare()
{
    // Position 0 in each palette gives skin 0xF6D7C3 and outfit 0x337691, the fills that the tests
    // below search for.
    return AvatarSpec { 0, 0, 0, 0, 0, 0 };
}

// Matches the full ARGB value and keeps the drawing order, so index 0 is the part drawn first. It
// tells parts apart only while their colours differ: 0x337691, for example, is both hair position
// 5 and outfit position 0.
QList<AvatarShape> withFill(const QList<AvatarShape> &shapes, quint32 fill)
{
    QList<AvatarShape> out;
    for (const auto &shape : shapes) {
        if (shape.fill == fill)
            out << shape;
    }
    return out;
}

// Uses an absolute tolerance, which also works where a coordinate is 0. It absorbs the rounding in
// expressions such as 50 - 0.53 * W, which need not match the layout's own arithmetic to the last
// bit.
bool nearlyEqual(const QRectF &a, const QRectF &b)
{
    return qAbs(a.x() - b.x()) < 1e-9 && qAbs(a.y() - b.y()) < 1e-9 && qAbs(a.width() - b.width()) < 1e-9
        && qAbs(a.height() - b.height()) < 1e-9;
}

} // namespace

class TestAvatarFigureLayout : public QObject
{
    Q_OBJECT

private slots:
    // At s = 100 the head is W = 36 wide, 1.08 W high, 6 above the centre; two eyes 3.5 across,
    // 0.24 W apart, 6.5 above the centre.
    void headAndEyes()
    {
        const auto shapes = AvatarFigureLayout::shapes(bare(), 100);
        const auto skin = withFill(shapes, kOpaque | 0xF6D7C3);
        QCOMPARE(skin.size(), 2); // neck, head
        // The neck is drawn before the head and is centred on x = 50, from 44 to 56.
        QVERIFY(nearlyEqual(skin[0].rect, QRectF(44, 57, 12, 10)));
        QCOMPARE(skin[1].kind, Kind::ellipse);
        // Half the head's height of 38.88 is 19.44, so with its centre at y = 44 the head starts
        // at 24.56.
        QVERIFY(nearlyEqual(skin[1].rect, QRectF(32, 50 - 6 - 19.44, 36, 38.88)));
        // The eyes are translucent black with alpha 0xCC, or 80 %, so this fill does not depend on
        // a palette.
        const auto eyes = withFill(shapes, 0xCC000000);
        QCOMPARE(eyes.size(), 2);
        // The gap of 0.24 W is 8.64, half of it on each side of x = 50. The left eye therefore
        // ends at 45.68 and the right one starts at 54.32.
        QVERIFY(nearlyEqual(eyes[0].rect, QRectF(50 - 4.32 - 3.5, 43.5 - 1.75, 3.5, 3.5)));
        QVERIFY(nearlyEqual(eyes[1].rect, QRectF(50 + 4.32, 43.5 - 1.75, 3.5, 3.5)));
    }

    void hairStyles_data()
    {
        QTest::addColumn<qint64>("hair");
        QTest::addColumn<int>("hairShapes");
        QTest::addColumn<bool>("backPiece");
        QTest::newRow("0: none") << qint64(0) << 0 << false;
        QTest::newRow("1: cap") << qint64(1) << 1 << false;
        QTest::newRow("2: back piece and cap") << qint64(2) << 2 << true;
        QTest::newRow("3: bun and cap") << qint64(3) << 2 << false;
        QTest::newRow("4: seven curls") << qint64(4) << 7 << false;
        QTest::newRow("5: beanie") << qint64(5) << 1 << false; // the band is white
        // Styles do not wrap as palette positions do: 6 is not read as 0, and both 6 and -3 are
        // expected to draw the plain cap.
        QTest::newRow("6: cap") << qint64(6) << 1 << false;
        QTest::newRow("-3: cap") << qint64(-3) << 1 << false;
    }
    void hairStyles()
    {
        QFETCH(qint64, hair);
        QFETCH(int, hairShapes);
        QFETCH(bool, backPiece);
        AvatarSpec spec = bare();
        spec.hair = hair;
        // Hair position 1 is 0x5A3825, which differs from the skin and outfit fills of the bare
        // figure, so the count below takes in hair shapes only.
        spec.hairColor = 1;
        const auto shapes = AvatarFigureLayout::shapes(spec, 100);
        const auto hairs = withFill(shapes, kOpaque | 0x5A3825);
        QCOMPARE(hairs.size(), hairShapes);
        const qreal W = 36;
        if (backPiece) {
            // Behind the head: drawn before it.
            QVERIFY(nearlyEqual(hairs[0].rect, QRectF(50 - 0.59 * W, 48 - 0.625 * W, 1.18 * W, 1.25 * W)));
            // The skin-coloured shapes are the neck and then the head, so index 1 is the head. A
            // lower index in the list means drawn earlier and so covered by what follows.
            QVERIFY(shapes.indexOf(hairs[0]) < shapes.indexOf(withFill(shapes, kOpaque | 0xF6D7C3)[1]));
        }
        if (hair == 1 || hair == 6 || hair == -3 || hair == 2) {
            // The cap is the last hair shape; for style 2 the back piece comes before it. The
            // bun's cap is not measured here.
            const AvatarShape &cap = hairs.back();
            QVERIFY(
                nearlyEqual(cap.rect, QRectF(50 - 0.53 * W, 44 - 0.36 * W - 0.21 * W, 1.06 * W, 0.42 * W)));
            // 0.5 W and 0.08 W do not fit the cap's 0.42 W height: both shrink alike.
            QVERIFY(qAbs(cap.radius - 0.5 * W * 0.42 / 0.58) < 1e-9);
            // With W = 36 the wanted radii are 18 and 2.88, together 20.88, but the cap is only
            // 15.12 high. Scaled by 0.42 / 0.58 they become about 13.03 and 2.09, which add up to
            // that height.
            QVERIFY(qAbs(cap.bottomRadius - 0.08 * W * 0.42 / 0.58) < 1e-9);
        }
        if (hair == 4) {
            // i = 3 sits on top of the head; i = 0 and 6 at its sides.
            QCOMPARE(hairs[3].rect.center().x(), 50.0);
            // The top curl's centre is at 44 - 15.12 - 2.16 = 26.72. The outer two lie 16.56 to
            // either side of the middle, at x = 33.44 and 66.56.
            QVERIFY(qAbs(hairs[3].rect.center().y() - (44 - 0.42 * W - 0.06 * W)) < 1e-9);
            QVERIFY(qAbs(hairs[3].rect.width() - 0.38 * W) < 1e-9);
            QVERIFY(qAbs(hairs[0].rect.center().x() - (50 - 0.46 * W)) < 1e-9);
            QVERIFY(qAbs(hairs[6].rect.center().x() - (50 + 0.46 * W)) < 1e-9);
        }
    }

    void outfitsAndAccessories_data()
    {
        QTest::addColumn<AvatarSpec>("spec");
        QTest::addColumn<int>("shapes");
        // In a square of side 100 the percentage equals the width itself, so the test compares it
        // directly. The u suffix on the rows' values matters, since a row's type must match its
        // column's type exactly.
        QTest::addColumn<quint32>("bodyWidthPercent");
        // outfit, neck, head, two eyes, mouth = 6 for the plain figure
        QTest::newRow("T-shirt") << AvatarSpec { 0, 0, 0, 0, 0, 0 } << 6 << 62u;
        // An unknown outfit falls back to the plain one, with the same count and width as the row
        // above.
        QTest::newRow("outfit 4 draws the T-shirt") << AvatarSpec { 0, 0, 0, 4, 0, 0 } << 6 << 62u;
        QTest::newRow("hoodie: two drawstrings") << AvatarSpec { 0, 0, 0, 1, 0, 0 } << 8 << 66u;
        QTest::newRow("shirt: collar") << AvatarSpec { 0, 0, 0, 2, 0, 0 } << 7 << 60u;
        QTest::newRow("sweater: stripe") << AvatarSpec { 0, 0, 0, 3, 0, 0 } << 7 << 64u;
        QTest::newRow("glasses") << AvatarSpec { 0, 0, 0, 0, 0, 1 } << 8 << 62u;
        // The band and one cup for each side add three shapes to the plain six.
        QTest::newRow("headphones: band and cups") << AvatarSpec { 0, 0, 0, 0, 0, 2 } << 9 << 62u;
        QTest::newRow("earring") << AvatarSpec { 0, 0, 0, 0, 0, 3 } << 7 << 62u;
        QTest::newRow("accessory 9 draws nothing") << AvatarSpec { 0, 0, 0, 0, 0, 9 } << 6 << 62u;
    }
    void outfitsAndAccessories()
    {
        QFETCH(AvatarSpec, spec);
        QFETCH(int, shapes);
        QFETCH(quint32, bodyWidthPercent);
        const auto drawn = AvatarFigureLayout::shapes(spec, 100);
        QCOMPARE(drawn.size(), shapes);
        // The outfit is the first shape drawn, so the neck and head lie over it; this index breaks
        // if anything is drawn before the body.
        QCOMPARE(drawn[0].fill, kOpaque | 0x337691);
        QVERIFY(qAbs(drawn[0].rect.width() - bodyWidthPercent) < 1e-9);
        // The neck reaches down to y = 67, so it overlaps the body by one unit and leaves no gap.
        QVERIFY(qAbs(drawn[0].rect.top() - 66) < 1e-9);
        QCOMPARE(drawn[0].rect.bottom(), 100.0); // cut at the square's edge
    }

    void skinNinetyNine()
    {
        AvatarSpec spec = bare();
        // 99 % 6 is 3, the fourth skin colour 0xA8714A. Two matches are expected because neck and
        // head share the colour.
        spec.skin = 99;
        QCOMPARE(withFill(AvatarFigureLayout::shapes(spec, 40), kOpaque | 0xA8714A).size(), 2);
    }

    // One picture at every size: the layout at s = 100 is the one at s = 1 scaled.
    void proportional()
    {
        // Together the presets use hair styles 1 to 5 and all four outfits and accessories, so
        // nearly every optional part is scaled here.
        for (const auto &preset : AvatarSpec::presets()) {
            const auto big = AvatarFigureLayout::shapes(preset.spec, 100);
            const auto unit = AvatarFigureLayout::shapes(preset.spec, 1);
            // A failed QCOMPARE leaves the test function, so the loop below never indexes the
            // shorter list past its end.
            QCOMPARE(big.size(), unit.size());
            for (qsizetype i = 0; i < big.size(); ++i) {
                const QRectF scaled(unit[i].rect.topLeft() * 100, unit[i].rect.size() * 100);
                QVERIFY2(nearlyEqual(big[i].rect, scaled), qPrintable(preset.id));
                // Radii and stroke widths are lengths too and must grow with the square; a fixed
                // value would pass the rectangle check and fail here.
                QVERIFY(qAbs(big[i].radius - unit[i].radius * 100) < 1e-9);
                QVERIFY(qAbs(big[i].bottomRadius - unit[i].bottomRadius * 100) < 1e-9);
                QVERIFY(qAbs(big[i].strokeWidth - unit[i].strokeWidth * 100) < 1e-9);
            }
        }
    }

    void triangle()
    {
        // The triangle points down: both top corners, then the middle of the bottom edge, at (5,
        // 8) for a 10 by 8 rectangle.
        const auto corners = AvatarFigureLayout::triangle(QRectF(0, 0, 10, 8));
        QCOMPARE(corners[0], QPointF(0, 0));
        QCOMPARE(corners[1], QPointF(10, 0));
        QCOMPARE(corners[2], QPointF(5, 8));
    }

    void pinLayout_data()
    {
        QTest::addColumn<std::optional<qreal>>("label");
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<QRectF>("capsule");
        // The capsule is 10 wider than the label and centred: 20.3 gives 30.3, and (55 - 30.3) / 2
        // = 12.35.
        QTest::newRow("label") << std::optional<qreal>(20.3) << QSizeF(55, 80) << QRectF(12.35, 65, 30.3, 15);
        // A width of 0 is still a label and gets a capsule 10 wide; only an absent optional, as in
        // the last row, drops it.
        QTest::newRow("empty label") << std::optional<qreal>(0) << QSizeF(55, 80) << QRectF(22.5, 65, 10, 15);
        // The capsule's 80.2 does not fit the usual 55, so the canvas grows to 85 and leaves 2.4
        // on each side.
        QTest::newRow("long label") << std::optional<qreal>(70.2) << QSizeF(85, 80)
                                    << QRectF(2.4, 65, 80.2, 15);
        QTest::newRow("no label") << std::optional<qreal>() << QSizeF(55, 46) << QRectF();
    }
    void pinLayout()
    {
        QFETCH(std::optional<qreal>, label);
        QFETCH(QSizeF, canvas);
        QFETCH(QRectF, capsule);
        const AvatarPinLayout layout = AvatarFigureLayout::pinLayout(40, label);
        QCOMPARE(layout.canvas, canvas);
        QCOMPARE(layout.plate.size(), QSizeF(46, 46));
        // The plate stays at the canvas centre with or without a label. At height 80 it spans y =
        // 17 to 63, above the capsule that starts at 65.
        QCOMPARE(layout.plate.center(), QPointF(canvas.width() / 2, canvas.height() / 2));
        QCOMPARE(layout.avatar.center(), layout.plate.center());
        QCOMPARE(layout.liveRingDiameter, 51.0);
        QCOMPARE(layout.capsule.has_value(), label.has_value());
        // The check above has already matched the presence of capsule and label, so the
        // dereference is valid.
        if (label)
            QVERIFY(nearlyEqual(*layout.capsule, capsule));
    }

    void pinKey_data()
    {
        QTest::addColumn<std::optional<AvatarDTO>>("avatar");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<QString>("key");
        AvatarDTO builder;
        builder.kind = QStringLiteral("builder");
        // Only two keys, so this is no complete figure, yet the key is expected to carry it.
        // QJsonObject sorts its keys, which is why "hair" comes before "skin" in the expected
        // text.
        builder.spec = QJsonDocument::fromJson(R"({"skin":1,"hair":2})").object();
        AvatarDTO photo;
        photo.kind = QStringLiteral("photo");
        photo.photoUrl = QStringLiteral("/api/users/3/photo/1");
        // The fields are joined by bars. Without a record the first is a dash and the next three
        // stay empty, so the later fields keep their places.
        QTest::newRow("none") << std::optional<AvatarDTO>() << qreal(40) << std::optional<QString>("Ada")
                              << "-||||Ada Lovelace|eating|40|Ada|true|false";
        QTest::newRow("spec") << std::optional(builder) << qreal(40) << std::optional<QString>("Ada")
                              << R"(builder|||{"hair":2,"skin":1}|Ada Lovelace|eating|40|Ada|true|false)";
        QTest::newRow("photo keyed by its address")
            << std::optional(photo) << qreal(40) << std::optional<QString>("Ada")
            << "photo||/api/users/3/photo/1||Ada Lovelace|eating|40|Ada|true|false";
        // The size keeps its fraction, and a missing label leaves an empty field between two bars.
        QTest::newRow("size") << std::optional<AvatarDTO>() << qreal(40.5) << std::optional<QString>()
                              << "-||||Ada Lovelace|eating|40.5||true|false";
    }
    void pinKey()
    {
        QFETCH(std::optional<AvatarDTO>, avatar);
        QFETCH(qreal, size);
        QFETCH(std::optional<QString>, label);
        QFETCH(QString, key);
        // The name, the pose and both flags are the same for each row; the rows vary the record,
        // the size and the label.
        QCOMPARE(AvatarFigureLayout::pinKey(
                     avatar, QStringLiteral("Ada Lovelace"), AvatarPose::eating, size, label, true, false),
            key);
    }
};

QTEST_GUILESS_MAIN(TestAvatarFigureLayout)
#include "tst_avatarfigurelayout.moc"
