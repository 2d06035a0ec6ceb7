// SPDX-License-Identifier: MIT
// Request paths of the hunt calls and the detail text of a failed answer.
#include "hunt/engine/beaconquery.h"

#include <QtTest>

using namespace qvn;

// Checks the request paths built for the hunt calls and the text drawn from a failed answer's
// body. Qt Test runs a slot ending in _data first to fill a table, then calls the slot of the same
// name once per row. Whole strings are compared, so a change in key order, escaping or number
// format fails a row.
class TestBeaconQuery : public QObject
{
    Q_OBJECT
private slots:
    void huntPaths_data()
    {
        QTest::addColumn<std::optional<double>>("lon");
        QTest::addColumn<std::optional<double>>("lat");
        QTest::addColumn<std::optional<QString>>("level");
        QTest::addColumn<std::optional<QString>>("building");
        QTest::addColumn<QString>("path");
        const std::optional<double> none;
        const std::optional<QString> noText;
        // The keys come out sorted by name, not in argument order: lon goes in first but stands
        // last. Coordinates carry seven decimals, so 1.5 is sent as 1.5000000.
        QTest::newRow("no building") << std::optional(1.5) << std::optional(2.25)
                                     << std::optional<QString>("L2") << noText
                                     << "/api/beacons/hunt?lat=2.2500000&level=L2&limit=12&lon=1.5000000";
        QTest::newRow("nothing") << none << none << noText << noText << "/api/beacons/hunt?limit=12";
        // A longitude is sent even without a latitude; the path builder does not treat the two as
        // a pair.
        QTest::newRow("lon alone") << std::optional(-7.25) << none << noText << noText
                                   << "/api/beacons/hunt?limit=12&lon=-7.2500000";
        // An unescaped & would end the level value early and an unescaped # would start a
        // fragment, so they become %26 and %23; the space becomes %20.
        QTest::newRow("all, escaped")
            << std::optional(1.0) << std::optional(2.0) << std::optional<QString>("A&B C")
            << std::optional<QString>("H#G")
            << "/api/beacons/hunt?building=H%23G&lat=2.0000000&level=A%26B%20C&limit=12"
               "&lon=1.0000000";
    }
    void huntPaths()
    {
        QFETCH(std::optional<double>, lon);
        QFETCH(std::optional<double>, lat);
        QFETCH(std::optional<QString>, level);
        QFETCH(std::optional<QString>, building);
        QFETCH(QString, path);
        // A decimal comma in the user's locale must not reach the query.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(beaconHuntPath(lon, lat, level, building, 12), path);
        // The default locale belongs to the whole process, so the German one must not stay set for
        // later tests.
        QLocale::setDefault(QLocale::c());
    }

    void queryString()
    {
        QCOMPARE(beaconLeaderboardPath(QStringLiteral("week")),
            QStringLiteral("/api/beacons/leaderboard?period=week"));
        // A parameter without a value is dropped, and with none left even the question mark goes.
        QCOMPARE(beaconQueryString({ { QStringLiteral("a"), std::nullopt } }), QString());
        // Repeated keys are all kept: b, a=x, a=y turns into a=x, a=y, b=2.
        QCOMPARE(
            beaconQueryString({ { QStringLiteral("b"), QStringLiteral("2") },
                { QStringLiteral("a"), QStringLiteral("x") }, { QStringLiteral("a"), QStringLiteral("y") } }),
            QStringLiteral("?a=x&a=y&b=2"));
    }

    void errorDetail_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("detail");
        QTest::newRow("detail text") << QByteArray(R"({"detail":"no such beacon"})") << "no such beacon";
        QTest::newRow("detail number") << QByteArray(R"({"detail":42})") << "42";
        // A detail that is not text is shown as compact JSON.
        QTest::newRow("detail object") << QByteArray(R"({"detail":{"a":[1]}})") << R"({"a":[1]})";
        QTest::newRow("detail null") << QByteArray(R"({"detail":null})") << "null";
        // Without a detail key the whole body is the text.
        QTest::newRow("object without detail") << QByteArray(R"({"error":"x"})") << R"({"error":"x"})";
        QTest::newRow("plain text") << QByteArray("Internal Server Error") << "Internal Server Error";
        QTest::newRow("empty") << QByteArray() << QString();
        // The byte 0xff cannot occur in UTF-8, and such a body gives no text at all, not even its
        // readable tail.
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe oops") << QString();
    }
    void errorDetail()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, detail);
        QCOMPARE(beaconErrorDetail(body), detail);
    }
};

QTEST_APPLESS_MAIN(TestBeaconQuery)
#include "tst_beaconquery.moc"
