// SPDX-License-Identifier: MIT
#pragma once

#include "platform/frameticker/frameticker.h"

#include <QElapsedTimer>
#include <QTimer>

namespace qvn {

/// Frames from a precise QTimer at 60 Hz; the target time is the tick time plus one interval.
class TimerFrameTicker : public FrameTicker
{
    Q_OBJECT
public:
    explicit TimerFrameTicker(QObject *parent = nullptr);

    void start() override;
    void stop() override;
    [[nodiscard]] bool isRunning() const override { return m_timer.isActive(); }

private:
    void onTimeout();

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
};

} // namespace qvn
