// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// The small formulas of the kit's animated pieces, kept out of QML so they are tested once:
/// press brightness, the live dot's pulse, the sleeping pin's breath and snore letters, the
/// ink reveal's circle and the ink-blot table. Pure; times in seconds, lengths in points.
///
/// QML: the singleton `KitMath`.
class KitMath : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// A brightness change: `delta` added to each colour channel (clamped to 0...1), alpha kept.
    Q_INVOKABLE static QColor brightness(const QColor &color, double delta);

    /// The live dot's pulse phase e = 1 - d^2 with d = 1 - (t mod 1.8) / 1.8.
    Q_INVOKABLE static double livePulsePhase(double t);
    /// 1 + 1.8 e: from 1 to 2.8 times the dot.
    Q_INVOKABLE static double livePulseScale(double t) { return 1 + 1.8 * livePulsePhase(t); }
    /// (1 - e) x 0.5: from 0.5 to 0.
    Q_INVOKABLE static double livePulseOpacity(double t) { return (1 - livePulsePhase(t)) * 0.5; }

    /// The sleeping pin's breath b = (1 - cos(2 pi t / 3)) / 2; 0.5 under Reduce Motion.
    Q_INVOKABLE static double breath(double t, bool reduceMotion);
    /// Progress of snore letter `index`: i / 3 + 0.15 under Reduce Motion, else the fractional
    /// part of t / 3.6 + i / 3.
    Q_INVOKABLE static double snoreProgress(double t, int index, bool reduceMotion);
    /// (8 p + 2 sin(2 pi p), -26 p).
    Q_INVOKABLE static QPointF snoreOffset(double progress);
    /// 0.8 under Reduce Motion, else sin(pi p).
    Q_INVOKABLE static double snoreOpacity(double progress, bool reduceMotion);

    /// R = 1.1 sqrt(w^2 + h^2).
    Q_INVOKABLE static double inkRevealRadius(double width, double height);
    /// The reveal circle's diameter 2 R p + 1.
    Q_INVOKABLE static double inkRevealDiameter(double width, double height, double progress);
    /// The gradient's end radius max(R p, 1).
    Q_INVOKABLE static double inkRevealEndRadius(double width, double height, double progress);

    /// Ink blot i (0...4): frame (18 + 7 i) x (18 + 6 i), circle 18 + 6 i, offsets x 0, 9,
    /// -11, 6, -4 and y 0, -7, 4, 9, -10. Indexes outside 0...4 give zero values.
    Q_INVOKABLE static QSizeF blotFrame(int index);
    Q_INVOKABLE static double blotDiameter(int index);
    Q_INVOKABLE static QPointF blotOffset(int index);
};

} // namespace qvn
