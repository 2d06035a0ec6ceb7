// SPDX-License-Identifier: MIT
// The location service hands the provider the level elevations and lift units of the venue
// data, read by real venue stores from the dev server over loopback: once, and once per
// building; again at the next start after a failed load; never after the building changed or
// the service went away.
#include "core/apiclient.h"
#include "core/appsettings.h"
#include "platform/clock/manualclock.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devvenuefiles.h"
#include "venue/location/locationservice.h"
#include "venue/location/testsupport/fakelocationmanager.h"
#include "venue/location/testsupport/fakepositionsource.h"
#include "venue/store/venuestore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace qvn;
using namespace qvn::testing;

namespace {

QString campusIndexFile()
{
    return qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus/venue/index.json");
}

QJsonObject campusIndex()
{
    QFile file(campusIndexFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

/// Level id → "zM" of the sample campus, read straight from its index.
std::map<QString, double> campusElevations()
{
    std::map<QString, double> table;
    for (const QJsonValue &building : campusIndex().value(QStringLiteral("buildings")).toArray()) {
        for (const QJsonValue &level : building.toObject().value(QStringLiteral("levels")).toArray()) {
            const QJsonObject l = level.toObject();
            if (l.contains(QStringLiteral("zM")))
                table[l.value(QStringLiteral("id")).toString()] = l.value(QStringLiteral("zM")).toDouble();
        }
    }
    return table;
}

int campusLevelCount(const QString &code)
{
    for (const QJsonValue &building : campusIndex().value(QStringLiteral("buildings")).toArray()) {
        if (building.toObject().value(QStringLiteral("code")).toString() == code)
            return int(building.toObject().value(QStringLiteral("levels")).toArray().size());
    }
    return -1;
}

/// The sample campus has one lift unit per level of each building.
void verifyLiftsOf(const std::vector<LiftUnit> &units, const QString &code)
{
    QCOMPARE(int(units.size()), campusLevelCount(code));
    for (const LiftUnit &unit : units)
        QVERIFY2(unit.levelId.startsWith(QStringLiteral("QHV.") + code + u'.'), qPrintable(unit.levelId));
}

/// One dev server with the sample campus, a location service over a recording provider, and
/// a venue store factory that remembers its stores: a load has ended once its store is gone.
struct Env
{
    dev::DevServerThread server;
    QTemporaryDir dir;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<AppSettings> settings;
    ManualClock clock { 1.0e9 };
    FakeLocationManager manager;
    FakePositionSource provider;
    QList<QPointer<VenueStore>> stores;
    std::unique_ptr<LocationService> service;

    explicit Env(const QString &building = QStringLiteral("HG"))
    {
        AppConfig config;
        config.baseURL = server.baseURL();
        api = std::make_unique<APIClient>(config);
        api->setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        LocationService::Services s;
        s.provider = &provider;
        s.manager = &manager;
        s.clock = &clock;
        s.venueStores = [this] {
            auto store = std::make_unique<VenueStore>(*api, *settings);
            store->setCacheDirectory(dir.filePath(QStringLiteral("cache")));
            stores.append(store.get());
            return store;
        };
        LocationService::Config c;
        c.defaultBuilding = building;
        service = std::make_unique<LocationService>(s, c);
    }
    ~Env()
    {
        service.reset();
        // No load may outlive the server, client and settings it uses.
        QTRY_VERIFY(loadsEnded());
    }
    [[nodiscard]] bool loadsEnded() const
    {
        return std::all_of(
            stores.cbegin(), stores.cend(), [](const QPointer<VenueStore> &s) { return s.isNull(); });
    }
    void setOffline(bool offline)
    {
        server.server().setFaults(offline ? dev::DevFaults::unavailable() : dev::DevFaults {});
    }
    void restart(const QString &building)
    {
        service->stop();
        service->setIndoorBuilding(building);
        service->start();
    }
};

} // namespace

class TestLocationVenueInputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(campusIndexFile()), "sample campus not generated");
        QVERIFY(!campusElevations().empty());
    }

    void handedOverOnceAndLiftsOncePerBuilding()
    {
        Env env;
        env.service->start();
        QCOMPARE(env.stores.size(), 2); // elevations and lifts, one store each
        QTRY_VERIFY(env.loadsEnded());
        QCOMPARE(env.provider.elevations.size(), 1u);
        QCOMPARE(env.provider.elevations.front(), campusElevations());
        QCOMPARE(env.provider.lifts.size(), 1u);
        verifyLiftsOf(env.provider.lifts.front(), QStringLiteral("HG"));
        QVERIFY(env.service->elevationsLoaded());

        // Obtained: neither a repeated start nor a restart for the same building asks again.
        env.service->start();
        env.restart(QStringLiteral("HG"));
        QCOMPARE(env.stores.size(), 2);

        // Another building: its lift units only.
        env.restart(QStringLiteral("NW"));
        QCOMPARE(env.stores.size(), 3);
        QTRY_VERIFY(env.loadsEnded());
        QCOMPARE(env.provider.elevations.size(), 1u);
        QCOMPARE(env.provider.lifts.size(), 2u);
        verifyLiftsOf(env.provider.lifts.back(), QStringLiteral("NW"));
    }

    void failedLoadRetriedAtNextStart_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("building");
        QTest::addColumn<int>("elevationsFirst"); // elevation tables handed over by the first start
        QTest::addColumn<int>("storesOnRetry"); // loads the second start begins
        QTest::addColumn<int>("liftsOnRetry"); // lift lists handed over by the second start
        QTest::newRow("venue data unreachable") << true << QStringLiteral("HG") << 0 << 2 << 1;
        QTest::newRow("building not in the index") << false << QStringLiteral("XX") << 1 << 1 << 0;
    }
    void failedLoadRetriedAtNextStart()
    {
        QFETCH(bool, offline);
        QFETCH(QString, building);
        QFETCH(int, elevationsFirst);
        QFETCH(int, storesOnRetry);
        QFETCH(int, liftsOnRetry);
        Env env(building);
        env.setOffline(offline);
        env.service->start();
        QTRY_VERIFY(env.loadsEnded());
        QCOMPARE(int(env.provider.elevations.size()), elevationsFirst);
        QVERIFY(env.provider.lifts.empty());
        QCOMPARE(env.service->elevationsLoaded(), elevationsFirst > 0);
        QCOMPARE(env.service->liftsLoadedFor(), std::optional<QString>());

        env.setOffline(false);
        env.restart(building);
        QCOMPARE(env.stores.size(), 2 + storesOnRetry);
        QTRY_VERIFY(env.loadsEnded());
        QCOMPARE(env.provider.elevations.size(), 1u);
        QCOMPARE(env.provider.elevations.front(), campusElevations());
        QCOMPARE(int(env.provider.lifts.size()), liftsOnRetry);
        if (liftsOnRetry)
            verifyLiftsOf(env.provider.lifts.front(), building);
    }

    void lateResultsDropped_data()
    {
        QTest::addColumn<bool>("serviceGone"); // else: the building changed
        QTest::newRow("building changed meanwhile") << false;
        QTest::newRow("service gone meanwhile") << true;
    }
    void lateResultsDropped()
    {
        QFETCH(bool, serviceGone);
        Env env;
        env.service->start();
        QCOMPARE(env.stores.size(), 2);
        QVERIFY(!env.loadsEnded()); // the loads wait for the server
        if (serviceGone) {
            env.service.reset();
        } else {
            env.restart(QStringLiteral("NW"));
            QCOMPARE(env.stores.size(), 3);
        }
        QTRY_VERIFY(env.loadsEnded());
        if (serviceGone) {
            QVERIFY(env.provider.elevations.empty());
            QVERIFY(env.provider.lifts.empty());
        } else {
            // Only the building asked for last gets its lifts; "HG" came too late.
            QCOMPARE(env.provider.elevations.size(), 1u);
            QCOMPARE(env.provider.lifts.size(), 1u);
            verifyLiftsOf(env.provider.lifts.front(), QStringLiteral("NW"));
        }
    }

    void indexWithoutElevationsLeavesProviderAndIsNotRetried()
    {
        Env env;
        // Publish a venue version whose index has no "zM" at all (and no floor plans).
        QJsonObject index = campusIndex();
        QJsonArray buildings;
        for (const QJsonValue &b : index.value(QStringLiteral("buildings")).toArray()) {
            QJsonObject building = b.toObject();
            QJsonArray levels;
            for (const QJsonValue &l : building.value(QStringLiteral("levels")).toArray()) {
                QJsonObject level = l.toObject();
                level.remove(QStringLiteral("zM"));
                levels.append(level);
            }
            building.insert(QStringLiteral("levels"), levels);
            buildings.append(building);
        }
        index.insert(QStringLiteral("buildings"), buildings);
        QTemporaryDir version;
        QVERIFY(QDir().mkpath(version.filePath(QStringLiteral("venue"))));
        QFile out(version.filePath(QStringLiteral("venue/index.json")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(index).toJson());
        out.close();
        dev::DevVenueFiles::of(env.server.server())->setVersionRoot(QStringLiteral("noz"), version.path());
        {
            auto &state = env.server.server().state();
            QMutexLocker lock(&state.mutex);
            state.venueIndexPath = QStringLiteral("/venue/noz/index.json");
        }

        env.service->start();
        QTRY_VERIFY(env.loadsEnded());
        QVERIFY(env.provider.elevations.empty());
        QVERIFY(env.service->elevationsLoaded());
        // The building is there, its floor plans are not: an empty list, handed over all the same.
        QCOMPARE(env.provider.lifts.size(), 1u);
        QVERIFY(env.provider.lifts.front().empty());

        env.restart(QStringLiteral("HG"));
        QCOMPARE(env.stores.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestLocationVenueInputs)
#include "tst_locationvenueinputs.moc"
