// SPDX-License-Identifier: MIT
// Decoding "index.json": lenient at the top, strict inside a building.
#include "venue/store/venueindex.h"

#include <QSet>
#include <QTest>

using namespace qvn;

namespace {

// Feeds hand-written JSON to decodeVenueIndex and checks what survives. The decoder gives no index
// when the top level is unusable, leaves out a building with a wrong or missing value, and drops a
// faulty version or room type table while keeping the buildings. This helper writes one valid
// building with a single ground level, which rows vary through its arguments, and codes() reduces
// a decoded index to the codes that remained. Later slots cover key spellings, equality, hashing
// and level names.
QByteArray building(const QByteArray &code, const QByteArray &extra = {},
    const QByteArray &levels = R"([{"id":"QHV.X.0","name":"Ground","verticalOrder":0}])")
{
    // The extra text is pasted right after the levels, so it has to start with its own comma, as
    // in ,"indoor":1. Nothing is escaped, so a code must not contain quotes.
    return R"({"code":")" + code + R"(","name":"Building )" + code + R"(","lon":8.5,"lat":50.1,"levels":)"
        + levels + extra + "}";
}

// Keeps the order of the index, so a comparison shows both which buildings survived and that they
// were not reordered.
QStringList codes(const VenueIndex &index)
{
    QStringList out;
    for (const auto &b : index.buildings)
        out.append(b.code);
    return out;
}

} // namespace

class TestVenueIndex : public QObject
{
    Q_OBJECT

private slots:
    void leniency_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QStringList>("codes");
        // An empty list still decodes. Rows with true and no codes mean that an index came back
        // without buildings, while false means there was no index at all.
        QTest::newRow("empty list") << QByteArray(R"({"buildings": []})") << true << QStringList {};
        QTest::newRow("no buildings") << QByteArray(R"({"version": "1"})") << false << QStringList {};
        QTest::newRow("buildings object") << QByteArray(R"({"buildings": {}})") << false << QStringList {};
        QTest::newRow("not json") << QByteArray("<html>502</html>") << false << QStringList {};
        QTest::newRow("top array") << QByteArray("[]") << false << QStringList {};
        QTest::newRow("empty bytes") << QByteArray() << false << QStringList {};
        // Only B has its latitude as a string. It is left out, and its neighbours A and C stay in
        // their order.
        QTest::newRow("string lat skips one") << QByteArray(R"({"buildings": [)" + building("A") + ","
            + R"({"code":"B","name":"B","lon":1,"lat":"50","levels":[]})" + "," + building("C") + "]}")
                                              << true << QStringList { "A", "C" };
        // The second level has no order. That costs the whole building, not just the level, so a
        // building never appears with part of its floors.
        QTest::newRow("level without order drops building") << QByteArray(R"({"buildings": [)"
            + building(
                "A", {}, R"([{"id":"QHV.A.0","name":"G","verticalOrder":0},{"id":"QHV.A.1","name":"1"}])")
            + "]}") << true << QStringList {};
        QTest::newRow("fractional order") << QByteArray(
            R"({"buildings": [)" + building("A", {}, R"([{"id":"x","name":"G","verticalOrder":1.5}])") + "]}")
                                          << true << QStringList {};
        // 2.0 is accepted as the integer 2, while 1.5 in the row above has no integer value and
        // drops the building.
        QTest::newRow("whole double order") << QByteArray(
            R"({"buildings": [)" + building("A", {}, R"([{"id":"x","name":"G","verticalOrder":2.0}])") + "]}")
                                            << true << QStringList { "A" };
        QTest::newRow("non-object element")
            << QByteArray(R"({"buildings": [3, null, )" + building("A") + "]}") << true
            << QStringList { "A" };
        // A null in a required field counts as missing, unlike null in the optional fields further
        // down.
        QTest::newRow("null required")
            << QByteArray(R"({"buildings": [{"code":"A","name":null,"lon":1,"lat":2,"levels":[]}]})") << true
            << QStringList {};
        // A value of the wrong type in an optional field drops the building too. Optional means
        // that it may be absent or null, not malformed.
        QTest::newRow("bad alias type")
            << QByteArray(R"({"buildings": [)" + building("A", R"(,"aliases":[1])") + "]}") << true
            << QStringList {};
        // The number 1 is not converted to true.
        QTest::newRow("bool indoor as number")
            << QByteArray(R"({"buildings": [)" + building("A", R"(,"indoor":1)") + "]}") << true
            << QStringList {};
        QTest::newRow("null optionals") << QByteArray(R"({"buildings": [)"
            + building("A", R"(,"aliases":null,"campus":null,"bbox":null,"address":null,"indoor":null)")
            + "]}") << true << QStringList { "A" };
        QTest::newRow("unknown keys")
            << QByteArray(R"({"extra":1,"buildings": [)" + building("A", R"(,"floors":"x")") + "]}") << true
            << QStringList { "A" };
    }
    void leniency()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(QStringList, codes);
        const auto index = decodeVenueIndex(json);
        QCOMPARE(index.has_value(), decodes);
        // The leading :: is needed because QFETCH has declared a local variable named codes, which
        // hides the helper function.
        if (index)
            QCOMPARE(::codes(*index), codes);
    }

    void fieldsAndKeyForms()
    {
        // Mixes both key spellings: "vertical_order" beside "verticalOrder", and "room_types" with
        // "color_key". The second level's order is 2^53 + 1, which a double cannot hold. Read
        // through a double it would become 9007199254740992, so the check below fails if the
        // decoder takes that route.
        const QByteArray json = R"({"version": "2026.1",
            "buildings": [{"code":"AB","name":"Alpha","aliases":["Alpha Hall"],"campus":"north","lon":8,"lat":50,
                           "bbox":[1,2,3],"address":"Street 1","indoor":true,
                           "levels":[{"id":"QHV.AB.0","name":"G","vertical_order":0,"z_m":101.5,"height_m":3.5,"slab":0.2},
                                     {"id":"QHV.AB.1","name":"1","verticalOrder":9007199254740993}]}],
            "room_types": {"lab_room": {"label":"Lab","color_key":"teal","icon":"flask"}}})";
        const auto index = decodeVenueIndex(json);
        QVERIFY(index);
        QCOMPARE(index->version, QString("2026.1"));
        QCOMPARE(index->buildings.size(), 1);
        const auto &b = index->buildings.first();
        QCOMPARE(b.aliases, QList<QString> { "Alpha Hall" });
        QCOMPARE(b.campus, QString("north"));
        QCOMPARE(b.bbox, (QList<double> { 1, 2, 3 })); // kept as read
        QCOMPARE(b.indoor, true);
        QCOMPARE(b.levels.size(), 2);
        QCOMPARE(b.levels[0].verticalOrder, 0);
        QCOMPARE(b.levels[0].zM, 101.5);
        QCOMPARE(b.levels[0].heightM, 3.5);
        QCOMPARE(b.levels[0].slab, 0.2);
        QCOMPARE(b.levels[1].verticalOrder, Q_INT64_C(9007199254740993));
        // The second level gives no height values, and they stay unset instead of becoming 0.
        QVERIFY(!b.levels[1].zM);
        QVERIFY(index->roomTypes);
        // The key "lab_room" is data, not a field name, so it keeps its underscore while
        // "color_key" is read into colorKey.
        QCOMPARE(index->roomTypes->value("lab_room").colorKey, QString("teal"));
    }

    void optionalDefects()
    {
        // A version of the wrong type is dropped on its own and does not cost the index.
        const auto numberVersion
            = decodeVenueIndex(R"({"version": 3, "buildings": [)" + building("A") + "]}");
        QVERIFY(numberVersion);
        QVERIFY(!numberVersion->version);
        QCOMPARE(numberVersion->buildings.size(), 1);

        // The icon of "x" is a number. The whole table is then unset, the "lab" entry included,
        // but the building stays.
        const auto badRoomType = decodeVenueIndex(R"({"buildings": [)" + building("A")
            + R"(], "roomTypes": {"lab": {"label": "Lab"}, "x": {"icon": 5}}})");
        QVERIFY(badRoomType);
        QVERIFY(!badRoomType->roomTypes);
        QCOMPARE(badRoomType->buildings.size(), 1);
    }

    void equalityAndHash()
    {
        const auto a = decodeVenueIndex(R"({"buildings": [)" + building("A") + "]}");
        // Same building as above except for an address, so a comparison by code alone would call
        // the two equal.
        const auto b = decodeVenueIndex(R"({"buildings": [)" + building("A", R"(,"address":"x")") + "]}");
        QVERIFY(a && b);
        QCOMPARE(a->buildings[0], a->buildings[0]);
        QVERIFY(a->buildings[0] != b->buildings[0]);
        // Decoded a second time from the same text, so the equal hash comes from the values and
        // not from the object's identity.
        QCOMPARE(qHash(a->buildings[0]),
            qHash(decodeVenueIndex(R"({"buildings": [)" + building("A") + "]}")->buildings[0]));
        // A set keeps equal values once, so a size of 2 proves that the two hashes differ and that
        // the address enters the hash.
        QSet<size_t> hashes { qHash(a->buildings[0]), qHash(b->buildings[0]) };
        QCOMPARE(hashes.size(), 2);
    }

    // A level the index lists is named as listed; any other falls back to its id's last part.
    void levelNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("listed") << "QHV.X.0"
                                << "Ground";
        // Sits in the second building of the index, so a search that stops at the first one would
        // miss it.
        QTest::newRow("listed in the second building") << "QHV.Y.U1"
                                                       << "Basement";
        QTest::newRow("unknown: last part") << "QHV.HG.3"
                                            << "3";
        // Splitting at the dots gives "QHV", "HG", "", "U1" and "". The last part that is not
        // empty is "U1".
        QTest::newRow("unknown, empty parts skipped") << "QHV.HG..U1."
                                                      << "U1";
        QTest::newRow("no dots") << "OUT"
                                 << "OUT";
        // All parts are empty here, so the id itself is returned instead of an empty name.
        QTest::newRow("only dots") << ".."
                                   << "..";
        QTest::newRow("empty") << ""
                               << "";
    }

    void levelNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        // The same two buildings serve every row: X with the default ground level, and Y with a
        // basement at order -1.
        const auto index = decodeVenueIndex(R"({"buildings": [)" + building("X") + ","
            + building("Y", {}, R"([{"id":"QHV.Y.U1","name":"Basement","verticalOrder":-1}])") + "]}");
        QVERIFY(index);
        QCOMPARE(index->levelName(id), name);
        // Only the two listed ids yield a level. The fallback supplies a name, not a level, so a
        // name in hand does not prove that the level exists.
        QCOMPARE(index->level(id).has_value(), id == "QHV.X.0" || id == "QHV.Y.U1");
    }
};

QTEST_GUILESS_MAIN(TestVenueIndex)
#include "tst_venueindex.moc"
