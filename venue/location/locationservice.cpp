// SPDX-License-Identifier: MIT
#include "venue/location/locationservice.h"

#include "core/apiclient.h"
#include "core/appsettings.h"
#include "core/async.h"
#include "core/notificationcenter.h"
#include "core/realtime/realtimeclient.h"
#include "platform/appstate/applicationstate.h"
#include "platform/backgroundtasks/backgroundtaskscheduler.h"
#include "platform/location/locationmanager.h"
#include "platform/motionactivity/motionactivitysource.h"
#include "platform/regions/regionmonitor.h"
#include "positioning/service/requestheaders.h"
#include "venue/location/bundlerefreshpolicy.h"
#include "venue/location/burstschedule.h"
#include "venue/location/currentpositionchoice.h"
#include "venue/location/logging.h"
#include "venue/location/positionsource.h"
#include "venue/store/venuepositioninginputs.h"
#include "venue/store/venuestore.h"

#include <cmath>

namespace qvn {

namespace {

// Feeds one current position from two sources: provider estimates become m_lastBLE, platform fixes
// become m_lastGPS, and chooseCurrent picks between them. start, stop and the app-state signals
// control the foreground sources. On campus in the background, a sampler alternates short bursts
// with waits, started and stopped through the actions CampusPresence returns. Bundle checks run
// beside this, triggered by foreground returns, announcements and a background task. State is
// shared without locks, and work that suspends checks on resuming whether the service or its
// request is still current.
constexpr const char *kSharingKey = "qvn.vismo.enabled";

} // namespace

// Provider, manager and clock are required; the other services may be null and are tested before
// use. The building is read from m_config because the parameter has been moved from by then.
LocationService::LocationService(Services services, Config config, QObject *parent)
    : QObject(parent)
    , m_s(services)
    , m_config(std::move(config))
    , m_indoorBuilding(m_config.defaultBuilding)
{
    Q_ASSERT(m_s.provider && m_s.manager && m_s.clock);
    m_bundleCheckProvider = m_s.provider;
    m_authorization = m_s.manager->authorizationStatus();
    // Only the stored wish is restored here. Region actions follow when setCampusSharing runs, for
    // example after an authorization change.
    if (m_s.settings)
        m_campus.restoreSharing(m_s.settings->value(QString::fromLatin1(kSharingKey), false).toBool());

    // Platform callbacks copy their data and continue in a fresh event on the main thread.
    for (LocationManager *m : { m_s.manager, m_s.campusManager }) {
        if (!m)
            continue;
        connect(
            m, &LocationManager::locationsUpdated, this,
            [this](const QList<LocationFix> &fixes) {
                // Of a batch only the last fix is used; earlier ones reach neither the provider
                // nor the choice.
                if (!fixes.isEmpty())
                    handleLocation(fixes.last());
            },
            Qt::QueuedConnection);
        // The status is read from the manager again because the queued signal may be delivered
        // after a further change.
        connect(
            m, &LocationManager::authorizationChanged, this,
            [this, m](AuthorizationStatus) { handleAuthorization(m->authorizationStatus()); },
            Qt::QueuedConnection);
    }
    connect(m_s.manager, &LocationManager::headingUpdated, this, &LocationService::handleHeading,
        Qt::QueuedConnection);
    if (m_s.regions)
        connect(m_s.regions, &RegionMonitor::regionState, this, &LocationService::handleRegionState,
            Qt::QueuedConnection);
    if (m_s.activity)
        connect(m_s.activity, &MotionActivitySource::activityUpdated, this, &LocationService::handleActivity);
    connect(m_s.provider, &PositionSource::estimateChanged, this, &LocationService::handleEstimate);
    // The same estimate again is a newer position all the same: without it a user standing
    // still indoors would age towards "Position lost" while the beacons are still heard.
    connect(m_s.provider, &PositionSource::estimateRefreshed, this, &LocationService::handleEstimate);
    if (m_s.appState) {
        connect(m_s.appState, &ApplicationState::didEnterBackground, this, [this] {
            appDidEnterBackground();
            enterBackground();
        });
        connect(m_s.appState, &ApplicationState::willEnterForeground, this, [this] {
            appWillEnterForeground();
            enterForeground();
        });
    }
    if (m_s.scheduler) {
        // The scheduler may keep the handler longer than the service lives, so it holds a weak
        // pointer, and a task arriving too late is still completed, as failed.
        m_s.scheduler->registerHandler(
            bundleTaskIdentifier(), [self = QPointer(this)](std::shared_ptr<BackgroundTask> t) {
                if (self)
                    self->handleBundleRefreshTask(std::move(t));
                else
                    t->setCompleted(false);
            });
    }
}

LocationService::~LocationService()
{
    // The pending timer's callback captures a plain this, so it must be cancelled before the
    // object goes away.
    ++m_samplerGeneration;
    if (m_samplerToken)
        m_s.clock->cancel(*m_samplerToken);
}

// ---- life cycle -------------------------------------------------------------------------

void LocationService::start()
{
    // This and the subscription run on every call, even when already started. The user's answer
    // arrives later in handleAuthorization, which then starts the location updates.
    if (m_s.manager->authorizationStatus() == AuthorizationStatus::NotDetermined)
        m_s.manager->requestWhenInUseAuthorization();
    subscribeBundleAnnouncements();
    if (m_started)
        return;
    m_started = true;
    if (!m_elevationsLoaded) {
        // Set before the load begins so that another start does not launch a second one; the task
        // clears it again on failure.
        m_elevationsLoaded = true;
        loadElevations();
    }
    loadLifts(m_indoorBuilding);
    if (inBackground())
        return; // the next return to the foreground starts updates and the provider
    startManagerUpdates();
    startProvider();
}

// Ends the foreground role only. Region monitoring, campus updates and the bundle subscription
// stay, and with m_started false a later campus exit also stops the provider.
void LocationService::stop()
{
    m_started = false;
    m_s.manager->stopUpdatingLocation();
    m_s.manager->stopUpdatingHeading();
    m_s.provider->stop();
}

bool LocationService::inBackground() const
{
    // Without an app-state service the app counts as being in the foreground.
    return m_s.appState && m_s.appState->isBackground();
}

void LocationService::startManagerUpdates()
{
    m_s.manager->startUpdatingLocation();
    if (m_s.manager->headingAvailable())
        m_s.manager->startUpdatingHeading();
}

void LocationService::startProvider()
{
    detach(m_s.provider->start(m_indoorBuilding), "position provider start");
}

void LocationService::enterBackground()
{
    if (m_started) {
        m_s.manager->stopUpdatingLocation();
        m_s.manager->stopUpdatingHeading();
        // The pause and its time come before sampling starts, so the first burst finds a paused
        // provider to resume and can judge how old its belief is.
        m_s.provider->pause();
        m_pausedAt = m_s.clock->now();
    }
    if (m_backgroundOnCampus)
        startBackgroundSampling();
}

void LocationService::enterForeground()
{
    // Comes first because it pauses a burst in progress and updates m_pausedAt; the reset decision
    // below then counts from the engine's latest pause, not from when the app left the foreground.
    // It also runs for a service that was not started.
    stopBackgroundSampling();
    if (!m_started)
        return;
    startManagerUpdates();
    const bool reset = BurstSchedule::resetBelief(m_pausedAt, m_s.clock->now());
    m_pausedAt.reset();
    // The provider is not paused if, for instance, start was called in the background and returned
    // early; it then needs a full start.
    if (m_s.provider->isPaused())
        detach(m_s.provider->resume(reset), "position provider resume");
    else
        startProvider();
}

// ---- venue inputs of the positioning engine ---------------------------------------------

void LocationService::loadElevations()
{
    if (!m_s.venueStores)
        return;
    // The task takes ownership of the store, which therefore lives as long as the load and not as
    // long as this service.
    detach(loadElevationsTask(this, m_s.venueStores()), "elevation load");
}

void LocationService::loadLifts(const QString &building)
{
    if (m_liftsLoadedFor == building)
        return;
    // Marks the building as requested while its load is still running, so repeated starts for it
    // do not load twice.
    m_liftsLoadedFor = building;
    if (!m_s.venueStores)
        return;
    detach(loadLiftsTask(this, m_s.venueStores(), building), "lift load");
}

// Static, with the service held weakly: the venue store may take long (network), and the
// service may be gone by then.
QCoro::Task<> LocationService::loadElevationsTask(
    QPointer<LocationService> self, std::unique_ptr<VenueStore> store)
{
    if (store)
        co_await store->load();
    if (!self)
        co_return;
    // A missing index means the load failed, unlike an index without elevations, so the flag is
    // cleared to permit another attempt.
    if (!store || !store->index()) {
        qCDebug(lcLocation) << "level elevations not loaded; asked again at the next start";
        self->m_elevationsLoaded = false;
        co_return;
    }
    const QHash<QString, double> elevations = VenuePositioningInputs::levelElevations(*store->index());
    // The venue data answered, just without elevations: the provider keeps what it has, and
    // asking again would only bring the same answer.
    if (elevations.isEmpty())
        co_return;
    std::map<QString, double> table;
    for (auto it = elevations.cbegin(); it != elevations.cend(); ++it)
        table.emplace(it.key(), it.value());
    self->m_s.provider->setLevelElevations(std::move(table));
}

QCoro::Task<> LocationService::loadLiftsTask(
    QPointer<LocationService> self, std::unique_ptr<VenueStore> store, QString building)
{
    // Empty means the load failed or there was no store. A loaded list with no lifts is a valid
    // answer and is handed to the provider below.
    std::optional<QList<LiftUnit>> units;
    if (store)
        units = co_await VenuePositioningInputs::loadLiftUnits(store.get(), building);
    // A start for another building since then has asked for that one's lifts instead.
    if (!self || self->m_liftsLoadedFor != building)
        co_return;
    if (!units) {
        qCDebug(lcLocation) << "lift units of" << building << "not loaded; asked again at the next start";
        // Forgetting the building lets the next start pass the guard in loadLifts.
        self->m_liftsLoadedFor.reset();
        co_return;
    }
    self->m_s.provider->setLiftUnits(std::vector<LiftUnit>(units->cbegin(), units->cend()));
}

void LocationService::setIndoorBuilding(const QString &building)
{
    if (building == m_indoorBuilding)
        return;
    // Only the value changes here; a running provider is not restarted. The next provider start,
    // burst or bundle check uses the new building, and its lifts are loaded by the next start().
    m_indoorBuilding = building;
    emit indoorBuildingChanged();
}

// ---- input ------------------------------------------------------------------------------

void LocationService::handleEstimate()
{
    const auto fused = m_s.provider->useFusion() ? m_s.provider->fused() : std::nullopt;
    const auto estimate = m_s.provider->estimate();
    if (estimate) {
        // A fused position keeps its own time; without one the estimate is dated now. This time
        // drives the age limits in CurrentPositionChoice::choose.
        const double t = fused ? fused->t : m_s.clock->now();
        const auto source = (fused && fused->source == FusionSource::Fused) ? MyLocation::Source::Fused
                                                                            : MyLocation::Source::Ble;
        const auto location = CurrentPositionChoice::fromEstimate(*estimate, source, t);
        if (!location)
            return; // an estimate without a usable coordinate is no position
        m_lastBLE = location;
        // Counts usable estimates within a burst, refreshed ones included. The count helps decide
        // when the burst ends and whether it yields a sample.
        if (m_sampling)
            ++m_burstScans;
        chooseCurrent();
        return;
    }
    // Losing the estimate alone keeps the last beacon position, which then ages out by the choice
    // rules. Only a fused verdict of "outdoor" drops it at once, so GPS can take over without
    // waiting.
    if (fused && fused->environment == FusionEnvironment::Outdoor && m_lastBLE) {
        m_lastBLE.reset();
        chooseCurrent();
    }
}

void LocationService::handleLocation(const LocationFix &fix)
{
    const auto location = CurrentPositionChoice::fromFix(fix.lat, fix.lon, fix.horizontalAccuracy, fix.t);
    if (!location) {
        // Invalid fixes (negative accuracy, broken coordinates) must never become the position.
        qCDebug(lcLocation) << "location fix dropped as invalid";
        return;
    }
    // A fix with accuracy 0 passes fromFix and can become the current position, but it is not
    // given to the provider.
    if (fix.horizontalAccuracy > 0)
        m_s.provider->addGps(fix.lat, fix.lon, fix.horizontalAccuracy, fix.t);
    m_lastGPS = location;
    chooseCurrent();
}

void LocationService::handleHeading(const HeadingReading &reading)
{
    // A negative true heading falls back to the magnetic one: true -1 with magnetic 87 gives 87.
    // NaN fails the comparison and falls back as well.
    const double value = reading.trueHeading >= 0 ? reading.trueHeading : reading.magnetic;
    // The needle's filter receives each reading, even an invalid one, and its result is published
    // separately from the plain heading below.
    setNeedleHeading(m_compass.update(value, reading.accuracy, reading.t));
    // A reading the platform marks invalid (negative accuracy) is not a heading.
    const bool valid = std::isfinite(value) && std::isfinite(reading.accuracy) && reading.accuracy >= 0;
    setHeading(valid ? std::optional(value) : std::nullopt);
    // Unlike the published heading, a finite value with negative accuracy still goes to the
    // provider, together with that accuracy.
    if (std::isfinite(value))
        m_s.provider->addHeading(value, reading.accuracy, reading.t);
}

void LocationService::requestAlwaysAuthorization()
{
    if (m_s.manager)
        m_s.manager->requestAlwaysAuthorization();
}

void LocationService::requestWhenInUseAuthorization()
{
    m_s.manager->requestWhenInUseAuthorization();
}

void LocationService::handleAuthorization(AuthorizationStatus status)
{
    // Stored first because campusContext, used at the end of this method, reads m_authorization.
    setAuthorization(status);
    if (isAuthorized(status) && m_started && !inBackground())
        m_s.manager->startUpdatingLocation();
    // Repeats the current wish under the new permission: gaining "always" starts the region
    // monitoring, losing it stops the regions and leaves the campus.
    setCampusSharing(m_campus.sharing());
}

void LocationService::chooseCurrent()
{
    // Takes the time at each call because the same two inputs can give another answer once the
    // beacon position has aged.
    setCurrent(CurrentPositionChoice::choose(m_lastBLE, m_lastGPS, m_s.clock->now()));
}

// ---- campus presence --------------------------------------------------------------------

CampusPresence::Context LocationService::campusContext() const
{
    CampusPresence::Context c;
    c.authorizedAlways = m_authorization == AuthorizationStatus::AuthorizedAlways;
    // Without a region monitor this is false, so setSharing chooses the stop branch even when
    // sharing is on.
    c.circleMonitoringAvailable
        = m_s.regions && m_s.regions->isMonitoringAvailable(MonitoredRegion::Kind::Circle);
    c.appInBackground = inBackground();
    c.started = m_started;
    return c;
}

void LocationService::setCampusSharing(bool enabled)
{
    apply(m_campus.setSharing(enabled, campusContext()));
}

void LocationService::handleRegionState(const QString &identifier, bool inside)
{
    apply(m_campus.regionState(identifier, inside, campusContext()));
}

void LocationService::apply(const CampusPresence::Actions &actions)
{
    using A = CampusPresence::Action;
    // Published before the actions run, so receivers of the campus notification already see the
    // new state. The actions themselves keep the reducer's order.
    setBackgroundOnCampus(m_campus.onCampus());
    for (A action : actions) {
        switch (action) {
        case A::MonitorRegions:
            monitorRegions();
            break;
        case A::RequestRegionStates:
            if (m_s.regions) {
                m_s.regions->requestState(QString::fromLatin1(CampusPresence::beaconRegionId));
                m_s.regions->requestState(QString::fromLatin1(CampusPresence::circleRegionId));
            }
            break;
        case A::StopRegions:
            if (m_s.regions) {
                for (const QString &id : m_s.regions->monitoredIdentifiers()) {
                    // The prefix limits this to campus regions; others on the same monitor keep
                    // running.
                    if (id.startsWith(QLatin1String(CampusPresence::regionPrefix)))
                        m_s.regions->stopMonitoring(id);
                }
            }
            break;
        case A::StartCampusUpdates:
            if (m_s.campusManager)
                m_s.campusManager->startUpdatingLocation();
            break;
        case A::PostCampusEntered:
            NotificationCenter::instance().post(QString::fromLatin1(NotificationCenter::kCampusEntered));
            break;
        case A::StartSampling:
            startBackgroundSampling();
            break;
        case A::StopSampling:
            stopBackgroundSampling();
            break;
        case A::StopCampusUpdates:
            if (m_s.campusManager)
                m_s.campusManager->stopUpdatingLocation();
            break;
        case A::StopProvider:
            m_s.provider->stop();
            break;
        }
    }
}

void LocationService::monitorRegions()
{
    if (!m_s.regions)
        return;
    MonitoredRegion beacon;
    beacon.identifier = QString::fromLatin1(CampusPresence::beaconRegionId);
    beacon.kind = MonitoredRegion::Kind::Beacon;
    beacon.proximityUuid = m_config.campusBeaconUuid;
    MonitoredRegion circle;
    circle.identifier = QString::fromLatin1(CampusPresence::circleRegionId);
    circle.kind = MonitoredRegion::Kind::Circle;
    circle.lat = m_config.campusLat;
    circle.lon = m_config.campusLon;
    circle.radiusM = CampusPresence::circleRadiusM;
    const QStringList monitored = m_s.regions->monitoredIdentifiers();
    for (const MonitoredRegion &r : { beacon, circle }) {
        // The sharing setter can run again with monitoring already on, for example after an
        // authorization change, so existing regions are skipped.
        if (monitored.contains(r.identifier))
            continue;
        // Only the beacon region is tested: the reducer asks for monitoring only when circles are
        // available. Without beacon support or a UUID the circle works alone.
        if (r.kind == MonitoredRegion::Kind::Beacon
            && (!m_s.regions->isMonitoringAvailable(r.kind) || m_config.campusBeaconUuid.isNull()))
            continue;
        m_s.regions->startMonitoring(r);
    }
}

void LocationService::handleActivity(const std::optional<MotionActivity> &activity)
{
    // An empty report keeps the last known movement, so the burst interval does not jump on a gap
    // in the activity data.
    if (activity)
        m_moving = activity->isMoving();
}

// ---- background sampling ------------------------------------------------------------------

void LocationService::startBackgroundSampling()
{
    // Both entering the background on campus and the StartSampling action lead here; a second call
    // must not start a parallel chain of bursts.
    if (m_samplerActive)
        return;
    m_samplerActive = true;
    setBackgroundSampling(true);
    if (m_s.activity && m_s.activity->isAvailable() && !m_s.activity->isDenied())
        m_s.activity->start();
    // The new generation number travels through each callback of this chain; callbacks with an
    // older number return without effect.
    runBurst(++m_samplerGeneration);
}

void LocationService::stopBackgroundSampling()
{
    ++m_samplerGeneration; // a burst suspended in the provider returns without pausing
    if (m_samplerToken) {
        m_s.clock->cancel(*m_samplerToken);
        m_samplerToken.reset();
    }
    m_samplerActive = false;
    if (m_s.activity)
        m_s.activity->stop();
    // True only from runBurst to endBurst. During a wait the provider is already paused, and
    // m_pausedAt must keep the time of that pause.
    if (m_sampling) {
        m_sampling = false;
        m_s.provider->pause();
        m_pausedAt = m_s.clock->now();
    }
    setBackgroundSampling(false);
}

void LocationService::runBurst(quint64 generation)
{
    m_samplerToken.reset();
    m_sampling = true;
    m_burstScans = 0;
    const double now = m_s.clock->now();
    const bool reset = BurstSchedule::resetBelief(m_pausedAt, now);
    const auto building = m_s.provider->building();
    // Resuming is possible only for a paused provider that holds the current building; if the
    // user's building changed between bursts, the provider is started anew.
    QCoro::Task<> wake = (m_s.provider->isPaused() && building && *building == m_indoorBuilding)
        ? m_s.provider->resume(reset)
        : m_s.provider->start(m_indoorBuilding);
    // The connection is bound to this object, so it ends with the service; the generation test
    // covers a sampler stopped while the provider was waking. The burst clock starts only now, so
    // wake-up time does not shorten the burst.
    QCoro::connect(std::move(wake), this, [this, generation] {
        if (generation == m_samplerGeneration)
            pollBurst(generation, m_s.clock->now());
    });
}

void LocationService::pollBurst(quint64 generation, double burstStart)
{
    m_samplerToken.reset();
    if (generation != m_samplerGeneration)
        return;
    const auto estimate = m_s.provider->estimate();
    // Without an estimate the spread stays empty, leaving the decision to elapsed time and scan
    // count.
    const auto spread = estimate ? std::optional(estimate->spreadM) : std::nullopt;
    if (BurstSchedule::burstDone(m_s.clock->now() - burstStart, m_burstScans, spread)) {
        endBurst(generation);
        return;
    }
    m_samplerToken = m_s.clock->callAfter(
        BurstSchedule::burstPollS, [this, generation, burstStart] { pollBurst(generation, burstStart); });
}

void LocationService::endBurst(quint64 generation)
{
    m_s.provider->pause();
    m_pausedAt = m_s.clock->now();
    m_sampling = false;
    // Chosen before the signal, so a slot on sampleSeqChanged reads the position this burst
    // produced. A burst without a usable estimate leaves the sequence number alone.
    chooseCurrent();
    if (m_burstScans > 0) {
        ++m_sampleSeq;
        emit sampleSeqChanged();
    }
    pollWait(generation, m_s.clock->now());
}

void LocationService::pollWait(quint64 generation, double sampleEnd)
{
    m_samplerToken.reset();
    if (generation != m_samplerGeneration)
        return;
    // Checked in short steps instead of with one long timer, so a change of movement takes effect
    // during the wait. If the last burst ended 40 s ago, a resting user waits on for 180 s, but
    // once walking is reported the next poll finds the 30 s exceeded and starts a burst.
    if (BurstSchedule::nextBurstDue(m_s.clock->now() - sampleEnd, m_moving)) {
        runBurst(generation);
        return;
    }
    m_samplerToken = m_s.clock->callAfter(
        BurstSchedule::waitPollS, [this, generation, sampleEnd] { pollWait(generation, sampleEnd); });
}

// ---- bundle refresh -----------------------------------------------------------------------

QString LocationService::bundleTaskIdentifier() const
{
    return BundleRefreshPolicy::backgroundTaskIdentifier(m_config.bundleIdentifier);
}

QHash<QString, QString> LocationService::bundleRequestHeaders(
    const std::optional<QString> &basicAuthorization, const std::optional<QString> &token)
{
    QHash<QString, QString> headers;
    const auto bytes = positioningRequestHeaders(basicAuthorization, token);
    // The positioning code supplies byte pairs; names are read as Latin-1 and values as UTF-8.
    for (auto it = bytes.cbegin(); it != bytes.cend(); ++it)
        headers.insert(QString::fromLatin1(it.key()), QString::fromUtf8(it.value()));
    return headers;
}

QHash<QString, QString> LocationService::bundleRequestHeaders(const APIClient &api)
{
    return bundleRequestHeaders(api.config().basicAuthorization(), api.token());
}

void LocationService::subscribeBundleAnnouncements()
{
    // A stored token means the handler is registered, so repeated starts do not add another.
    if (m_bundlesToken || !m_s.realtime)
        return;
    const QUuid token = QUuid::createUuid();
    const QString channel = QString::fromLatin1(BundleRefreshPolicy::channel);
    m_s.realtime->addHandler(channel, token, [self = QPointer(this)](const QByteArray &) {
        // The message is never parsed: any message means "look again".
        if (self)
            self->handleBundleAnnouncement();
    });
    m_s.realtime->connect();
    m_s.realtime->subscribeChannel(channel);
    m_bundlesToken = token;
}

void LocationService::handleBundleAnnouncement()
{
    if (!m_bundleCheckProvider)
        return;
    // Stamped when the check begins, not when it succeeds, so a foreground return within the next
    // 600 s is throttled whatever the result.
    stampLastCheck();
    detach(refreshBundles(BundleRefreshPolicy::onAnnouncement().force), "bundle refresh");
}

void LocationService::appDidEnterBackground()
{
    // Measures how long the app was away, for the bundle rules; m_pausedAt separately measures the
    // engine's pause.
    m_backgroundedAt = m_s.clock->now();
    scheduleBundleRefresh();
}

void LocationService::appWillEnterForeground()
{
    // Taken and cleared in one step, before the early return, so one absence cannot be counted for
    // a later return.
    const auto backgroundedAt = std::exchange(m_backgroundedAt, std::nullopt);
    if (!m_bundleCheckProvider)
        return;
    const auto check = BundleRefreshPolicy::onForeground(lastCheck(), backgroundedAt, m_s.clock->now());
    if (!check)
        return;
    stampLastCheck();
    detach(refreshBundles(check->force), "bundle refresh");
}

void LocationService::scheduleBundleRefresh()
{
    if (m_s.scheduler)
        m_s.scheduler->submit(
            bundleTaskIdentifier(), BundleRefreshPolicy::backgroundEarliestBegin(m_s.clock->now()));
}

void LocationService::handleBundleRefreshTask(std::shared_ptr<BackgroundTask> task)
{
    detach(runBundleRefreshTask(std::move(task)), "background bundle refresh");
}

QCoro::Task<> LocationService::refreshBundles(bool force)
{
    // The provider may be destroyed during the check, so it is held weakly and tested again before
    // a bundle is applied. After the first suspension only locals and the parameter are used,
    // because the service may be gone too.
    QPointer<PositionSource> provider = m_bundleCheckProvider;
    if (!provider)
        co_return;
    // The building the user is in now, not the one the service was made for.
    const QString building = m_indoorBuilding;
    const bool pending = co_await provider->checkForBundleUpdate(building);
    if (pending && provider)
        co_await provider->applyPendingBundle(force);
}

QCoro::Task<> LocationService::runBundleRefreshTask(std::shared_ptr<BackgroundTask> task)
{
    scheduleBundleRefresh(); // the next run is requested before this one works
    QPointer<PositionSource> provider = m_bundleCheckProvider;
    if (!provider) {
        task->setCompleted(false);
        co_return;
    }
    // Shared with the expiration handler, which the task may keep beyond the life of this
    // coroutine's frame.
    auto cancelled = std::make_shared<bool>(false);
    task->setExpirationHandler([cancelled] { *cancelled = true; });
    const QString building = m_indoorBuilding;
    QPointer<LocationService> self = this;
    const bool pending = co_await provider->checkForBundleUpdate(building);
    // The time is stored only if the service still exists; the task is completed either way, from
    // values held by the coroutine.
    if (self)
        stampLastCheck();
    // Checks only: a found bundle waits for the foreground.
    task->setCompleted(BundleRefreshPolicy::backgroundRunSucceeded(pending, *cancelled));
}

double LocationService::lastCheck() const
{
    // Without settings the last check is remembered only for this service's lifetime. An
    // unreadable stored value becomes 0, which counts as long ago and lets the next foreground
    // return check.
    if (!m_s.settings)
        return m_memoryLastCheck;
    bool ok = false;
    const double v
        = m_s.settings->value(QString::fromLatin1(BundleRefreshPolicy::lastCheckKey), 0.0).toDouble(&ok);
    return ok ? v : 0.0;
}

void LocationService::stampLastCheck()
{
    const double now = m_s.clock->now();
    m_memoryLastCheck = now;
    if (m_s.settings)
        m_s.settings->setValue(QString::fromLatin1(BundleRefreshPolicy::lastCheckKey), now);
}

// ---- setters --------------------------------------------------------------------------------

void LocationService::setCurrent(const std::optional<MyLocation> &location)
{
    // This setter and those below ignore an equal value and otherwise store before emitting, so a
    // slot reads the new value.
    if (location == m_current)
        return;
    m_current = location;
    emit currentChanged();
}

void LocationService::setAuthorization(AuthorizationStatus status)
{
    if (status == m_authorization)
        return;
    m_authorization = status;
    emit authorizationChanged();
}

void LocationService::setHeading(std::optional<double> heading)
{
    if (heading == m_heading)
        return;
    m_heading = heading;
    emit headingChanged();
}

void LocationService::setNeedleHeading(std::optional<double> heading)
{
    if (heading == m_needleHeading)
        return;
    m_needleHeading = heading;
    emit needleHeadingChanged();
}

void LocationService::setBackgroundSampling(bool on)
{
    if (on == m_backgroundSampling)
        return;
    m_backgroundSampling = on;
    emit backgroundSamplingChanged();
}

void LocationService::setBackgroundOnCampus(bool on)
{
    // Each applied action list comes through here, even an empty one, so this test keeps repeated
    // region reports silent.
    if (on == m_backgroundOnCampus)
        return;
    m_backgroundOnCampus = on;
    emit backgroundOnCampusChanged();
}

} // namespace qvn

#include "moc_locationservice.cpp"
