// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ar/arconfiguration.h"
#include "platform/ar/arframe.h"
#include "platform/ar/arraycast.h"

#include <QList>
#include <QSize>
#include <QString>
#include <optional>

namespace qvn {

class SerialQueue;

/// Receives what a session delivers, always on the delegate queue given with it.
class ArSessionDelegate
{
public:
    virtual ~ArSessionDelegate() = default;
    virtual void frameUpdated(const ArFrame &frame) = 0;
    /// The session failed; `description` is a sentence for a log.
    virtual void sessionFailed(const QString &description) = 0;
    /// The camera stopped delivering frames for a while (another app took it, the phone slept).
    virtual void sessionInterrupted() = 0;
};

/// Camera world tracking: on a phone the platform's world-tracking framework; on a desktop
/// unsupported; in tests and the demo a synthetic or replayed one.
///
/// Threads: `run`, `pause` and `setDelegate` on the main thread; `currentFrame` and `uptime`
/// from any thread; delegate calls on the delegate's queue, in delivery order.
class ArSession
{
public:
    virtual ~ArSession() = default;

    [[nodiscard]] virtual bool isWorldTrackingSupported() const = 0;
    [[nodiscard]] virtual bool supportsSceneDepth() const = 0;
    /// Captured image sizes the camera offers, in the platform's order; the first is the default.
    [[nodiscard]] virtual QList<QSize> videoFormats() const = 0;

    /// Starts or reconfigures tracking. `resetTracking` starts a new world and forgets anchors;
    /// without it tracking continues.
    virtual void run(const ArConfiguration &configuration, bool resetTracking) = 0;
    /// Stops delivering frames until the next `run`.
    virtual void pause() = 0;
    /// The latest frame delivered, a shared copy; nothing before the first.
    [[nodiscard]] virtual std::optional<ArFrame> currentFrame() const = 0;
    /// Seconds of system uptime now, the time base of frame timestamps.
    [[nodiscard]] virtual double uptime() const = 0;
    /// Where the ray meets the world as the session knows it now, nearest first; empty when
    /// it meets nothing or the session cannot say (the default). Main thread.
    [[nodiscard]] virtual QList<ArRaycastResult> raycast(const ArRaycastQuery &query) const
    {
        Q_UNUSED(query);
        return {};
    }

    /// Where frames go and on which queue; neither is owned, both outlive the session's use.
    virtual void setDelegate(ArSessionDelegate *delegate, SerialQueue *queue) = 0;
};

} // namespace qvn
