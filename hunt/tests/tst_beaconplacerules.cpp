// SPDX-License-Identifier: MIT
// The camera placement screen's texts: the instruction's six rules, the signal line, the
// gauge, the hit badge and crosshair, the review's alignment value and the door sheet's texts.
#include "hunt/beaconplacerules.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace qvn;

// These are free functions from values to texts, so no clock, camera or model is needed. The
// tables write a missing optional as an empty string, NaN or −1, and each test turns that back
// into std::nullopt before the call.
class TestBeaconPlaceRules : public QObject
{
    Q_OBJECT

private slots:
    // The rules are tried in order and the first match wins. Row 1 has two anchors, a fit and a
    // hit, which would otherwise say "Tap Place here", yet the tracking state comes first. Row 4
    // has a hit as well, but without a fit it asks for another plate.
    void instruction_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("anchors");
        QTest::addColumn<QString>("lastPlate"); // empty: none
        QTest::addColumn<bool>("aligned");
        QTest::addColumn<bool>("hit");
        QTest::addColumn<QString>("text");
        QTest::newRow("1: not tracking wins") << "fast motion" << 2 << "" << true << true
                                              << "Move the phone slowly so the camera can start tracking.";
        QTest::newRow("2: no anchors")
            << "normal" << 0 << "" << false << false
            << "Step 1 of 3 — point the camera at a door plate (like \"KM F 33.1\") until "
               "it's read, or tap \"I'm at a door\".";
        QTest::newRow("3: the first anchor's label")
            << "normal" << 1 << "" << false << false
            << "Step 2 of 3 — walk at least 3 m to a different door and "
               "read its plate (last: F 33.1).";
        QTest::newRow("3: the last plate wins")
            << "normal" << 1 << "HG E 04" << false << false
            << "Step 2 of 3 — walk at least 3 m to a different door and read its "
               "plate (last: HG E 04).";
        QTest::newRow("4: too close")
            << "normal" << 2 << "" << false << true
            << "Your two anchors are too close together. Read one more plate at least 3 m away.";
        QTest::newRow("5: aim")
            << "normal" << 3 << "" << true << false
            << "Step 3 of 3 — aim the crosshair at the beacon (closer than 5 m works best with "
               "LiDAR).";
        QTest::newRow("6: place") << "normal" << 2 << "" << true << true
                                  << "Step 3 of 3 — crosshair on the beacon? Tap Place here.";
    }
    void instruction()
    {
        QFETCH(QString, state);
        QFETCH(int, anchors);
        QFETCH(QString, lastPlate);
        QFETCH(bool, aligned);
        QFETCH(bool, hit);
        QFETCH(QString, text);
        // The first anchor's label is "F 33.1" in every row, even with no anchors. It shows only
        // in step 2 when there is no last plate.
        PlaceStepInputs in { state, anchors, lastPlate.isEmpty() ? std::nullopt : std::optional(lastPlate),
            QStringLiteral("F 33.1"), aligned, hit };
        QCOMPARE(placeStepText(in), text);
    }

    // Heat runs linearly from −95 dBm to −55 dBm, (ema + 95) / 40 limited to 0…1: −75 gives 20 /
    // 40 = 0.5, and −40 would give 1.375 but stays at 1. It uses the unrounded value, so −67.5
    // gives 0.6875 although the text says −68.
    void signalAndGauge_data()
    {
        QTest::addColumn<double>("ema"); // NaN: none
        QTest::addColumn<QString>("signal");
        QTest::addColumn<double>("heat");
        QTest::addColumn<bool>("lost");
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("-95") << -95.0 << "-95 dBm" << 0.0 << false;
        QTest::newRow("-75") << -75.0 << "-75 dBm" << 0.5 << false;
        QTest::newRow("-55") << -55.0 << "-55 dBm" << 1.0 << false;
        QTest::newRow("-40 limited") << -40.0 << "-40 dBm" << 1.0 << false;
        QTest::newRow("-67.5 rounds away from zero") << -67.5 << "-68 dBm" << 0.6875 << false;
        // No signal has the same heat as −95 dBm, so the gauge needs the separate lost flag to
        // tell silence from a very weak beacon.
        QTest::newRow("none") << none << "not heard" << 0.0 << true;
    }
    void signalAndGauge()
    {
        QFETCH(double, ema);
        QFETCH(QString, signal);
        QFETCH(double, heat);
        QFETCH(bool, lost);
        const std::optional<double> value = std::isnan(ema) ? std::nullopt : std::optional(ema);
        QCOMPARE(placeSignalText(value), signal);
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the comma inside would otherwise split the macro's arguments.
        QCOMPARE(placeHeat(value), (PlaceHeat { heat, lost }));
    }

    // The state "normal" gets a friendlier word, while a problem state such as "fast motion" is
    // shown as it is.
    void trackingWord()
    {
        QCOMPARE(placeTrackingText("normal"), QStringLiteral("tracking"));
        QCOMPARE(placeTrackingText("fast motion"), QStringLiteral("fast motion"));
    }

    // The method picks the badge's word and the range is shown to one decimal, so 1.84 reads 1.8.
    // A range that is not a number gives an empty badge instead of "nan m". No hit keeps the
    // crosshair white, and the less exact surface hit gets the warning tint.
    void hitBadgeAndCrosshair()
    {
        QCOMPARE(placeHitBadge(BeaconPlacement::Method::arkitLidar, 1.84), QStringLiteral("LiDAR 1.8 m"));
        QCOMPARE(placeHitBadge(BeaconPlacement::Method::arkitPlane, 1.84), QStringLiteral("surface 1.8 m"));
        QCOMPARE(placeHitBadge(BeaconPlacement::Method::arkitPlane, std::nan("")), QString());
        QCOMPARE(placeCrosshairTint(std::nullopt), QStringLiteral("white"));
        QCOMPARE(placeCrosshairTint(BeaconPlacement::Method::arkitLidar), QStringLiteral("success"));
        QCOMPARE(placeCrosshairTint(BeaconPlacement::Method::arkitPlane), QStringLiteral("warning"));
    }

    // The function formats a quality it is given and does not work it out. The row names say where
    // such a value comes from: an rms of 0.4 gives 1 − 0.4 / 2 = 0.8, shown as 80 %.
    void alignmentValue_data()
    {
        QTest::addColumn<double>("quality");
        QTest::addColumn<int>("anchors");
        QTest::addColumn<QString>("text");
        QTest::newRow("two anchors") << 0.6 << 2 << "60 % · 2 anchors";
        QTest::newRow("rms 0.4") << 0.8 << 3 << "80 % · 3 anchors";
        QTest::newRow("rms 2") << 0.1 << 3 << "10 % · 3 anchors";
    }
    void alignmentValue()
    {
        QFETCH(double, quality);
        QFETCH(int, anchors);
        QFETCH(QString, text);
        QCOMPARE(placeAlignmentText(quality, anchors), text);
    }

    // Distances are rounded to whole metres, so 11.5 reads 12 and 0.4 reads 0. An unknown distance
    // gives an empty text. The empty list's text depends on whether there is a position, since
    // without one nothing could be searched.
    void doorTexts()
    {
        QCOMPARE(placeDoorDistanceText(11.5), QStringLiteral("~12 m"));
        QCOMPARE(placeDoorDistanceText(0.4), QStringLiteral("~0 m"));
        QCOMPARE(placeDoorDistanceText(std::nullopt), QString());
        QCOMPARE(placeDoorsEmptyText(true), QStringLiteral("No named doors found nearby on this floor."));
        QCOMPARE(placeDoorsEmptyText(false),
            QStringLiteral("No indoor position yet, so nearby doors can't be listed."));
    }

    // Empty parts are dropped, then the first remaining part, and the rest is joined with spaces:
    // "QHV..HG.E." becomes QHV, HG, E and then "HG E". With one part or none, nothing is left to
    // show.
    void floorText_data()
    {
        QTest::addColumn<QString>("levelId");
        QTest::addColumn<QString>("floor");
        QTest::newRow("three parts") << "X.B1.2"
                                     << "B1 2";
        QTest::newRow("empty parts dropped") << "QHV..HG.E."
                                             << "HG E";
        QTest::newRow("one part") << "QHV"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void floorText()
    {
        QFETCH(QString, levelId);
        QFETCH(QString, floor);
        QCOMPARE(placeFloorText(levelId), floor);
    }

    // Rows as "label=value" joined with "|".
    void reviewRows_data()
    {
        // Height, distance and peak each have a row only when the value is present. A height of
        // 0.0 is a value and keeps its row. The alignment row is there in all cases, and a missing
        // anchor count reads as 0 anchors.
        QTest::addColumn<int>("method");
        QTest::addColumn<double>("z"); // NaN: none
        QTest::addColumn<double>("toPeak"); // NaN: none
        QTest::addColumn<double>("peak"); // NaN: none
        QTest::addColumn<double>("quality");
        QTest::addColumn<int>("anchors"); // -1: none
        QTest::addColumn<QString>("rows");
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("all rows")
            << int(BeaconPlacement::Method::arkitLidar) << 1.84 << 0.66 << -67.5 << 0.6 << 2
            << "Method=LiDAR depth|Floor=HG E|Height above floor=1.8 m|"
               "From the strongest signal=0.7 m|Peak signal=-68 dBm|Alignment=60 % · 2 anchors";
        QTest::newRow("no height, no peak")
            << int(BeaconPlacement::Method::arkitPlane) << none << none << none << 0.8 << 3
            << "Method=Camera surface|Floor=HG E|Alignment=80 % · 3 anchors";
        QTest::newRow("map, no anchor count")
            << int(BeaconPlacement::Method::manual) << 0.0 << none << -70.0 << 0.1 << -1
            << "Method=Map|Floor=HG E|Height above floor=0.0 m|"
               "Peak signal=-70 dBm|Alignment=10 % · 0 anchors";
    }
    void reviewRows()
    {
        QFETCH(int, method);
        QFETCH(double, z);
        QFETCH(double, toPeak);
        QFETCH(double, peak);
        QFETCH(double, quality);
        QFETCH(int, anchors);
        QFETCH(QString, rows);
        // Turns NaN into std::nullopt. It has to use std::isnan, because NaN is not equal even to
        // itself.
        const auto given = [](double v) { return std::isnan(v) ? std::nullopt : std::optional(v); };
        BeaconPlacement p;
        p.key = QStringLiteral("4:1021");
        p.levelId = QStringLiteral("QHV.HG.E");
        p.method = BeaconPlacement::Method(method);
        p.z = given(z);
        p.distanceToPeakM = given(toPeak);
        p.peakRssi = given(peak);
        p.arAlignmentQuality = quality;
        // With −1 the optional stays unset, which is a different input from a count of 0 even
        // though both would read "0 anchors".
        if (anchors >= 0)
            p.arAnchorCount = anchors;
        // Joining the rows into one string checks their order and any extra or missing row along
        // with the texts.
        QStringList out;
        for (const PlaceReviewRow &row : placeReviewRows(p))
            out.append(row.label + u'=' + row.value);
        QCOMPARE(out.join(u'|'), rows);
        QCOMPARE(placeReviewTitle(p.key), QStringLiteral("Place 4:1021 here?"));
    }

    // Validity is decided before the status: the last row has a confirmed beacon, but a rejected
    // placement still reads "Not counted". For a valid one, a missing status is treated like
    // placed.
    void verdictHeading_data()
    {
        QTest::addColumn<bool>("valid");
        QTest::addColumn<std::optional<BeaconStatus>>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("confirmed") << true << std::optional(BeaconStatus::confirmed) << "Confirmed!"
                                   << "checkmark.seal.fill";
        QTest::newRow("placed") << true << std::optional(BeaconStatus::placed) << "Placed!"
                                << "checkmark.seal.fill";
        // The empty optional is written with its full type because QTest checks each streamed
        // value's type against its column, and a bare std::nullopt would not match.
        QTest::newRow("no beacon") << true << std::optional<BeaconStatus>() << "Placed!"
                                   << "checkmark.seal.fill";
        QTest::newRow("rejected, confirmed beacon")
            << false << std::optional(BeaconStatus::confirmed) << "Not counted"
            << "exclamationmark.triangle.fill";
    }
    void verdictHeading()
    {
        QFETCH(bool, valid);
        QFETCH(std::optional<BeaconStatus>, status);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QCOMPARE(placeVerdictHeading(valid, status), (PlaceVerdictHeading { title, symbol }));
    }
};

// The guiless main is enough here, as the functions return plain strings and numbers and no window
// system is needed.
QTEST_GUILESS_MAIN(TestBeaconPlaceRules)
#include "tst_beaconplacerules.moc"
