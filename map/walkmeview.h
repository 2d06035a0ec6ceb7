// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QQuickItem>

namespace qvn {

class HeadingCone;
class MeBrandDotView;

/// The walker on the walk map and the own position on the vector map: a 70 × 70 point view
/// that takes no taps, centred on its coordinate. A rotor filling the view carries the heading
/// cone (`HeadingCone`, accent at alpha 0.35) and turns it; above it sits the dot, a 20-point
/// circle with a 3-point white border and a soft shadow (black at 0.3, 2 points, 1 point down)
/// in the system grey until the owner colours it (`setDotColor`: accent while the fix is live).
///
/// Brand mode, for the navigation map: with `brand` set, `installBrandDot` replaces the dot
/// once and for good by a centred `MeBrandDotView` that pulses as `pulsing` says; a heading
/// update redraws its colours when the parchment theme changed since they were drawn.
/// Main thread.
class WalkMeView : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool coneVisible READ coneVisible NOTIFY coneChanged)
    Q_PROPERTY(double rotorRotation READ rotorRotation NOTIFY coneChanged)

public:
    static constexpr qreal kSide = 70;
    static constexpr qreal kDotSide = 20;
    static inline const QColor kSystemGrey { 0x8E, 0x8E, 0x93 };

    explicit WalkMeView(QQuickItem *parent = nullptr);

    /// Shows or hides the cone and turns it by `angleDegrees`, clockwise on screen (0 points
    /// up; the owner passes the heading less the map's direction). A hidden cone keeps its
    /// turn. A non-finite angle leaves the turn as it was.
    void updateHeading(bool showCone, double angleDegrees);
    /// Makes the brand dot when `brand` is set and there is none yet; otherwise nothing.
    void installBrandDot();
    /// After the view was taken back for reuse: the brand dot's pulse starts again.
    void prepareForReuse();

    /// Mirrors the position's liveness; the owners colour the dot from it.
    bool live = false;
    /// Whether the brand dot pulses (read when it is made).
    bool pulsing = true;
    /// Brand mode requested.
    bool brand = false;

    void setDotColor(const QColor &color);
    [[nodiscard]] QColor dotColor() const;
    [[nodiscard]] bool coneVisible() const;
    [[nodiscard]] double rotorRotation() const;
    [[nodiscard]] bool dotVisible() const;
    [[nodiscard]] MeBrandDotView *brandDot() const { return m_brandDot; }

Q_SIGNALS:
    void coneChanged();

private:
    QQuickItem *m_rotor = nullptr;
    HeadingCone *m_cone = nullptr;
    QQuickItem *m_dot = nullptr;
    MeBrandDotView *m_brandDot = nullptr;
};

} // namespace qvn
