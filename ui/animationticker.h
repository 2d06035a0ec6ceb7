// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractAnimation>
#include <QElapsedTimer>
#include <functional>

namespace qvn {

/// Calls back once per animation frame while started, with the seconds since the ticker was
/// created. It runs on Qt's animation timer, which a Qt Quick window drives from its frame
/// loop, so kit animations advance in step with the frames they draw. Tests switch it to a
/// manual clock and advance time themselves.
class AnimationTicker : public QAbstractAnimation
{
    Q_OBJECT

public:
    explicit AnimationTicker(std::function<void(double)> onFrame, QObject *parent = nullptr);

    /// Seconds on the ticker's clock.
    double now() const;
    /// Begins ticking if not already (does nothing on a manual clock).
    void ensureRunning();
    /// Stops ticking; the clock keeps its time.
    void halt();

    /// Manual clock: frames only come from `advance`.
    void setManual(bool manual);
    bool isManual() const { return m_manual; }
    /// Moves a manual clock forward and delivers one frame.
    void advance(double seconds);

    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override;

private:
    std::function<void(double)> m_onFrame;
    QElapsedTimer m_elapsed;
    bool m_manual = false;
    double m_manualNow = 0;
};

} // namespace qvn
