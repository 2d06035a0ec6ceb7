// SPDX-License-Identifier: MIT
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

namespace qvn {

/// The brand pin mark as path data in a 32 x 32 design square (origin top left, y down): the
/// pin outline, the cut-out lettering QHV (three closed straight-edged subpaths), the two
/// together, and the highlight region over the upper left. Each is parsed on first use (once,
/// also when first uses race) and kept for the life of the process; afterwards the paths are
/// read-only and may be used from any thread.
class PinPaths
{
public:
    static const char *const kOutlineData;
    static const char *const kLettersData;
    static const char *const kLightData;

    static const QPainterPath &outline();
    static const QPainterPath &letters();
    /// Outline subpath followed by the three letter subpaths: fill with the odd-even rule and
    /// the letters are holes.
    static const QPainterPath &withLetters();
    static const QPainterPath &light();

    /// The design square fitted into `rect`: uniform scale s = min(w, h) / 32, centred, then
    /// moved right and down by `shift` design units (s x shift points). A rectangle of zero
    /// width or height collapses the mark to a point.
    static QTransform fit(const QRectF &rect, qreal shift);
    /// `path` under `fit(rect, shift)`, with the odd-even fill rule.
    static QPainterPath fitted(const QPainterPath &path, const QRectF &rect, qreal shift);
};

} // namespace qvn
