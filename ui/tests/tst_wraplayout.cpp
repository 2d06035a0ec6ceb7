// SPDX-License-Identifier: MIT
// The wrapping layout: rows filled left to right with strict comparisons, a child wider than
// the width alone on its row, one row without a proposed width; and the item laying out its
// children by their implicit sizes.
#include "ui/wraplayout.h"

#include <QtTest>

using namespace qvn;

using Sizes = QList<QSizeF>;
using Corners = QList<QPointF>;

// Tests the layout arithmetic first through the static measure() and place(), which take plain
// sizes, and then through a real item with children. Both must agree on where rows break, since
// the item's height has to match the positions its children get. The spacing is 8 throughout,
// between children as well as between rows.
class TestWrapLayout : public QObject
{
    Q_OBJECT
private slots:
    void measureAndPlace_data()
    {
        QTest::addColumn<Sizes>("children");
        QTest::addColumn<qreal>("width"); // negative: none proposed
        QTest::addColumn<QSizeF>("measured");
        QTest::addColumn<Corners>("corners");
        // Without children the proposed width is still taken up, but the height is 0.
        QTest::newRow("no children") << Sizes {} << qreal(100) << QSizeF(100, 0) << Corners {};
        QTest::newRow("no children, no width") << Sizes {} << qreal(-1) << QSizeF(0, 0) << Corners {};
        // 40 + 8 + 52 is exactly 100, and the row breaks only when the width is exceeded.
        QTest::newRow("exact fit stays in the row") << Sizes { { 40, 10 }, { 52, 12 } } << qreal(100)
                                                    << QSizeF(100, 12) << Corners { { 0, 0 }, { 48, 0 } };
        // 40 + 8 + 53 = 101 is too wide, so the second child moves to y = 10 + 8 = 18. The third
        // follows at x = 53 + 8 = 61 and sets that row's height to 20.
        QTest::newRow("one over wraps")
            << Sizes { { 40, 10 }, { 53, 12 }, { 10, 20 } } << qreal(100) << QSizeF(100, 10 + 8 + 20)
            << Corners { { 0, 0 }, { 0, 18 }, { 61, 18 } };
        // The measured width stays at 100 although one child is 150 wide. Three rows of 10 with
        // two gaps make 46.
        QTest::newRow("wider than the width, alone at the left") << Sizes { { 30, 10 }, { 150, 10 },
            { 30, 10 } } << qreal(100) << QSizeF(100, 46) << Corners { { 0, 0 }, { 0, 18 }, { 0, 36 } };
        // 30 + 8 + 150 + 8 + 30 = 226, and the tallest child gives the height.
        QTest::newRow("no width: one row") << Sizes { { 30, 10 }, { 150, 14 }, { 30, 10 } } << qreal(-1)
                                           << QSizeF(226, 14) << Corners { { 0, 0 }, { 38, 0 }, { 196, 0 } };
    }
    void measureAndPlace()
    {
        QFETCH(Sizes, children);
        QFETCH(qreal, width);
        QFETCH(QSizeF, measured);
        QFETCH(Corners, corners);
        const std::optional<qreal> proposed = width < 0 ? std::nullopt : std::optional(width);
        QCOMPARE(WrapLayout::measure(children, proposed, 8), measured);
        // place() needs a definite rectangle, so without a proposal it gets the measured width, in
        // which the single row just fits. The height of 0 must not limit the rows.
        const qreal right = width < 0 ? measured.width() : width;
        QCOMPARE(WrapLayout::place(children, QRectF(0, 0, right, 0), 8), corners);
        // The bounds' corner moves every child with it.
        const Corners moved = WrapLayout::place(children, QRectF(5, 7, right, 0), 8);
        for (qsizetype i = 0; i < corners.size(); ++i)
            QCOMPARE(moved[i], corners[i] + QPointF(5, 7));
    }

    void theItemLaysOutItsVisibleChildren()
    {
        WrapLayout layout;
        layout.setSpacing(8);
        layout.setWidth(100);
        QList<QQuickItem *> chips;
        for (const QSizeF size : { QSizeF(40, 10), QSizeF(52, 12), QSizeF(30, 10), QSizeF(30, 10) }) {
            auto *chip = new QQuickItem(&layout);
            chip->setImplicitWidth(size.width());
            chip->setImplicitHeight(size.height());
            chips << chip;
        }
        // A hidden child must leave neither a gap nor a share in the implicit size.
        chips[2]->setVisible(false);
        layout.relayout();
        QCOMPARE(chips[1]->position(), QPointF(48, 0));
        // The first two chips fill 100, so this one starts a new row below the taller of them: 12
        // + 8 = 20.
        QCOMPARE(chips[3]->position(), QPointF(0, 20));
        QCOMPARE(chips[3]->size(), QSizeF(30, 10));
        QCOMPARE(layout.implicitHeight(), 30.0);
        // The implicit width is that of a single row, 138, even while the item is only 100 wide
        // and wraps.
        QCOMPARE(layout.implicitWidth(), 40.0 + 8 + 52 + 8 + 30);
        layout.setWidth(200);
        layout.relayout();
        // At 200 wide all visible chips share one row, so the last starts at 100 + 8.
        QCOMPARE(chips[3]->position(), QPointF(108, 0));
        QCOMPARE(layout.implicitHeight(), 12.0);
    }
};

QTEST_MAIN(TestWrapLayout)
#include "tst_wraplayout.moc"
