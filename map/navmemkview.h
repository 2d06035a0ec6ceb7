// SPDX-License-Identifier: MIT
#pragma once

#include <QQuickItem>
#include <optional>

namespace qvn {

class HeadingCone;
class MeBrandDotView;

/// The system map's own-position view: 70 × 70 points, no taps. A rotor filling the view turns
/// by the user's heading less the map camera's heading and carries the heading cone (a wedge
/// from the centre to the top edge in `accent` at alpha 0.35, hidden while there is no heading);
/// the brand dot (`MeBrandDotView`) sits centred above it and does not turn. Main thread.
class NavMeMKView : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool coneVisible READ coneVisible NOTIFY coneChanged)
    Q_PROPERTY(double rotorRotation READ rotorRotation NOTIFY coneChanged)

public:
    static constexpr qreal kSide = 70;

    explicit NavMeMKView(QQuickItem *parent = nullptr);

    /// The dot pulses while no guidance runs; its pulse is restarted or stopped only when this
    /// changes.
    void setPulsing(bool pulsing);
    [[nodiscard]] bool pulsing() const { return m_pulsing; }
    /// Cone and rotor for `heading` (degrees, or none) under a camera turned to `cameraHeading`;
    /// the dot is recoloured when the parchment flag differs from the one it was drawn in.
    void updateCone(std::optional<double> heading, double cameraHeading, bool parchment, bool dark);
    /// The pulse after the view was taken back for reuse.
    void prepareForReuse();

    [[nodiscard]] bool coneVisible() const;
    [[nodiscard]] double rotorRotation() const;
    [[nodiscard]] MeBrandDotView *dot() const { return m_dot; }

Q_SIGNALS:
    void coneChanged();

private:
    QQuickItem *m_rotor = nullptr;
    HeadingCone *m_cone = nullptr;
    MeBrandDotView *m_dot = nullptr;
    bool m_pulsing = true;
};

} // namespace qvn
