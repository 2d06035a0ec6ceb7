// SPDX-License-Identifier: MIT
#include "venue/location/locationstack.h"

#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/types/campusdefaults.h"
#include "platform/appstate/qtapplicationstate.h"
#include "platform/backgroundtasks/backgroundtaskscheduler.h"
#include "platform/beacons/bluetoothpowerstate.h"
#include "platform/clock/systemclock.h"
#include "platform/location/qtlocationmanager.h"
#include "platform/motion/qtmotionsensors.h"
#include "platform/motionactivity/motionactivitysource.h"
#include "platform/regions/fixregionmonitor.h"
#include "platform/replay/sensorreplay.h"
#include "positioning/service/positionprovider.h"
#include "positioning/service/requestheaders.h"
#include "positioning/service/sensorrecorder.h"
#include "venue/location/locationservice.h"
#include "venue/location/providerpositionsource.h"
#include "venue/store/venuestore.h"

#include <QUuid>
#include <stdexcept>

namespace qvn {

// Builds the objects behind the location service and owns them in one struct. The constructor
// first picks the sensor side, a replay or the machine, which sets the clock and the two sensor
// factories; the provider, its adapter, the managers and the scheduler are then built the same way
// for both. The service comes last and gets plain pointers to all of these. Members are destroyed
// in reverse order of declaration, so their order matters: a replay goes before its clock, and the
// source adapter before its provider.
struct LocationStack::Parts
{
    Options options;
    // Time and sensors: either the machine's or a replay's.
    std::unique_ptr<SystemClock> systemClock;
    std::unique_ptr<ReplayClock> replayClock;
    std::unique_ptr<SensorReplay> replay;
    // Points into `systemClock` or `replayClock`, whichever was made, and is null until one of the
    // two sensor setup functions has run.
    Clock *clock = nullptr;
    LocationManagerFactory locations;
    MotionSensorsFactory motion;
    // Positioning.
    std::unique_ptr<PositionProvider> provider;
    std::unique_ptr<ProviderPositionSource> source;
    // What the location service watches besides the provider.
    std::unique_ptr<LocationManager> manager;
    std::unique_ptr<LocationManager> campusManager;
    FixRegionMonitor regions;
    MotionActivitySource activity; // a desktop has no activity classifier
    QtApplicationState appState;
    std::unique_ptr<BackgroundTaskScheduler> scheduler;
    /// Made for the first sensor recorder: watching the adapter is of no use before.
    std::shared_ptr<BluetoothPowerState> bluetooth;
    // Last, so that it goes first.
    std::shared_ptr<LocationService> service;

    void useReplay(const QString &traceFile)
    {
        QString error;
        auto trace = SensorTrace::read(traceFile, &error);
        // This leaves the stack's constructor, so the stack's destructor does not run; `m_parts`
        // is already complete by then and frees itself.
        if (!trace)
            throw std::runtime_error(("cannot replay " + traceFile + ": " + error).toStdString());
        if (options.defaultBuilding.isEmpty())
            options.defaultBuilding = trace->building;
        options.campusLat = trace->originLat;
        options.campusLon = trace->originLon;
        replayClock = std::make_unique<ReplayClock>(trace->t0);
        // The trace is moved away here, so its building, origin and `t0` must be read before this
        // line. Later readers go through `replay->trace()`.
        replay = std::make_unique<SensorReplay>(std::move(*trace), replayClock.get());
        replay->setAuthorization(AuthorizationStatus::AuthorizedAlways);
        if (options.replayPreciseLocation)
            replay->setAccuracy(AccuracyAuthorization::Full);
        replay->setHoldAtEnd(options.holdAtEnd);
        clock = replayClock.get();
        locations = replay->locationManagerFactory();
        motion = replay->motionSensorsFactory();
    }

    void useMachineSensors()
    {
        systemClock = std::make_unique<SystemClock>();
        clock = systemClock.get();
        QtLocationManager::Options managerOptions;
        managerOptions.nmeaFile = options.nmeaFile;
        // The options are captured by value because the factory is kept and called long after this
        // function has returned.
        locations = [managerOptions] { return std::make_unique<QtLocationManager>(managerOptions); };
        motion = [] { return std::make_unique<QtMotionSensors>(); };
    }

    /// A desktop learns about campus circles from the fixes it gets anyway.
    void feedRegions(LocationManager *from)
    {
        // `regions` is the context object, so Qt drops the connection when it is destroyed. That
        // happens before the managers go, as it is declared after them.
        QObject::connect(
            from, &LocationManager::locationsUpdated, &regions, [this](const QList<LocationFix> &fixes) {
                // Only the last fix of a batch counts: of three delivered together, the first two
                // never reach the monitor. The test is needed because `last()` requires a
                // non-empty list.
                if (!fixes.isEmpty())
                    regions.addFix(fixes.last().lat, fixes.last().lon, fixes.last().horizontalAccuracy);
            });
    }
};

LocationStack::LocationStack(APIClient &api, AppSettings &settings, RealtimeClient &realtime, Options options)
    : m_parts(std::make_unique<Parts>())
{
    Parts &p = *m_parts;
    p.options = std::move(options);
    // This choice must come before everything below, which uses the clock and the factories at
    // once. It also completes the options that the service's configuration is later read from.
    if (!p.options.traceFile.isEmpty())
        p.useReplay(p.options.traceFile);
    else
        p.useMachineSensors();

    // Copied to a local so that the provider's time function captures the clock itself. The clock
    // is declared above the provider in `Parts` and therefore outlives it.
    Clock *clock = p.clock;
    p.provider = std::make_unique<PositionProvider>(
        BundleStore(api.config().baseURL, std::nullopt, &api.network(), positioningRequestHeaders(&api)),
        PositionProvider::Platform { p.locations, p.motion, [clock] { return clock->now(); } });
    p.source = std::make_unique<ProviderPositionSource>(*p.provider);
    p.manager = p.locations();
    p.campusManager = p.locations();
    p.feedRegions(p.manager.get());
    p.feedRegions(p.campusManager.get());
    p.scheduler = std::make_unique<BackgroundTaskScheduler>(*clock);

    LocationService::Services services;
    services.provider = p.source.get();
    services.manager = p.manager.get();
    services.campusManager = p.campusManager.get();
    // The address of a member can be handed out because `Parts` sits on the heap and stays there
    // for the stack's whole life.
    services.regions = &p.regions;
    services.activity = &p.activity;
    services.appState = &p.appState;
    services.clock = clock;
    services.scheduler = p.scheduler.get();
    services.realtime = &realtime;
    services.settings = &settings;
    // Level elevations and lift units for the engine come from venue stores of the service's own.
    services.venueStores = [&api, &settings] { return std::make_unique<VenueStore>(api, settings); };
    LocationService::Config config;
    // Read from `p.options`, not from the constructor's argument: that one has been moved from,
    // and a replay may have filled in the building and replaced the campus centre.
    config.defaultBuilding = p.options.defaultBuilding;
    config.campusBeaconUuid = QUuid(QString(qhvBeaconUUIDString));
    config.campusLat = p.options.campusLat;
    config.campusLon = p.options.campusLon;
    p.service = std::make_shared<LocationService>(services, config);
}

// Defined here, where `Parts` is a complete type, because `std::unique_ptr` needs that to delete
// it.
LocationStack::~LocationStack() = default;

std::shared_ptr<LocationService> LocationStack::service() const
{
    return m_parts->service;
}

PositionProvider &LocationStack::provider() const
{
    return *m_parts->provider;
}

LocationManager &LocationStack::manager() const
{
    return *m_parts->manager;
}

ApplicationState &LocationStack::applicationState() const
{
    return m_parts->appState;
}

Clock &LocationStack::clock() const
{
    return *m_parts->clock;
}

ReplayClock *LocationStack::replayClock() const
{
    return m_parts->replayClock.get();
}

SensorReplay *LocationStack::replay() const
{
    return m_parts->replay.get();
}

std::optional<double> LocationStack::replayEnd() const
{
    // An empty trace is caught along with a missing replay, since `last()` needs an element.
    if (!m_parts->replay || m_parts->replay->trace().records.isEmpty())
        return std::nullopt;
    // Takes the last record in the list, not the largest time, so it relies on the records being
    // in time order: times 100, 160 and 220 give 220.
    return m_parts->replay->trace().records.last().t;
}

void LocationStack::startReplay()
{
    // At a speed of 2, a trace of 60 seconds plays in 30 real seconds.
    if (m_parts->replayClock)
        m_parts->replayClock->runRealtime(m_parts->options.replaySpeed);
}

LocationManagerFactory LocationStack::locationManagerFactory() const
{
    return m_parts->locations;
}

MotionSensorsFactory LocationStack::motionSensorsFactory() const
{
    return m_parts->motion;
}

LocationStack::SensorRecorderFactory LocationStack::sensorRecorderFactory() const
{
    // The returned function keeps this address without owning it, so it can be called only while
    // the stack lives.
    Parts *p = m_parts.get();
    return [p] {
        // Tested inside the returned function, so fetching a factory alone creates nothing. The
        // state is kept in `Parts`, so recorders from separately fetched factories share it too.
        if (!p->bluetooth) {
            p->bluetooth = std::make_shared<BluetoothPowerState>();
            if (p->replay)
                p->bluetooth->setPoweredOn(true); // a replay's beacons are always heard
            else
                p->bluetooth->watchAdapter();
        }
        return std::make_unique<SensorRecorder>(p->locations, p->motion, p->bluetooth);
    };
}

} // namespace qvn
