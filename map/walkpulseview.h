// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QPointer>
#include <QQuickPaintedItem>

namespace qvn {

class AnimationTicker;
class SystemPrefs;

/// The ring on the walk's next stop: an 80 × 80 point view that takes no taps, centred on its
/// coordinate, drawing a 28-point disc in `color` (the owner gives the accent at alpha 0.35)
/// about its centre. The disc pulses for as long as the view exists: scale 0.8 → 2.6 and opacity
/// 0.9 → 0 together over 1.6 s with ease-out timing, again and again, on an `AnimationTicker`
/// (the window's frames). With Reduce Motion on (`prefs`, may be null for off) it is a still
/// disc at scale 1 and full opacity; `prepareForReuse` starts the pulse again from its
/// beginning, reading Reduce Motion anew. Tests switch the ticker to a manual clock
/// (`setManualClock`) and step it with `advance`. Main thread.
class WalkPulseView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(qreal ringScale READ ringScale NOTIFY ringChanged)
    Q_PROPERTY(qreal ringOpacity READ ringOpacity NOTIFY ringChanged)
    Q_PROPERTY(bool pulsing READ pulsing NOTIFY ringChanged)

public:
    static constexpr qreal kSide = 80;
    static constexpr qreal kRingDiameter = 28;
    static constexpr double kPulseSeconds = 1.6;

    explicit WalkPulseView(SystemPrefs *prefs, QQuickItem *parent = nullptr);

    void setColor(const QColor &color);
    [[nodiscard]] QColor color() const { return m_color; }
    [[nodiscard]] qreal ringScale() const { return m_scale; }
    [[nodiscard]] qreal ringOpacity() const { return m_opacity; }
    [[nodiscard]] bool pulsing() const { return m_pulsing; }

    /// Stops the pulse and starts it again from scale 0.8, or holds the still disc under Reduce Motion.
    void prepareForReuse();

    void setManualClock(bool manual);
    /// Moves a manual clock forward by `seconds` and delivers one frame.
    void advance(double seconds);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void ringChanged();

private:
    void frame(double now);
    void setRing(qreal scale, qreal opacity, bool pulsing);

    QPointer<SystemPrefs> m_prefs;
    AnimationTicker *m_ticker = nullptr;
    QEasingCurve m_easeOut;
    QColor m_color;
    double m_start = 0;
    qreal m_scale = 1;
    qreal m_opacity = 1;
    bool m_pulsing = false;
};

} // namespace qvn
