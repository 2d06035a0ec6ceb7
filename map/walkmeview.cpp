// SPDX-License-Identifier: MIT
#include "map/walkmeview.h"

#include "map/headingcone.h"
#include "map/mebranddotview.h"
#include "ui/apppalette.h"
#include "ui/themecolor.h"
#include "ui/themestore.h"

#include <QPainter>
#include <QQuickPaintedItem>
#include <cmath>

namespace qvn {
namespace {

/// The plain position dot, drawn in an item a little larger than the dot so the shadow fits.
class WalkDot : public QQuickPaintedItem
{
public:
    static constexpr qreal kMargin = 3;

    explicit WalkDot(QQuickItem *parent)
        : QQuickPaintedItem(parent)
    {
        // Side 20 + 2 × 3 = 26 points, so 13 from centre to edge. The shadow's outer ring reaches
        // 10 + 2 points and sits 1 lower, which is 13 as well: a smaller margin would cut it off
        // at the bottom.
        setSize({ WalkMeView::kDotSide + 2 * kMargin, WalkMeView::kDotSide + 2 * kMargin });
    }
    void setColor(const QColor &color)
    {
        if (color == m_color)
            return;
        m_color = color;
        update();
    }
    [[nodiscard]] QColor color() const { return m_color; }

    void paint(QPainter *painter) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        const QPointF centre(width() / 2, height() / 2);
        constexpr qreal radius = WalkMeView::kDotSide / 2;
        // The shadow: black at 0.3 in total, spread over its 2-point radius, 1 point down.
        for (int ring = 2; ring >= 1; --ring) {
            // The wider disc comes first at alpha 30 and the narrower one over it at 46, so the
            // shadow is faint at its rim and denser next to the dot; 30 + 46 = 76 of 255 is about
            // 0.3.
            painter->setBrush(QColor(0, 0, 0, ring == 2 ? 30 : 46));
            painter->drawEllipse(centre + QPointF(0, 1), radius + ring, radius + ring);
        }
        painter->setBrush(Qt::white);
        painter->drawEllipse(centre, radius, radius);
        painter->setBrush(m_color);
        // Radius 7 over the white disc of radius 10 leaves the 3-point border.
        painter->drawEllipse(centre, radius - 3, radius - 3);
    }

private:
    QColor m_color = WalkMeView::kSystemGrey;
};

} // namespace

WalkMeView::WalkMeView(QQuickItem *parent)
    : QQuickItem(parent)
{
    setSize({ kSide, kSide });
    setEnabled(false); // the walker cannot be selected
    m_rotor = new QQuickItem(this);
    m_rotor->setSize(size());
    // The rotor is as large as the view, so turning about its centre keeps the cone's pivot under
    // the dot.
    m_rotor->setTransformOrigin(QQuickItem::Center);
    m_cone = new HeadingCone(m_rotor);
    m_cone->setColor(ThemeColor::resolve(ThemeColor::Token::accent, false, ThemeStore::marauderActive()));
    // Made after the rotor and as its sibling, so it is painted over the cone and does not turn
    // with it.
    auto *dot = new WalkDot(this);
    dot->setPosition({ (kSide - dot->width()) / 2, (kSide - dot->height()) / 2 });
    m_dot = dot;
}

void WalkMeView::updateHeading(bool showCone, double angleDegrees)
{
    // A NaN must not get past this line: it compares unequal to everything, so each update would
    // count as a change.
    const double rotation = std::isfinite(angleDegrees) ? angleDegrees : m_rotor->rotation();
    // Compared before the setters run; afterwards the old state would be gone and no change could
    // be seen.
    const bool changed = showCone != m_cone->isVisible() || rotation != m_rotor->rotation();
    m_cone->setVisible(showCone);
    m_rotor->setRotation(rotation);
    const bool parchment = ThemeStore::marauderActive();
    // The colours are applied again only when the drawn theme differs from the current one, so an
    // ordinary heading update costs just this comparison.
    if (m_brandDot && m_brandDot->drawnMarauder() != parchment) {
        m_brandDot->setDrawnMarauder(parchment);
        m_brandDot->applyColors();
    }
    if (changed)
        emit coneChanged();
}

void WalkMeView::installBrandDot()
{
    if (!brand || m_brandDot)
        return;
    m_brandDot = new MeBrandDotView(this);
    m_brandDot->setDark(AppPalette::shared()->dark());
    m_brandDot->setDrawnMarauder(ThemeStore::marauderActive());
    m_brandDot->applyColors();
    if (m_brandDot->pulsing() != pulsing) {
        m_brandDot->setPulsing(pulsing);
        m_brandDot->updatePulse();
    }
    m_brandDot->setPosition({ (kSide - MeBrandDotView::kSide) / 2, (kSide - MeBrandDotView::kSide) / 2 });
    // Hidden rather than deleted, because setDotColor, dotColor and dotVisible go on using m_dot
    // in brand mode.
    m_dot->setVisible(false);
}

void WalkMeView::prepareForReuse()
{
    if (m_brandDot)
        m_brandDot->updatePulse();
}

void WalkMeView::setDotColor(const QColor &color)
{
    // The cast holds because the constructor stores a WalkDot in m_dot and nothing else assigns
    // that pointer.
    static_cast<WalkDot *>(m_dot)->setColor(color);
}

QColor WalkMeView::dotColor() const
{
    return static_cast<WalkDot *>(m_dot)->color();
}

bool WalkMeView::coneVisible() const
{
    return m_cone->isVisible();
}

double WalkMeView::rotorRotation() const
{
    return m_rotor->rotation();
}

bool WalkMeView::dotVisible() const
{
    return m_dot->isVisible();
}

} // namespace qvn

#include "moc_walkmeview.cpp"
