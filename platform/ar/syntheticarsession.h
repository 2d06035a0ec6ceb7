// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ar/arsession.h"
#include "platform/ar/syntheticarscene.h"
#include "platform/ar/syntheticcameracache.h"
#include "platform/clock/clock.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace qvn {

/// World tracking of a synthetic scene: while running, a frame every 1/30 s of the injected
/// clock's time, made on the delegate queue: the scripted camera pose and tracking, a 256×192
/// depth map when the configuration asks for scene depth, a floor plane anchor once the floor
/// was seen with plane detection on, and a captured image drawn when asked for. Failures and
/// interruptions are delivered when scene time passes them.
///
/// Threads: construction, `run`, `pause` on the main thread (the clock's); `drain` on the main
/// thread; the rest as ArSession says. The scene is shared read-only with the queue.
class SyntheticArSession : public ArSession
{
public:
    SyntheticArSession(Clock &clock, SyntheticArScene scene);
    ~SyntheticArSession() override;

    [[nodiscard]] bool isWorldTrackingSupported() const override { return true; }
    [[nodiscard]] bool supportsSceneDepth() const override { return m_scene->sceneDepth; }
    /// 1920×1440, 1280×720, 640×480; a configuration that picks none gets the scene's `imageSize`.
    [[nodiscard]] QList<QSize> videoFormats() const override;
    void run(const ArConfiguration &configuration, bool resetTracking) override;
    void pause() override;
    [[nodiscard]] std::optional<ArFrame> currentFrame() const override;
    [[nodiscard]] double uptime() const override { return m_uptime.load(); }
    /// Detected planes: the current frame's floor anchor within its extent. Estimated
    /// surfaces: the scene's walls and floor.
    [[nodiscard]] QList<ArRaycastResult> raycast(const ArRaycastQuery &query) const override;
    void setDelegate(ArSessionDelegate *delegate, SerialQueue *queue) override;

    /// Returns once everything delivered so far has been handled on the delegate queue.
    void drain();
    /// The configuration of the last `run`.
    [[nodiscard]] ArConfiguration configuration() const { return m_configuration; }
    /// How many times `run` was called with `resetTracking`.
    [[nodiscard]] int resets() const { return m_resets; }

    /// The frame the scene gives at scene time `t` with this configuration (pure). With a
    /// `cache`, the depth rays and the picture of a camera that has not moved since its last
    /// frame are taken from it, which gives the same frame.
    [[nodiscard]] static ArFrame frameAt(const std::shared_ptr<const SyntheticArScene> &scene, double t,
        double uptime, const ArConfiguration &configuration,
        const std::shared_ptr<SyntheticCameraCache> &cache = nullptr);

    static constexpr double kFrameInterval = 1.0 / 30.0;
    /// Uptime at scene time 0.
    static constexpr double kBootUptime = 1000.0;

private:
    void tick();
    void deliver(std::function<void(ArSessionDelegate &)> call);

    Clock &m_clock;
    std::shared_ptr<const SyntheticArScene> m_scene;
    double m_origin; // clock time at scene time 0
    std::atomic<double> m_uptime;
    ArConfiguration m_configuration;
    bool m_running = false;
    int m_resets = 0;
    double m_lastTick = -1;
    Clock::Token m_timer = 0;
    ArSessionDelegate *m_delegate = nullptr;
    SerialQueue *m_queue = nullptr;
    std::shared_ptr<std::atomic<bool>> m_floorSeen;
    /// Shared with the frames' picture makers, which may outlive the session.
    std::shared_ptr<SyntheticCameraCache> m_cameraCache;
    mutable std::mutex m_frameLock;
    std::optional<ArFrame> m_current;
};

} // namespace qvn
