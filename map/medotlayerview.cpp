// SPDX-License-Identifier: MIT
#include "map/medotlayerview.h"

#include "map/markerart.h"
#include "ui/themestore.h"

#include <QPainter>

namespace qvn {

// Paints a single image into its bounds, picked by the stored dark flag and the theme flag read
// while painting. setDark repaints by itself; after a theme switch someone else must call
// update().
MeDotLayerView::MeDotLayerView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setOpaquePainting(false);
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(true);
}

void MeDotLayerView::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    update();
}

void MeDotLayerView::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(boundingRect(), MarkerArt::meDotMarkerImage(m_dark, ThemeStore::marauderActive()));
}

} // namespace qvn

#include "moc_medotlayerview.cpp"
