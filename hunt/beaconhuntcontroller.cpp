// SPDX-License-Identifier: MIT
#include "hunt/beaconhuntcontroller.h"

#include "core/types/campusdefaults.h"
#include "hunt/beaconcalls.h"
#include "hunt/huntheadingsource.h"
#include "hunt/huntscreenrules.h"
#include "platform/feedback/feedback.h"
#include "positioning/service/beaconreadingstream.h"
#include "positioning/service/beaconscanner.h"
#include "venue/store/venuestore.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvn {

namespace {

// Runs a hunt session from two sides that share one state. Scan windows reach ingest() through
// takeWindows() and fill the pending sightings, the heard beacons and the selected beacon's
// tracker, while a timed loop refreshes the position, uploads what is pending and reloads the list
// of beacons. The small setters emit only on a real change, so polling does not disturb the views.
// A coroutine here touches members after a suspension only once a QPointer shows the controller
// still exists, or while held() keeps it alive.
constexpr double kLoopS = 2;
// Five ticks of 2 s make an upload about every 10 s, a little later when the loop also had to wait
// for an upload or a reload.
constexpr int kFlushEveryTicks = 5;
constexpr double kHuntStaleS = 30;
constexpr double kHuntMoveM = 15;

// The constructor and select() both take their tracker from here, so a newly selected beacon
// starts without the previous beacon's readings.
BeaconHotCold freshTracker()
{
    BeaconHotCold tracker;
    tracker.alpha = 0.3;
    tracker.nearRssi = -62.0;
    return tracker;
}

} // namespace

// The plane coordinates count too: a NaN in x or y would make the distance test in
// needsHuntRefresh() false however far the user walks.
bool isUsablePosition(const PositionSnapshot &p)
{
    return std::isfinite(p.lon) && std::isfinite(p.lat) && std::isfinite(p.x) && std::isfinite(p.y)
        && std::isfinite(p.spreadM);
}

// The initialisers read m_services, not the moved-from parameter, so m_services has to stay the
// first member declared. The session id is made once, so a stopped and restarted session uploads
// under the same id.
BeaconHuntController::BeaconHuntController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_sessionId(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower())
    , m_venue(m_services.venueStore ? m_services.venueStore() : nullptr)
    , m_scanner(std::make_unique<BeaconScanner>(
          QUuid(QString(qhvBeaconUUIDString)), 1.0, m_services.locationManagers))
    , m_pedometer(m_services.motionSensors())
    , m_headingSource(std::make_unique<HuntHeadingSource>(m_services.locationManagers))
    , m_signal(freshTracker())
{
    // The callback is a plain function that no disconnect ends with the controller, hence the
    // guarded pointer.
    QPointer<BeaconHuntController> self(this);
    m_headingSource->onHeading = [self](std::optional<double> heading) {
        if (!self || self->m_heading == heading)
            return;
        self->m_heading = heading;
        emit self->headingChanged();
    };
    connect(m_pedometer.get(), &MotionSensors::pedometer, this, [this](const PedometerSample &sample) {
        if (m_steps == sample.steps)
            return;
        m_steps = sample.steps;
        emit stepsChanged();
    });
}

BeaconHuntController::~BeaconHuntController()
{
    m_loopToken.cancel();
    if (m_stream)
        m_stream->cancel();
}

void BeaconHuntController::start()
{
    if (m_running)
        return;
    // Set before anything below emits, so a slot that calls start() again returns at once.
    m_running = true;
    m_services.feedback->setIdleTimerDisabled(true);
    setPosition(currentPosition());
    m_scanner->requestAuthorization();
    m_stream = m_scanner->readings();
    connect(m_stream.get(), &BeaconReadingStream::available, this, &BeaconHuntController::takeWindows);
    if (m_headingSource->manager().headingAvailable())
        m_headingSource->manager().startUpdatingHeading();
    if (m_pedometer->pedometerAvailable())
        m_pedometer->startPedometer(m_services.clock->now());
    // stop() cancelled the old token for good; reusing it would end the new loop at its first
    // check.
    m_loopToken = CancelToken();
    detach(loop(m_loopToken), "hunt loop");
    // refreshHunt() notes its time before it first suspends, so the loop's first tick does not ask
    // for the same list again.
    detach(held(refreshHunt()), "first hunt list");
}

void BeaconHuntController::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_services.feedback->setIdleTimerDisabled(false);
    m_loopToken.cancel();
    if (m_stream) {
        // Disconnected before the cancel, so nothing the stream still announces reaches
        // takeWindows() during the shutdown.
        disconnect(m_stream.get(), nullptr, this, nullptr);
        m_stream->cancel();
        m_stream.reset();
    }
    m_scanner->stop();
    m_pedometer->stopPedometer();
    m_headingSource->manager().stopUpdatingHeading();
    // The last seconds of sightings still reach the server, even when the screen goes now.
    detach(held(finalFlush()), "last sightings");
}

// Call it after stop(): the last upload is then already counted in m_holds, and deletion waits for
// it. With no holds the deletion is only queued, so callers further up the stack can still return
// through the controller.
void BeaconHuntController::release()
{
    m_released = true;
    if (m_holds == 0)
        deleteLater();
}

// Counts the tasks that need the controller. If the last upload and a reload overlap, the count
// goes 2, 1, 0, and only the one that ends last deletes a released controller.
QCoro::Task<> BeaconHuntController::held(QCoro::Task<> task)
{
    ++m_holds;
    co_await std::move(task);
    if (--m_holds == 0 && m_released)
        deleteLater();
}

// Adapts the upload to the result-less task held() takes. The result can be dropped because a
// failed batch goes back to the pending sightings by itself.
QCoro::Task<> BeaconHuntController::finalFlush()
{
    co_await flushSightings();
}

void BeaconHuntController::takeWindows()
{
    // The stream is tested on every round because ingest() emits signals, and a slot may call
    // stop(), which resets m_stream in the middle of this loop.
    while (m_stream) {
        const auto window = m_stream->next();
        if (!window)
            return;
        ingest(*window);
    }
}

QCoro::Task<> BeaconHuntController::loop(CancelToken token)
{
    QPointer<BeaconHuntController> self(this);
    for (int tick = 1;; ++tick) {
        co_await sleep(*m_services.clock, kLoopS, token);
        // The token is the coroutine's own copy and can be read even when the controller is gone;
        // members may be touched only after both tests.
        if (!self || token.isCancelled())
            co_return;
        setPosition(currentPosition());
        setScannerState(scannerStateText());
        if (tick % kFlushEveryTicks == 0) {
            co_await flushSightings();
            if (!self || token.isCancelled())
                co_return;
        }
        if (needsHuntRefresh()) {
            co_await refreshHunt();
            if (!self || token.isCancelled())
                co_return;
        }
    }
}

// Falls back to the last known position, so once one was found it never returns to none, and later
// sightings carry it while the source is silent.
std::optional<PositionSnapshot> BeaconHuntController::currentPosition() const
{
    if (m_services.positionSource) {
        const auto fresh = m_services.positionSource();
        if (fresh && isUsablePosition(*fresh))
            return fresh;
    }
    return m_position;
}

void BeaconHuntController::ingest(const QList<BeaconReading> &window)
{
    // One time and one position serve the whole window, so its sightings agree with each other.
    const double now = m_services.clock->now();
    const auto pos = currentPosition();
    setPosition(pos);
    QHash<QString, double> heard;
    // The strength test is written as a negation so that it also drops a NaN, which compares false
    // with everything.
    for (const BeaconReading &reading : window) {
        // 0 dBm or more carries no measurement.
        if (!(reading.rssi < 0))
            continue;
        // A key repeated within the window keeps its last reading here, while the pending
        // sightings are given each one.
        heard.insert(reading.key, reading.rssi);
        BeaconSighting sighting;
        sighting.key = reading.key;
        sighting.rssi = reading.rssi;
        sighting.ts = now;
        if (pos) {
            sighting.lon = pos->lon;
            sighting.lat = pos->lat;
            sighting.levelId = pos->levelId;
            sighting.building = levelBuildingCode(pos->levelId);
            sighting.spreadM = pos->spreadM;
        }
        m_pending.add(sighting);
    }
    // The new window replaces the old one whole: a beacon that was not heard this time disappears
    // from m_heardNow.
    if (heard != m_heardNow) {
        m_heardNow = heard;
        emit heardNowChanged();
    }
    if (!m_selected)
        return;
    // None means the selected beacon was silent in this window. The tracker is updated all the
    // same, with the current steps, heading and time.
    const auto r
        = heard.contains(m_selected->key) ? std::optional(heard.value(m_selected->key)) : std::nullopt;
    const double before = m_signal.heat();
    m_signal.update(r, m_steps, m_heading, now);
    emit signalChanged();
    // The comparison is strict, so an equal reading keeps the earlier place: after -70, -64 and
    // -64 the peak belongs to the second window.
    if (r && (!m_peakRssi || *m_peakRssi < *r)) {
        m_peakRssi = r;
        m_peakSnapshot = pos;
    }
    if (r)
        raisePlacePeak(*r);
    const double after = m_signal.heat();
    // Only a clear rise is felt. With a smoothed signal, heat going from 0.50 to 0.60 taps at 0.4
    // + 0.6 * 0.60 = 0.76; from 0.50 to 0.55, or downwards, there is no tap.
    if (after - before > 0.06)
        m_services.feedback->impact(ImpactStyle::Light, m_signal.ema ? 0.4 + 0.6 * after : 0.4);
}

bool BeaconHuntController::needsHuntRefresh() const
{
    if (!m_lastHuntAt || m_services.clock->now() - *m_lastHuntAt > kHuntStaleS)
        return true;
    // Without a position only the age of the list can call for a reload.
    if (!m_position)
        return false;
    // The last list was asked for without a position, so the first one found makes it worth asking
    // again at once.
    if (!m_lastHuntPosition)
        return true;
    // Tested apart from the distance, since a change of level can leave x and y almost the same.
    if (m_position->levelId != m_lastHuntPosition->levelId)
        return true;
    // Differences of 9 in x and 12 in y give exactly 15 and no reload; 12 and 16 give 20 and cause
    // one.
    return std::hypot(m_position->x - m_lastHuntPosition->x, m_position->y - m_lastHuntPosition->y)
        > kHuntMoveM;
}

QCoro::Task<> BeaconHuntController::refreshHunt()
{
    // One request at a time: a second caller returns at once and does not wait for the first one's
    // answer.
    if (m_loading)
        co_return;
    QPointer<BeaconHuntController> self(this);
    setLoading(true);
    setPosition(currentPosition());
    const auto pos = m_position;
    // Noted before the request and kept when it fails, so a failure is not retried on every 2 s
    // tick but only when needsHuntRefresh() finds a new reason.
    m_lastHuntAt = m_services.clock->now();
    m_lastHuntPosition = pos;
    // The arguments are plain locals: temporaries inside a co_await expression are fragile.
    std::optional<double> lon;
    std::optional<double> lat;
    std::optional<QString> level;
    std::optional<QString> building = m_services.defaultBuildingCode;
    if (pos) {
        lon = pos->lon;
        lat = pos->lat;
        level = pos->levelId;
        building = levelBuildingCode(pos->levelId);
    }
    std::optional<BeaconHuntDTO> answer;
    std::optional<QString> failure;
    try {
        auto request = beaconHunt(m_services.api, lon, lat, level, building, kHuntLimit);
        answer = co_await std::move(request);
    } catch (const std::exception &error) {
        // tr() is static, so this text can be made before the check that the controller still
        // exists.
        failure = huntFailureText(error, tr("Couldn't load the beacons near you."));
    }
    if (!self)
        co_return;
    if (answer) {
        if (answer->items != m_items) {
            m_items = answer->items;
            emit itemsChanged();
        }
        const QStringList tips = answer->tips.value_or(QList<QString>());
        if (tips != m_tips) {
            m_tips = tips;
            emit tipsChanged();
        }
        setMessage(std::nullopt);
        // The selection is a copy and must be brought up to date by hand. Its key stays the same,
        // so tracker and peaks are kept; if the new list lacks the key, the old copy stays
        // selected.
        if (m_selected) {
            for (const auto &item : std::as_const(m_items)) {
                if (item.key == m_selected->key && item != *m_selected) {
                    m_selected = item;
                    emit selectedChanged();
                }
            }
        }
    } else {
        // A failure changes only the message; the previous list and tips stay on show.
        setMessage(failure);
    }
    // Cleared last, so a slot that answers the signals above with another refreshHunt() does not
    // start a second request.
    setLoading(false);
}

// Sends one batch per call; whatever exceeds kBatchLimit waits for the next call. Nothing pending
// counts as success.
QCoro::Task<bool> BeaconHuntController::flushSightings()
{
    if (m_pending.isEmpty())
        co_return true;
    // Taken before the first suspension, so overlapping uploads never send a sighting twice.
    const QList<BeaconSighting> batch = m_pending.takeBatch(kBatchLimit);
    QPointer<BeaconHuntController> self(this);
    ++m_uploadsRunning;
    std::optional<BeaconSightingsResponseDTO> answer;
    try {
        auto request = postBeaconSightings(m_services.api, m_sessionId, batch);
        answer = co_await std::move(request);
    } catch (const std::exception &) {
        // Kept for the next upload; nothing to show.
    }
    if (!self)
        co_return false;
    --m_uploadsRunning;
    if (!answer) {
        m_pending.putBack(batch);
        co_return false;
    }
    // An answer that gives no count is taken to have accepted the whole batch.
    m_sightingsSent += answer->accepted.value_or(batch.size());
    emit sightingsSentChanged();
    addAwards(answer->points.value_or(QList<BeaconPointAwardDTO>()));
    co_return true;
}

void BeaconHuntController::select(std::optional<BeaconHuntItemDTO> item)
{
    // Only keys are compared, so selecting the same beacon again, even with newer details, does
    // not throw away its tracker and peaks.
    const auto key
        = [](const std::optional<BeaconHuntItemDTO> &i) { return i ? std::optional(i->key) : std::nullopt; };
    if (key(item) == key(m_selected))
        return;
    m_selected = std::move(item);
    // Everything tied to the old beacon is reset before the signals, so no slot sees the new
    // target with an old peak.
    m_signal = freshTracker();
    m_peakRssi.reset();
    m_peakSnapshot.reset();
    clearPlacePeak();
    emit selectedChanged();
    emit signalChanged();
    if (m_selected)
        m_services.feedback->selection();
}

void BeaconHuntController::clearPlacePeak()
{
    m_placePeak.reset();
    m_placePeakRssi.reset();
}

void BeaconHuntController::raisePlacePeak(double rssi)
{
    if (!m_arPose)
        return;
    // The strength may rise without a pose. After -70 with a tracking pose and -60 without one,
    // m_placePeakRssi is -60 while m_placePeak still holds -70, and a later -65 is ignored even
    // with a pose.
    if (m_placePeakRssi && !(*m_placePeakRssi < rssi))
        return;
    m_placePeakRssi = rssi;
    // Only a tracking pose says where the camera stood; a reading without one still counts
    // for the peak's strength.
    const std::optional<ARAssistTracker::Pose> pose = m_arPose();
    if (pose && pose->tracking && std::isfinite(pose->x) && std::isfinite(pose->z))
        m_placePeak = PlacePeak { rssi, *pose };
}

void BeaconHuntController::clearAwards()
{
    if (m_awards.isEmpty())
        return;
    m_awards.clear();
    emit awardsChanged();
}

void BeaconHuntController::addAwards(const QList<BeaconPointAwardDTO> &awards)
{
    QList<BeaconPointAwardDTO> earned;
    std::copy_if(awards.begin(), awards.end(), std::back_inserter(earned),
        [](const BeaconPointAwardDTO &a) { return a.points > 0; });
    if (earned.isEmpty())
        return;
    m_awards.append(earned);
    // Drops the oldest from the front: 5 kept and 3 new make 8, so the first 2 go and the newest
    // stays last.
    if (m_awards.size() > kAwardsKept)
        m_awards.remove(0, m_awards.size() - kAwardsKept);
    emit awardsChanged();
    m_services.feedback->notify(NotificationType::Success);
}

QCoro::Task<BeaconHuntController::PlacementResult> BeaconHuntController::submitPlacement(
    BeaconPlacement placement)
{
    PlacementResult result;
    result.id = QUuid::createUuid();
    QPointer<BeaconHuntController> self(this);
    // Waits for this upload before the placement is sent, but ignores its result: a failed upload
    // does not block the placement.
    co_await flushSightings();
    if (!self)
        co_return result;
    std::optional<BeaconPlacementResponseDTO> answer;
    try {
        auto request = postBeaconPlacement(m_services.api, placement);
        answer = co_await std::move(request);
    } catch (const std::exception &error) {
        result.message = huntFailureText(error, tr("Couldn't send this placement."));
    }
    if (!self || !answer)
        co_return result;
    addAwards(answer->points.value_or(QList<BeaconPointAwardDTO>()));
    result.valid = answer->valid.value_or(false);
    if (answer->beacon)
        result.status = beaconStatusOf(answer->beacon->status);
    if (result.valid && result.status == BeaconStatus::confirmed)
        result.message = tr("Confirmed! This beacon's position is now trusted.");
    else if (result.valid)
        result.message
            = tr("Placed. Once someone else agrees within 1 m, it's confirmed (+10 for both of you).");
    else
        result.message = beaconPlacementReasonText(answer->reason);
    // Holds the server's full list, including entries without points that addAwards() leaves out.
    result.points = answer->points.value_or(QList<BeaconPointAwardDTO>());
    // Detached so the caller gets its result without waiting for the list, and held so a release
    // meanwhile does not cut the reload short.
    detach(held(refreshHunt()), "hunt list after a placement");
    co_return result;
}

std::optional<double> BeaconHuntController::rssi(const QString &key) const
{
    const auto it = m_heardNow.constFind(key);
    return it == m_heardNow.cend() ? std::nullopt : std::optional(*it);
}

std::optional<double> BeaconHuntController::distanceM(const BeaconHuntItemDTO &item) const
{
    if (!item.hint || !m_position)
        return item.distanceM;
    // Degrees of longitude shrink with the cosine of the latitude, taken midway between both
    // points. At 60 degrees k is 0.5, so 0.001 degrees is about 111 m northwards but only about 56
    // m eastwards.
    const double k = std::cos((item.hint->lat + m_position->lat) / 2 * std::numbers::pi / 180);
    const double north = (item.hint->lat - m_position->lat) * 111132;
    const double east = (item.hint->lon - m_position->lon) * k * 111320;
    return std::hypot(north, east);
}

std::optional<double> BeaconHuntController::bearingDeg(const BeaconHuntItemDTO &item) const
{
    if (!item.hint || !m_position)
        return item.bearingDeg;
    const double k = std::cos((item.hint->lat + m_position->lat) / 2 * std::numbers::pi / 180);
    const double north = (item.hint->lat - m_position->lat) * 111132;
    const double east = (item.hint->lon - m_position->lon) * k * 111320;
    // East comes first in atan2, which gives degrees clockwise from north. 10 m west and 10 m
    // north give -45, returned as 315.
    const double bearing = std::atan2(east, north) * 180 / std::numbers::pi;
    return bearing < 0 ? bearing + 360 : bearing;
}

// The loop polls this once per tick, so a change shows up to a tick or more late, and the last
// text stays after stop().
QString BeaconHuntController::scannerStateText() const
{
    const auto state = m_scanner->state();
    switch (state.kind) {
    case BeaconScanner::StateKind::Idle:
        return QStringLiteral("idle");
    case BeaconScanner::StateKind::Ranging:
        return QStringLiteral("ranging");
    case BeaconScanner::StateKind::Denied:
        return QStringLiteral("denied");
    case BeaconScanner::StateKind::Failed:
        return QStringLiteral("failed: ") + state.message;
    }
    return QStringLiteral("idle");
}

void BeaconHuntController::setPosition(const std::optional<PositionSnapshot> &position)
{
    if (position == m_position)
        return;
    m_position = position;
    emit positionChanged();
}

void BeaconHuntController::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void BeaconHuntController::setMessage(const std::optional<QString> &message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

void BeaconHuntController::setScannerState(const QString &state)
{
    if (state == m_scannerState)
        return;
    m_scannerState = state;
    emit scannerStateChanged();
}

QVariant BeaconHuntController::selectedValue() const
{
    return m_selected ? QVariant::fromValue(*m_selected) : QVariant();
}

QVariant BeaconHuntController::signalValue() const
{
    return QVariant::fromValue(m_signal);
}

QVariantMap BeaconHuntController::heardNowMap() const
{
    QVariantMap map;
    for (auto it = m_heardNow.cbegin(); it != m_heardNow.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QVariant BeaconHuntController::headingValue() const
{
    // An invalid value keeps a missing heading apart from 0, which is a real direction.
    return m_heading ? QVariant(*m_heading) : QVariant();
}

QVariant BeaconHuntController::positionValue() const
{
    return m_position ? QVariant::fromValue(*m_position) : QVariant();
}

} // namespace qvn

#include "moc_beaconhuntcontroller.cpp"
