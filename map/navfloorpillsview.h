// SPDX-License-Identifier: MIT
#pragma once

#include "map/navfloorslab.h"

#include <QFont>
#include <QHash>
#include <QMap>
#include <QQuickItem>
#include <functional>
#include <memory>

class QQmlComponent;
class QQmlEngine;

namespace qvn {

/// The floor pills: a view laid over the whole map holding one small button per labelled floor
/// beside the floor stack. The view itself takes no touches, so everything outside the pills
/// reaches the map; a pill is a Qt Quick button (accessible as a button named by its floor) whose
/// tap calls `onTap` with its level.
///
/// A pill is 20 points high with corner radius 10, the floor's name in the text sans at 11
/// points semibold, and a black shadow (radius 3, 1 point down). The current floor's pill is
/// filled with `accent` and titled in `onAccent`, with a 2-point `accent` border and shadow
/// opacity 0.35; the others are `surface` at alpha 0.88 titled in `textPrimary`, no border,
/// shadow 0.12 (tokens resolved for the light or dark appearance). Pills are kept by level and
/// reused between layouts; only their frames, titles and colours change.
///
/// Pills are QML items, made with the QML engine of the nearest ancestor that has one, else
/// with an engine of the view's own. Main thread.
class NavFloorPillsView : public QQuickItem
{
    Q_OBJECT

public:
    static constexpr double kHeight = 20;
    static constexpr double kGapToStack = 8;

    explicit NavFloorPillsView(QQuickItem *parent = nullptr);
    ~NavFloorPillsView() override;

    /// Called with a tapped pill's level; may be empty.
    std::function<void(const QString &levelId)> onTap;

    /// Shows a pill for every slab with a wanted position (slab index → the pill's centre y in
    /// this view's points) that lies less than 40 points outside the view, right-aligned
    /// `kGapToStack` points left of `stackLeft` (the stack's left edge on screen); pills of the
    /// other levels are removed. A pill further from its slab's y (`slabYs`, in list order) than
    /// `FloorPillPlacement::needsLeader` allows draws a leader (1.5 points, `accent`, a 5-point
    /// dot at the end) from its right middle to the stack's edge at that y.
    void place(const QList<NavFloorSlab> &slabs, const QMap<qsizetype, double> &wanted,
        const QList<double> &slabYs, double stackLeft, bool dark);

    /// The pill of a level (null when it has none); the levels that have a pill.
    [[nodiscard]] QQuickItem *pill(const QString &levelId) const { return m_pills.value(levelId); }
    [[nodiscard]] QStringList levelIds() const { return m_pills.keys(); }

    /// The pills' title font and a pill's width for a title: the title's width plus 14, at
    /// least 26.
    [[nodiscard]] static QFont titleFont();
    [[nodiscard]] static double pillWidth(const QString &title);

private Q_SLOTS:
    void pillTapped(const QString &levelId);

private:
    QQuickItem *makePill(const QString &levelId);
    QQmlEngine *engine();
    void removePill(const QString &levelId);

    QHash<QString, QQuickItem *> m_pills;
    std::unique_ptr<QQmlEngine> m_ownEngine;
    std::unique_ptr<QQmlComponent> m_component;
};

} // namespace qvn
