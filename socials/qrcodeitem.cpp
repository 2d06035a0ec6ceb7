// SPDX-License-Identifier: MIT
#include "socials/qrcodeitem.h"

#include <QPainter>
#include <QQuickWindow>
#include <cmath>

namespace qvn {

// Encodes the text into a matrix when it is set and paints that matrix later, so painting never
// encodes. Smoothing is off because module edges must stay hard.
QrCodeItem::QrCodeItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setSmooth(false);
}

void QrCodeItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    // Both are derived from the matrix, so they are taken before it is replaced. Going from 21 to
    // 25 modules, modules() moves from 23 to 27 and validChanged fires although the code was valid
    // throughout.
    const bool wasValid = valid();
    const int oldModules = modules();
    m_text = text;
    m_matrix = encodeQrCode(text);
    emit textChanged();
    if (wasValid != valid() || oldModules != modules())
        emit validChanged();
    update();
}

void QrCodeItem::paint(QPainter *painter)
{
    if (!m_matrix)
        return;
    const int count = modules();
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Whole device pixels per module: a code drawn a little smaller than the item beats a blurred one.
    const qreal side = std::min(width(), height()) * dpr;
    // A 100-point square at ratio 2 with 27 modules: 200 / 27 rounds down to 7 pixels, so 94.5
    // points are drawn, starting at 3 after rounding to a device pixel.
    const int module = std::max(1, int(std::floor(side / count)));
    const qreal drawn = qreal(module * count) / dpr;
    const qreal left = std::round((width() - drawn) / 2 * dpr) / dpr;
    const qreal top = std::round((height() - drawn) / 2 * dpr) / dpr;
    const qreal step = qreal(module) / dpr;

    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(QRectF(left, top, drawn, drawn), Qt::white);
    for (int y = 0; y < m_matrix->size; ++y) {
        for (int x = 0; x < m_matrix->size; ++x) {
            // The offset of one step skips the white border.
            if (m_matrix->at(x, y))
                painter->fillRect(QRectF(left + (x + 1) * step, top + (y + 1) * step, step, step), Qt::black);
        }
    }
}

} // namespace qvn

#include "moc_qrcodeitem.cpp"
