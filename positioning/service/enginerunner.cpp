// SPDX-License-Identifier: MIT
#include "positioning/service/enginerunner.h"

#include <QPromise>
#include <exception>
#include <limits>

namespace qvn {

// Turns each request into a closure that run() queues to m_context, an object on a private thread,
// and pairs with a promise whose future the caller gets. Once the constructor is done, m_fusion,
// m_probe and m_lastReportedT are used only by these closures and so need no lock. A new operation
// must go through run() to keep this so.
EngineRunner::EngineRunner(LocalizerBundle::Ptr bundle, const std::map<QString, double> &levelElevationM)
    : m_lastReportedT(-std::numeric_limits<double>::infinity())
{
    FusionOptions options;
    options.levelElevationM = levelElevationM;
    m_fusion = std::make_unique<FusionEngine>(std::move(bundle), std::move(options));
    m_thread.setObjectName(QStringLiteral("qvn.fusion"));
    // Has no parent, because Qt does not move a child object to another thread; the finished
    // signal deletes it instead.
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

EngineRunner::~EngineRunner()
{
    // The thread must have ended before the members go, since a running closure uses the engine
    // and the probe. The runner must therefore not be released on its own thread, where wait()
    // cannot succeed.
    m_thread.quit();
    m_thread.wait();
}

void EngineRunner::setProbe(std::function<void(bool)> probe)
{
    // Waiting ensures that the next request is probed; on the runner's own thread it would block
    // forever.
    run<void>([this, probe = std::move(probe)]() mutable { m_probe = std::move(probe); }).waitForFinished();
}

template <typename T, typename F> QFuture<T> EngineRunner::run(F work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    const bool queued = QMetaObject::invokeMethod(
        m_context,
        [this, promise, work = std::move(work)]() mutable {
            const auto probe = m_probe; // an operation that replaces the probe is not probed
            // Whatever the work throws is the caller's to see: it goes into the future. Left to
            // escape, it would reach the thread's event loop, which ends the process.
            std::exception_ptr failure;
            bool entered = false;
            try {
                if (probe)
                    probe(true);
                entered = true;
                if constexpr (std::is_void_v<T>) {
                    work();
                } else {
                    promise->addResult(work());
                }
            } catch (...) {
                failure = std::current_exception();
            }
            try {
                if (probe && entered)
                    probe(false);
            } catch (...) {
                // An exception from the operation itself takes precedence over one from the
                // leaving probe.
                if (!failure)
                    failure = std::current_exception();
            }
            if (failure)
                promise->setException(failure);
            promise->finish();
        },
        Qt::QueuedConnection);
    // The closure will not run in this case, so the future is finished here to keep waiters from
    // blocking forever.
    if (!queued)
        promise->finish();
    return future;
}

QFuture<EngineRunner::StepResult> EngineRunner::step(
    double t, QList<BeaconReading> readings, std::vector<FusionSample> samples)
{
    return run<StepResult>([this, t, readings = std::move(readings), samples = std::move(samples)] {
        const std::vector<BeaconReading> window(readings.begin(), readings.end());
        m_fusion->addScan(t, window, samples);
        StepResult result;
        result.raw = m_fusion->lastRawEstimate();
        // Fresh is whatever the engine produced since the last report: the window's own output
        // and GPS outputs made by its samples (outdoors these are the only ones), never a
        // carried-over estimate.
        result.fused = m_fusion->estimateNewerThan(m_lastReportedT);
        // Moves the mark forward: after a report at t = 100.4, a window that yields nothing later
        // leaves `fused` empty. The mark starts at minus infinity, so the first estimate
        // qualifies.
        if (result.fused)
            m_lastReportedT = result.fused->t;
        return result;
    });
}

QFuture<void> EngineRunner::setLevelElevations(std::map<QString, double> levelElevationM)
{
    return run<void>([this, table = std::move(levelElevationM)]() mutable {
        FusionOptions options = m_fusion->opts();
        options.levelElevationM = std::move(table);
        m_fusion->setOpts(std::move(options));
    });
}

QFuture<void> EngineRunner::setLiftUnits(std::vector<LiftUnit> units)
{
    return run<void>([this, units = std::move(units)] {
        const LocalizerBundle *bundle = m_fusion->bundle();
        // Without a bundle there is no origin to place the footprints by, so the engine's shafts
        // stay as they are.
        if (!bundle)
            return;
        m_fusion->setLifts(
            liftShaftsFromUnits(units, bundle->meta().origin.lon, bundle->meta().origin.lat, 1.5));
    });
}

QFuture<void> EngineRunner::resetBelief()
{
    return run<void>([this] { m_fusion->reset(); });
}

} // namespace qvn
