// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class AnimationTicker;
class MeDotLayerView;

/// The own position as a 48 × 48 view: a halo (a circle of diameter 34 about the centre in
/// `accent` at alpha 0.25) that pulses behind the dot (`MeDotLayerView`, 44 × 44 at (2, 2)).
///
/// The owner sets `pulsing` (false while guidance runs) and then calls `updatePulse`; after a
/// theme switch it stores the new `drawnMarauder` and calls `applyColors`. The pulse scales
/// the halo from 0.7 to 1.3 and fades it from 1 to 0 over 2 s (ease-out), repeated for as long
/// as it runs, on an `AnimationTicker` (the window's frames). Without pulsing, or with Reduce
/// Motion (`SystemPrefs.reduceMotion`), the halo holds scale 0.7 at opacity 1; turning Reduce
/// Motion on stops a running pulse at once. A change of `dark` recolours the view.
///
/// QML: `MeBrandDotView { pulsing: !guiding; dark: ... }`. Tests switch `manualClock` on and
/// step it with `advance`. Main thread.
class MeBrandDotView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pulsing READ pulsing WRITE setPulsing NOTIFY pulsingChanged)
    Q_PROPERTY(bool drawnMarauder READ drawnMarauder WRITE setDrawnMarauder NOTIFY drawnMarauderChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(qreal haloScale READ haloScale NOTIFY haloChanged)
    Q_PROPERTY(qreal haloOpacity READ haloOpacity NOTIFY haloChanged)
    Q_PROPERTY(QColor haloColor READ haloColor NOTIFY haloChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(bool manualClock READ manualClock WRITE setManualClock NOTIFY manualClockChanged)

public:
    static constexpr qreal kSide = 48;
    static constexpr qreal kHaloDiameter = 34;
    static constexpr qreal kRestScale = 0.7;
    static constexpr double kPulseSeconds = 2;

    explicit MeBrandDotView(QQuickItem *parent = nullptr);

    [[nodiscard]] bool pulsing() const { return m_pulsing; }
    void setPulsing(bool pulsing);
    [[nodiscard]] bool drawnMarauder() const { return m_drawnMarauder; }
    void setDrawnMarauder(bool marauder);
    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);
    [[nodiscard]] qreal haloScale() const { return m_haloScale; }
    [[nodiscard]] qreal haloOpacity() const { return m_haloOpacity; }
    [[nodiscard]] QColor haloColor() const { return m_haloColor; }
    [[nodiscard]] bool animating() const { return m_animating; }
    [[nodiscard]] bool manualClock() const;
    void setManualClock(bool manual);
    [[nodiscard]] MeDotLayerView *dotView() const { return m_dot; }

    /// Stops the pulse; starts it again (from scale 0.7) when `pulsing` and Reduce Motion is off,
    /// else holds the halo at scale 0.7, opacity 1.
    Q_INVOKABLE void updatePulse();
    /// Halo colour = `accent` for `dark` and the parchment flag now, at alpha 0.25; redraws the dot.
    Q_INVOKABLE void applyColors();
    /// Moves a manual clock forward by `seconds` and delivers one frame.
    Q_INVOKABLE void advance(double seconds);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void pulsingChanged();
    void drawnMarauderChanged();
    void darkChanged();
    void haloChanged();
    void animatingChanged();
    void manualClockChanged();

private:
    void frame(double now);
    void setHalo(qreal scale, qreal opacity);
    void setAnimating(bool animating);

    MeDotLayerView *m_dot = nullptr;
    AnimationTicker *m_ticker = nullptr;
    QEasingCurve m_easeOut;
    QColor m_haloColor;
    double m_pulseStart = 0;
    qreal m_haloScale = kRestScale;
    qreal m_haloOpacity = 1;
    bool m_pulsing = true;
    bool m_drawnMarauder = false;
    bool m_dark = false;
    bool m_animating = false;
};

} // namespace qvn
