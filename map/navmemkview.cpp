// SPDX-License-Identifier: MIT
#include "map/navmemkview.h"

#include "map/mebranddotview.h"
#include "ui/themecolor.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <cmath>

namespace qvn {
namespace {

/// The heading wedge: from the centre (35, 35) to (17, 2), a curve through control point
/// (35, −6) to (53, 2), and back.
class HeadingCone : public QQuickPaintedItem
{
public:
    explicit HeadingCone(QQuickItem *parent)
        : QQuickPaintedItem(parent)
    {
    }
    void setColor(const QColor &color)
    {
        if (color != m_color) {
            m_color = color;
            update();
        }
    }
    void paint(QPainter *painter) override
    {
        QPainterPath path(QPointF(35, 35));
        path.lineTo(17, 2);
        path.quadTo(35, -6, 53, 2);
        path.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing);
        QColor fill = m_color;
        fill.setAlphaF(0.35f);
        painter->fillPath(path, fill);
    }

private:
    QColor m_color;
};

} // namespace

NavMeMKView::NavMeMKView(QQuickItem *parent)
    : QQuickItem(parent)
{
    setSize({ kSide, kSide });
    setZ(1000);
    setEnabled(false); // the own position cannot be selected
    m_rotor = new QQuickItem(this);
    m_rotor->setSize(size());
    m_rotor->setTransformOrigin(QQuickItem::Center);
    auto *cone = new HeadingCone(m_rotor);
    cone->setSize(size());
    cone->setColor(ThemeColor::resolve(ThemeColor::Token::accent, false));
    m_cone = cone;
    m_dot = new MeBrandDotView(this);
    m_dot->setPosition({ (kSide - MeBrandDotView::kSide) / 2, (kSide - MeBrandDotView::kSide) / 2 });
}

void NavMeMKView::setPulsing(bool pulsing)
{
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
    const double rotation = std::isfinite(cameraHeading) ? (visible ? *heading : 0.0) - cameraHeading : 0.0;
    const bool changed = visible != m_cone->isVisible() || rotation != m_rotor->rotation();
    m_cone->setVisible(visible);
    m_rotor->setRotation(rotation);
    static_cast<HeadingCone *>(m_cone)->setColor(
        ThemeColor::resolve(ThemeColor::Token::accent, dark, parchment));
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
