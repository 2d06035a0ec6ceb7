// SPDX-License-Identifier: MIT
#include "contribute/ar/arassisttracker.h"

#include "contribute/ar/arconfigurationrule.h"
#include "contribute/ar/arrecords.h"
#include "contribute/ar/plateocrread.h"
#include "contribute/ar/trackingclass.h"
#include "contribute/ar/wallmeasurement.h"
#include "platform/clock/clock.h"
#include "positioning/chunkbuffer.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace qvn {

ARAssistTracker::ARAssistTracker(
    ArSession &session, Clock &clock, std::shared_ptr<const TextRecognizer> recognizer, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_clock(clock)
    , m_recognizer(std::move(recognizer))
    , m_self(this)
{
    m_session.setDelegate(this, &m_queue);
}

ARAssistTracker::~ARAssistTracker()
{
    // Frames already queued still run against this object: pause the source, then let the
    // queue finish before the members go.
    m_session.pause();
    m_queue.drain();
    m_session.setDelegate(nullptr, nullptr);
}

void ARAssistTracker::start(ChunkBuffer &buffer, bool depth, bool overlay)
{
    if (!m_session.isWorldTrackingSupported() || m_running)
        return;
    m_lidarRequested = depth && m_session.supportsSceneDepth();
    const ArConfiguration configuration
        = makeArConfiguration(m_session.videoFormats(), m_lidarRequested, overlay);
    setOverlayValue(overlay);
    const double bootOffset = m_clock.now() - m_session.uptime();
    m_queue.sync([&] {
        m_buffer = &buffer;
        m_bootOffset = bootOffset;
        m_useDepth = m_lidarRequested;
        m_segment = 0;
        m_lastState = -1;
        m_lastFrameT = 0;
        m_walked.reset();
    });
    m_session.run(configuration, true);
    setRunning(true);
    setState(QStringLiteral("starting"));
    appendEvent(&buffer, "arkit_start", m_lidarRequested ? QStringLiteral("lidar") : QStringLiteral("vio"),
        m_clock.now());
}

void ARAssistTracker::stop()
{
    if (!m_running)
        return;
    m_session.pause();
    setRunning(false);
    setOverlayValue(false);
    setOcrEnabled(false);
    setState(QStringLiteral("off"));
    setWalls(std::nullopt, std::nullopt);
    {
        std::scoped_lock guard(m_lock);
        m_pose.reset();
    }
    ChunkBuffer *buffer = nullptr;
    m_queue.sync([&] { buffer = m_buffer; });
    appendEvent(buffer, "arkit_stop", QString(), m_clock.now());
}

void ARAssistTracker::setOverlay(bool on)
{
    if (!m_running || m_overlay == on)
        return;
    setOverlayValue(on);
    m_session.run(makeArConfiguration(m_session.videoFormats(), m_lidarRequested, on), false);
    ChunkBuffer *buffer = nullptr;
    m_queue.sync([&] { buffer = m_buffer; });
    appendEvent(buffer, "arkit_overlay", on ? QStringLiteral("on") : QStringLiteral("off"), m_clock.now());
}

void ARAssistTracker::resetMark()
{
    m_queue.async([this] { m_walked.resetMark(); });
    setDistanceSinceMark(0);
}

std::optional<ARAssistTracker::Pose> ARAssistTracker::pose() const
{
    std::scoped_lock guard(m_lock);
    return m_pose;
}

void ARAssistTracker::setOcrEnabled(bool enabled)
{
    std::scoped_lock guard(m_lock);
    m_ocrEnabled = enabled;
}

bool ARAssistTracker::ocrEnabled() const
{
    std::scoped_lock guard(m_lock);
    return m_ocrEnabled;
}

bool ARAssistTracker::plateReadingBusy()
{
    bool busy = false;
    m_queue.sync([&] { busy = m_ocrBusy; });
    return busy;
}

void ARAssistTracker::frameUpdated(const ArFrame &frame)
{
    const double t = m_bootOffset + frame.timestamp;
    m_lastFrameT = t;
    const TrackingClass tracking = classifyTracking(frame.tracking, frame.reason);
    if (!tracking.available() && m_lastState >= 1)
        ++m_segment;
    if (tracking.state != m_lastState) {
        // The text keeps the reason that entered a state; later reasons go to the records only.
        onMain([text = tracking.text](ARAssistTracker &self) { self.setState(text); });
        m_lastState = tracking.state;
        if (!tracking.normal())
            m_walked.breakTrack();
    }
    const QVector3D position = frame.position();
    if (tracking.normal())
        m_walked.add(position.x(), position.z());
    bool reading = false;
    {
        std::scoped_lock guard(m_lock);
        m_pose = Pose { position.x(), position.y(), position.z(), m_segment, tracking.normal(), t };
        reading = m_ocrEnabled;
    }
    // A frame without a picture (a replayed log keeps only some) leaves the once-a-second
    // reading to the next frame that has one.
    if (reading && !m_ocrBusy && frame.image && t - m_lastOcrT >= 1.0 && tracking.available()) {
        m_lastOcrT = t;
        readPlate(frame, t);
    }
    if (t - m_lastPoseT >= 0.1) {
        m_lastPoseT = t;
        if (m_buffer)
            m_buffer->append("arkit_pose", arPoseRecord(t, frame.transform, tracking, m_segment));
    }
    if (t - m_lastPublishT >= 0.5) {
        m_lastPublishT = t;
        onMain([walked = m_walked.walked()](ARAssistTracker &self) { self.setDistanceSinceMark(walked); });
    }
    if (m_useDepth && tracking.normal() && t - m_lastWallT >= 0.5 && frame.depth) {
        m_lastWallT = t;
        if (const std::optional<WallMeasurement> walls = measureWalls(frame, *frame.depth)) {
            if (m_buffer)
                m_buffer->append("walls", arWallsRecord(t, *walls));
            onMain([left = walls->left, right = walls->right](
                       ARAssistTracker &self) { self.setWalls(left, right); });
        }
    }
}

void ARAssistTracker::sessionFailed(const QString &description)
{
    ++m_segment;
    m_walked.breakTrack();
    appendEvent(m_buffer, "arkit_error", description, queueNow());
    onMain([](ARAssistTracker &self) { self.setState(QStringLiteral("error")); });
}

void ARAssistTracker::sessionInterrupted()
{
    ++m_segment;
    m_walked.breakTrack();
    appendEvent(m_buffer, "arkit_interrupted", QString(), queueNow());
}

void ARAssistTracker::readPlate(const ArFrame &frame, double t)
{
    if (!frame.image)
        return;
    // A picture is drawn (or decoded) only for a recogniser that reads it: a camera frame's
    // picture is a full sensor image. Without a recogniser the reading comes back empty.
    const bool readsImage = m_recognizer && m_recognizer->readsImage();
    QImage image = readsImage ? frame.image() : QImage();
    if (readsImage && image.isNull())
        return; // the next attempt comes a second later at the earliest
    m_ocrBusy = true;
    // Codes and hint were written before reading was switched on under the lock, which orders
    // those writes before this read.
    PlateOCR::readInBackground(
        m_recognizer, std::move(image), ocrCodes, ocrHint, [self = m_self, t](PlateOCR::Reading reading) {
            // The tracker may be gone by now; the guard is only looked at
            // on the main thread, where the tracker is destroyed.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, reading = std::move(reading), t] {
                    if (self)
                        self->plateRead(reading, t);
                },
                Qt::QueuedConnection);
        });
}

void ARAssistTracker::plateRead(const PlateOCR::Reading &reading, double t)
{
    m_queue.async([this] { m_ocrBusy = false; });
    if (reading.room && onPlate)
        onPlate(reading, t);
}

void ARAssistTracker::onMain(std::function<void(ARAssistTracker &)> work)
{
    // Queued to this object: dropped with it when the tracker is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, work = std::move(work)] { work(*this); }, Qt::QueuedConnection);
}

void ARAssistTracker::appendEvent(ChunkBuffer *buffer, const char *kind, const QString &detail, double now)
{
    if (buffer)
        buffer->append("events", arEventRecord(now, kind, detail));
}

double ARAssistTracker::queueNow() const
{
    // The clock belongs to the main thread. The newest frame's time is at most a frame
    // behind, and the same when a recorded session is replayed.
    return m_lastFrameT > 0 ? m_lastFrameT : m_bootOffset + m_session.uptime();
}

void ARAssistTracker::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged();
}

void ARAssistTracker::setState(const QString &state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void ARAssistTracker::setWalls(std::optional<double> left, std::optional<double> right)
{
    if (m_wallLeft != left) {
        m_wallLeft = left;
        emit wallLeftChanged();
    }
    if (m_wallRight != right) {
        m_wallRight = right;
        emit wallRightChanged();
    }
}

void ARAssistTracker::setDistanceSinceMark(double metres)
{
    if (m_distanceSinceMark == metres)
        return;
    m_distanceSinceMark = metres;
    emit distanceSinceMarkChanged();
}

void ARAssistTracker::setOverlayValue(bool on)
{
    if (m_overlay == on)
        return;
    m_overlay = on;
    emit overlayChanged();
}

} // namespace qvn

#include "moc_arassisttracker.cpp"
