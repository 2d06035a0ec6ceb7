// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ar/arframelog.h"
#include "platform/ar/arsession.h"

#include <mutex>

namespace qvn {

/// Passes another session through and writes what it delivers into a frame log, keeping a
/// frame's image at most once per `imageInterval` seconds of uptime. The log and its images
/// stay in their local folder. Writing happens on the delegate queue, before the delegate sees
/// the delivery.
class RecordingArSession : public ArSession, private ArSessionDelegate
{
public:
    RecordingArSession(ArSession &inner, const QString &path, double imageInterval = 1.0);
    ~RecordingArSession() override;

    /// False when the log could not be opened; the session still passes everything through.
    [[nodiscard]] bool isRecording() const { return m_recording; }

    [[nodiscard]] bool isWorldTrackingSupported() const override
    {
        return m_inner.isWorldTrackingSupported();
    }
    [[nodiscard]] bool supportsSceneDepth() const override { return m_inner.supportsSceneDepth(); }
    [[nodiscard]] QList<QSize> videoFormats() const override { return m_inner.videoFormats(); }
    void run(const ArConfiguration &configuration, bool resetTracking) override
    {
        m_inner.run(configuration, resetTracking);
    }
    void pause() override { m_inner.pause(); }
    [[nodiscard]] std::optional<ArFrame> currentFrame() const override { return m_inner.currentFrame(); }
    [[nodiscard]] double uptime() const override { return m_inner.uptime(); }
    [[nodiscard]] QList<ArRaycastResult> raycast(const ArRaycastQuery &query) const override
    {
        return m_inner.raycast(query);
    }
    void setDelegate(ArSessionDelegate *delegate, SerialQueue *queue) override;

private:
    void frameUpdated(const ArFrame &frame) override;
    void sessionFailed(const QString &description) override;
    void sessionInterrupted() override;

    ArSession &m_inner;
    ArFrameLog m_log;
    bool m_recording = false;
    double m_imageInterval;
    double m_lastImage = -1e9;
    ArSessionDelegate *m_delegate = nullptr;
};

} // namespace qvn
