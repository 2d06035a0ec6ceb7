// SPDX-License-Identifier: MIT
#include "map/mebranddotview.h"

#include "map/medotlayerview.h"
#include "ui/animationticker.h"
#include "ui/systemprefs.h"
#include "ui/themecolor.h"
#include "ui/themestore.h"

#include <QPainter>
#include <cmath>

namespace qvn {

// Paints the pulsing halo itself and leaves the dot to a child item, which Qt Quick draws above
// it. While the pulse runs, the ticker hands the current time to frame, which turns the time since
// m_pulseStart into a scale and an opacity; setHalo stores both and asks for a repaint. Setting
// pulsing or drawnMarauder just stores the value, so updatePulse or applyColors must be called
// afterwards, whereas setDark recolours by itself.
MeBrandDotView::MeBrandDotView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_dot(new MeDotLayerView(this))
    , m_ticker(new AnimationTicker([this](double now) { frame(now); }, this))
    , m_easeOut(QEasingCurve::BezierSpline)
    , m_drawnMarauder(ThemeStore::marauderActive())
{
    // The platform's ease-out timing: the cubic Bézier (0, 0), (0.58, 1).
    m_easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    setOpaquePainting(false);
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(true);
    setImplicitSize(kSide, kSide);
    setSize(QSizeF(kSide, kSide));
    // The 2-point inset centres the 44-point dot in the 48-point side, on the same middle as the
    // halo.
    m_dot->setPosition(QPointF(2, 2));
    m_dot->setSize(QSizeF(44, 44));
    connect(SystemPrefs::shared(), &SystemPrefs::reduceMotionChanged, this, &MeBrandDotView::updatePulse);
    applyColors();
    updatePulse();
}

void MeBrandDotView::setPulsing(bool pulsing)
{
    if (m_pulsing == pulsing)
        return;
    m_pulsing = pulsing;
    emit pulsingChanged();
}

void MeBrandDotView::setDrawnMarauder(bool marauder)
{
    if (m_drawnMarauder == marauder)
        return;
    m_drawnMarauder = marauder;
    emit drawnMarauderChanged();
}

void MeBrandDotView::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    m_dot->setDark(dark);
    emit darkChanged();
    applyColors();
}

bool MeBrandDotView::manualClock() const
{
    return m_ticker->isManual();
}

void MeBrandDotView::setManualClock(bool manual)
{
    if (manual == m_ticker->isManual())
        return;
    m_ticker->setManual(manual);
    // A pulse already under way needs the ticker started again once frames come from the window.
    if (!manual && m_animating)
        m_ticker->ensureRunning();
    emit manualClockChanged();
}

void MeBrandDotView::updatePulse()
{
    // Halting first covers both outcomes: the halo rests, or a new pulse starts from phase 0.
    m_ticker->halt();
    if (!m_pulsing || SystemPrefs::shared()->reduceMotion()) {
        setAnimating(false);
        setHalo(kRestScale, 1);
        return;
    }
    // Read from the ticker, so manual and running clocks both measure from their own time.
    m_pulseStart = m_ticker->now();
    setHalo(kRestScale, 1);
    setAnimating(true);
    m_ticker->ensureRunning();
}

void MeBrandDotView::applyColors()
{
    QColor color = ThemeColor::resolve(ThemeColor::Token::accent, m_dark);
    color.setAlphaF(0.25f);
    if (color != m_haloColor) {
        m_haloColor = color;
        emit haloChanged();
    }
    update();
    // Needed even when the halo colour is unchanged, since the dot reads the theme flag as it
    // paints.
    m_dot->update();
}

void MeBrandDotView::advance(double seconds)
{
    m_ticker->advance(seconds);
}

void MeBrandDotView::frame(double now)
{
    if (!m_animating)
        return;
    // Wraps the time into one cycle: 2.5 s after the start gives 0.5 / 2 = 0.25. A time before the
    // start counts as 0.
    const double phase = std::fmod(std::max(0.0, now - m_pulseStart), kPulseSeconds) / kPulseSeconds;
    const double eased = m_easeOut.valueForProgress(phase);
    setHalo(kRestScale + (1.3 - kRestScale) * eased, 1 - eased);
}

void MeBrandDotView::setHalo(qreal scale, qreal opacity)
{
    if (scale == m_haloScale && opacity == m_haloOpacity)
        return;
    m_haloScale = scale;
    m_haloOpacity = opacity;
    emit haloChanged();
    update();
}

void MeBrandDotView::setAnimating(bool animating)
{
    if (m_animating == animating)
        return;
    m_animating = animating;
    emit animatingChanged();
}

void MeBrandDotView::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    // At scale 1.3 the radius is 22.1, still inside the 24 points from centre to edge.
    const qreal radius = kHaloDiameter / 2 * m_haloScale;
    painter->setOpacity(m_haloOpacity);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_haloColor);
    painter->drawEllipse(QPointF(kSide / 2, kSide / 2), radius, radius);
}

} // namespace qvn

#include "moc_mebranddotview.cpp"
