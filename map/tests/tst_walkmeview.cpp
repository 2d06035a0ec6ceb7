// SPDX-License-Identifier: MIT
// The walker's view: cone turns and visibility, the apex on the coordinate, brand mode made
// once, and the brand dot's colours following a theme switch.
#include "map/mebranddotview.h"
#include "map/walkmeview.h"
#include "ui/themestore.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>
#include <limits>

using namespace qvn;

// Drives the walker's marker directly, without a window, and reads back its geometry, signals and
// brand dot. Headings go in through updateHeading, which turns the cone and also lets the brand
// dot pick up a changed theme. The cone is reached as the view's first child item, so these tests
// depend on the order of the children.
class TestWalkMeView : public QObject
{
    Q_OBJECT

    static QQuickItem *rotor(WalkMeView &view) { return view.childItems().constFirst(); }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void coneTurnsClockwiseAboutTheCentre_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("farEdge"); // where the middle of the cone's far edge lands
        // The far edge lies 33 above the centre (35, 35). With y pointing down, a clockwise
        // quarter turn moves the offset (0, -33) to (33, 0), which gives (68, 35) in the next row.
        QTest::newRow("0 points up") << 0.0 << QPointF(35, 2);
        QTest::newRow("90 points right") << 90.0 << QPointF(68, 35);
        QTest::newRow("180 points down") << 180.0 << QPointF(35, 68);
        QTest::newRow("-90 points left") << -90.0 << QPointF(2, 35);
    }
    void coneTurnsClockwiseAboutTheCentre()
    {
        QFETCH(double, angle);
        QFETCH(QPointF, farEdge);
        WalkMeView view;
        QCOMPARE(view.size(), QSizeF(70, 70));
        QVERIFY(!view.isEnabled());
        QSignalSpy changed(&view, &WalkMeView::coneChanged);
        view.updateHeading(true, angle);
        QCOMPARE(view.rotorRotation(), angle);
        // The turn starts at 0, so a heading of 0 changes nothing and sends no signal.
        QCOMPARE(changed.count(), angle == 0 ? 0 : 1);
        // The centre must map onto itself at every angle; the small tolerance allows for rounding
        // in the rotation.
        const QPointF apex = rotor(view)->mapToItem(&view, QPointF(35, 35));
        QVERIFY2(QLineF(apex, QPointF(35, 35)).length() < 1e-9, "the apex leaves the coordinate");
        const QPointF edge = rotor(view)->mapToItem(&view, QPointF(35, 2));
        QVERIFY2(QLineF(edge, farEdge).length() < 1e-9,
            qPrintable(QStringLiteral("far edge at %1, %2").arg(edge.x()).arg(edge.y())));
    }

    void hiddenConeKeepsItsTurn()
    {
        WalkMeView view;
        view.updateHeading(true, 40);
        QVERIFY(view.coneVisible());
        view.updateHeading(false, 40);
        QVERIFY(!view.coneVisible());
        QCOMPARE(view.rotorRotation(), 40.0);
        view.updateHeading(true, 40);
        QVERIFY(view.coneVisible());
        QCOMPARE(view.rotorRotation(), 40.0);
        // A broken compass angle turns nothing.
        view.updateHeading(true, std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(view.rotorRotation(), 40.0);
    }

    void dotColourAndGreyDefault()
    {
        WalkMeView view;
        QCOMPARE(view.dotColor(), WalkMeView::kSystemGrey);
        // QColor ignores the alpha bits of a plain RGB number, so this colour is opaque.
        view.setDotColor(QColor(0x1E88E5));
        QCOMPARE(view.dotColor(), QColor(0x1E88E5));
        QVERIFY(view.dotVisible());
    }

    void brandDotIsMadeOnceAndOnlyInBrandMode()
    {
        WalkMeView view;
        view.installBrandDot();
        QCOMPARE(view.brandDot(), nullptr);
        QVERIFY(view.dotVisible());

        // Both fields are set before installBrandDot, which takes them into account when it makes
        // the dot.
        view.brand = true;
        view.pulsing = false;
        view.installBrandDot();
        MeBrandDotView *first = view.brandDot();
        QVERIFY(first);
        QVERIFY(!first->pulsing());
        QVERIFY(!view.dotVisible());
        // The dot's inner point (24, 24) must fall on the view's centre, which puts its corner at
        // (11, 11).
        QCOMPARE(first->position() + QPointF(24, 24), QPointF(35, 35));
        view.installBrandDot();
        QCOMPARE(view.brandDot(), first);
        QCOMPARE(view.findChildren<MeBrandDotView *>().size(), 1);
    }

    void brandDotFollowsTheThemeAtTheNextHeading()
    {
        ThemeStore::shared()->setMarauder(false);
        WalkMeView view;
        view.brand = true;
        view.installBrandDot();
        QVERIFY(!view.brandDot()->drawnMarauder());
        ThemeStore::shared()->setMarauder(true);
        // Switching the theme alone does not recolour the dot; the next updateHeading does, even
        // one that hides the cone.
        QVERIFY(!view.brandDot()->drawnMarauder());
        view.updateHeading(false, 0);
        QVERIFY(view.brandDot()->drawnMarauder());
        // The store outlives this test, so the theme is set back.
        ThemeStore::shared()->setMarauder(false);
    }
};

QTEST_MAIN(TestWalkMeView)
#include "tst_walkmeview.moc"
