// SPDX-License-Identifier: MIT
#pragma once
// A navigate model against an in-process dev server on loopback: the sample campus or a small
// fixture venue (navigate/tests/data/fixture), a real location service over scripted layers,
// an app model, recorded haptics and a manual clock.

#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/friendlocationsource.h"
#include "core/processuntil.h"
#include "core/realtime/realtimeclient.h"
#include "core/realtimehooks.h"
#include "map/mapscene.h"
#include "navigate/navigatemodel.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devvenuefiles.h"
#include "venue/location/locationservice.h"
#include "venue/location/testsupport/fakelocationmanager.h"
#include "venue/location/testsupport/fakepositionsource.h"
#include "venue/store/venuestore.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace qvn::testing {

inline QCoro::Task<std::optional<QString>> noRelayToken()
{
    co_return std::nullopt;
}

inline QString campusDir()
{
    return qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus");
}

inline QString fixtureDir()
{
    return qEnvironmentVariable("QVN_SOURCE_DIR") + QStringLiteral("/navigate/tests/data/fixture");
}

/// Friends' fixes the test sets directly.
class TestFriendSource final : public FriendLocationSource
{
public:
    QHash<QString, FriendLocation> fixes;
    [[nodiscard]] QHash<QString, FriendLocation> friendLocations() const override { return fixes; }
    [[nodiscard]] QHash<QString, FriendLocation> friendDisplay() const override { return fixes; }
};

/// Runs a task to its end on the event loop (the loads go over loopback); false when it did
/// not end within `timeoutMs`.
template <typename T> bool finish(QCoro::Task<T> task, int timeoutMs = 20000)
{
    bool done = false;
    auto watched = task.then([&done](auto &&...) { done = true; });
    return processUntil([&done] { return done; }, timeoutMs);
}

struct NavEnv
{
    enum class Venue { campus, fixture };

    dev::DevServerThread server;
    QTemporaryDir dir;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<RealtimeClient> realtime;
    RecordingFeedback feedback;
    ManualClock clock { 1.8e9 };
    FakeLocationManager manager;
    FakePositionSource provider;
    TestFriendSource friends;
    std::unique_ptr<LocationService> location;
    std::unique_ptr<AppModel> app;
    std::unique_ptr<NavigateModel> model;

    /// `relay`: the real-time client talks to the server's relay (occupancy channels); else it
    /// never connects.
    explicit NavEnv(Venue venue = Venue::campus, bool withApp = true, bool relay = false)
    {
        dev::DevVenueFiles::of(server.server())->setRoot(venue == Venue::campus ? campusDir() : fixtureDir());
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        AppConfig config;
        config.baseURL = server.baseURL();
        api = std::make_unique<APIClient>(config);
        server.grantAdmin(*api);
        api->setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
        RealtimeClient::Hooks hooks;
        hooks.hasSessionToken = [] { return false; };
        hooks.fetchConnectionToken = [] { return noRelayToken(); };
        hooks.webSocketUrl = [] { return QUrl(); };
        realtime = std::make_unique<RealtimeClient>(relay ? realtimeHooks(*api) : hooks);
        LocationService::Services ls;
        ls.provider = &provider;
        ls.manager = &manager;
        ls.clock = &clock;
        location = std::make_unique<LocationService>(ls, LocationService::Config {});
        if (withApp)
            app = std::make_unique<AppModel>(*api, *settings, *realtime, feedback, AppServices {});
        model = std::make_unique<NavigateModel>(services(venue));
    }

    NavigateModel::Services services(Venue venue)
    {
        NavigateModel::Services s;
        s.app = app.get();
        s.location = location.get();
        s.feedback = &feedback;
        s.clock = &clock;
        s.friends = &friends;
        s.defaultBuildingCode = venue == Venue::campus ? QStringLiteral("HG") : QStringLiteral("TWO");
        s.campusCentre = NavLonLat { 8.5, 47.3 };
        const QString footprints = venue == Venue::campus
            ? campusDir() + QStringLiteral("/venue/qhv-footprints.json")
            : dir.filePath(QStringLiteral("no-footprints.json"));
        const QString cache = dir.filePath(QStringLiteral("cache"));
        s.venue = [this, footprints, cache] {
            auto store = std::make_unique<VenueStore>(*api, *settings);
            store->setCacheDirectory(cache);
            store->setFootprintsFile(footprints);
            return store;
        };
        return s;
    }

    /// A beacon position on a level, stamped now on the manual clock.
    void position(double lon, double lat, const QString &levelId, const QString &building)
    {
        PositionEstimate e;
        e.lon = lon;
        e.lat = lat;
        e.levelId = levelId;
        e.building = building;
        e.spreadM = 3;
        provider.est = e;
        emit provider.estimateChanged();
        QCoreApplication::processEvents();
    }
    void noPosition()
    {
        provider.est.reset();
        emit provider.estimateChanged();
        QCoreApplication::processEvents();
    }
    /// A compass reading (degrees, accuracy 5°).
    void heading(double degrees)
    {
        HeadingReading r;
        r.trueHeading = degrees;
        r.magnetic = degrees;
        r.accuracy = 5;
        r.t = clock.now();
        emit manager.headingUpdated(r);
        QCoreApplication::processEvents();
    }
    bool start() { return finish(model->start()); }
    MapScene &scene() const { return model->scene(); }
    VenueStore &venue() const { return model->venue(); }
    /// Steps the manual clock and lets queued work run.
    void advance(double seconds)
    {
        clock.advance(seconds);
        QCoreApplication::processEvents();
    }
};

/// Rooms of the sample campus the routes run between.
inline const NavLonLat kHG104 { 7.4377209, 46.9508242 };
inline const NavLonLat kHG304 { 7.4377821, 46.9508242 };
inline const NavLonLat kNW203 { 7.439104, 46.950821 };

inline Destination roomDestination(
    const QString &id, const QString &title, NavLonLat at, const QString &level)
{
    Destination d;
    d.title = title;
    d.roomId = id;
    d.levelId = level;
    d.lon = at.lon;
    d.lat = at.lat;
    return d;
}

/// HG 1.04 up the stairs to HG 3.04.
inline Destination hg304()
{
    return roomDestination(
        QStringLiteral("QHV.HG.3.04"), QStringLiteral("HG 3.04"), kHG304, QStringLiteral("QHV.HG.3"));
}

/// HG 1.04 down the stairs, out across the campus and up to NW 2.03: walk legs on HG 1, HG E,
/// outdoors, NW E and NW 2, stairs between.
inline Destination nw203()
{
    return roomDestination(
        QStringLiteral("QHV.NW.2.03"), QStringLiteral("NW 2.03"), kNW203, QStringLiteral("QHV.NW.2"));
}

/// Lets queued signals and posted events run.
inline void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

} // namespace qvn::testing
