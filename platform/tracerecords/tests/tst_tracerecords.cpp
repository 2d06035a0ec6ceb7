// SPDX-License-Identifier: MIT
#include "platform/tracerecords/tracebeaconwindow.h"
#include "platform/tracerecords/traceheader.h"
#include "platform/tracerecords/tracereader.h"
#include "platform/tracerecords/tracesensorrecord.h"

#include <QJsonDocument>
#include <QtTest>

using namespace qvn;

namespace {

// Text that does not parse gives an empty object without any error, so a typo in a literal shows
// up as missing members.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestTraceRecords : public QObject
{
    Q_OBJECT
private slots:
    // Blank lines are skipped but counted; reading stops at the first line that is no object.
    void readsLines_data()
    {
        QTest::addColumn<QByteArray>("ndjson");
        QTest::addColumn<QStringList>("lines"); // "<line number>:<type>" of each record read
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("lastLine");
        // No bytes still count as one blank line, hence a last line of 1 with no record and no
        // error.
        QTest::newRow("empty") << QByteArray() << QStringList() << QString() << 1;
        QTest::newRow("blank lines") << QByteArray("\n{\"type\":\"header\"}\n \r\n{\"t\":1}\n")
                                     << QStringList { "2:header", "4:" } << QString() << 5;
        QTest::newRow("array line") << QByteArray("{\"type\":\"gps\"}\n[1]\n{\"type\":\"gps\"}")
                                    << QStringList { "1:gps" } << "line 2: not a JSON object" << 2;
        QTest::newRow("cut line") << QByteArray("{\"type\":\"motion\",\"t\"") << QStringList()
                                  << "line 1: not a JSON object" << 1;
    }
    void readsLines()
    {
        QFETCH(QByteArray, ndjson);
        QFETCH(QStringList, lines);
        QFETCH(QString, error);
        QFETCH(int, lastLine);
        // The reader refers to these bytes without owning them. The fetched local outlives it; a
        // temporary passed here would not.
        TraceReader reader(ndjson);
        QStringList got;
        while (reader.next())
            got.append(QStringLiteral("%1:%2").arg(reader.lineNumber()).arg(reader.type()));
        QCOMPARE(got, lines);
        QCOMPARE(reader.failed(), !error.isEmpty());
        QCOMPARE(reader.error(), error);
        QCOMPARE(reader.lineNumber(), lastLine);
        // Asking again after the end or after a failure must give false again, not restart or skip
        // past the bad line.
        QVERIFY(!reader.next());
    }

    // Members are read where they have the right JSON type and absent otherwise, so each reader
    // can tell "missing" from "zero".
    void readsMembersOfTheirType()
    {
        // The latitude is text and the second level's id is a number: both have the wrong type and
        // must read as absent, while the level itself stays in the list.
        const TraceHeader h = TraceHeader::from(object(
            R"({"format":"qvn-trace","version":1,"building":"HG","origin":{"lon":7.5,"lat":"x"},"t0":10,"seed":3,)"
            R"("levels":[{"id":"A.1","index":2,"verticalOrder":1,"elevationM":4.5},{"id":5}],)"
            R"("lifts":[{"levelId":"A.1","lon":7.5,"lat":47,"areaM2":4}]})"));
        QCOMPARE(h.version, 1);
        QCOMPARE(h.originLon, std::optional(7.5));
        QVERIFY(!h.originLat);
        QCOMPARE(h.levels.size(), 2);
        QCOMPARE(h.levels[0].id, std::optional(QStringLiteral("A.1")));
        QCOMPARE(h.levels[0].verticalOrder, std::optional(1));
        QVERIFY(!h.levels[1].id && !h.levels[1].verticalOrder);
        QCOMPARE(h.lifts.size(), 1);

        // The three readings are a complete one, one with a minor but too large a major and no
        // rssi, and a bare 7 that is not an object.
        const TraceBeaconWindow w = TraceBeaconWindow::from(
            object(R"({"t":3,"readings":[{"key":"101:3","rssi":-71},{"key":"70000:1"},7],)"
                   R"("truth":{"x":1,"lon":7.5,"lat":47,"levelId":"A.1"},"activity":"walk"})"));
        QCOMPARE(w.t, std::optional(3.0));
        // The 7 is kept as a reading without members, so the size is 3 and positions match the
        // JSON array.
        QVERIFY(w.readings && w.readings->size() == 3);
        QCOMPARE(w.readings->at(0).majorMinor(), std::optional(std::pair(101, 3)));
        QCOMPARE(w.readings->at(0).rssi, std::optional(-71.0));
        // 70000 is above 65535, so the key is present as text but gives no pair.
        QVERIFY(!w.readings->at(1).majorMinor() && !w.readings->at(1).rssi);
        QVERIFY(!w.readings->at(2).key);
        QVERIFY(w.truth.x && !w.truth.y);
        QCOMPARE(w.truth.levelId, std::optional(QStringLiteral("A.1")));
        QCOMPARE(w.activity, QStringLiteral("walk"));
        // An object in place of the array leaves the list absent, which differs from an empty
        // array, read as a present but empty list.
        QVERIFY(!TraceBeaconWindow::from(object(R"({"readings":{}})")).readings);

        // A beacon window has its own parser, so the sensor record gives nothing for this type,
        // whatever the object holds.
        QVERIFY(!TraceSensorRecord::from(u"beacons", object("{}")));
        const auto pedometer
            = TraceSensorRecord::from(u"pedometer", object(R"({"t":1,"steps":12,"distanceM":9})"));
        QVERIFY(pedometer && pedometer->kind == TraceSensorRecord::Kind::Pedometer);
        QCOMPARE(pedometer->steps, std::optional<qint64>(12));
        QCOMPARE(pedometer->distanceM, std::optional(9.0));
    }

    void missingMember_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("missing");
        // An empty name means that nothing is missing; "t" and "a" are enough for a motion record.
        QTest::newRow("motion whole") << "motion" << QByteArray(R"({"t":1,"a":0.5})") << QString();
        QTest::newRow("motion without time") << "motion" << QByteArray(R"({"a":0.5})") << "t";
        // The text "2" is not converted to a number, so the member counts as missing although its
        // key is there.
        QTest::newRow("altimeter as text")
            << "altimeter" << QByteArray(R"({"t":1,"relAltM":"2"})") << "relAltM";
        QTest::newRow("heading without accuracy")
            << "heading" << QByteArray(R"({"t":1,"deg":90})") << "accuracy";
        // Neither "lat" nor "lon" is present; only one name is reported, and it is "lat".
        QTest::newRow("gps lat first") << "gps" << QByteArray(R"({"t":1,"accuracy":5})") << "lat";
        QTest::newRow("pedometer without steps") << "pedometer" << QByteArray(R"({"t":1})") << "steps";
    }
    void missingMember()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, json);
        QFETCH(QString, missing);
        const auto record = TraceSensorRecord::from(type, QJsonDocument::fromJson(json).object());
        // The result is an optional, so it has to be checked before the member call below. An
        // incomplete record still yields one: parsing and completeness are separate steps.
        QVERIFY(record);
        QCOMPARE(record->missingMember(), missing);
    }
};

// Nothing here draws or uses fonts, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestTraceRecords)
#include "tst_tracerecords.moc"
