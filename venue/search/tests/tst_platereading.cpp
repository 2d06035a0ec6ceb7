// SPDX-License-Identifier: MIT
// Plate readings from recognised lines: room codes by confidence, floor signs, stairs and lift
// sides, ignored low-confidence lines, and the first character of a text.
#include "venue/search/platereading.h"

#include <QTest>

using namespace qvn;
using PlateOCR::Line;
using PlateOCR::Reading;
using PlateOCR::SignHint;

namespace {

// Feeds PlateOCR::parse small tables of lines, each given as text, confidence and horizontal
// position, and compares the outcome with a hand-built Reading. Each data function fills the rows,
// and Qt Test runs the function of the same name once per row. The builders set just the fields a
// row expects, so the closing comparison also checks that parse left the others at their defaults.
// The last table checks firstUnicodeScalar on texts where code units, scalars and visible
// characters differ in number.
const QStringList kCodes { QStringLiteral("HG"), QStringLiteral("NW") };

Reading room(const QString &code, const QString &building, const QString &floor, double confidence)
{
    Reading r;
    r.room = code;
    r.building = building;
    r.floor = floor;
    r.confidence = confidence;
    return r;
}

Reading floorOnly(const QString &floor, double confidence)
{
    Reading r;
    r.floor = floor;
    r.confidence = confidence;
    return r;
}

// An empty optional leaves that hint unset, which differs from a hint with an empty direction.
Reading withSigns(Reading r, std::optional<QString> stairs, std::optional<QString> lift)
{
    if (stairs)
        r.stairs = SignHint { *stairs };
    if (lift)
        r.elevator = SignHint { *lift };
    return r;
}

} // namespace

class TestPlateReading : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<Reading>("expected");
        QTest::newRow("nothing") << QList<Line> {} << "" << Reading {};
        // Hyphen, slash and repeated blanks reduce to one space, giving the same room code as
        // plain HG E 04.
        QTest::newRow("separators") << QList<Line> { { "HG-E / 04", 0.8, 0.5 } } << ""
                                    << room("HG E 04", "HG", "E", 0.8);
        // The hint is lower case but the code comes out as NW, so matching it must ignore case.
        QTest::newRow("bare code with hint")
            << QList<Line> { { "E 04", 0.7, 0.5 } } << "nw" << room("NW E 04", "NW", "E", 0.7);
        QTest::newRow("bare code without hint is a sign at most")
            << QList<Line> { { "E 04", 0.7, 0.5 } } << "" << Reading {};
        QTest::newRow("0.9 wins after 0.8") << QList<Line> { { "HG E 04", 0.8, 0.5 },
            { "NW F 12", 0.9, 0.5 } } << "" << room("NW F 12", "NW", "F", 0.9);
        // Both orders are needed: simply keeping the last code would pass the row above and fail
        // here.
        QTest::newRow("0.9 wins before 0.8") << QList<Line> { { "NW F 12", 0.9, 0.5 },
            { "HG E 04", 0.8, 0.5 } } << "" << room("NW F 12", "NW", "F", 0.9);
        // On a tie the earlier code stays, so replacing it takes a strictly higher confidence.
        QTest::newRow("equal: the first") << QList<Line> { { "HG E 04", 0.8, 0.5 }, { "NW F 12", 0.8, 0.5 } }
                                          << "" << room("HG E 04", "HG", "E", 0.8);
        // 0.29 is too low while 0.5 counts in later rows, which places the limit somewhere between
        // them.
        QTest::newRow("low confidence ignored")
            << QList<Line> { { "HG E 04", 0.29, 0.5 }, { "Treppe", 0.2, 0.1 }, { "ETAGE F", 0.1, 0.5 } } << ""
            << Reading {};
        QTest::newRow("ETAGE E") << QList<Line> { { " etage e ", 0.6, 0.5 } } << "" << floorOnly("E", 0.6);
        QTest::newRow("xO floor sign")
            << QList<Line> { { "Level EO", 0.6, 0.5 } } << "" << floorOnly("EO", 0.6);
        QTest::newRow("other second letter") << QList<Line> { { "Level EF", 0.6, 0.5 } } << "" << Reading {};
        QTest::newRow("numeric floor") << QList<Line> { { "Floor 2", 0.6, 0.5 } } << "" << Reading {};
        // The floor comes from the later sign, but the confidence stays at the first sign's 0.5
        // rather than rising to 0.9.
        QTest::newRow("lone letter, later floor keeps first confidence")
            << QList<Line> { { "D", 0.5, 0.5 }, { "Stock F", 0.9, 0.5 } } << "" << floorOnly("F", 0.5);
        // Signs before and after the code both lose: the floor stays E and the confidence is the
        // code's 0.7, not 0.9.
        QTest::newRow("room code overrides a sign's floor")
            << QList<Line> { { "Etage D", 0.5, 0.5 }, { "HG E 04", 0.7, 0.5 }, { "Etage F", 0.9, 0.5 } } << ""
            << room("HG E 04", "HG", "E", 0.7);
        // 0.37 is still left and 0.38 already ahead. Stairs and lift signs add no confidence of
        // their own.
        QTest::newRow("sides 0.37 / 0.38 / 0.63") << QList<Line> { { "Treppe", 0.6, 0.37 },
            { "Lift", 0.6, 0.38 } } << "" << withSigns(Reading {}, "left", "ahead");
        // The first sign alone would give left; the later one at 0.63 makes it right, while 0.62
        // is still ahead.
        QTest::newRow("later sign of a kind replaces, 0.63 right")
            << QList<Line> { { "STAIRS", 0.6, 0.1 }, { "Stiege", 0.6, 0.63 }, { "Aufzug", 0.6, 0.62 } } << ""
            << withSigns(Reading {}, "right", "ahead");
        QTest::newRow("stairs win in one line") << QList<Line> { { "Treppe / Lift", 0.6, 0.9 } } << ""
                                                << withSigns(Reading {}, "right", std::nullopt);
        QTest::newRow("signs beside a room")
            << QList<Line> { { "HG E 04", 0.8, 0.5 }, { "Elevator", 0.6, 0.2 } } << ""
            << withSigns(room("HG E 04", "HG", "E", 0.8), std::nullopt, "left");
    }
    void parse()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QString, hint);
        QFETCH(Reading, expected);
        const Reading reading = PlateOCR::parse(lines, kCodes, hint);
        QCOMPARE(reading.room, expected.room);
        QCOMPARE(reading.building, expected.building);
        QCOMPARE(reading.floor, expected.floor);
        QCOMPARE(reading.confidence, expected.confidence);
        // value_or compares a missing hint as a default one, so a mismatch can print both
        // directions. The whole comparison below tells missing from default.
        QCOMPARE(
            reading.stairs.value_or(SignHint {}).direction, expected.stairs.value_or(SignHint {}).direction);
        QCOMPARE(reading.elevator.value_or(SignHint {}).direction,
            expected.elevator.value_or(SignHint {}).direction);
        QVERIFY(reading == expected);
    }

    void firstUnicodeScalar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("scalar"); // -1: none
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("ASCII") << "E4" << int('E');
        QTest::newRow("umlaut") << QString::fromUtf8("Ä") << 0xC4;
        // Four UTF-8 bytes become the two UTF-16 units D83D and DEAA; returning just the first
        // unit would give 0xD83D.
        QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9F\x9A\xAA") << 0x1F6AA;
        // CR LF counts as one visible character but holds two scalars, so the answer is CR alone.
        QTest::newRow("CR LF") << "\r\n" << 13;
    }
    void firstUnicodeScalar()
    {
        QFETCH(QString, text);
        QFETCH(int, scalar);
        const auto result = qvn::firstUnicodeScalar(text);
        QCOMPARE(result.has_value(), scalar >= 0);
        if (result)
            QCOMPARE(int(*result), scalar);
    }
};

QTEST_GUILESS_MAIN(TestPlateReading)
#include "tst_platereading.moc"
