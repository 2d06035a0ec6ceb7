// SPDX-License-Identifier: MIT
#include "ui/confetticanvas.h"

#include "ui/apppalette.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Draws a burst of confetti whose pieces get their random start, speed, spin and size once, at
// construction. Where a piece is depends only on the elapsed time, so no state is stepped between
// frames and any moment can be drawn directly. setElapsed moves the time and requests a repaint;
// paint then runs paintFrame, which asks frame for each piece's place, angle and opacity.
double uniform(QRandomGenerator &random, double lo, double hi)
{
    return lo + (hi - lo) * random.generateDouble();
}

} // namespace

ConfettiCanvas::ConfettiCanvas(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_pieces(makePieces(kPieceCount, *QRandomGenerator::global()))
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptTouchEvents(false);
}

QList<ConfettiCanvas::Piece> ConfettiCanvas::makePieces(int count, QRandomGenerator &random)
{
    QList<Piece> out;
    if (count <= 0)
        return out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        Piece p {};
        p.x = uniform(random, 0.2, 0.8);
        p.vx = uniform(random, -0.45, 0.45);
        p.vy = uniform(random, 0.9, 1.6);
        p.spin = uniform(random, -6, 6);
        p.size = uniform(random, 6, 11);
        // Cycles of 5 and 3 share no factor, so each colour comes in both shapes: piece 0 is a
        // circle in slot 0, piece 5 a rectangle in slot 0.
        p.colorSlot = i % 5;
        p.isCircle = i % 3 == 0;
        out.append(p);
    }
    return out;
}

QColor ConfettiCanvas::slotColor(int slot)
{
    AppPalette *palette = AppPalette::shared();
    // The remainder keeps the sign of a negative slot, hence the second step: -1 gives -1, then 4.
    switch (((slot % 5) + 5) % 5) {
    case 0:
        return palette->accent();
    case 1:
        return palette->success();
    case 2:
        return QColor(0xFD, 0xE2, 0x93);
    case 3:
        return palette->danger();
    default:
        return QColor(0x70, 0xA0, 0xB5);
    }
}

std::optional<ConfettiCanvas::PieceFrame> ConfettiCanvas::frame(
    const Piece &piece, double t, double duration, const QSizeF &size)
{
    // The negated comparison also ends the burst for a NaN time; isfinite adds minus infinity,
    // which would pass it.
    if (!(t < duration) || !std::isfinite(t))
        return std::nullopt;
    t = std::max(0.0, t);
    const double W = size.width(), H = size.height();
    PieceFrame f;
    f.opacity = std::max(0.0, 1 - t / duration);
    // Height grows upward here while y grows downward, hence the subtraction. With H = 400, vy =
    // 1.2 and t = 0.5 the rise is 200 * (0.6 - 0.275) = 65, so y is 220 - 65 = 155.
    f.origin = QPointF(W * (piece.x + 0.5 * piece.vx * t), 0.55 * H - 0.5 * H * (piece.vy * t - 1.1 * t * t));
    f.angle = piece.spin * t;
    f.shape = piece.isCircle ? QRectF(-piece.size / 2, -piece.size / 4, piece.size, piece.size)
                             : QRectF(-piece.size / 2, -piece.size / 4, piece.size, piece.size / 2);
    return f;
}

void ConfettiCanvas::paintFrame(
    QPainter &painter, const QList<Piece> &pieces, double t, double duration, const QSizeF &size)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (const Piece &piece : pieces) {
        const auto f = frame(piece, t, duration, size);
        if (!f)
            return; // the whole burst ends at once
        painter.save();
        painter.setOpacity(f->opacity);
        // Translating before rotating makes each piece spin about its own origin instead of
        // swinging round the canvas corner.
        painter.translate(f->origin);
        painter.rotate(qRadiansToDegrees(f->angle));
        painter.setBrush(slotColor(piece.colorSlot));
        if (piece.isCircle)
            painter.drawEllipse(f->shape);
        else
            painter.drawRect(f->shape);
        painter.restore();
    }
}

void ConfettiCanvas::setDuration(double duration)
{
    if (m_duration == duration)
        return;
    m_duration = duration;
    update();
    emit durationChanged();
}

void ConfettiCanvas::setElapsed(double seconds)
{
    if (m_elapsed == seconds)
        return;
    // Taken before the time changes: the step that crosses the end still needs one repaint to
    // clear the last pieces.
    const bool wasDrawing = !finished();
    m_elapsed = seconds;
    if (wasDrawing || !finished())
        update();
    emit elapsedChanged();
}

void ConfettiCanvas::paint(QPainter *painter)
{
    paintFrame(*painter, m_pieces, m_elapsed, m_duration, QSizeF(width(), height()));
}

} // namespace qvn

#include "moc_confetticanvas.cpp"
