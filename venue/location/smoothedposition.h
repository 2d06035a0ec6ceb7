// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "core/types/navme.h"
#include "guidance/anglespring.h"
#include "guidance/positionsmoother.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace qvn {

class ApplicationState;
class FrameTicker;

/// Animates the user's "me" dot and the follow camera's bearing between position fixes on
/// critically damped springs (ω = 4), stepped by a frame ticker that runs only while something
/// moves. The dot jumps instead of animating with Reduce Motion on, while the map is not
/// visible, and while the app is in the background; entering the foreground jumps to the newest
/// target and emits one frame.
///
/// Threads: main thread. The ticker and the application state are not owned and must outlive
/// the object (the application state may be null: always foreground).
class SmoothedPosition : public QObject
{
    Q_OBJECT
public:
    static constexpr double omega = 4.0;
    static constexpr double maxStepS = 0.25;

    struct Frame
    {
        NavLonLat coordinate;
        std::optional<double> heading;
        double accuracy = 0;
        std::optional<double> bearing;
        friend bool operator==(const Frame &, const Frame &) = default;
    };

    SmoothedPosition(FrameTicker &ticker, ApplicationState *appState, QObject *parent = nullptr);
    ~SmoothedPosition() override;

    std::function<void(const Frame &)> onFrame;
    std::function<bool()> isVisible = [] { return true; };

    void setReduceMotion(bool on) { m_reduceMotion = on; }

    /// A new own position; false when equal to the previous one (nothing changes).
    bool update(const NavMe &me);
    /// The follow camera's bearing (degrees) or nothing; `snap` forces a jump.
    void setBearing(std::optional<double> bearing, bool snap);
    void reset();

    [[nodiscard]] const PositionSmoother &smoother() const { return m_smoother; }
    [[nodiscard]] const AngleSpring &bearing() const { return m_bearing; }
    [[nodiscard]] bool isAnimating() const { return m_linked; }

private:
    bool snapDecision() const;
    void startLinkIfNeeded();
    void stopLink();
    void snapToTarget();
    void emitFrame();
    void onTick(double timestamp, double targetTimestamp);
    void onBackground();
    void onForeground();

    FrameTicker &m_ticker;
    PositionSmoother m_smoother { omega };
    AngleSpring m_bearing { omega };
    std::optional<NavMe> m_lastMe;
    bool m_linked = false;
    std::optional<double> m_lastTimestamp;
    bool m_inBackground = false;
    bool m_reduceMotion = false;
};

} // namespace qvn
