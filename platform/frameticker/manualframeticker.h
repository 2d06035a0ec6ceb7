// SPDX-License-Identifier: MIT
#pragma once

#include "platform/frameticker/frameticker.h"

namespace qvn {

/// Frames fired by hand (tests). `fire` emits a tick only while running, so a test can check
/// that nothing keeps ticking once an animation settled. Counts starts and ticks delivered.
class ManualFrameTicker : public FrameTicker
{
    Q_OBJECT
public:
    using FrameTicker::FrameTicker;

    void start() override
    {
        if (!m_running)
            ++m_starts;
        m_running = true;
    }
    void stop() override { m_running = false; }
    [[nodiscard]] bool isRunning() const override { return m_running; }

    /// Emits one tick when running; returns whether it did.
    bool fire(double timestamp, double targetTimestamp)
    {
        if (!m_running)
            return false;
        emit tick(timestamp, targetTimestamp);
        return true;
    }
    [[nodiscard]] int starts() const { return m_starts; }

private:
    bool m_running = false;
    int m_starts = 0;
};

} // namespace qvn
