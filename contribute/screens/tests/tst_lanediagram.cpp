// SPDX-License-Identifier: MIT
// The corridor lane diagram: where the lane band, its line and the walker's dot sit on a strip,
// the scale for narrow corridors, the distance texts and their check mark, the accessibility
// label; widths, offsets and wall distances that are not numbers.
#include "contribute/screens/lanediagram.h"

#include <QtTest>

using namespace qvn;

namespace {

using Opt = std::optional<double>;

} // namespace

// Builds a LaneDiagram from a lane, a corridor width, a wall offset and two optional wall
// distances, then asks it for positions on a strip of a given width. The strip keeps 4 points free
// at each end, so a place m metres from the left wall of a w metre corridor sits at 4 + inner
// width * m / w. The tables cover the lanes, the limits and the inputs that are not finite.
class TestLaneDiagram : public QObject
{
    Q_OBJECT

private slots:
    // A 208-point strip: the inner width is 200 points, so positions read easily.
    void lanePosition_data()
    {
        QTest::addColumn<Lane>("lane");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("metres"); // from the left wall
        QTest::addColumn<double>("x"); // the band's centre, points
        // 4 + 200 * 1 / 2 = 104.
        QTest::newRow("left, 1 m in 2 m: the middle") << Lane::left << 2.0 << 1.0 << 1.0 << 104.0;
        // The lane stays at least 0.3 m from a wall: 3 m is pulled back to 2 - 0.3 = 1.7 m, and 4
        // + 200 * 1.7 / 2 = 174.
        QTest::newRow("left, 3 m in 2 m: clamped") << Lane::left << 2.0 << 3.0 << 1.7 << 174.0;
        // Counted from the right, 2 - 3 = -1 m lies outside the corridor and is raised to 0.3 m.
        QTest::newRow("right, offset past the width") << Lane::right << 2.0 << 3.0 << 0.3 << 34.0;
        QTest::newRow("right, 1 m in 4 m") << Lane::right << 4.0 << 1.0 << 3.0 << 154.0;
        // The middle, hall and line lanes ignore the offset and take half the width.
        QTest::newRow("middle") << Lane::middle << 4.0 << 1.0 << 2.0 << 104.0;
        QTest::newRow("hall") << Lane::hall << 4.0 << 1.0 << 2.0 << 104.0;
        QTest::newRow("line") << Lane::line << 4.0 << 1.0 << 2.0 << 104.0;
        // The scale never divides by less than 0.5 m, so a zero width still gives a finite place:
        // 4 + 200 * 0.3 / 0.5 = 124.
        QTest::newRow("zero width: scaled as 0.5 m, right still 0.3 m in")
            << Lane::right << 0.0 << 1.0 << 0.3 << 124.0;
        // The centre of the real 0.4 m is kept, and only the scale uses 0.5 m: 4 + 200 * 0.2 / 0.5
        // = 84.
        QTest::newRow("0.4 m: scaled as 0.5 m") << Lane::middle << 0.4 << 1.0 << 0.2 << 84.0;
        QTest::newRow("width not a number: 3 m") << Lane::middle << qQNaN() << 1.0 << 1.5 << 104.0;
        QTest::newRow("offset not a number: 1 m") << Lane::left << 4.0 << qQNaN() << 1.0 << 54.0;
        // Infinite values fall back like those that are not numbers, to 3 m and 1 m: 3 - 1 = 2 m
        // from the left, at 4 + 200 * 2 / 3.
        QTest::newRow("infinite width and offset") << Lane::right << qInf() << -qInf() << 2.0 << 137.3333;
    }
    void lanePosition()
    {
        QFETCH(double, metres);
        QFETCH(double, offset);
        QFETCH(double, width);
        QFETCH(Lane, lane);
        QFETCH(double, x);
        const LaneDiagram d = LaneDiagram::make(lane, width, offset, std::nullopt, std::nullopt);
        QCOMPARE(d.laneMetres(), metres);
        // The tolerance is wide enough for the rounded 137.3333 in the table.
        QVERIFY2(std::abs(d.laneX(208) - x) < 1e-3, qPrintable(QString::number(d.laneX(208))));
        // The line starts one point to the left of the lane's centre.
        QCOMPARE(d.lineLeft(208), d.laneX(208) - 1);
        // The band is centred on the lane.
        QVERIFY(std::abs(d.bandLeft(208) + d.bandWidth(208) / 2 - d.laneX(208)) < 1e-9);
        QVERIFY(std::isfinite(d.bandLeft(208)) && std::isfinite(d.bandWidth(208)));
    }

    void narrowStrip()
    {
        const LaneDiagram d = LaneDiagram::make(Lane::middle, 3, 1, std::nullopt, std::nullopt);
        // 4 points minus both margins would be negative; the inner width stops at 1 so that it
        // stays positive.
        QCOMPARE(LaneDiagram::innerWidth(4), 1.0);
        QCOMPARE(LaneDiagram::innerWidth(208), 200.0);
        // To scale the band would be 12 * 0.8 / 3 = 3.2 points, too thin to see, so the minimum of
        // 14 applies and half of it, 7, lies on each side.
        QCOMPARE(d.bandWidth(20), 14.0);
        QCOMPARE(d.bandLeft(20), d.laneX(20) - 7);
        // 0.8 m of 2 m on 200 points.
        QCOMPARE(LaneDiagram::make(Lane::middle, 2, 1, std::nullopt, std::nullopt).bandWidth(208), 80.0);
    }

    void walls_data()
    {
        QTest::addColumn<Lane>("lane");
        QTest::addColumn<Opt>("left");
        QTest::addColumn<Opt>("right");
        QTest::addColumn<Opt>("dot"); // the dot's leading edge on a 208-point strip
        QTest::addColumn<QString>("text"); // empty: none
        // One measured wall is not enough for a dot or a text, because the dot's place is a share
        // of both distances together.
        QTest::newRow("one wall only") << Lane::middle << Opt(1.0) << Opt() << Opt() << "";
        QTest::newRow("0.2 and 0.2: text, no dot")
            << Lane::middle << Opt(0.2) << Opt(0.2) << Opt() << "0.2 m left · 0.2 m right ✓";
        // The dot uses the measured width 1.1 + 1.8 = 2.9 m, not the corridor's 3 m. The 7
        // subtracted moves from the dot's centre to its leading edge. In the middle lane the check
        // mark depends on how far the two distances differ: 0.7 m passes, 0.9 m in the next row
        // does not.
        QTest::newRow("middle, 0.7 apart") << Lane::middle << Opt(1.1) << Opt(1.8)
                                           << Opt(4 + 200 * 1.1 / 2.9 - 7) << "1.1 m left · 1.8 m right ✓";
        QTest::newRow("middle, 0.9 apart") << Lane::middle << Opt(1.0) << Opt(1.9)
                                           << Opt(4 + 200 * 1.0 / 2.9 - 7) << "1.0 m left · 1.9 m right";
        // Beside a wall the check mark compares with the wanted 1 m: 0.5 m off still passes, 0.6 m
        // does not.
        QTest::newRow("left, 0.5 off") << Lane::left << Opt(1.5) << Opt(1.0) << Opt(4 + 120 - 7.0)
                                       << "You are 1.5 m from the left wall ✓";
        QTest::newRow("left, 0.6 off") << Lane::left << Opt(1.6) << Opt(0.9) << Opt(4 + 200 * 1.6 / 2.5 - 7)
                                       << "You are 1.6 m from the left wall";
        // The text counts from the right wall, but the dot is still placed from the left: 200 *
        // 2.0 / 3.2 = 125.
        QTest::newRow("right") << Lane::right << Opt(2.0) << Opt(1.2) << Opt(4 + 125 - 7.0)
                               << "You are 1.2 m from the right wall ✓";
        QTest::newRow("a wall not a number: unmeasured")
            << Lane::middle << Opt(qQNaN()) << Opt(1.0) << Opt() << "";
        QTest::newRow("an infinite wall: unmeasured") << Lane::left << Opt(1.0) << Opt(qInf()) << Opt() << "";
    }
    void walls()
    {
        QFETCH(Opt, right);
        QFETCH(Opt, left);
        QFETCH(Lane, lane);
        QFETCH(Opt, dot);
        QFETCH(QString, text);
        const LaneDiagram d = LaneDiagram::make(lane, 3, 1, left, right);
        const Opt drawn = d.dotLeft(208);
        // Presence is compared first, so the value is read only when both sides have one.
        QCOMPARE(drawn.has_value(), dot.has_value());
        if (dot)
            QVERIFY2(std::abs(*drawn - *dot) < 1e-9, qPrintable(QString::number(*drawn)));
        QCOMPARE(d.distanceText().value_or(QString()), text);
        const QString instruction = lane == Lane::left ? QStringLiteral("Keep about 1 m from the LEFT wall")
            : lane == Lane::right                      ? QStringLiteral("Keep about 1 m from the RIGHT wall")
                                                       : QStringLiteral("Walk down the middle");
        // The distance is appended to the instruction only if there is one, so an unmeasured
        // corridor leaves no dangling ". ".
        QCOMPARE(d.accessibilityLabel(), text.isEmpty() ? instruction : instruction + ". " + text);
    }

    void widthText()
    {
        // The width is shown in whole metres; one that is not a number shows the same 3 m fallback
        // that the lane position uses.
        QCOMPARE(LaneDiagram::make(Lane::middle, 2.2, 1, std::nullopt, std::nullopt).widthText(),
            QStringLiteral("2 m wide"));
        QCOMPARE(LaneDiagram::make(Lane::middle, qQNaN(), 1, std::nullopt, std::nullopt).widthText(),
            QStringLiteral("3 m wide"));
    }
};

QTEST_GUILESS_MAIN(TestLaneDiagram)
#include "tst_lanediagram.moc"
