// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QRandomGenerator>
#include <QRectF>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

/// A confetti burst drawn as a pure function of the time since it started: 90 pieces launched
/// upwards from 55 % of the height, drifting, spinning, pulled back down (1.1 heights/s^2 in
/// the closed form) and fading out linearly over `duration`. The pieces are made once per item;
/// `elapsed` (seconds since the burst began) is set by the caller each frame (`ConfettiView`
/// drives it from the frame clock). Takes no input, so it can lie over a screen.
class ConfettiCanvas : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(double elapsed READ elapsed WRITE setElapsed NOTIFY elapsedChanged)
    Q_PROPERTY(int pieceCount READ pieceCount CONSTANT)
    Q_PROPERTY(bool finished READ finished NOTIFY elapsedChanged)

public:
    struct Piece
    {
        double x; ///< launch position, fraction of the width, 0.2...0.8
        double vx; ///< drift, the piece moves 0.5 vx widths per second, -0.45...0.45
        double vy; ///< launch speed, 0.5 vy heights per second upwards, 0.9...1.6
        double spin; ///< radians per second, -6...6
        double size; ///< points, 6...11
        int colorSlot; ///< entry of the colour cycle, i mod 5
        bool isCircle; ///< i mod 3 == 0
    };

    /// Where and how a piece is drawn at one moment.
    struct PieceFrame
    {
        QPointF origin; ///< centre in points
        double angle; ///< radians
        double opacity; ///< the burst's fade
        QRectF shape; ///< around the origin before rotation
    };

    static constexpr int kPieceCount = 90;

    explicit ConfettiCanvas(QQuickItem *parent = nullptr);

    /// `count` pieces (none for count <= 0) with five draws each, in the order x, vx, vy, spin,
    /// size.
    static QList<Piece> makePieces(int count, QRandomGenerator &random);
    /// The colour cycle: accent, success, #FDE293, danger, #70A0B5 (palette entries resolved
    /// for the current theme).
    static QColor slotColor(int slot);
    /// The piece at `t` seconds of a burst of `duration` on a canvas of `size`; nothing when
    /// the burst is over (t >= duration, also for a duration of 0 or less).
    static std::optional<PieceFrame> frame(const Piece &piece, double t, double duration, const QSizeF &size);
    /// One frame of the burst, later pieces on top.
    static void paintFrame(
        QPainter &painter, const QList<Piece> &pieces, double t, double duration, const QSizeF &size);

    const QList<Piece> &pieces() const { return m_pieces; }
    double duration() const { return m_duration; }
    void setDuration(double duration);
    double elapsed() const { return m_elapsed; }
    void setElapsed(double seconds);
    int pieceCount() const { return int(m_pieces.size()); }
    bool finished() const { return !(m_elapsed < m_duration); }

    void paint(QPainter *painter) override;

signals:
    void durationChanged();
    void elapsedChanged();

private:
    QList<Piece> m_pieces;
    double m_duration = 2.4;
    double m_elapsed = 0;
};

} // namespace qvn
