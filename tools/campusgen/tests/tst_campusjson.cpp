// SPDX-License-Identifier: MIT
// campus.json read back: broken files give a clear reason, never a crash or a half model.
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campusjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace qvn::campus;

namespace {

// The sample campus as a JSON object, edited by `edit`, serialised again.
QByteArray edited(const std::function<void(QJsonObject &)> &edit)
{
    // The sample is generated once, on the first call, and parsed afresh on every call. Each edit
    // therefore works on its own object and cannot leak into the next test row.
    static const QByteArray sample = CampusGenerator::generate({ 1, 1 }).toJson();
    QJsonObject top = QJsonDocument::fromJson(sample).object();
    edit(top);
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

// Replaces element `i` of array `key` after `edit` changed it.
template <typename V>
void editElement(QJsonObject &top, const char *key, qsizetype i, const std::function<void(V &)> &edit)
{
    // This is a copy, since Qt's JSON containers are values. The changed element has to go back
    // into the array, and the array back into `top`, or the edit would be lost.
    QJsonArray a = top.value(QLatin1StringView(key)).toArray();
    V v;
    // Only the branch that fits V is compiled. Without `constexpr` both assignments would have to
    // compile for either type, and an array does not convert to an object.
    if constexpr (std::is_same_v<V, QJsonObject>)
        v = a.at(i).toObject();
    else
        v = a.at(i).toArray();
    edit(v);
    // `i` must be a valid index of the array, because replace() does not extend it.
    a.replace(i, v);
    top.insert(QLatin1StringView(key), a);
}

} // namespace

// Each row of the data function pairs damaged bytes with a piece of the message that fromJson()
// must give for them. Most rows change one thing in an otherwise good sample, so that the expected
// reason is the one that fires. The other tests cover input that must load and a path that cannot
// be read.
class TestCampusJson : public QObject
{
    Q_OBJECT
private slots:
    void rejectsBrokenFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray good = CampusGenerator::generate({ 1, 1 }).toJson();
        QTest::newRow("empty") << QByteArray() << "not JSON";
        // Half the text leaves the outermost object unclosed, so the parser itself fails before
        // any campus field is looked at.
        QTest::newRow("truncated") << good.left(good.size() / 2) << "not JSON";
        QTest::newRow("array") << QByteArray("[]") << "not an object";
        QTest::newRow("other format") << QByteArray(R"({"format":"geojson"})") << "not a campus file";
        QTest::newRow("newer version")
            << edited([](QJsonObject &t) { t.insert("formatVersion", 2); }) << "unsupported formatVersion";
        QTest::newRow("no rooms") << edited([](QJsonObject &t) { t.remove("rooms"); }) << "missing \"rooms\"";
        QTest::newRow("room kind") << edited([](QJsonObject &t) {
            // V is named explicitly because it cannot be deduced from a lambda. The index 3 must
            // agree with the `rooms[3]` in the expected reason.
            editElement<QJsonObject>(t, "rooms", 3, [](QJsonObject &r) { r.insert("kind", "ballroom"); });
        }) << "rooms[3].kind: unknown value \"ballroom\"";
        // The value is the string "12", not the number 12: text that looks like a number must not
        // be converted silently.
        QTest::newRow("seats text") << edited([](QJsonObject &t) {
            editElement<QJsonObject>(t, "rooms", 1, [](QJsonObject &r) { r.insert("seats", "12"); });
        }) << "rooms[1].seats: not a number";
        QTest::newRow("latitude off earth") << edited([](QJsonObject &t) {
            editElement<QJsonObject>(t, "doors", 0, [](QJsonObject &d) {
                // Positions are longitude first, so 7.4 is acceptable and 200.0 is the latitude,
                // beyond the limit of 90.
                d.insert("pos", QJsonArray { 7.4, 200.0 });
            });
        }) << "doors[0].pos: not a position on earth";
        QTest::newRow("short node row") << edited([](QJsonObject &t) {
            // Dropping the last column leaves 5 of 6, and the row must be refused as a whole
            // rather than read with a default.
            editElement<QJsonArray>(t, "nodes", 2, [](QJsonArray &n) { n.removeLast(); });
        }) << "nodes[2]: has 5 columns, expected 6";
        QTest::newRow("fractional node id") << edited([](QJsonObject &t) {
            // 1.5 is a valid JSON number, so this row gets past a plain number check and fails
            // only for its fraction.
            editElement<QJsonArray>(t, "nodes", 0, [](QJsonArray &n) { n.replace(0, 1.5); });
        }) << "nodes[0][0]: not a whole number";
        QTest::newRow("edge to nowhere") << edited([](QJsonObject &t) {
            // 999999.0 has no fraction and passes as a whole number. What fails is the lookup of
            // the node it refers to.
            editElement<QJsonArray>(t, "edges", 0, [](QJsonArray &e) { e.replace(1, 999999.0); });
        }) << "unknown node 999999";
        QTest::newRow("major too big") << edited([](QJsonObject &t) {
            editElement<QJsonObject>(t, "beacons", 0, [](QJsonObject &b) { b.insert("major", 70000); });
        }) << "beacons[0].major: not a whole number in 0..65535";
        QTest::newRow("duplicate room") << edited([](QJsonObject &t) {
            QJsonArray rooms = t.value("rooms").toArray();
            // The appended copy is well formed in itself, so only a check across all rooms can
            // catch it.
            rooms.append(rooms.at(1));
            t.insert("rooms", rooms);
        }) << "duplicate room";
        QTest::newRow("unknown level") << edited([](QJsonObject &t) {
            editElement<QJsonObject>(t, "rooms", 2, [](QJsonObject &r) { r.insert("levelId", "QHV.ZZ.9"); });
        }) << "unknown level QHV.ZZ.9";
        QTest::newRow("seed not a number") << edited([](QJsonObject &t) {
            QJsonObject info = t.value("info").toObject();
            info.insert("seed", "one");
            t.insert("info", info);
        }) << "info.seed: not a decimal 64-bit number";
    }
    void rejectsBrokenFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QString error;
        const std::optional<CampusModel> model = CampusModel::fromJson(bytes, &error);
        // The model must be absent altogether, even where only one field of one element is bad.
        QVERIFY(!model);
        // A substring is enough here, so a row may leave out the position in the file, as "unknown
        // node 999999" does.
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(error.startsWith(QStringLiteral("campus.json: ")));
    }

    void unknownKeysAreIgnored()
    {
        const QByteArray bytes = edited([](QJsonObject &t) { t.insert("comment", "made by hand"); });
        QString error;
        QVERIFY2(CampusModel::fromJson(bytes, &error), qPrintable(error));
    }

    // The hand-sized campus of the fuzz corpus stays a valid campus: one building, one level.
    void smallCampusLoads()
    {
        // QVN_SOURCE_DIR must name the root of the source tree when the test runs, otherwise the
        // corpus file is not found.
        const QString path = qEnvironmentVariable("QVN_SOURCE_DIR")
            + QStringLiteral("/tools/campusgen/fuzz/corpus/small-campus.json");
        QString error;
        const auto model = CampusModel::load(path, &error);
        // A failed check returns from the test here, so the lines below can dereference the
        // optional.
        QVERIFY2(model, qPrintable(error));
        QCOMPARE(model->buildings().size(), 1);
        QCOMPARE(model->levels().size(), 1);
        QVERIFY(!model->edges().isEmpty());
    }

    void loadReportsMissingFile()
    {
        QString error;
        QVERIFY(!CampusModel::load(QStringLiteral("/nonexistent/campus.json"), &error));
        QVERIFY(error.contains(QStringLiteral("/nonexistent/campus.json")));
    }
};

QTEST_GUILESS_MAIN(TestCampusJson)
#include "tst_campusjson.moc"
