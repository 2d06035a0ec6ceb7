// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

namespace qvn {

/// How far the screen's chrome — search bar, chips, banners, control columns, panels, sheets and
/// bottom bars — reaches into the map view from each edge, in points. What is left, the free
/// area, is where the camera frames what matters. All zero: nothing measured yet (the back ends
/// then keep their fixed paddings). A plain value, compared field by field.
struct NavEdgeInsets
{
    /// The free area never shrinks below this many points across or down: a sheet pulled up to
    /// the top still leaves a strip to frame in.
    static constexpr double kMinFree = 120;

    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    /// The insets for `chrome`, rectangles in the view's points (top-left origin) of what covers
    /// the map. Each is clipped to the view; empty ones count for nothing. One at least half as
    /// wide as the view is a band: it covers down from the top when its middle lies in the upper
    /// half, else up from the bottom. A narrower one is a column at the side its middle is
    /// nearer. Where the insets would leave less than `kMinFree` (or the view's size, when that
    /// is smaller), the two opposite insets give up room in proportion. A view without size gives
    /// all zero.
    [[nodiscard]] static NavEdgeInsets fromChrome(QSizeF view, const QList<QRectF> &chrome);

    /// Where the chrome along the bottom begins: the smallest top of the bands of `chrome` (as
    /// `fromChrome` takes them: clipped, at least half as wide as the view) whose middle lies in
    /// the lower half or that reach the bottom edge (a sheet, a panel, a bottom bar or card,
    /// also when pulled up past the middle). The view's height when there is none; infinity for
    /// a view without size (nothing measured: nothing is in the way). Controls at the side end
    /// above it, so that none is drawn over a sheet.
    [[nodiscard]] static double bottomChromeTop(QSizeF view, const QList<QRectF> &chrome);

    [[nodiscard]] bool isNull() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    /// The free area of a view of `view` points.
    [[nodiscard]] QRectF freeArea(QSizeF view) const;
    [[nodiscard]] QMarginsF margins() const { return { left, top, right, bottom }; }

    friend bool operator==(const NavEdgeInsets &, const NavEdgeInsets &) = default;
};

} // namespace qvn
