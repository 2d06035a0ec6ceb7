// SPDX-License-Identifier: MIT
#include "ui/markerpreview.h"

#include "ui/markerdrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace qvn {

// Shows a marker as a Quick item, either the friend banner or a single footprint, drawn by the
// `MarkerDrawing` routines. Setters generated from one macro store a changed value, recompute the
// implicit size, request a repaint and signal. The size computation and `paint` measure the name
// separately, so the two must keep the same formula.
MarkerPreview::MarkerPreview(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    refreshSize();
}

// An equal value returns early, which also stops binding loops. The size is refreshed before the
// signal, so a handler of `changed` already sees the new implicit size.
#define QVN_SETTER(fn, member, type)                                                                         \
    void MarkerPreview::fn(type value)                                                                       \
    {                                                                                                        \
        if (member == value)                                                                                 \
            return;                                                                                          \
        member = value;                                                                                      \
        refreshSize();                                                                                       \
        update();                                                                                            \
        emit changed();                                                                                      \
    }
QVN_SETTER(setBanner, m_banner, bool)
QVN_SETTER(setLeftFoot, m_left, bool)
QVN_SETTER(setName, m_name, const QString &)
QVN_SETTER(setInk, m_ink, const QColor &)
QVN_SETTER(setGround, m_ground, const QColor &)
QVN_SETTER(setFont, m_font, const QFont &)
#undef QVN_SETTER

void MarkerPreview::refreshSize()
{
    if (m_banner) {
        // Same width rule as `renderFriendBanner`: a name 50 points wide gives 72, and an empty
        // one gives the minimum of 40.
        const qreal tw = std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_name));
        setImplicitSize(std::max<qreal>(40, tw + 22), 52);
    } else {
        setImplicitSize(24, 24);
    }
}

void MarkerPreview::paint(QPainter *painter)
{
    // The banner is laid out from the measured name and ignores the item's actual size, so
    // stretching the item does not scale it.
    if (m_banner) {
        const QFontMetricsF metrics(m_font);
        const qreal tw = std::ceil(metrics.horizontalAdvance(m_name));
        const qreal th = std::ceil(metrics.height());
        const qreal B = tw + 22;
        // `m_ink` is passed twice: for the prints and outline, and as the text colour.
        MarkerDrawing::drawFriendBanner(
            *painter, m_ink, m_ground, m_name, m_font, m_ink, std::max<qreal>(40, B), 52, B, tw, th);
    } else {
        // The footprint does scale, with the shorter side: an item of 30 x 20 draws it at s = 20
        // from the top left corner.
        const qreal s = std::min(width(), height());
        MarkerDrawing::drawFootstepMark(*painter, m_left, m_ink, QRectF(0, 0, 0.55 * s, s), s);
    }
}

} // namespace qvn

#include "moc_markerpreview.cpp"
