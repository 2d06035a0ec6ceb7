// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ar/arframelog.h"
#include "platform/ar/arsession.h"
#include "platform/clock/clock.h"

#include <atomic>
#include <mutex>

namespace qvn {

/// Plays a read frame log on the injected clock: once running, each entry is delivered when
/// as much clock time has passed as uptime lay between it and the log's start. Plays
/// once; pausing stops, running again resumes where it stopped. The configuration run is
/// kept but changes nothing of what was recorded.
///
/// Threads as ArSession says; `drain` on the main thread.
class ReplayArSession : public ArSession
{
public:
    ReplayArSession(Clock &clock, ArFrameLogContents log);
    ~ReplayArSession() override;

    [[nodiscard]] bool isWorldTrackingSupported() const override { return m_log.header.worldTracking; }
    [[nodiscard]] bool supportsSceneDepth() const override { return m_log.header.sceneDepth; }
    [[nodiscard]] QList<QSize> videoFormats() const override { return m_log.header.videoFormats; }
    void run(const ArConfiguration &configuration, bool resetTracking) override;
    void pause() override;
    [[nodiscard]] std::optional<ArFrame> currentFrame() const override;
    [[nodiscard]] double uptime() const override { return m_uptime.load(); }
    /// From the recorded plane anchors of the current frame: detected planes within their
    /// extent; estimated surfaces as those planes without bounds.
    [[nodiscard]] QList<ArRaycastResult> raycast(const ArRaycastQuery &query) const override;
    void setDelegate(ArSessionDelegate *delegate, SerialQueue *queue) override;

    void drain();
    /// True once every entry has been delivered.
    [[nodiscard]] bool finished() const { return m_next >= m_log.entries.size(); }

private:
    void schedule();
    void deliverNext();

    Clock &m_clock;
    ArFrameLogContents m_log;
    qsizetype m_next = 0;
    double m_uptimeAtClock0 = 0; // uptime = this + clock time, while playing
    std::atomic<double> m_uptime;
    bool m_running = false;
    Clock::Token m_timer = 0;
    ArSessionDelegate *m_delegate = nullptr;
    SerialQueue *m_queue = nullptr;
    mutable std::mutex m_frameLock;
    std::optional<ArFrame> m_current;
};

} // namespace qvn
