// SPDX-License-Identifier: MIT
#include "platform/ar/recordingarsession.h"

namespace qvn {

// Stands between an inner session and its delegate, logging each delivery before passing it on.
// The log opens here, but deliveries arrive only after setDelegate has put this object in the
// inner session's delegate slot.
RecordingArSession::RecordingArSession(ArSession &inner, const QString &path, double imageInterval)
    : m_inner(inner)
    , m_imageInterval(imageInterval)
{
    m_recording = m_log.open(path,
        { inner.isWorldTrackingSupported(), inner.supportsSceneDepth(), inner.videoFormats(),
            inner.uptime() });
}

RecordingArSession::~RecordingArSession()
{
    // Detaches before the log closes, as the inner session must not keep a pointer to this object.
    m_inner.setDelegate(nullptr, nullptr);
    m_log.close();
}

void RecordingArSession::setDelegate(ArSessionDelegate *delegate, SerialQueue *queue)
{
    m_delegate = delegate;
    m_inner.setDelegate(delegate ? this : nullptr, queue);
}

void RecordingArSession::frameUpdated(const ArFrame &frame)
{
    if (m_recording) {
        // With an interval of 1.0, frames at 10.0, 10.5 and 11.0 keep the first and third image.
        const bool keepImage = frame.timestamp - m_lastImage >= m_imageInterval;
        if (keepImage)
            m_lastImage = frame.timestamp;
        m_log.write(frame, keepImage);
    }
    if (m_delegate)
        m_delegate->frameUpdated(frame);
}

void RecordingArSession::sessionFailed(const QString &description)
{
    // A failure brings no time of its own, so the inner uptime on arrival is logged.
    if (m_recording)
        m_log.write(ArLogFailure { m_inner.uptime(), description });
    if (m_delegate)
        m_delegate->sessionFailed(description);
}

void RecordingArSession::sessionInterrupted()
{
    if (m_recording)
        m_log.write(ArLogInterruption { m_inner.uptime() });
    if (m_delegate)
        m_delegate->sessionInterrupted();
}

} // namespace qvn
