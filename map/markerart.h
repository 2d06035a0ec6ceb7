// SPDX-License-Identifier: MIT
#pragma once

#include "ui/markerimagecache.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

class QPainter;

namespace qvn {

/// The bitmap images both map back ends show as markers, drawn with QPainter into QImages at
/// the screen scale (`screenScale`, device pixels per point; sizes below are in points). Every
/// renderer builds its key first and returns the cached image when there is one, else draws,
/// stores and returns it; the reference stays valid for the life of the process. Colours are
/// `ThemeColor` tokens resolved for the dark flag and the parchment flag, which is why the
/// flag is part of the keys; the forms without a parchment argument read
/// `ThemeStore::marauderActive()` at the call.
///
/// Caches (process-wide, never emptied, main thread only), keys with flags as "true"/"false":
/// - pin cache: symbol "-" dark "-" large "-false-" parchment; group pins "group-" symbol "-"
///   count (100 for all above 99) "-" dark "-" parchment;
/// - own-dot cache: dark "-" parchment;
/// - ink cache (friend names and footsteps): "friend-" name "-" dark, or
///   left "-" "#RRGGBB" "-" size with at least one decimal ("true-#337691-14.0");
/// - transition cache: "tr-" lift "-" up|down|none "-" label "-" dark "-" parchment.
///
/// Shadows are a blurred alpha mask of the shape, drawn below it. A symbol that `SymbolTable`
/// lacks draws nothing (not the table's fallback glyph), so callers' fallback chains work.
class MarkerArt
{
public:
    /// Device pixels per point of every image (default: the primary screen's ratio, else 1).
    /// Set it once at start-up, before the first image: cached images keep their scale.
    static void setScreenScale(qreal scale);
    [[nodiscard]] static qreal screenScale();

    /// A square pin, 65 points when `large` else 54: rim with shadow, `accent` body, highlight,
    /// the symbol in `onAccent` at 0.3 of the design size.
    static const QImage &pinMarkerImage(const QString &symbol, bool dark, bool large);
    static const QImage &pinMarkerImage(const QString &symbol, bool dark, bool large, bool parchment);
    /// The small pin of `symbol` with a badge counting the `count` markers it stands for (54
    /// points square, the badge at the head's upper right; "99+" above 99).
    static const QImage &groupPinMarkerImage(const QString &symbol, int count, bool dark, bool parchment);
    /// The 44 × 44 own-position dot: rim ring with shadow, `accent` dot, highlight.
    static const QImage &meDotMarkerImage(bool dark);
    static const QImage &meDotMarkerImage(bool dark, bool parchment);
    /// The parchment friend marker: two prints over a scroll with the name in the serif
    /// italic at 13; 52 high, max(40, name width + 22) wide.
    static const QImage &friendNameMarkerImage(const QString &name, bool dark);
    /// One footprint in a size × size square, in the right part (from 0.45 size) for a right foot.
    static const QImage &footstepMarkerImage(bool left, const QColor &color, qreal size);
    /// The floor-change badge: 24 high; 24 wide with the symbol only, else the label ("↑ "/"↓ "
    /// before it when `up` is given) after the symbol.
    static const QImage &transitionMarkerImage(
        bool lift, std::optional<bool> up, const QString &label, bool dark);
    static const QImage &transitionMarkerImage(
        bool lift, std::optional<bool> up, const QString &label, bool dark, bool parchment);

    [[nodiscard]] static QString pinKey(const QString &symbol, bool dark, bool large, bool parchment);
    [[nodiscard]] static QString groupPinKey(const QString &symbol, int count, bool dark, bool parchment);
    [[nodiscard]] static QString meDotKey(bool dark, bool parchment);
    [[nodiscard]] static QString friendNameKey(const QString &name, bool dark);
    [[nodiscard]] static QString footstepKey(bool left, const QColor &color, qreal size);
    [[nodiscard]] static QString transitionKey(
        bool lift, std::optional<bool> up, const QString &label, bool dark, bool parchment);

    static MarkerImageCache &pinCache();
    static MarkerImageCache &meDotCache();
    static MarkerImageCache &inkCache();
    static MarkerImageCache &transitionCache();

    /// Fills `shape` in `color` below what is drawn next, blurred by `blur` points and moved by
    /// `offset` (a shadow as a blurred alpha mask). `painter` draws on an image of `sizePoints`
    /// at `scale` pixels per point, untransformed.
    static void drawShadow(QPainter &painter, const QPainterPath &shape, const QSizeF &sizePoints,
        qreal scale, const QColor &color, QPointF offset, qreal blur);
};

} // namespace qvn
