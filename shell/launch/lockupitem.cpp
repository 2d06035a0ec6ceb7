// SPDX-License-Identifier: MIT
#include "shell/launch/lockupitem.h"

#include "shell/launch/lockupdrawing.h"
#include "shell/launch/splashtimeline.h"
#include "ui/themestore.h"

#include <QPainter>

namespace qvn {

LockupItem::LockupItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void LockupItem::setTimeline(SplashTimeline *timeline)
{
    if (m_timeline == timeline)
        return;
    if (m_timeline)
        disconnect(m_timeline, nullptr, this, nullptr);
    m_timeline = timeline;
    if (m_timeline)
        connect(m_timeline, &SplashTimeline::frameChanged, this, &LockupItem::prepareFrame);
    prepareFrame();
    emit timelineChanged();
}

void LockupItem::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    update();
    emit darkChanged();
}

void LockupItem::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    update();
    emit reduceMotionChanged();
}

void LockupItem::prepareFrame()
{
    // The face is measured here, on the main thread, and only when the theme changed; the
    // pin's shapes and fill table are built with the first frame, before any paint needs them.
    const bool parchment = ThemeStore::marauderActive();
    if (!m_font || m_parchment != parchment) {
        LockupShapes::brand();
        m_font = LockupFont::forTheme(parchment);
        m_parchment = parchment;
    }
    update();
}

void LockupItem::paint(QPainter *painter)
{
    if (!m_timeline || !m_font)
        return;
    LockupDrawing::draw(*painter, QSizeF(width(), height()), m_timeline->frame(), *m_font,
        { m_dark, m_parchment, m_reduceMotion });
    m_paintCount.fetchAndAddRelaxed(1);
}

} // namespace qvn

#include "moc_lockupitem.cpp"
