// SPDX-License-Identifier: MIT
#include "contribute/screens/contributetexts.h"

#include <QTest>

using namespace qvn;
using namespace qvn::contributetexts;

// Checks the functions that turn sensor states, counts, times and level ids into the wording and
// button titles of the contribute screens. Most tests come in pairs: a _data function fills a
// table of inputs and expected results, and Qt Test runs the function of the same name once per
// row. The functions are called directly with plain values, so neither a screen nor an event loop
// takes part. The last test has no table and lists its few cases inline.
class TestContributeTexts : public QObject
{
    Q_OBJECT
private slots:
    void sensorCheck_data();
    void sensorCheck();
    void bluetoothAndBeacons_data();
    void bluetoothAndBeacons();
    void pendingParts_data();
    void pendingParts();
    void elapsed_data();
    void elapsed();
    void leaderboardValues_data();
    void leaderboardValues();
    void floorChips_data();
    void floorChips();
    void floorNames_data();
    void floorNames();
    void noteLength_data();
    void noteLength();
    void summaryLineAndLabels();
};

// The authorization number is judged before the precise flag: 0 with precise true is still not
// satisfied. The flag decides only once access is granted, as the two rows with 4 show, where true
// passes and false asks for precise location.
void TestContributeTexts::sensorCheck_data()
{
    QTest::addColumn<int>("auth");
    QTest::addColumn<bool>("precise");
    QTest::addColumn<bool>("ok");
    // Qt Test stores a plain literal streamed into a row as a QString, so the text columns need
    // this type for QFETCH to match.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::newRow("never asked") << 0 << true << false << "Location permission needed"
                                 << "";
    QTest::newRow("restricted") << 1 << true << false << "Location is off for Quorvane"
                                << "Open Settings";
    QTest::newRow("denied") << 2 << false << false << "Location is off for Quorvane"
                            << "Open Settings";
    QTest::newRow("always, precise") << 3 << true << true << "Precise location on"
                                     << "";
    QTest::newRow("in use, precise") << 4 << true << true << "Precise location on"
                                     << "";
    QTest::newRow("in use, reduced") << 4 << false << false << "Turn on Precise Location"
                                     << "Allow precise location";
}

void TestContributeTexts::sensorCheck()
{
    QFETCH(int, auth);
    QFETCH(bool, precise);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QString, button);
    // The extra parentheses keep the comma inside the braces from being read by the QCOMPARE macro
    // as another argument.
    QCOMPARE(locationRow(auth, precise), (CheckRow { ok, text }));
    // The action is worked out first and then turned into its title. States that need no action
    // yield an empty title, which includes the never asked state although its row isn't satisfied.
    QCOMPARE(sensorActionTitle(sensorAction(auth, precise)), button);
}

void TestContributeTexts::bluetoothAndBeacons_data()
{
    QTest::addColumn<std::optional<bool>>("bluetooth");
    // A streamed value must have exactly the column's type, which is why the rows wrap their
    // counts in qint64 instead of using plain int literals.
    QTest::addColumn<qint64>("beacons");
    QTest::addColumn<QString>("bluetoothText");
    QTest::addColumn<bool>("bluetoothOk");
    QTest::addColumn<QString>("bluetoothButton");
    QTest::addColumn<QString>("beaconText");
    QTest::addColumn<bool>("beaconOk");
    // An unset Bluetooth state is treated as on: the row is satisfied and has no button. Only a
    // known false leads to the off text and the settings button.
    QTest::newRow("unknown, none") << std::optional<bool>() << qint64(0) << "Bluetooth on" << true << ""
                                   << "No QHV beacons heard yet (go inside a building)" << false;
    QTest::newRow("on, one (plural stays)")
        << std::optional<bool>(true) << qint64(1) << "Bluetooth on" << true << ""
        << "1 QHV beacon heard" << true;
    QTest::newRow("off, five") << std::optional<bool>(false) << qint64(5) << "Bluetooth is off" << false
                               << "Open Settings"
                               << "5 QHV beacons heard" << true;
}

void TestContributeTexts::bluetoothAndBeacons()
{
    QFETCH(std::optional<bool>, bluetooth);
    QFETCH(qint64, beacons);
    QFETCH(QString, bluetoothText);
    QFETCH(bool, bluetoothOk);
    QFETCH(QString, bluetoothButton);
    QFETCH(QString, beaconText);
    QFETCH(bool, beaconOk);
    QCOMPARE(bluetoothRow(bluetooth), (CheckRow { bluetoothOk, bluetoothText }));
    QCOMPARE(bluetoothActionTitle(bluetooth), bluetoothButton);
    QCOMPARE(beaconRow(beacons), (CheckRow { beaconOk, beaconText }));
}

// Zero gives an empty text, so there is nothing to show when no upload is waiting. One takes the
// singular "part".
void TestContributeTexts::pendingParts_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << "";
    QTest::newRow("one") << qint64(1) << "1 part of earlier walks still uploading";
    QTest::newRow("two") << qint64(2) << "2 parts of earlier walks still uploading";
}

void TestContributeTexts::pendingParts()
{
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(pendingPartsText(count), text);
}

void TestContributeTexts::elapsed_data()
{
    QTest::addColumn<std::optional<double>>("startedAt");
    QTest::addColumn<QString>("text");
    // Must equal the 1000 that elapsed() passes as the current time, because the start times in
    // the rows are offsets from it.
    const double now = 1000;
    QTest::newRow("no start") << std::optional<double>() << "–";
    // Fractions of a second are dropped, not rounded: 125.9 becomes 125, which is 2 minutes and 5
    // seconds. Rounding would give 2:06.
    QTest::newRow("125.9 s truncated") << std::optional(now - 125.9) << "2:05";
    QTest::newRow("61 s") << std::optional(now - 61) << "1:01";
    // Minutes aren't carried over into hours, so 3600 seconds read 60:00.
    QTest::newRow("an hour") << std::optional(now - 3600) << "60:00";
    // The start lies 30 seconds ahead of now. The negative difference is held at zero instead of
    // showing a minus sign.
    QTest::newRow("clock set back") << std::optional(now + 30) << "0:00";
}

void TestContributeTexts::elapsed()
{
    QFETCH(std::optional<double>, startedAt);
    QFETCH(QString, text);
    QCOMPARE(elapsedText(startedAt, 1000), text);
}

void TestContributeTexts::leaderboardValues_data()
{
    QTest::addColumn<std::optional<double>>("metres");
    QTest::addColumn<std::optional<qint64>>("walks");
    QTest::addColumn<QString>("metresText");
    QTest::addColumn<QString>("walksText");
    QTest::newRow("none") << std::optional<double>() << std::optional<qint64>() << ""
                          << "";
    // 12.5 tells the rounding rules apart: rounding half to even would give 12, while 13 is
    // expected. The next row does the same below zero, where -2.5 must become -3.
    QTest::newRow("half up, one walk") << std::optional(12.5) << std::optional<qint64>(1) << "13 m"
                                       << "1 walk";
    QTest::newRow("half away from zero, no walks")
        << std::optional(-2.5) << std::optional<qint64>(0) << "-3 m"
        << "0 walks";
    QTest::newRow("many") << std::optional(744.49) << std::optional<qint64>(10) << "744 m"
                          << "10 walks";
}

void TestContributeTexts::leaderboardValues()
{
    QFETCH(std::optional<double>, metres);
    QFETCH(std::optional<qint64>, walks);
    QFETCH(QString, metresText);
    QFETCH(QString, walksText);
    QCOMPARE(coverageText(metres), metresText);
    // The fetched variable walksText hides the function of the same name, so the namespace has to
    // be written out here.
    QCOMPARE(contributetexts::walksText(walks), walksText);
}

// The text repeats the percentage as given, but the bar fill is the percentage divided by 100 and
// held between 0 and 1. So 140 reads 140% with a fill of 1.0, and -20 reads -20% with 0.0. With no
// open metres left, "done" replaces the distance.
void TestContributeTexts::floorChips_data()
{
    QTest::addColumn<qint64>("pct");
    QTest::addColumn<qint64>("openM");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<double>("fill");
    QTest::newRow("open") << qint64(42) << qint64(130) << "42% · 130 m open" << 0.42;
    QTest::newRow("done") << qint64(57) << qint64(0) << "57% · done" << 0.57;
    QTest::newRow("above 100: full bar, number as given")
        << qint64(140) << qint64(3) << "140% · 3 m open" << 1.0;
    QTest::newRow("negative: empty bar, number as given")
        << qint64(-20) << qint64(5) << "-20% · 5 m open" << 0.0;
}

void TestContributeTexts::floorChips()
{
    QFETCH(qint64, pct);
    QFETCH(qint64, openM);
    QFETCH(QString, subtitle);
    QFETCH(double, fill);
    QCOMPARE(floorChipSubtitle(pct, openM), subtitle);
    QCOMPARE(coverageFill(pct), fill);
}

// The name is the last part between dots that isn't empty: QHV.HG.F. gives F despite its final
// dot. An id without dots is used whole, and one made only of dots comes back unchanged, so the
// button never ends in a blank.
void TestContributeTexts::floorNames_data()
{
    QTest::addColumn<QString>("levelId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("button");
    QTest::newRow("campus level") << "QHV.HG.E"
                                  << "E"
                                  << "Start free scan on HG E";
    QTest::newRow("trailing dot") << "QHV.HG.F."
                                  << "F"
                                  << "Start free scan on HG F";
    QTest::newRow("no dots") << "3"
                             << "3"
                             << "Start free scan on HG 3";
    QTest::newRow("dots only") << ".."
                               << ".."
                               << "Start free scan on HG ..";
}

void TestContributeTexts::floorNames()
{
    QFETCH(QString, levelId);
    QFETCH(QString, name);
    QFETCH(QString, button);
    QCOMPARE(floorName(levelId), name);
    // The building is passed separately and not taken from the level id, which is why the bare id
    // 3 still gives HG 3.
    QCOMPARE(freeScanButtonTitle(QStringLiteral("HG"), levelId), button);
}

// A note needs two characters as a reader sees them, counted after outer whitespace is removed.
// The padded x is therefore one, and so is a flag made of two code points or an e with a combining
// accent. Two flags count as two, so counting code units or code points would get these rows
// wrong.
void TestContributeTexts::noteLength_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("sendable");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("one character, padded") << "  x \n" << false;
    QTest::newRow("line breaks only") << "\n\n\n" << false;
    QTest::newRow("two characters") << "ok" << true;
    QTest::newRow("one flag (two code points)") << QString::fromUtf8("🇩🇪") << false;
    QTest::newRow("e and a combining accent") << QString::fromUtf8("e\u0301") << false;
    QTest::newRow("two flags") << QString::fromUtf8("🇩🇪🇫🇷") << true;
}

void TestContributeTexts::noteLength()
{
    QFETCH(QString, note);
    QFETCH(bool, sendable);
    QCOMPARE(noteCanBeSent(note), sendable);
}

void TestContributeTexts::summaryLineAndLabels()
{
    // The first text wins when it is present, then the second, and the fixed sentence appears only
    // when both are missing. With both given, "note" is left out.
    QCOMPARE(summaryLine({}, {}), QStringLiteral("Your walk is saved."));
    QCOMPARE(summaryLine({}, QStringLiteral("2 parts still uploading.")),
        QStringLiteral("2 parts still uploading."));
    QCOMPARE(
        summaryLine(QStringLiteral("Great walk."), QStringLiteral("note")), QStringLiteral("Great walk."));
    // The flag chooses between taps and checkpoints, and the number chooses the form. Only 1 is
    // singular, so 0 reads "taps".
    QCOMPARE(firstTileLabel(true, 0), QStringLiteral("taps"));
    QCOMPARE(firstTileLabel(true, 1), QStringLiteral("tap"));
    QCOMPARE(firstTileLabel(false, 1), QStringLiteral("checkpoint"));
    QCOMPARE(firstTileLabel(false, 2), QStringLiteral("checkpoints"));
    QCOMPARE(autoChipSubtitle(std::nullopt), QStringLiteral("your floor"));
    QCOMPARE(autoChipSubtitle(QStringLiteral("E")), QStringLiteral("most needed: E"));
    QCOMPARE(checkpointText(std::nullopt), QString());
    // The index counts from zero and the text from one, so 0 is a real checkpoint and must not be
    // confused with the unset value above, which gives an empty text.
    QCOMPARE(checkpointText(0), QStringLiteral("About checkpoint 1"));
}

QTEST_GUILESS_MAIN(TestContributeTexts)
#include "tst_contributetexts.moc"
