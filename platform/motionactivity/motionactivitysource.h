// SPDX-License-Identifier: MIT
#pragma once

#include "platform/motionactivity/motionactivity.h"

#include <QObject>
#include <optional>

namespace qvn {

/// Motion-activity updates. Between `start` and `stop` every new verdict arrives as
/// `activityUpdated` (nothing when the platform has none). Threads: main thread.
/// The base class is the source of a device without an activity classifier (Linux): it
/// reports "not available" and never delivers.
class MotionActivitySource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~MotionActivitySource() override;

    [[nodiscard]] virtual bool isAvailable() const { return false; }
    [[nodiscard]] virtual bool isDenied() const { return false; }
    virtual void start() { }
    virtual void stop() { }

signals:
    void activityUpdated(const std::optional<qvn::MotionActivity> &activity);
};

} // namespace qvn
