// SPDX-License-Identifier: MIT
#include "positioning/service/beaconscanner.h"

#include <QPointer>
#include <algorithm>

namespace qvn {

// Turns the location manager's ranging batches into averaged windows and hands each one to every
// live stream. readings() registers a stream and starts ranging once permission allows; ingest()
// gathers batches until a window is due; removing the last stream stops ranging.
// authorizationDidChange() resumes a start that had to wait for permission. The table holds
// streams weakly, so the consumer's shared pointer decides how long one lives.
BeaconScanner::BeaconScanner(
    const QUuid &uuid, double windowSeconds, const LocationManagerFactory &managers, QObject *parent)
    : QObject(parent)
    , m_uuid(uuid)
    , m_windowSeconds(windowSeconds)
    , m_manager(managers())
{
    connect(m_manager.get(), &LocationManager::rangedBeacons, this,
        [this](const QUuid &uuid, const RangingBatch &batch) {
            if (uuid == m_uuid)
                ingest(batch);
        });
    connect(m_manager.get(), &LocationManager::rangingFailed, this,
        [this](const QUuid &uuid, const QString &message) {
            if (uuid == m_uuid)
                setState({ StateKind::Failed, message }); // ranging goes on
        });
    connect(m_manager.get(), &LocationManager::authorizationChanged, this,
        &BeaconScanner::authorizationDidChange);
}

BeaconScanner::~BeaconScanner()
{
    // Owners are being torn down too: no state reports from the destructor.
    onStateChange = nullptr;
    blockSignals(true);
    stop();
}

AuthorizationStatus BeaconScanner::authorizationStatus() const
{
    return m_manager->authorizationStatus();
}

bool BeaconScanner::hasPreciseLocation() const
{
    return m_manager->accuracyAuthorization() == AccuracyAuthorization::Full;
}

void BeaconScanner::requestAuthorization()
{
    if (m_manager->authorizationStatus() == AuthorizationStatus::NotDetermined)
        m_manager->requestWhenInUseAuthorization();
}

void BeaconScanner::requestPreciseLocation()
{
    m_manager->requestTemporaryFullAccuracy(QStringLiteral("Positioning"));
}

void BeaconScanner::setState(const State &state)
{
    if (m_state == state)
        return;
    // Stored before anyone is told, so a handler that causes another setState() is compared with
    // the new state.
    m_state = state;
    if (onStateChange)
        onStateChange(state);
    emit stateChanged(state);
}

std::shared_ptr<BeaconReadingStream> BeaconScanner::readings()
{
    const QUuid id = QUuid::createUuid();
    QPointer<BeaconScanner> self(this);
    // The termination handler holds the scanner weakly and hops through the event loop, so a
    // stream ended from inside a delivery never changes the stream table under the loop.
    std::shared_ptr<BeaconReadingStream> stream(new BeaconReadingStream([self, id] {
        if (self)
            QMetaObject::invokeMethod(
                self,
                [self, id] {
                    if (self)
                        self->removeStream(id);
                },
                Qt::QueuedConnection);
    }));
    // Registered before ranging starts, because authorizationDidChange() does nothing while the
    // table is empty.
    m_streams.insert(id, stream);
    startRangingIfAllowed();
    return stream;
}

void BeaconScanner::startRangingIfAllowed()
{
    requestAuthorization();
    const AuthorizationStatus status = m_manager->authorizationStatus();
    if (isRefused(status)) {
        setState({ StateKind::Denied, {} });
        return;
    }
    // With the question still unanswered nothing starts; authorizationDidChange() comes back here
    // once permission is given. Ranging already under way serves the new stream too.
    if (status == AuthorizationStatus::NotDetermined || m_isRanging)
        return;
    m_isRanging = true;
    // Drops a partial window left from earlier ranging, so old strengths are not averaged into the
    // new one.
    m_window.clear();
    m_windowStart.reset();
    m_manager->startRangingBeacons(m_uuid);
    setState({ StateKind::Ranging, {} });
}

void BeaconScanner::ingest(const RangingBatch &batch)
{
    const double t = batch.t;
    if (!m_windowStart)
        m_windowStart = t;
    for (const RangedBeacon &beacon : batch.beacons) {
        // Skipped before the entry is created, so every entry has n of at least 1 for the division
        // below.
        if (beacon.rssi >= 0)
            continue;
        Accumulator &entry = m_window[BeaconReading::makeKey(beacon.major, beacon.minor)];
        entry.sum += beacon.rssi;
        entry.n += 1;
    }
    const double elapsed = t - *m_windowStart;
    // The tenth of slack absorbs timing jitter: with a 5 s window, a batch 4.98 s after the first
    // closes it (limit 4.5 s). At 1 s or less each batch is its own window.
    if (!(m_windowSeconds <= 1.0 || elapsed >= 0.9 * m_windowSeconds))
        return;
    QList<BeaconReading> window;
    window.reserve(m_window.size());
    for (auto it = m_window.cbegin(); it != m_window.cend(); ++it)
        window.append(BeaconReading(it.key(), it->sum / double(it->n)));
    // Strongest first; equal strengths by key so the order never depends on hashing.
    std::sort(window.begin(), window.end(), [](const BeaconReading &a, const BeaconReading &b) {
        return a.rssi != b.rssi ? a.rssi > b.rssi : a.key < b.key;
    });
    // Reset before delivery, since yield() emits available() and a handler may run at once.
    m_window.clear();
    m_windowStart.reset();
    m_lastCount = window.size();
    m_lastWindowAt = t;
    // A copied list, so a handler that calls readings() or stop() does not disturb this loop.
    const auto streams = m_streams.values();
    for (const auto &weak : streams)
        if (auto stream = weak.lock())
            stream->yield(window);
}

void BeaconScanner::removeStream(const QUuid &id)
{
    // Runs from the event loop, so stop() may have emptied the table already; the remove then does
    // nothing.
    m_streams.remove(id);
    if (m_streams.isEmpty() && m_isRanging) {
        m_manager->stopRangingBeacons(m_uuid);
        m_isRanging = false;
        setState({ StateKind::Idle, {} });
    }
}

void BeaconScanner::stop()
{
    // Emptied first, so handlers run by finish() cannot change the table being walked.
    const auto streams = std::exchange(m_streams, {});
    for (const auto &weak : streams)
        if (auto stream = weak.lock())
            stream->finish();
    if (m_isRanging) {
        m_manager->stopRangingBeacons(m_uuid);
        m_isRanging = false;
        setState({ StateKind::Idle, {} });
    }
}

void BeaconScanner::authorizationDidChange(AuthorizationStatus status)
{
    if (isAuthorized(status)) {
        // If ranging was never switched off, this Idle is what the last branch below turns into
        // Ranging.
        if (m_state.kind == StateKind::Denied)
            setState({ StateKind::Idle, {} });
        if (m_streams.isEmpty())
            return;
        if (!m_isRanging)
            startRangingIfAllowed();
        else if (m_state.kind == StateKind::Idle)
            // Permission came back while ranging was never switched off: the state says so
            // instead of staying idle while windows flow.
            setState({ StateKind::Ranging, {} });
    } else if (isRefused(status)) {
        // m_isRanging is left alone, so a later grant can tell whether ranging must be started
        // again.
        setState({ StateKind::Denied, {} });
    }
}

} // namespace qvn

#include "moc_beaconscanner.cpp"
