// SPDX-License-Identifier: MIT
#include "platform/ar/syntheticarsession.h"

#include "platform/ar/serialqueue.h"
#include "platform/ar/syntheticcamera.h"

#include <cmath>

namespace qvn {

namespace {

// Turns a scripted scene into a stream of AR frames. A repeating clock timer advances scene time,
// posts failures and interruptions that were just passed, and posts one frame job to the delegate
// queue. That job builds the frame, adds the floor anchor, stores the result as the current frame
// under a lock and then calls the delegate. The scene is immutable and shared, while the floor
// flag is atomic because jobs on the queue set it. Set the delegate and queue before expecting
// frames: without them a tick only moves time on.
const QSize kDepthSize(256, 192);

bool inSpan(double t, double from, double to)
{
    return t >= from && t < to;
}

} // namespace

SyntheticArSession::SyntheticArSession(Clock &clock, SyntheticArScene scene)
    : m_clock(clock)
    , m_scene(std::make_shared<const SyntheticArScene>(std::move(scene)))
    , m_origin(clock.now())
    , m_uptime(kBootUptime)
    , m_floorSeen(std::make_shared<std::atomic<bool>>(false))
    , m_cameraCache(std::make_shared<SyntheticCameraCache>())
{
}

SyntheticArSession::~SyntheticArSession()
{
    // Queued frame jobs write to this object's members, so the timer has to stop before the queue
    // is drained; the other way round, a tick could post another job after the wait.
    pause();
    drain();
}

QList<QSize> SyntheticArSession::videoFormats() const
{
    return { { 1920, 1440 }, { 1280, 720 }, { 640, 480 } };
}

void SyntheticArSession::run(const ArConfiguration &configuration, bool resetTracking)
{
    m_configuration = configuration;
    if (resetTracking) {
        ++m_resets;
        // A new flag instead of clearing the old one: jobs already queued hold the old flag and so
        // can't mark the floor as seen for the restarted tracking.
        m_floorSeen = std::make_shared<std::atomic<bool>>(false);
    }
    if (m_running)
        return;
    m_running = true;
    // Scene time runs on during a pause. Starting from now skips events that fell into it: paused
    // at 5 s and run again at 7 s, a failure set for 6 s is not reported.
    m_lastTick = m_clock.now() - m_origin;
    m_timer = m_clock.callAfter(kFrameInterval, [this] { tick(); });
}

void SyntheticArSession::pause()
{
    if (!m_running)
        return;
    m_running = false;
    m_clock.cancel(m_timer);
}

std::optional<ArFrame> SyntheticArSession::currentFrame() const
{
    std::scoped_lock guard(m_frameLock);
    return m_current;
}

QList<ArRaycastResult> SyntheticArSession::raycast(const ArRaycastQuery &query) const
{
    if (query.target == ArRaycastTarget::ExistingPlaneGeometry) {
        const std::optional<ArFrame> frame = currentFrame();
        return frame ? raycastPlanes(frame->planes, query, true) : QList<ArRaycastResult> {};
    }
    const std::optional<float> t = castSyntheticRay(*m_scene, query.origin, query.direction);
    if (!t)
        return {};
    // The distance counts along the normalised direction, so the point must use it too: from 1.4 m
    // above the floor, direction (0, −2, 0) gives 1.4 and a point on the floor.
    return { ArRaycastResult { query.origin + query.direction.normalized() * *t, *t } };
}

void SyntheticArSession::setDelegate(ArSessionDelegate *delegate, SerialQueue *queue)
{
    m_delegate = delegate;
    m_queue = queue;
}

void SyntheticArSession::drain()
{
    if (m_queue)
        m_queue->drain();
}

void SyntheticArSession::deliver(std::function<void(ArSessionDelegate &)> call)
{
    if (!m_queue || !m_delegate)
        return;
    // The delegate pointer is taken when posting, so a later change doesn't redirect queued calls,
    // and the old delegate must live until they have run.
    m_queue->async([delegate = m_delegate, call = std::move(call)] { call(*delegate); });
}

void SyntheticArSession::tick()
{
    // Re-armed first because the early returns below would otherwise end the ticking.
    m_timer = m_clock.callAfter(kFrameInterval, [this] { tick(); });
    const double t = m_clock.now() - m_origin;
    const double previous = m_lastTick;
    m_lastTick = t;
    m_uptime.store(kBootUptime + t);
    for (const SyntheticFailure &failure : m_scene->failures) {
        // Open at the previous tick and closed at this one, so an event falls to a single tick:
        // with ticks at 5.99 and 6.02, a failure at 6 belongs to the second.
        if (failure.at > previous && failure.at <= t)
            deliver([text = failure.description](ArSessionDelegate &d) { d.sessionFailed(text); });
    }
    for (const SyntheticInterruption &span : m_scene->interruptions) {
        if (span.from > previous && span.from <= t)
            deliver([](ArSessionDelegate &d) { d.sessionInterrupted(); });
        if (inSpan(t, span.from, span.to))
            return;
    }
    if (!m_queue || !m_delegate)
        return;
    // Everything the main thread may change is copied into the job; it uses `this` only for the
    // current frame and its lock.
    m_queue->async([this, scene = m_scene, t, uptime = kBootUptime + t, configuration = m_configuration,
                       floorSeen = m_floorSeen, delegate = m_delegate, cache = m_cameraCache] {
        ArFrame frame = frameAt(scene, t, uptime, configuration, cache);
        if (configuration.horizontalPlanes && frame.depth) {
            // The floor counts as seen once the bottom-centre of the picture shows it.
            const QVector3D position = frame.position();
            // The third column points backwards, so its y is positive when the camera looks down.
            // A pitch of −0.12 gives about 0.12 and passes; 0.02 gives −0.02 and doesn't.
            if (position.y() - scene->floorY < 3.0f && frame.column(2).y() > 0.05f)
                floorSeen->store(true);
        }
        if (floorSeen->load()) {
            const QVector3D at = frame.position();
            frame.planes.append({ QStringLiteral("floor"), { at.x(), scene->floorY, at.z() }, 4, 4 });
        }
        {
            // The lock ends before the delegate is called, so the delegate can ask for the current
            // frame without deadlocking and gets this one.
            std::scoped_lock guard(m_frameLock);
            m_current = frame;
        }
        delegate->frameUpdated(frame);
    });
}

ArFrame SyntheticArSession::frameAt(const std::shared_ptr<const SyntheticArScene> &scene, double t,
    double uptime, const ArConfiguration &configuration, const std::shared_ptr<SyntheticCameraCache> &cache)
{
    ArFrame frame;
    frame.timestamp = uptime;
    frame.imageSize = configuration.videoFormat.isEmpty() ? scene->imageSize : configuration.videoFormat;
    frame.intrinsics = syntheticIntrinsics(frame.imageSize);
    const SyntheticCameraPose pose = scene->track ? scene->track(t) : SyntheticCameraPose {};
    frame.transform = syntheticCameraTransform(pose);
    frame.tracking = ArTrackingState::Normal;
    for (const SyntheticTrackingSpan &span : scene->tracking) {
        // The first matching span wins where spans overlap.
        if (inSpan(t, span.from, span.to)) {
            frame.tracking = span.state;
            frame.reason = span.reason;
            break;
        }
    }
    if (configuration.sceneDepth && scene->sceneDepth) {
        // Scene time in milliseconds picks the noise, so the same moment gives the same depth map:
        // t = 0.5 gives key 500.
        const unsigned frameKey = unsigned(std::lround(t * 1000));
        frame.depth = std::make_shared<const ArSceneDepth>(cache
                ? addSyntheticDepthNoise(*scene,
                    *cache->depthRays(scene, frame.transform, frame.intrinsics, frame.imageSize, kDepthSize),
                    frameKey)
                : castSyntheticDepth(
                    *scene, frame.transform, frame.intrinsics, frame.imageSize, kDepthSize, frameKey));
    }
    frame.image
        = [scene, cache, transform = frame.transform, intrinsics = frame.intrinsics, size = frame.imageSize] {
              return cache ? cache->picture(scene, transform, intrinsics, size)
                           : drawSyntheticImage(*scene, transform, intrinsics, size);
          };
    return frame;
}

} // namespace qvn
