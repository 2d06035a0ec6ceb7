// SPDX-License-Identifier: MIT
// The recording format's exact bytes: every line type, the header, file names and the reader.
#include "motion/engine/motionfilename.h"
#include "motion/engine/motionformat.h"
#include "motion/engine/motionlines.h"
#include "motion/engine/motionrecordingheader.h"
#include "motion/engine/motionrecordingreader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QtTest>
#include <cmath>

using namespace qvn;

namespace {

// Pins down the recording format by comparing produced bytes with literal text, so a changed
// digit, key order or escape fails a test. Tables of rows feed the line, number, build-text and
// file-name checks; sampleHeader() gives the header tests a shared starting point that they may
// alter. The reader tests join generated or hand-written lines into a recording and check either
// the summary or the exact refusal text. utc() keeps the parsed clock time and labels it UTC, so
// expected timestamps do not depend on the machine's zone.
QDateTime utc(const char *text)
{
    QDateTime time = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    time.setTimeZone(QTimeZone::utc());
    return time;
}

// Leaves unit unset, so a test that needs one adds it to its copy. The slash in the building and
// system names and the quotes in the note are there to be escaped.
MotionRecordingHeader sampleHeader()
{
    MotionRecordingHeader header;
    header.kind = MotionCaptureKind::Stairs;
    header.building = QStringLiteral("A B/C");
    header.fromLevel = QStringLiteral("QHV.HG.E");
    header.toLevel = QStringLiteral("QHV.HG.2");
    header.note = QStringLiteral("door \"3\"");
    header.recordingId = QStringLiteral("0e7c1a52-3b7e-4d7a-9f55-2a51c1f0a001");
    header.startedAt = utc("2026-03-02T09:15:42.123");
    header.device = QStringLiteral("x86_64");
    header.osVersion = QStringLiteral("Debian GNU/Linux 12");
    header.appBuild = QStringLiteral("0.1.0 (7)");
    return header;
}

} // namespace

// Qt Test runs the private slots. A slot ending in _data fills the table for the slot of the same
// name without the suffix, which then runs once per row and fetches its columns by name.
class TestMotionLines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A comma-decimal default locale must not reach the file.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void lines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("expected");
        // The values follow the order ax to qz. Two of them probe the rounding to four decimals:
        // 0.00005 is written as 0.0001, and -0.00004 as -0.0000, keeping its sign.
        MotionLineSample sample { 0.01234, -0.5, 1, 0, 0, -1, 1, 0.00005, -0.00004, 0.25 };
        QTest::newRow("baro") << MotionLines::baro(1.2346, -0.0004,
            95.43219) << QByteArray(R"({"type":"baro","t":1.235,"rel_alt_m":-0.000,"pressure_kpa":95.4322})");
        QTest::newRow("motion") << MotionLines::motion(0.02, sample)
                                << QByteArray(
                                       R"({"type":"motion","t":0.020,"ax":0.0123,"ay":-0.5000,"az":1.0000,)"
                                       R"("gx":0.0000,"gy":0.0000,"gz":-1.0000,"qw":1.0000,"qx":0.0001,)"
                                       R"("qy":-0.0000,"qz":0.2500})");
        QTest::newRow("ped, all known") << MotionLines::ped(3, 12, 1, 0, 1.8766)
                                        << QByteArray(R"({"type":"ped","t":3.000,"steps":12,"floors_up":1,)"
                                                      R"("floors_down":0,"cadence":1.877})");
        // Unknown values keep their key and become null rather than being left out.
        QTest::newRow("ped, NaN cadence, no floors")
            << MotionLines::ped(3, 12, std::nullopt, std::nullopt, qQNaN())
            << QByteArray(
                   R"({"type":"ped","t":3.000,"steps":12,"floors_up":null,"floors_down":null,"cadence":null})");
        QTest::newRow("ped, cadence absent")
            << MotionLines::ped(0, 0, std::nullopt, 2, std::nullopt)
            << QByteArray(
                   R"({"type":"ped","t":0.000,"steps":0,"floors_up":null,"floors_down":2,"cadence":null})");
        // Coordinates carry seven decimals and the accuracy two: 7.4374131234 becomes 7.4374131
        // and 2.346 becomes 2.35.
        QTest::newRow("fused") << MotionLines::fused(
            0.5, 7.4374131234, 46.95089654, QStringLiteral("QHV.HG.1"), 2.346, true, QStringLiteral("fused"))
                               << QByteArray(
                                      R"({"type":"fused","t":0.500,"lon":7.4374131,"lat":46.9508965,)"
                                      R"("level":"QHV.HG.1","acc":2.35,"in_lift":true,"mode":"fused"})");
        QTest::newRow("fused without level, infinite accuracy")
            << MotionLines::fused(1, -0.5, 0, std::nullopt, qInf(), false, QStringLiteral("gps"))
            << QByteArray(
                   R"({"type":"fused","t":1.000,"lon":-0.5000000,"lat":0.0000000,"level":null,"acc":null,)"
                   R"("in_lift":false,"mode":"gps"})");
        // Here the accuracy has one decimal, not two as in a fused line: 4.96 becomes 5.0.
        QTest::newRow("gps") << MotionLines::gps(2.0006, 7.43, 46.95, 4.96, 541.916)
                             << QByteArray(
                                    R"({"type":"gps","t":2.001,"lon":7.4300000,"lat":46.9500000,"acc":5.0,)"
                                    R"("alt":541.92})");
        // Rounding is not wrapped at the full circle: 359.96 gives 360.0, not 0.0.
        QTest::newRow("heading") << MotionLines::heading(1, 359.96, 12.04,
            20) << QByteArray(R"({"type":"heading","t":1.000,"true":360.0,"mag":12.0,"acc":20.0})");
        // A true heading of -1 stands for unknown and becomes null, but an accuracy of -1 is
        // written as it is.
        QTest::newRow("heading, unknown true")
            << MotionLines::heading(1, -1, 12, -1)
            << QByteArray(R"({"type":"heading","t":1.000,"true":null,"mag":12.0,)"
                          R"("acc":-1.0})");
        QTest::newRow("ble, none") << MotionLines::ble(4, {})
                                   << QByteArray(R"({"type":"ble","t":4.000,"beacons":[]})");
        // Both spellings of the same identifier come out in upper case. An rssi of 0 and an
        // accuracy of -1 are passed on as numbers, not null.
        QTest::newRow("ble, two")
            << MotionLines::ble(4,
                   { { QStringLiteral("19370641-142b-227b-abae-645ada3eac52"), 101, 1004, -75, 1.234 },
                       { QStringLiteral("19370641-142B-227B-ABAE-645ADA3EAC52"), 101, 7, 0, -1 } })
            << QByteArray(
                   R"({"type":"ble","t":4.000,"beacons":[{"u":"19370641-142B-227B-ABAE-645ADA3EAC52",)"
                   R"("M":101,"m":1004,"rssi":-75,"acc":1.23},{"u":"19370641-142B-227B-ABAE-645ADA3EAC52",)"
                   R"("M":101,"m":7,"rssi":0,"acc":-1.00}]})");
        QTest::newRow("mark with level, level last")
            << MotionLines::mark(5, QStringLiteral("arrived"), QStringLiteral("QHV.HG.2"))
            << QByteArray(R"({"type":"mark","t":5.000,"label":"arrived","level":"QHV.HG.2"})");
        // An empty level counts as no level and drops the key altogether, unlike a fused line
        // without a level, which writes null.
        QTest::newRow("mark, empty level") << MotionLines::mark(5, QStringLiteral("x"), QString())
                                           << QByteArray(R"({"type":"mark","t":5.000,"label":"x"})");
        QTest::newRow("mark, no level") << MotionLines::mark(5, QStringLiteral("x"), std::nullopt)
                                        << QByteArray(R"({"type":"mark","t":5.000,"label":"x"})");
        QTest::newRow("label with quote, backslash, slash, control")
            << MotionLines::mark(0, QStringLiteral("a\"b\\c/d\te\x01ü"), std::nullopt)
            << QByteArray(R"({"type":"mark","t":0.000,"label":"a\"b\\c\/d\te\u0001)")
                + QByteArray("\xc3\xbc\"}");
        // An unpaired surrogate has no valid UTF-8 form. The label is emptied and the line is
        // kept, whereas a header falls back as a whole.
        QTest::newRow("label with a lone surrogate") << MotionLines::mark(
            0, QString(QChar(0xD800)), std::nullopt) << QByteArray(R"({"type":"mark","t":0.000,"label":""})");
        QTest::newRow("footer")
            << MotionLines::footer(61.25, utc("2026-03-02T09:16:43.375"))
            << QByteArray(R"({"type":"footer","t":61.250,"ended_at":"2026-03-02T09:16:43.375Z"})");
    }
    void lines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, expected);
        QCOMPARE(line, expected);
        // Guards the table itself: a typo shared by the expected text and the output must still
        // parse as an object to pass.
        QVERIFY(QJsonDocument::fromJson(line).isObject());
    }

    void relativeT_data()
    {
        QTest::addColumn<double>("moment");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("after the start") << 101.5 << QByteArray("1.500");
        QTest::newRow("at the start") << 100.0 << QByteArray("0.000");
        // The raw difference would be 99 - 100 = -1; times before the start are clamped to 0.
        QTest::newRow("before the start") << 99.0 << QByteArray("0.000");
    }
    void relativeT()
    {
        QFETCH(double, moment);
        QFETCH(QByteArray, written);
        QCOMPARE(formatNumber(MotionLines::relativeT(moment, 100.0), 3), written);
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("rounds") << 2.0005 << 2 << QByteArray("2.00");
        QTest::newRow("large, no exponent") << 1.5e12 << 1 << QByteArray("1500000000000.0");
        QTest::newRow("tiny, no exponent") << 1e-9 << 4 << QByteArray("0.0000");
        // -3.25 is exact in binary and so a true tie between -3.2 and -3.3; the expected result
        // takes the even digit.
        QTest::newRow("negative") << -3.25 << 1 << QByteArray("-3.2");
        QTest::newRow("NaN") << qQNaN() << 3 << QByteArray("null");
        QTest::newRow("-inf") << -qInf() << 3 << QByteArray("null");
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QByteArray, expected);
        QCOMPARE(formatNumber(value, decimals), expected);
    }

    void headerKeysSortedWithoutUnit()
    {
        const QByteArray line = sampleHeader().toLine();
        // Compares the whole line, so key order, spacing and escaping are all fixed. Without a
        // unit, unit_hint is an empty string and no other unit key appears.
        QCOMPARE(line,
            QByteArray("{\"app_build\":\"0.1.0 (7)\",\"building\":\"A "
                       "B\\/C\",\"device\":\"x86_64\",\"format\":\"qvn-motion\\/1\","
                       "\"from_level\":\"QHV.HG.E\",\"ios\":\"Debian GNU\\/Linux "
                       "12\",\"kind\":\"stairs\",\"note\":\"door \\\"3\\\"\","
                       R"("recording_id":"0e7c1a52-3b7e-4d7a-9f55-2a51c1f0a001",)"
                       R"("started_at":"2026-03-02T09:15:42.123Z","to_level":"QHV.HG.2","type":"header",)"
                       R"("unit_hint":""})"));
    }

    void headerWithUnit()
    {
        MotionRecordingHeader header = sampleHeader();
        header.unit = MotionCaptureUnit { QStringLiteral("lift-7"), QStringLiteral("L7"),
            QStringLiteral("QHV.HG.E"), 7.437413012345678, 46.95089651234567, QStringLiteral("Lift 7") };
        const QByteArray line = header.toLine();
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        // keys() returns sorted names whatever order the bytes have, so this proves only which
        // keys exist; the positions searched for below prove the order.
        QCOMPARE(object.keys(),
            (QStringList { "app_build", "building", "device", "format", "from_level", "ios", "kind", "note",
                "recording_id", "started_at", "to_level", "type", "unit_hint", "unit_id", "unit_lat",
                "unit_level", "unit_lon" }));
        // Written in the sorted order, too.
        QVERIFY(line.indexOf("\"unit_id\"") < line.indexOf("\"unit_lat\""));
        QVERIFY(line.indexOf("\"unit_level\"") < line.indexOf("\"unit_lon\""));
        QCOMPARE(object.value("unit_hint").toString(), QStringLiteral("L7"));
        // Needs more than the seven decimals of the fused and gps lines: a longitude cut to
        // 7.4374130 would fail here.
        QCOMPARE(object.value("unit_lon").toDouble(), 7.437413012345678);
        QCOMPARE(object.value("unit_lat").toDouble(), 46.95089651234567);
        // app_build sorts first and "0.1.0" has five characters, so the first space of the line
        // must be the one at offset 5 in that text; a space after an earlier brace or colon would
        // come sooner.
        QVERIFY(!line.contains(' ') || line.indexOf(' ') == line.indexOf("0.1.0 (7)") + 5);
    }

    void headerFallback()
    {
        MotionRecordingHeader header = sampleHeader();
        // A low surrogate with no high one before it. One bad text replaces the whole header, not
        // just the note.
        header.note = QString(QChar(0xDC00));
        QCOMPARE(header.toLine(), QByteArray(R"({"type":"header","format":"qvn-motion/1"})"));
    }

    void appBuild_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << "0.1.0"
                              << "42"
                              << "0.1.0 (42)";
        QTest::newRow("no build") << "0.1.0"
                                  << ""
                                  << "0.1.0";
        QTest::newRow("none") << ""
                              << "42"
                              << "?";
    }
    void appBuild()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, expected);
        QCOMPARE(MotionRecordingHeader::appBuildText(version, build), expected);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("building");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<QString>("expected");
        // Only the part after the last dot of a level goes into the name, so QHV.HG.E gives E.
        QTest::newRow("three-part levels") << "HG"
                                           << "QHV.HG.E"
                                           << "QHV.HG.2" << 1 << "20260302-091542-lift-HG-E-2.jsonl";
        QTest::newRow("space and slash") << "A B/C"
                                         << "E"
                                         << "1" << 1 << "20260302-091542-lift-A_B_C-E-1.jsonl";
        // A trailing dot leaves no last part, so 3 is taken from before it; a level made only of
        // dots is kept, and its two dots run into the one of .jsonl.
        QTest::newRow("trailing dot") << "HG"
                                      << "QHV.HG.3."
                                      << ".." << 1 << "20260302-091542-lift-HG-3-...jsonl";
        // The first attempt adds no number. The second appends -2 after the target level, which
        // here happens to be 2 as well.
        QTest::newRow("a clash") << "HG"
                                 << "QHV.HG.E"
                                 << "QHV.HG.2" << 2 << "20260302-091542-lift-HG-E-2-2.jsonl";
    }
    void fileNames()
    {
        QFETCH(QString, building);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, attempt);
        QFETCH(QString, expected);
        // Local time, as no zone is given. The 900 milliseconds are cut off, not rounded up to 43
        // seconds.
        const QDateTime start(QDate(2026, 3, 2), QTime(9, 15, 42, 900));
        QCOMPARE(MotionFileName::make(start, MotionCaptureKind::Lift, building, from, to, attempt), expected);
    }

    void readsARecording()
    {
        const QByteArray bytes = sampleHeader().toLine() + '\n' + MotionLines::baro(0, 0, 95) + '\n'
            + MotionLines::mark(1, QStringLiteral("x"), std::nullopt) + '\n' + MotionLines::baro(2, 0, 95)
            + '\n' + MotionLines::footer(3, utc("2026-03-02T09:16:00.000")) + '\n';
        QString error;
        const auto summary = MotionRecordingReader::read(bytes, &error);
        QVERIFY2(summary, qPrintable(error));
        QCOMPARE(summary->recordingId, sampleHeader().recordingId);
        // The header is not counted: five lines went in, and the counts add up to four.
        QCOMPARE(
            summary->linesPerType, (QMap<QString, int> { { "baro", 2 }, { "mark", 1 }, { "footer", 1 } }));
        QVERIFY(summary->footer);
        QCOMPARE(summary->bytes, bytes.size());
    }

    void refusesBrokenRecordings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray header = MotionRecordingHeader::fallbackLine() + '\n';
        QTest::newRow("empty") << QByteArray() << "the recording is empty";
        QTest::newRow("no header") << QByteArray(R"({"type":"baro"})") << "line 1: not a qvn-motion/1 header";
        QTest::newRow("other format") << QByteArray(R"({"type":"header","format":"qvn-motion/2"})")
                                      << "line 1: not a qvn-motion/1 header";
        QTest::newRow("cut line") << header + R"({"type":"baro","t":)"
                                  << "line 2: not a JSON object";
        QTest::newRow("blank line") << header + "\n" + R"({"type":"baro"})"
                                    << "line 2: not a JSON object";
        QTest::newRow("no type") << header + R"({"t":1})"
                                 << "line 2: no line type";
        QTest::newRow("after the footer") << header + R"({"type":"footer"})" + "\n" + R"({"type":"mark"})"
                                          << "line 3: a line after the footer";
    }
    void refusesBrokenRecordings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QString reason;
        QVERIFY(!MotionRecordingReader::read(bytes, &reason));
        QCOMPARE(reason, error);
    }

    void readsARecordingWithoutFooterOrLastLineFeed()
    {
        // The reader takes the end of the bytes as the end of the last line, and a missing footer
        // is reported by the flag, not refused.
        const QByteArray bytes = MotionRecordingHeader::fallbackLine() + '\n' + MotionLines::baro(0, 0, 95);
        QString error;
        const auto summary = MotionRecordingReader::read(bytes, &error);
        QVERIFY2(summary, qPrintable(error));
        QVERIFY(!summary->footer);
        QCOMPARE(summary->linesPerType.value("baro"), 1);
    }
};

// Starts a QCoreApplication without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestMotionLines)
#include "tst_motionlines.moc"
