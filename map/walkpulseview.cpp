// SPDX-License-Identifier: MIT
#include "map/walkpulseview.h"

#include "ui/animationticker.h"
#include "ui/systemprefs.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Draws a disc that grows and fades in a loop. prepareForReuse notes the start time and runs the
// ticker, each frame turns the elapsed time into a scale and an opacity, and setRing stores them,
// signals the change and asks for a repaint. While the pulsing flag is false, frames are ignored
// and leaving the manual clock does not start the ticker.
constexpr qreal kScaleFrom = 0.8;
constexpr qreal kScaleTo = 2.6;
constexpr qreal kOpacityFrom = 0.9;

} // namespace

WalkPulseView::WalkPulseView(SystemPrefs *prefs, QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_prefs(prefs)
    , m_ticker(new AnimationTicker([this](double now) { frame(now); }, this))
    , m_easeOut(QEasingCurve::BezierSpline)
{
    // The platform's ease-out timing: the cubic Bézier (0, 0), (0.58, 1).
    m_easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    setOpaquePainting(false);
    setEnabled(false);
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(true);
    setImplicitSize(kSide, kSide);
    setSize(QSizeF(kSide, kSide));
    prepareForReuse();
}

void WalkPulseView::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void WalkPulseView::prepareForReuse()
{
    // Halted before the Reduce Motion check, so a pulse already running also ends when the still
    // disc takes over.
    m_ticker->halt();
    if (m_prefs && m_prefs->reduceMotion()) {
        setRing(1, 1, false);
        return;
    }
    m_start = m_ticker->now();
    setRing(kScaleFrom, kOpacityFrom, true);
    m_ticker->ensureRunning();
}

void WalkPulseView::setManualClock(bool manual)
{
    m_ticker->setManual(manual);
    // Taking the start anew makes the phase count from the moment of the switch.
    if (manual)
        m_start = m_ticker->now();
    else if (m_pulsing)
        m_ticker->ensureRunning();
}

void WalkPulseView::advance(double seconds)
{
    m_ticker->advance(seconds);
}

void WalkPulseView::frame(double now)
{
    if (!m_pulsing)
        return;
    // A time before the start counts as 0, and the remainder makes the loop: 2.0 s after the start
    // leaves 0.4 s of 1.6, a phase of 0.25.
    const double phase = std::fmod(std::max(0.0, now - m_start), kPulseSeconds) / kPulseSeconds;
    const double eased = m_easeOut.valueForProgress(phase);
    // Both values follow the same eased progress: at 0.5 the scale is 0.8 + 1.8 × 0.5 = 1.7 and
    // the opacity 0.45.
    setRing(kScaleFrom + (kScaleTo - kScaleFrom) * eased, kOpacityFrom * (1 - eased), true);
}

void WalkPulseView::setRing(qreal scale, qreal opacity, bool pulsing)
{
    if (scale == m_scale && opacity == m_opacity && pulsing == m_pulsing)
        return;
    m_scale = scale;
    m_opacity = opacity;
    m_pulsing = pulsing;
    emit ringChanged();
    update();
}

void WalkPulseView::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The largest radius is 14 × 2.6 = 36.4 points, which stays inside the 40 from the centre to
    // the edge.
    const qreal radius = kRingDiameter / 2 * m_scale;
    painter->setOpacity(m_opacity);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    painter->drawEllipse(QPointF(kSide / 2, kSide / 2), radius, radius);
}

} // namespace qvn

#include "moc_walkpulseview.cpp"
