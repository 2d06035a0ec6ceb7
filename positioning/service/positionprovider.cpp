// SPDX-License-Identifier: MIT
#include "positioning/service/positionprovider.h"

#include "core/types/campusdefaults.h"
#include "core/types/optionalvariant.h"
#include "positioning/localizerbundle.h"
#include "positioning/logging.h"
#include "positioning/service/whenfinished.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

namespace qvn {

namespace {

const QUuid kCampusUUID { QString(qhvBeaconUUIDString) };

QString standardisedPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Awaits a runner operation through a watcher of our own on the awaiting frame, and throws
// what the operation threw.
QCoro::Task<void> finished(QFuture<void> future)
{
    QFutureWatcher<void> watcher;
    watcher.setFuture(future);
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    future.waitForFinished(); // finished already: only rethrows
}

QString describe(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BundleStoreError &e) {
        return e.description();
    } catch (const QUnhandledException &e) {
        // What a worker of the thread pool threw, wrapped on its way out.
        if (e.exception())
            return describe(e.exception());
        return QStringLiteral("Unknown error");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

PositionProvider::PositionProvider(BundleStore store, Platform platform, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_clock(platform.clock ? std::move(platform.clock) : std::function<double()>([] {
        return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    }))
    , m_scanner(std::make_unique<BeaconScanner>(kCampusUUID, 1.0, platform.locations))
    , m_motion(std::make_unique<MotionHints>(platform.motion))
    , m_inbox(std::make_shared<FusionSampleInbox>(4096))
{
    m_motion->inbox = m_inbox;
}

PositionProvider::~PositionProvider()
{
    m_scanner->onStateChange = nullptr;
    m_motion->onUpdate = nullptr;
    m_motion->onFloorChange = nullptr;
    m_loop.reset();
}

QVariant PositionProvider::estimateValue() const
{
    return optionalVariant(m_estimate);
}

QVariant PositionProvider::rawEstimateValue() const
{
    return optionalVariant(m_rawEstimate);
}

QVariant PositionProvider::fusedValue() const
{
    return optionalVariant(m_fused);
}

QVariant PositionProvider::floorChangeValue() const
{
    return optionalVariant(m_floorChange);
}

void PositionProvider::setStatus(const ProviderStatus &status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void PositionProvider::setEstimate(const std::optional<PositionEstimate> &estimate)
{
    if (m_estimate == estimate)
        return;
    m_estimate = estimate;
    emit estimateChanged();
}

QCoro::Task<void> PositionProvider::start(QString building)
{
    if (m_building == building && m_loop)
        co_return;
    stop();
    const uint64_t generation = ++m_startGeneration;
    m_startingGeneration = generation;
    m_building = building;
    setStatus({ ProviderStatus::Kind::Downloading, {} });
    QPointer<PositionProvider> self(this);
    QString directory;
    std::exception_ptr failure;
    try {
        directory = co_await m_store.localizerDirectory(building);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_startGeneration)
        co_return; // overtaken by a later start or stop
    if (failure) {
        m_startingGeneration.reset();
        setStatus(ProviderStatus::failed(describe(failure)));
        co_return;
    }
    try {
        co_await startBundleDirectory(directory);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_startGeneration)
        co_return;
    m_startingGeneration.reset();
    if (failure) {
        setStatus(ProviderStatus::failed(describe(failure)));
        co_return;
    }
    m_pendingBundleDirectory.reset();
}

QCoro::Task<void> PositionProvider::startBundleDirectory(QString bundleDirectory)
{
    const uint64_t generation = m_startGeneration;
    setStatus({ ProviderStatus::Kind::Loading, {} });
    QPointer<PositionProvider> self(this);
    // Loaded on the thread pool; the result is taken from our own watcher once it finishes.
    QFutureWatcher<LocalizerBundle::LoadResult> watcher;
    watcher.setFuture(QtConcurrent::run([path = bundleDirectory.toStdString()] {
        return LocalizerBundle::load(QString::fromStdString(path), true);
    }));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    const LocalizerBundle::LoadResult loaded = watcher.result();
    if (!self)
        co_return;
    if (!loaded)
        throw std::runtime_error(
            loaded.error ? loaded.error->description().toStdString() : std::string("load failed"));
    if (generation != m_startGeneration)
        co_return; // a later start or stop owns the provider now
    m_bundleDirectory = bundleDirectory;
    m_building = loaded.bundle->meta().building;
    m_bundleVersion = loaded.bundle->meta().version;
    drainInbox();
    m_runner = std::make_shared<EngineRunner>(loaded.bundle, m_levelElevationM);
    if (!m_liftUnits.empty())
        watch(m_runner->setLiftUnits(m_liftUnits));
    startScanLoop();
}

void PositionProvider::stop()
{
    halt();
    setStatus({});
}

void PositionProvider::failEngine(const QString &message)
{
    qCWarning(lcPositioning).noquote() << "positioning engine failed:" << message;
    halt();
    setStatus(ProviderStatus::failed(message));
}

void PositionProvider::halt()
{
    ++m_startGeneration;
    m_loop.reset();
    m_scanner->stop();
    m_motion->stop();
    m_runner.reset();
    m_lastHeadingT.reset();
    setEstimate(std::nullopt);
    if (m_fused) {
        m_fused.reset();
        emit fusedChanged();
    }
    if (m_rawEstimate) {
        m_rawEstimate.reset();
        emit rawEstimateChanged();
    }
    drainInbox();
}

void PositionProvider::watch(QFuture<void> operation)
{
    // The continuation must not own the runner (it may be released on the runner's thread);
    // a failure of a runner that has been replaced since concerns nobody. It runs from an
    // event of its own: the operation may have been started in the middle of a change that
    // a failure would cut short.
    const std::weak_ptr<EngineRunner> runner = m_runner;
    whenFinished(operation, this, [this, runner](QFuture<void> done) {
        try {
            done.waitForFinished(); // finished already: only rethrows
        } catch (...) {
            if (m_runner && runner.lock() == m_runner)
                failEngine(describe(std::current_exception()));
        }
    });
}

void PositionProvider::pause()
{
    if (!m_loop)
        return;
    m_loop.reset();
    m_scanner->stop();
    m_motion->stop();
    drainInbox();
    setStatus({});
    emit statusChanged(); // isPaused changed
}

QCoro::Task<void> PositionProvider::resume(bool resetBelief)
{
    if (!m_runner || m_loop)
        co_return;
    QPointer<PositionProvider> self(this);
    const auto runner = m_runner;
    std::exception_ptr failure;
    if (resetBelief) {
        try {
            co_await finished(runner->resetBelief());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!self || m_runner != runner || m_loop)
        co_return;
    if (failure) {
        failEngine(describe(failure));
        co_return;
    }
    startScanLoop();
}

QCoro::Task<void> PositionProvider::resetFilter()
{
    QPointer<PositionProvider> self(this);
    const auto runner = m_runner;
    std::exception_ptr failure;
    if (runner) {
        try {
            co_await finished(runner->resetBelief());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!self)
        co_return;
    if (failure) {
        if (m_runner == runner)
            failEngine(describe(failure));
        co_return;
    }
    setEstimate(std::nullopt);
    if (m_fused) {
        m_fused.reset();
        emit fusedChanged();
    }
}

QCoro::Task<bool> PositionProvider::checkForBundleUpdate(std::optional<QString> building)
{
    const std::optional<QString> code = m_building ? m_building : building;
    if (!code)
        co_return false;
    QPointer<PositionProvider> self(this);
    std::optional<QString> prefetched;
    try {
        prefetched = co_await m_store.unmetered().prefetch(*code);
    } catch (const std::exception &e) {
        qCInfo(lcPositioning) << "bundle update check failed:" << e.what();
    }
    if (!self)
        co_return false;
    const std::optional<QString> candidate = prefetched ? prefetched : m_store.cachedDirectory(*code);
    if (candidate
        && (!m_bundleDirectory || standardisedPath(*candidate) != standardisedPath(*m_bundleDirectory)))
        m_pendingBundleDirectory = candidate;
    co_return m_pendingBundleDirectory.has_value();
}

QCoro::Task<void> PositionProvider::applyPendingBundle(bool force)
{
    if (!m_pendingBundleDirectory || m_applyingPending)
        co_return;
    if (!force && m_status.kind == ProviderStatus::Kind::Running)
        co_return;
    // A start still fetching or loading its bundle would be cut off by the stop below and leave
    // the provider idle for good; that start already takes the newest bundle and clears the
    // pending one when it succeeds, so the switch waits.
    if (isStarting())
        co_return;
    m_applyingPending = true;
    const QString pending = *std::exchange(m_pendingBundleDirectory, std::nullopt);
    const bool wasScanning = m_loop != nullptr;
    stop();
    QPointer<PositionProvider> self(this);
    bool loaded = !wasScanning;
    if (wasScanning) {
        std::exception_ptr failure;
        try {
            co_await startBundleDirectory(pending);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure)
            setStatus(ProviderStatus::failed(describe(failure)));
        else
            loaded = true;
    } else {
        m_bundleDirectory = pending;
    }
    m_applyingPending = false;
    // Old bundles go only once the new one is in use; the store keeps every building's current
    // bundle, so neither another building's cache nor the last working bundle is lost.
    if (loaded)
        m_store.collectGarbage({ pending });
}

void PositionProvider::addGps(double lat, double lon, double accuracy, double t)
{
    if (!m_runner || !(accuracy > 0))
        return;
    m_inbox->append(FusionSample::gps(t, lat, lon, accuracy));
}

void PositionProvider::addHeading(double deg, double accuracy, double t)
{
    if (!m_runner)
        return;
    if (m_lastHeadingT && t >= *m_lastHeadingT && t - *m_lastHeadingT < kHeadingThinningS)
        return;
    m_lastHeadingT = t;
    m_inbox->append(FusionSample::heading(t, deg, accuracy));
}

void PositionProvider::setLevelElevationM(std::map<QString, double> table)
{
    m_levelElevationM = std::move(table);
    if (m_runner)
        watch(m_runner->setLevelElevations(m_levelElevationM));
}

void PositionProvider::setLiftUnits(std::vector<LiftUnit> units)
{
    m_liftUnits = std::move(units);
    if (m_runner)
        watch(m_runner->setLiftUnits(m_liftUnits));
}

void PositionProvider::startScanLoop()
{
    m_scanner->requestAuthorization();
    if (isRefused(m_scanner->authorizationStatus())) {
        setStatus({ ProviderStatus::Kind::PermissionDenied, {} });
        return;
    }
    // One loop per provider: a loop still installed is ended first.
    m_loop.reset();
    setStatus({ ProviderStatus::Kind::Searching, {} });
    m_startedAt = now();
    m_lastHeardAt.reset();
    QPointer<PositionProvider> self(this);
    m_motion->onUpdate = [self] {
        if (!self)
            return;
        if (self->m_steps != self->m_motion->steps()) {
            self->m_steps = self->m_motion->steps();
            emit self->stepsChanged();
        }
        if (self->m_relativeAltitude != self->m_motion->relativeAltitude()) {
            self->m_relativeAltitude = self->m_motion->relativeAltitude();
            emit self->relativeAltitudeChanged();
        }
    };
    m_motion->onFloorChange = [self](int64_t direction) {
        if (!self)
            return;
        const FloorChange change { direction, self->now() };
        if (self->m_floorChange == change)
            return; // the same hint again at the same instant is no change
        self->m_floorChange = change;
        emit self->floorChangeChanged();
    };
    m_motion->start();
    m_scanner->onStateChange = [self](const BeaconScanner::State &state) {
        if (!self)
            return;
        if (state.kind == BeaconScanner::StateKind::Denied)
            self->setStatus({ ProviderStatus::Kind::PermissionDenied, {} });
        else if (state.kind == BeaconScanner::StateKind::Failed)
            self->setStatus(ProviderStatus::failed(state.message));
    };
    auto loop = std::make_unique<ScanLoop>();
    loop->id = ++m_loopCounter;
    loop->runner = m_runner;
    loop->stream = m_scanner->readings();
    connect(loop->stream.get(), &BeaconReadingStream::available, this, &PositionProvider::pump);
    m_loop = std::move(loop);
    emit statusChanged(); // isPaused may have changed
    pump();
}

void PositionProvider::pump()
{
    if (!m_loop || m_loop->stepInFlight)
        return;
    auto window = m_loop->stream->next();
    if (!window)
        return;
    m_loop->stepInFlight = true;
    const uint64_t loopId = m_loop->id;
    const auto runner = m_loop->runner;
    const double t = now();
    std::vector<FusionSample> samples = m_inbox->drain();
    // The continuation must not own the runner: it may be released on the runner's thread.
    // A step that failed reaches it too; a step dropped with its runner does not. It runs from
    // an event of its own even when the step finished first, never inside the sensor callback
    // that delivered the window, so the order is the same however fast the engine is.
    whenFinished(runner->step(t, *window, std::move(samples)), this,
        [this, loopId, readings = *window](
            QFuture<EngineRunner::StepResult> done) { finishStep(loopId, readings, done); });
}

void PositionProvider::finishStep(
    uint64_t loopId, const QList<BeaconReading> &readings, QFuture<EngineRunner::StepResult> done)
{
    // A step that returns after stop, pause or a newer loop is dropped: it must not publish
    // into (or revive) a provider that has moved on.
    if (!m_loop || m_loop->id != loopId)
        return;
    m_loop->stepInFlight = false;
    EngineRunner::StepResult result;
    try {
        result = done.result();
    } catch (...) {
        failEngine(describe(std::current_exception()));
        return;
    }
    publishWindow(readings, result.raw, result.fused);
    pump();
}

void PositionProvider::publishWindow(const QList<BeaconReading> &readings,
    const std::optional<PositionEstimate> &raw, const std::optional<FusedEstimate> &fused)
{
    const double nowT = now();
    const int heard = int(
        std::count_if(readings.begin(), readings.end(), [](const BeaconReading &r) { return r.rssi < 0; }));
    if (heard != m_beaconsHeard) {
        m_beaconsHeard = heard;
        emit beaconsHeardChanged();
    }
    if (heard > 0)
        m_lastHeardAt = nowT;
    if (m_rawEstimate != raw) {
        m_rawEstimate = raw;
        emit rawEstimateChanged();
    }
    if (fused && m_fused != fused) {
        m_fused = fused;
        emit fusedChanged();
    }
    const auto finish = [this] { emit windowPublished(); };
    if (m_useFusion && fused && fused->environment == FusionEnvironment::Outdoor) {
        setEstimate(std::nullopt);
        setStatus({ ProviderStatus::Kind::Running, {} });
        return finish();
    }
    if (m_lastHeardAt && nowT - *m_lastHeardAt < kNoBeaconTimeoutS) {
        if (m_useFusion && fused && fused->source != FusionSource::Gps && fused->levelId) {
            PositionEstimate e;
            e.levelId = *fused->levelId;
            e.x = fused->x;
            e.y = fused->y;
            e.lon = fused->lon;
            e.lat = fused->lat;
            e.levelProbability = fused->levelProbability;
            e.spreadM = fused->accuracyM;
            e.building = fused->building ? *fused->building
                : m_building             ? *m_building
                : raw                    ? raw->building
                                         : QString();
            setEstimate(e);
        } else if (raw && (!m_useFusion || !m_fused)) {
            setEstimate(raw);
        }
        setStatus({ ProviderStatus::Kind::Running, {} });
        return finish();
    }
    const double since = m_lastHeardAt ? *m_lastHeardAt : m_startedAt ? *m_startedAt : nowT;
    if (nowT - since < kNoBeaconTimeoutS)
        return finish();
    setEstimate(std::nullopt);
    setStatus({ ProviderStatus::Kind::NoBeacons, {} });
    if (m_pendingBundleDirectory) {
        QMetaObject::invokeMethod(
            this, [this] { applyPendingBundle(false); }, Qt::QueuedConnection);
    }
    finish();
}

} // namespace qvn

#include "moc_positionprovider.cpp"
