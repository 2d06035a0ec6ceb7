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
        connect(m_timeline, &SplashTimeline::frameChanged, this, [this] { update(); });
    update();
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

const LockupFont &LockupItem::font(bool parchment)
{
    // Measuring the face is the costly part of a frame; it changes only with the theme.
    if (!m_font || m_fontParchment != parchment) {
        m_font = LockupFont::forTheme(parchment);
        m_fontParchment = parchment;
    }
    return *m_font;
}

void LockupItem::paint(QPainter *painter)
{
    if (!m_timeline)
        return;
    const bool parchment = ThemeStore::marauderActive();
    LockupDrawing::draw(*painter, QSizeF(width(), height()), m_timeline->frame(), font(parchment),
        { m_dark, parchment, m_reduceMotion });
    ++m_paintCount;
    emit painted();
}

} // namespace qvn
