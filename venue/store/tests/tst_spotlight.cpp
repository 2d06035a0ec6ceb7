// SPDX-License-Identifier: MIT
// System search identifiers and entries, and the pure helpers of the venue store.
#include "venue/store/spotlight.h"
#include "venue/store/venuestore.h"

#include <QRandomGenerator>
#include <QTest>

using namespace qvn;

// Checks how a search hit is packed into one identifier string for the system search and unpacked
// into a Destination, then checks the static helpers of VenueStore. Hand-written hits fix the
// layout of the string, odd strings fix what opening does with input it cannot split cleanly, and
// a seeded batch compares both directions. No slot depends on another, and none needs an
// application object, a server or a folder on disk.
class TestSpotlight : public QObject
{
    Q_OBJECT

private slots:
    void roomRoundTrip()
    {
        // The members are filled by position, longitude before latitude, so 7.4412345 is the
        // longitude and 8.0 the latitude. Swapping them would still compile.
        const SearchHitDTO room { QStringLiteral("room"), QStringLiteral("QHV.HG.E.04"),
            QStringLiteral("HG E.04"), QStringLiteral("Lecture hall"), QStringLiteral("HG"),
            QStringLiteral("QHV.HG.E"), 7.4412345, 8.0, std::nullopt };
        const QString id = spotlight::identifier(room);
        // Eight parts means seven separators. The count is fixed because opening finds each value
        // by its position.
        QCOMPARE(id.split(spotlight::kSeparator).size(), 8);
        // Latitude is the last part, and a whole number keeps its decimal, so 8.0 is written as
        // "8.0" and not "8".
        QVERIFY(id.endsWith(QStringLiteral("\u001F8.0")));
        const SystemSearchItem item = spotlight::item(room);
        QCOMPARE(item.domainIdentifier, QStringLiteral("app.quorvane.venue"));
        QCOMPARE(item.contentDescription, QStringLiteral("Lecture hall \u00B7 HG"));
        // The order is title, building, type, then the fixed words "QHV" and "room". Duplicates
        // are kept, so a room lists "room" twice.
        QCOMPARE(item.keywords,
            (QStringList { QStringLiteral("HG E.04"), QStringLiteral("HG"), QStringLiteral("room"),
                QStringLiteral("QHV"), QStringLiteral("room") }));
        QVERIFY(item.supportsNavigation);
        QCOMPARE(item.latitude, std::optional<double>(8.0));
        const Destination d = spotlight::hit(id);
        QCOMPARE(d.roomId, std::optional<QString>(room.id));
        QCOMPARE(d.roomCode, std::optional<QString>(room.title));
        QVERIFY(!d.poiId);
        QCOMPARE(d.lon, room.lon);
        QCOMPARE(d.lat, room.lat);
    }

    void buildingWithoutCoordinates()
    {
        const SearchHitDTO building { QStringLiteral("building"), QStringLiteral("HG"),
            QStringLiteral("Main Building"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt };
        const QString id = spotlight::identifier(building);
        // Absent values leave empty parts instead of dropping their separators. Two separators at
        // the end therefore mean that both longitude and latitude are empty.
        QVERIFY(id.endsWith(QString(spotlight::kSeparator) + spotlight::kSeparator));
        const SystemSearchItem item = spotlight::item(building);
        QVERIFY(!item.latitude && !item.supportsNavigation);
        QCOMPARE(item.keywords,
            (QStringList { QStringLiteral("Main Building"), QStringLiteral("building"), QStringLiteral("QHV"),
                QStringLiteral("room") }));
        const Destination d = spotlight::hit(id);
        // A type other than room puts its id in poiId and leaves both room fields unset.
        QCOMPARE(d.poiId, std::optional<QString>(QStringLiteral("HG")));
        QVERIFY(!d.roomId && !d.roomCode && !d.lon && !d.lat);
    }

    void openingIdentifiers_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<QString>>("roomCode");
        QTest::addColumn<std::optional<double>>("lon");
        const QChar s = spotlight::kSeparator;
        // Text without a separator is not rejected: it becomes the title and the room code alike.
        QTest::newRow("plain code") << QStringLiteral("HG E.04") << QStringLiteral("HG E.04")
                                    << std::optional<QString>(QStringLiteral("HG E.04"))
                                    << std::optional<double> {};
        // Eight parts with an empty first one: "", "id", "T", three empty parts, "7.5" and "46".
        // The missing type is read as a room, so the title "T" is also the room code.
        const QString emptyType = QString(s) + QStringLiteral("id") + s + QStringLiteral("T") + s + s + s + s
            + QStringLiteral("7.5") + s + QStringLiteral("46");
        QTest::newRow("empty type is a room")
            << emptyType << QStringLiteral("T") << std::optional<QString>(QStringLiteral("T"))
            << std::optional<double>(7.5);
        // Eight parts again, now with an empty title. The whole identifier then serves as the
        // title, no room code is set, and " 7.5" yields no longitude because of its leading space.
        const QString emptyTitle = QStringLiteral("room") + s + QStringLiteral("id") + s + s + s + s + s
            + QStringLiteral(" 7.5") + s;
        QTest::newRow("empty title, spaced number")
            << emptyTitle << emptyTitle << std::optional<QString> {} << std::optional<double> {};
    }
    void openingIdentifiers()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, title);
        QFETCH(std::optional<QString>, roomCode);
        QFETCH(std::optional<double>, lon);
        const Destination d = spotlightHit(identifier);
        QCOMPARE(d.title, title);
        QCOMPARE(d.roomCode, roomCode);
        QCOMPARE(d.lon, lon);
    }

    void randomRoundTrips()
    {
        // The fixed seed gives the same 500 hits on every run, so a failing round can be repeated.
        QRandomGenerator rng(7);
        for (int i = 0; i < 500; ++i) {
            // Odd rounds are rooms and even rounds canteens, so both id fields of the Destination
            // are exercised.
            SearchHitDTO hit { i % 2 ? QStringLiteral("room") : QStringLiteral("canteen"),
                QString::number(rng.generate()), QStringLiteral("T%1").arg(i), std::nullopt, std::nullopt,
                std::nullopt, std::nullopt, std::nullopt, std::nullopt };
            if (rng.bounded(2))
                hit.subtitle = QStringLiteral("S%1").arg(i);
            if (rng.bounded(2))
                hit.levelId = QStringLiteral("QHV.A.%1").arg(i);
            if (rng.bounded(2)) {
                // Longitudes carry a full random fraction. They are compared as optionals, hence
                // with plain equality and no tolerance, so the text form has to restore the exact
                // double.
                hit.lon = rng.generateDouble() * 360 - 180;
                // The cast comes before the subtraction because bounded() is unsigned here: 10
                // gives -80, where unsigned arithmetic would wrap. The results are whole degrees
                // from -90 to 89.
                hit.lat = double(rng.bounded(180)) - 90;
            }
            const Destination d = spotlightHit(spotlightIdentifier(hit));
            QCOMPARE(d.title, hit.title);
            QCOMPARE(d.subtitle, hit.subtitle);
            QCOMPARE(d.levelId, hit.levelId);
            QCOMPARE(d.lon, hit.lon);
            QCOMPARE(d.lat, hit.lat);
            QCOMPARE(hit.type == u"room" ? d.roomId : d.poiId, std::optional<QString>(hit.id));
        }
    }

    void storeHelpers()
    {
        QCOMPARE(VenueStore::venueCacheName(QStringLiteral("bundle-a/index.json")),
            QStringLiteral("bundle-a__index.json"));
        // The leading slash is dropped, so the name is the same with or without it. Each inner
        // slash becomes two underscores.
        QCOMPARE(VenueStore::venueCacheName(QStringLiteral("/bundle-a/buildings/AB/QHV.AB.3.geojson")),
            QStringLiteral("bundle-a__buildings__AB__QHV.AB.3.geojson"));
        // The colon becomes one underscore and the two slashes four, which makes five after
        // "https". The trailing slash leaves nothing behind.
        QCOMPARE(VenueStore::venueCacheName(QStringLiteral("https://cdn:8443/x/")),
            QStringLiteral("https_____cdn_8443__x"));
        QCOMPARE(VenueStore::venueBaseFromIndexPath(QStringLiteral("bundle-a/index.json")),
            QStringLiteral("bundle-a/"));
        // A path without a slash is taken as the folder itself and only gains the slash at its
        // end.
        QCOMPARE(VenueStore::venueBaseFromIndexPath(QStringLiteral("bundle-a")), QStringLiteral("bundle-a/"));
        // An empty building code leaves an empty path segment, hence the double slash.
        QCOMPARE(VenueStore::floorPlanPath(QStringLiteral("b/"), QStringLiteral("OUT"), QString()),
            QStringLiteral("b/buildings//OUT.geojson"));
        const double lat = 46.95;
        // Dividing metres by 111132 turns them into degrees of latitude. With equal longitudes, 79
        // m stays below the 80 m limit and 80.00001 m does not.
        QVERIFY(VenueStore::distanceM(7.44, lat, 7.44, lat + 79.0 / 111132.0) < 80);
        QVERIFY(!(VenueStore::distanceM(7.44, lat, 7.44, lat + 80.00001 / 111132.0) < 80));
        VenueIndex::Building b;
        // No level has order 0, and -1 and 1 are equally far from it. The expected answer is "a",
        // the level at -1.
        for (const auto &[id, order] :
            { std::pair { "a", -1 }, std::pair { "b", 1 }, std::pair { "c", 2 } }) {
            VenueIndex::Level level;
            level.id = QString::fromLatin1(id);
            level.name = QString::number(order);
            level.verticalOrder = order;
            b.levels.append(level);
        }
        QCOMPARE(VenueStore::groundLevel(b)->id, QStringLiteral("a"));
    }

    void cacheNamesNeverLeaveTheFolder_data()
    {
        QTest::addColumn<QString>("path");
        // The outer slashes are dropped, which leaves "..", a name that would point above the
        // cache folder.
        QTest::newRow("dot dot") << QStringLiteral("/../");
        QTest::newRow("dot") << QStringLiteral("./");
        QTest::newRow("empty") << QStringLiteral("///");
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    }
    void cacheNamesNeverLeaveTheFolder()
    {
        QFETCH(QString, path);
        const QString name = VenueStore::venueCacheName(path);
        // A slash is the one thing the helper must keep out of the name. The other bad results,
        // such as "..", may come back from it.
        QVERIFY(!name.contains(u'/'));
        // The store refuses these names instead of writing next to or above its folder.
        QVERIFY(name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(0)));
    }
};

QTEST_APPLESS_MAIN(TestSpotlight)
#include "tst_spotlight.moc"
