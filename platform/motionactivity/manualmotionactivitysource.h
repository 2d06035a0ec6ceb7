// SPDX-License-Identifier: MIT
#pragma once

#include "platform/motionactivity/motionactivitysource.h"

namespace qvn {

/// Motion activity told by a test or a replay; `report` delivers only while started.
class ManualMotionActivitySource : public MotionActivitySource
{
    Q_OBJECT
public:
    using MotionActivitySource::MotionActivitySource;

    [[nodiscard]] bool isAvailable() const override { return m_available; }
    [[nodiscard]] bool isDenied() const override { return m_denied; }
    // Does not look at m_available or m_denied, so a source marked denied still delivers reports
    // once started.
    void start() override { m_running = true; }
    void stop() override { m_running = false; }

    // Neither setter emits a signal; callers see the change when they next ask.
    void setAvailable(bool available) { m_available = available; }
    void setDenied(bool denied) { m_denied = denied; }
    [[nodiscard]] bool isRunning() const { return m_running; }
    void report(const std::optional<MotionActivity> &activity)
    {
        // A report made while stopped is dropped, not kept for the next start. An empty activity
        // is passed on like any other.
        if (m_running)
            emit activityUpdated(activity);
    }

private:
    bool m_available = true;
    bool m_denied = false;
    bool m_running = false;
};

} // namespace qvn
