// SPDX-License-Identifier: MIT
#include "map/navmemkview.h"

#include "map/headingcone.h"
#include "map/mebranddotview.h"
#include "ui/themecolor.h"

#include <cmath>

namespace qvn {

// Builds a fixed-size item from two siblings, a rotor holding the cone and a dot drawn over it, so
// that turning the rotor leaves the dot upright. updateCone sets angle, visibility and colours;
// setPulsing and prepareForReuse drive the pulse.
NavMeMKView::NavMeMKView(QQuickItem *parent)
    : QQuickItem(parent)
{
    setSize({ kSide, kSide });
    setZ(1000);
    setEnabled(false); // the own position cannot be selected
    m_rotor = new QQuickItem(this);
    m_rotor->setSize(size());
    m_rotor->setTransformOrigin(QQuickItem::Center);
    m_cone = new HeadingCone(m_rotor);
    m_cone->setColor(ThemeColor::resolve(ThemeColor::Token::accent, false));
    m_dot = new MeBrandDotView(this);
    m_dot->setPosition({ (kSide - MeBrandDotView::kSide) / 2, (kSide - MeBrandDotView::kSide) / 2 });
}

void NavMeMKView::setPulsing(bool pulsing)
{
    // Returns early only when the dot's own flag agrees as well, so a dot that differs from
    // m_pulsing is still brought into line.
    if (pulsing == m_pulsing && pulsing == m_dot->pulsing())
        return;
    m_pulsing = pulsing;
    m_dot->setPulsing(pulsing);
    m_dot->updatePulse();
}

void NavMeMKView::prepareForReuse()
{
    m_dot->updatePulse();
}

void NavMeMKView::updateCone(std::optional<double> heading, double cameraHeading, bool parchment, bool dark)
{
    const bool visible = heading && std::isfinite(*heading);
    // Heading 90 under a camera at 30 turns the rotor by 60. A non-finite camera heading gives 0,
    // which keeps NaN out of the comparison below.
    const double rotation = std::isfinite(cameraHeading) ? (visible ? *heading : 0.0) - cameraHeading : 0.0;
    // Compared before the setters overwrite the old values.
    const bool changed = visible != m_cone->isVisible() || rotation != m_rotor->rotation();
    m_cone->setVisible(visible);
    m_rotor->setRotation(rotation);
    m_cone->setColor(ThemeColor::resolve(ThemeColor::Token::accent, dark, parchment));
    if (m_dot->dark() != dark)
        m_dot->setDark(dark);
    if (m_dot->drawnMarauder() != parchment) {
        m_dot->setDrawnMarauder(parchment);
        m_dot->applyColors();
    }
    if (changed)
        emit coneChanged();
}

bool NavMeMKView::coneVisible() const
{
    return m_cone->isVisible();
}

double NavMeMKView::rotorRotation() const
{
    return m_rotor->rotation();
}

} // namespace qvn

#include "moc_navmemkview.cpp"
