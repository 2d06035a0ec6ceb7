// SPDX-License-Identifier: MIT
// The hunt screens' texts and tints as tables: the position pill, the empty list, rows and
// their trailing column, the reward line, the gauge, readout, trend, advice, peak and award
// lines, and numbers that are not finite or do not fit an integer.
#include "hunt/huntscreenrules.h"

#include <QtTest>
#include <limits>

using namespace qvn;

namespace {

// Sets only the floor and the spread, the two values the position text is checked against; the
// other fields keep their defaults.
std::optional<PositionSnapshot> at(const QString &level, double spread)
{
    PositionSnapshot p;
    p.levelId = level;
    p.spreadM = spread;
    return p;
}

// Writes the smoothed signal and the missed count straight into the state, so a row can pose a
// combination without feeding readings one by one.
BeaconHotCold signal(std::optional<double> ema, qint64 missed)
{
    BeaconHotCold s;
    s.ema = ema;
    s.missed = missed;
    return s;
}

} // namespace

class TestHuntScreenRules : public QObject
{
    Q_OBJECT
private slots:
    void positionText_data()
    {
        QTest::addColumn<std::optional<PositionSnapshot>>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << std::optional<PositionSnapshot>() << "No indoor position yet";
        // The first piece of the level id is dropped and the rest joined with spaces; the spread
        // is rounded to whole metres, 4.5 to 5.
        QTest::newRow("three pieces, 4.5") << at("Q.HG.E", 4.5) << "HG E \u00b15 m";
        // Together with 4.5 this pins halves going up: rounding halves to the even number would
        // give 2 here.
        QTest::newRow("2.5 rounds up") << at("Q.HG.E", 2.5) << "HG E \u00b13 m";
        QTest::newRow("2.4 rounds down") << at("Q.HG.E", 2.4) << "HG E \u00b12 m";
        // With one piece nothing is left for the floor's name, yet the space before the spread
        // stays, so the text starts with a blank.
        QTest::newRow("single piece") << at("Q", 3) << " \u00b13 m";
        // Empty pieces go before the first one is dropped: Q, HG, E remain, then HG E. The other
        // order would give the same text here only because the first piece is not empty.
        QTest::newRow("empty pieces dropped") << at("Q..HG..E", 1) << "HG E \u00b11 m";
        // A spread with no usable number leaves out the whole ± part, and the floor is still
        // shown.
        QTest::newRow("NaN spread") << at("Q.HG.E", qQNaN()) << "HG E";
        QTest::newRow("infinite spread") << at("Q.HG.E", qInf()) << "HG E";
        // 1e19 is finite but above the largest qint64, about 9.22e18, so converting it would be
        // undefined; it is treated like a missing spread.
        QTest::newRow("spread beyond the integers") << at("Q.HG.E", 1e19) << "HG E";
    }
    void positionText()
    {
        QFETCH(std::optional<PositionSnapshot>, position);
        QFETCH(QString, text);
        QCOMPARE(huntPositionText(position), text);
        // The colour depends on having a position at all, not on its quality: the NaN and infinite
        // rows still expect the tint kind.
        QCOMPARE(huntPositionPill(position).kind, position ? HuntPillKind::tint : HuntPillKind::amber);
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<std::optional<qint64>>("whole");
        // Halves round away from zero, so -67.5 becomes -68 and, below, 0.5 becomes 1.
        QTest::newRow("-67.5") << -67.5 << std::optional<qint64>(-68);
        QTest::newRow("-67.4") << -67.4 << std::optional<qint64>(-67);
        QTest::newRow("0.5") << 0.5 << std::optional<qint64>(1);
        QTest::newRow("NaN") << qQNaN() << std::optional<qint64>();
        QTest::newRow("-inf") << -qInf() << std::optional<qint64>();
        // The range is lopsided: 2^63 is one more than the largest qint64 and is refused, while
        // -2^63 is exactly the smallest and must pass. Both are exact as doubles, so the bounds
        // are tested without rounding.
        QTest::newRow("2^63") << 9223372036854775808.0 << std::optional<qint64>();
        QTest::newRow("-2^63") << -9223372036854775808.0
                               << std::optional<qint64>(std::numeric_limits<qint64>::min());
    }
    void wholeNumbers()
    {
        QFETCH(double, value);
        QFETCH(std::optional<qint64>, whole);
        QCOMPARE(wholeNumber(value), whole);
    }

    void emptyListText_data()
    {
        QTest::addColumn<bool>("position");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("text");
        QTest::newRow("no position") << false << true << false
                                     << "Go inside an QHV building: once your phone hears beacons, the ones "
                                        "nobody has pinned yet show up here.";
        QTest::newRow("position") << true << true << false
                                  << "Nothing left to find around here. Try another floor!";
        // Loading suppresses the text even with an empty list, so the screen does not claim there
        // is nothing left before the answer is in.
        QTest::newRow("loading") << true << true << true << QString();
        // A list with items needs no text, even when there is no position.
        QTest::newRow("items") << false << false << false << QString();
    }
    void emptyListText()
    {
        QFETCH(bool, position);
        QFETCH(bool, empty);
        QFETCH(bool, loading);
        QFETCH(QString, text);
        // The fallback folds no text into an empty string, so this table cannot tell an absent
        // text from an empty one.
        QCOMPARE(huntEmptyListText(position, empty, loading).value_or(QString()), text);
    }

    void pillsAndNotice()
    {
        QCOMPARE(huntHeardPill(0),
            (HuntPill { "0 heard", HuntPillKind::neutral, "antenna.radiowaves.left.and.right" }));
        QCOMPARE(huntHeardPill(3).kind, HuntPillKind::green);
        // Of these three scanner states only the denied one earns a notice; a failure with another
        // cause does not.
        QVERIFY(huntScannerNotice("denied"));
        QVERIFY(!huntScannerNotice("failed: no adapter"));
        QVERIFY(!huntScannerNotice("ranging"));
    }

    void statuses_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("tint");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("legend");
        QTest::newRow("heard") << "heard"
                               << "dot.radiowaves.left.and.right"
                               << "amber"
                               << "Heard"
                               << "heard";
        QTest::newRow("placed") << "placed"
                                << "mappin.circle.fill"
                                << "accent"
                                << "Placed"
                                << "placed";
        QTest::newRow("confirmed") << "confirmed"
                                   << "checkmark.seal.fill"
                                   << "success"
                                   << "Confirmed"
                                   << "confirmed";
        // The match is case-sensitive: the capitalised word is not the status "placed" and falls
        // to the unknown set of texts.
        QTest::newRow("other word") << "Placed"
                                    << "questionmark.circle"
                                    << "textTertiary"
                                    << "Not found yet"
                                    << "unknown";
    }
    void statuses()
    {
        QFETCH(QString, status);
        // The server's word is turned into a status once, and the four texts are then taken from
        // that status, so they cannot disagree about an unknown word.
        const BeaconStatus s = beaconStatusOf(status);
        QTEST(huntStatusSymbol(s), "symbol");
        QTEST(huntStatusTint(s), "tint");
        QTEST(huntStatusWord(s), "word");
        QTEST(huntStatusLegend(s), "legend");
    }

    void rowSubtitle()
    {
        BeaconHuntItemDTO heard;
        heard.status = "heard";
        heard.bestRssi = -67.5;
        // Zero sightings leave their part out of the subtitle, and so does the level id that is
        // not set here.
        heard.nSightings = 0;
        QCOMPARE(huntRowSubtitle(heard), QString("Heard \u00b7 best -68 dBm"));
        QCOMPARE(huntModeTag(heard), QString("find"));
        QCOMPARE(huntModeTint(heard), QString("accentDeep"));

        BeaconHuntItemDTO placed;
        // The first piece goes as in the position text, and the letters keep their case: "x.b.e"
        // reads "b e".
        placed.levelId = "x.b.e";
        placed.sameLevel = false;
        placed.status = "placed";
        placed.nSightings = 3;
        QCOMPARE(huntRowSubtitle(placed), QString("b e \u00b7 other floor \u00b7 Placed \u00b7 3 sightings"));

        heard.bestRssi = qQNaN(); // a best signal with no number leaves its part out
        QCOMPARE(huntRowSubtitle(heard), QString("Heard"));
    }

    void arrow_data()
    {
        QTest::addColumn<std::optional<double>>("bearing");
        QTest::addColumn<std::optional<double>>("heading");
        QTest::addColumn<std::optional<double>>("turn");
        // The turn is bearing minus heading, wrapped: 10 - 350 = -340 becomes +20, a short turn to
        // the right.
        QTest::newRow("+20") << std::optional(10.0) << std::optional(350.0) << std::optional(20.0);
        QTest::newRow("-20") << std::optional(350.0) << std::optional(10.0) << std::optional(-20.0);
        QTest::newRow("+180") << std::optional(180.0) << std::optional(0.0) << std::optional(180.0);
        // Half a turn has one form only: 0 - 180 = -180 is given as +180, so the range is above
        // -180 up to and including +180.
        QTest::newRow("-180 is +180") << std::optional(0.0) << std::optional(180.0) << std::optional(180.0);
        QTest::newRow("no heading") << std::optional(10.0) << std::optional<double>()
                                    << std::optional<double>();
        // A bearing that is present but not a number must count as missing, or the arrow would get
        // an angle it cannot be drawn at.
        QTest::newRow("NaN bearing") << std::optional(qQNaN()) << std::optional(0.0)
                                     << std::optional<double>();
    }
    void arrow()
    {
        QFETCH(std::optional<double>, bearing);
        QFETCH(std::optional<double>, heading);
        QFETCH(std::optional<double>, turn);
        QCOMPARE(huntArrowAngle(bearing, heading), turn);
    }

    void trailing()
    {
        BeaconHuntItemDTO item;
        // The arguments are the live signal, the distance, the bearing and the heading, in that
        // order.
        const auto live = huntTrailing(item, -67.5, 12.0, 10.0, 350.0);
        QCOMPARE(live.liveText, QString("-68 dBm")); // the live signal wins over a known distance
        QVERIFY(!live.distanceM);
        // An item with no points from the server and its goal left at the default offers 5.
        QCOMPARE(live.pointsText, QString("+5"));
        const auto walk = huntTrailing(item, std::nullopt, 12.0, 10.0, 350.0);
        QVERIFY(walk.liveText.isEmpty());
        QCOMPARE(walk.distanceM, std::optional(12.0));
        QCOMPARE(walk.arrowDeg, std::optional(20.0));
        QVERIFY(!huntTrailing(item, std::nullopt, 12.0, 10.0, std::nullopt).arrowDeg);
        // A NaN signal counts as not heard. Without a distance the arrow goes too, although
        // bearing 10 and heading 0 would give a turn of 10.
        const auto bare = huntTrailing(item, qQNaN(), std::nullopt, 10.0, 0.0);
        QVERIFY(bare.liveText.isEmpty() && !bare.distanceM && !bare.arrowDeg);
    }

    void pointsOnOffer_data()
    {
        QTest::addColumn<QString>("goal");
        QTest::addColumn<std::optional<BeaconHuntPointsDTO>>("points");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("card");
        // Without points from the server, a confirm goal falls back to 10 in both the row and the
        // card.
        QTest::newRow("confirm, no points") << "confirm" << std::optional<BeaconHuntPointsDTO>() << "+10"
                                            << "Someone placed it \u2014 confirm it within 1 m (+10)";
        // The row adds the bonus, 7 + 3 = 10, while the card's sentence names the 7 alone.
        QTest::newRow("find, 7 and a bonus of 3")
            << "find" << std::optional(BeaconHuntPointsDTO { 7, std::nullopt, 3 }) << "+10"
            << "Nobody has pinned this one yet (+7)";
    }
    void pointsOnOffer()
    {
        QFETCH(QString, goal);
        QFETCH(std::optional<BeaconHuntPointsDTO>, points);
        BeaconHuntItemDTO item;
        item.goal = goal;
        item.points = points;
        QTEST(huntTrailing(item, std::nullopt, std::nullopt, std::nullopt, std::nullopt).pointsText, "row");
        QTEST(huntRewardLine(item), "card");
    }

    void heat_data()
    {
        QTest::addColumn<std::optional<double>>("ema");
        QTest::addColumn<qint64>("missed");
        QTest::addColumn<double>("heat");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("value");
        QTest::newRow("-95") << std::optional(-95.0) << qint64(0) << 0.0 << false << "0 percent";
        // Heat is linear from -95 dBm at 0 to -55 dBm at 1: (-75 + 95) / 40 = 0.5.
        QTest::newRow("-75") << std::optional(-75.0) << qint64(0) << 0.5 << false << "50 percent";
        QTest::newRow("-55") << std::optional(-55.0) << qint64(0) << 1.0 << false << "100 percent";
        // Signals above -55 are capped at 1, and three missed rounds do not yet make the beacon
        // lost.
        QTest::newRow("-40") << std::optional(-40.0) << qint64(3) << 1.0 << false << "100 percent";
        // The fourth miss makes it lost. The heat keeps its last value of 0.5, but the gauge says
        // "lost" instead of a percentage.
        QTest::newRow("missed 4") << std::optional(-75.0) << qint64(4) << 0.5 << true << "lost";
        QTest::newRow("never heard") << std::optional<double>() << qint64(0) << 0.0 << true << "lost";
        // NaN is a value that is present, so the beacon is not lost; its heat falls to 0 rather
        // than passing NaN on to the gauge.
        QTest::newRow("NaN") << std::optional(qQNaN()) << qint64(0) << 0.0 << false << "0 percent";
        // Percentages are cut, not rounded: 99.9 reads 99, so 100 percent appears only at full
        // heat.
        QTest::newRow("0.999") << std::optional(-95 + 0.999 * 40) << qint64(0) << 0.999 << false
                               << "99 percent";
    }
    void heat()
    {
        QFETCH(std::optional<double>, ema);
        QFETCH(qint64, missed);
        QFETCH(double, heat);
        QFETCH(bool, lost);
        const HuntHeat h = huntHeat(signal(ema, missed));
        // The 0.999 row goes through dBm and back, which can shift the last digits, hence the
        // tolerance.
        QVERIFY2(qAbs(h.heat - heat) < 1e-9, qPrintable(QString::number(h.heat)));
        QCOMPARE(h.lost, lost);
        QTEST(huntGaugeValue(h), "value");
    }

    void readoutAndTrend()
    {
        // The readout rounds as the whole numbers above do, halves away from zero.
        QCOMPARE(huntReadoutNumber(-67.5), std::optional<QString>("-68"));
        QCOMPARE(huntReadoutNumber(-67.4), std::optional<QString>("-67"));
        QVERIFY(!huntReadoutNumber(std::nullopt));
        QCOMPARE(huntListeningText(), QString("Listening\u2026"));
        // A beacon never heard has the steady trend.
        QCOMPARE(
            huntTrendPill(BeaconHotCold().trend()), (HuntPill { "Steady", HuntPillKind::neutral, "equal" }));
        QCOMPARE(huntTrendPill(BeaconHotCold::Trend::warmer),
            (HuntPill { "Warmer", HuntPillKind::green, "flame.fill" }));
        QCOMPARE(huntTrendPill(BeaconHotCold::Trend::colder),
            (HuntPill { "Colder", HuntPillKind::tint, "snowflake" }));
        QCOMPARE(huntTrendPill(BeaconHotCold::Trend::lost).kind, HuntPillKind::amber);
        using Kind = BeaconHotCold::Advice::Kind;
        // An advice is a kind with a number, here the 90 of a turn; the tints checked are those of
        // arriving and of turning.
        QCOMPARE(huntAdviceTint({ Kind::veryClose, 0 }), QString("success"));
        QCOMPARE(huntAdviceTint({ Kind::turn, 90 }), QString("accent"));
    }

    void peakRowAndAward()
    {
        QCOMPARE(huntPeakText(-59.5), std::optional<QString>("Peak -60 dBm"));
        QVERIFY(!huntPeakText(std::nullopt));
        // An infinite peak gives no line at all, rather than a line with its number left out.
        QVERIFY(!huntPeakText(qInf()));
        // Zero is a known count and has its own text here, whereas the row subtitle leaves zero
        // out; only an absent count gives nothing.
        QCOMPARE(huntSightingsText(0), std::optional<QString>("0 sightings"));
        QVERIFY(!huntSightingsText(std::nullopt));
        // With no beacon key in the award, the line says "a beacon" where the key would stand.
        QCOMPARE(huntAwardText({ "placement", std::nullopt, 10 }), QString("+10 \u00b7 Placed a beacon"));
    }
};

QTEST_GUILESS_MAIN(TestHuntScreenRules)
#include "tst_huntscreenrules.moc"
