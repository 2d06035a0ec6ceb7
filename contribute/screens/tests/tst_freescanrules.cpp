// SPDX-License-Identifier: MIT
// What the free-scan screen shows: floor names, the elapsed time, the last stretch, the three
// pills at their edges, and the taps' map content.
#include "contribute/screens/freescanrules.h"

#include <QtTest>

using namespace qvn;
using State = WalkMapContent::MarkState;

// Calls the FreeScanRules functions directly with plain values, so neither a rig nor a clock is
// needed: times are passed in as seconds and points as metres. The data tables put their rows on
// both sides of each limit, which pins down whether the limit itself still belongs to the calmer
// state. An empty expected text or kind stands for "no pill".
class TestFreeScanRules : public QObject
{
    Q_OBJECT

private slots:
    void floorName_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("name");
        // The name is the last part that is not empty, which is why "A.B." gives "B". A text with
        // no such part, like "..", comes back unchanged rather than empty.
        QTest::newRow("three parts") << "A.B.C"
                                     << "C";
        QTest::newRow("trailing dot") << "A.B."
                                      << "B";
        QTest::newRow("no dot") << "HG"
                                << "HG";
        QTest::newRow("only dots") << ".."
                                   << "..";
    }
    void floorName()
    {
        QFETCH(QString, level);
        QFETCH(QString, name);
        QCOMPARE(FreeScanRules::floorName(level), name);
    }

    void elapsed_data()
    {
        QTest::addColumn<std::optional<double>>("startedAt");
        QTest::addColumn<double>("now");
        QTest::addColumn<QString>("text");
        // Without a start time the text is empty, not "0:00".
        QTest::newRow("not started") << std::optional<double>() << 100.0 << "";
        // 1125.9 - 1000 is 125.9 s, cut to 125, which is 2 min and 5 s.
        QTest::newRow("125 s") << std::optional<double>(1000) << 1125.9 << "2:05";
        // Minutes are not carried into hours: 3600 s stays "60:00".
        QTest::newRow("an hour") << std::optional<double>(1000) << 4600.0 << "60:00";
    }
    void elapsed()
    {
        QFETCH(std::optional<double>, startedAt);
        QFETCH(double, now);
        QFETCH(QString, text);
        QCOMPARE(FreeScanRules::elapsedText(startedAt, now), text);
    }

    void lastStretch()
    {
        // A stretch needs two points; with none or one there is only the dash.
        QCOMPARE(FreeScanRules::lastStretchText({}), QStringLiteral("—"));
        QCOMPARE(FreeScanRules::lastStretchText({ { 1, 1 } }), QStringLiteral("—"));
        QCOMPARE(FreeScanRules::lastStretchText({ { 0, 0 }, { 0, 7.9 } }), QStringLiteral("7 m"));
        // Through degrees and back, as a tap arrives: 6 m stays 6 m.
        const double y = (47.0 + 6 / 110574.0 - 47.0) * 110574;
        // The trip through degrees can leave y a hair under 6, and plain cutting would then show
        // "5 m". The rule has to absorb that rounding error.
        QCOMPARE(FreeScanRules::lastStretchText({ { 0, 0 }, { 0, y } }), QStringLiteral("6 m"));
        // The allowance is smaller than a millimetre: 5.999 m is still cut to 5.
        QCOMPARE(FreeScanRules::lastStretchText({ { 0, 0 }, { 0, 5.999 } }), QStringLiteral("5 m"));
    }

    void tapPill_data()
    {
        QTest::addColumn<int>("taps");
        QTest::addColumn<double>("gap");
        QTest::addColumn<QString>("kind"); // "" for no pill
        QTest::addColumn<QString>("starts");
        QTest::newRow("no taps") << 0 << 0.0 << "tint"
                                 << "Tap the map where you stand";
        // Exactly 60 s is still quiet; the reminder starts above it.
        QTest::newRow("60 s") << 2 << 60.0 << ""
                              << "";
        QTest::newRow("60.1 s") << 2 << 60.1 << "amber"
                                << "Tap where you are now (at least";
        // 150 s keeps the first reminder, and only a longer gap switches to the stronger text.
        // Both are amber, so the text is what tells them apart.
        QTest::newRow("150 s") << 2 << 150.0 << "amber"
                               << "Tap where you are now (at least";
        QTest::newRow("150.1 s") << 2 << 150.1 << "amber"
                                 << "More than 2½ min";
    }
    void tapPill()
    {
        QFETCH(int, taps);
        QFETCH(double, gap);
        QFETCH(QString, kind);
        QFETCH(QString, starts);
        // The last tap is placed at 1000 s and the present gap seconds later; with no taps the gap
        // is 0 and the tap count alone decides.
        const auto pill = FreeScanRules::tapPill(taps, 1000.0, 1000.0 + gap);
        // Checked before the pill is read, so a row that expects a pill cannot pass without one.
        QCOMPARE(pill.has_value(), !kind.isEmpty());
        if (pill) {
            QCOMPARE(pill->kind, kind);
            // Only the beginning is compared, and a failure prints the full text.
            QVERIFY2(pill->text.startsWith(starts), qPrintable(pill->text));
        }
    }

    void beaconPill_data()
    {
        QTest::addColumn<double>("sinceStart");
        QTest::addColumn<std::optional<double>>("scanAge");
        QTest::addColumn<int>("beacons");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text"); // "" for no pill
        const QString fixed = QStringLiteral("No beacons: check Bluetooth / Precise Location");
        // The first 10 s are a grace period, the limit included: silence at 10.0 s shows nothing,
        // at 10.1 s it shows the warning.
        QTest::newRow("first 10 s, nothing heard") << 10.0 << std::optional<double>() << 0 << ""
                                                   << "";
        QTest::newRow("after 10 s, never scanned") << 10.1 << std::optional<double>() << 0 << "" << fixed;
        // A scan counts as fresh up to and including 4 s.
        QTest::newRow("scan 4 s old with beacons") << 20.0 << std::optional<double>(4) << 3 << ""
                                                   << "";
        // A fresh scan is not enough; it must also have heard at least one beacon.
        QTest::newRow("scan 4 s old, none heard") << 20.0 << std::optional<double>(4) << 0 << "" << fixed;
        // Three beacons do not help once the scan is older than 4 s.
        QTest::newRow("scan stale") << 20.0 << std::optional<double>(4.1) << 3 << "" << fixed;
        // An error from ranging is shown in its own words in place of the general advice.
        QTest::newRow("ranging error") << 20.0 << std::optional<double>(1) << 0 << "Bluetooth is off"
                                       << "Bluetooth is off";
    }
    void beaconPill()
    {
        QFETCH(double, sinceStart);
        QFETCH(std::optional<double>, scanAge);
        QFETCH(int, beacons);
        QFETCH(QString, error);
        QFETCH(QString, text);
        const double now = 5000;
        // The table gives ages while the rule takes points in time: an age of 4 becomes 4996. An
        // empty age stays empty and means that no scan has happened.
        const std::optional<double> lastScan = scanAge ? std::optional<double>(now - *scanAge) : std::nullopt;
        const auto pill = FreeScanRules::beaconPill(now - sinceStart, lastScan, beacons, error, now);
        // A missing pill compares as an empty string, which matches the rows that expect none.
        QCOMPARE(pill ? pill->text : QString(), text);
        if (pill)
            QCOMPARE(pill->kind, QStringLiteral("red"));
    }

    void cameraPill()
    {
        // Without the camera there is no pill, even when the tracking state is normal.
        QVERIFY(!FreeScanRules::cameraPill(false, "normal"));
        QCOMPARE(FreeScanRules::cameraPill(true, "normal")->kind, QStringLiteral("green"));
        QCOMPARE(
            FreeScanRules::cameraPill(true, "limited")->text, QStringLiteral("Camera tracking starting…"));
    }

    void mapContent_data()
    {
        QTest::addColumn<int>("taps");
        QTest::addColumn<QString>("liveLevel"); // "" for no live position
        QTest::addColumn<QString>("me"); // "origin", "last", "live"
        QTest::newRow("no taps") << 0 << ""
                                 << "origin";
        QTest::newRow("one tap") << 1 << ""
                                 << "last";
        // A live position on another floor is ignored, so the walker stays at the last tap.
        QTest::newRow("two taps, live elsewhere") << 2 << "campus.HG.F"
                                                  << "last";
        QTest::newRow("no taps, live here") << 0 << "campus.HG.E"
                                            << "live";
    }
    void mapContent()
    {
        QFETCH(int, taps);
        QFETCH(QString, liveLevel);
        QFETCH(QString, me);
        std::vector<RoutePoint> points;
        // The points lie on a line going north, 7.9 m apart, starting at the origin.
        for (int i = 0; i < taps; ++i)
            points.push_back({ 0, 7.9 * i });
        std::optional<PositionSnapshot> live;
        if (!liveLevel.isEmpty()) {
            // Only the level and the coordinates are filled in; the other fields keep their
            // defaults.
            live = PositionSnapshot {};
            live->levelId = liveLevel;
            live->lon = 8.6;
            live->lat = 47.4;
        }
        // The origin (8.5, 47.3) differs from the live position (8.6, 47.4), so the comparison
        // below shows which source was used.
        const WalkMapContent c = FreeScanRules::mapContent("campus.HG.E", points, live, 8.5, 47.3);
        QCOMPARE(c.floorName, QStringLiteral("E"));
        QCOMPARE(c.walked.size(), std::size_t(taps));
        // A free scan has no planned route: the overview covers just what was walked, and nothing
        // is still to do.
        QCOMPARE(c.overview, c.walked);
        QVERIFY(c.todo.empty() && c.later.empty() && !c.next);
        QCOMPARE(c.marks.size(), std::size_t(taps));
        // Marks are numbered from 1, and only the last one is "next". With two taps that gives 1
        // done, 2 next.
        for (int i = 0; i < taps; ++i) {
            QCOMPARE(c.marks[std::size_t(i)].number, i + 1);
            QCOMPARE(c.marks[std::size_t(i)].state, i + 1 == taps ? State::next : State::done);
        }
        // walked.back() is evaluated only for "last", whose rows have at least one tap; on an
        // empty vector it would be undefined.
        const WalkMapContent::LonLat expected = me == u"origin" ? WalkMapContent::LonLat { 8.5, 47.3 }
            : me == u"live"                                     ? WalkMapContent::LonLat { 8.6, 47.4 }
                                                                : c.walked.back();
        QCOMPARE(c.me, expected);
        QCOMPARE(c.meLive, me == u"live");
        // Turns the latitude difference back into metres, which must give 7.9 to within a
        // millionth of a metre.
        if (taps == 2)
            QVERIFY(std::abs((c.walked[1].lat - c.walked[0].lat) * 110574 - 7.9) < 1e-6);
    }
};

QTEST_GUILESS_MAIN(TestFreeScanRules)
#include "tst_freescanrules.moc"
