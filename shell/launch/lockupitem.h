// SPDX-License-Identifier: MIT
#pragma once

#include "shell/launch/lockupfont.h"
#include "shell/launch/splashtimeline.h"

#include <QAtomicInt>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

/// The launch lockup as a Qt Quick item: each frame of `timeline` is drawn by `LockupDrawing`
/// into the item's rectangle. Painted into an image, so it draws on every scene graph back
/// end. The look follows the process-wide parchment flag (`ThemeStore::marauderActive`), read
/// with each frame. Properties and frames on the main thread; `paint` runs where Qt Quick
/// renders (the render thread, the main thread blocked), so it reads only what the main thread
/// prepared.
///
/// QML: `LockupItem { timeline: t; dark: AppPalette.dark; reduceMotion: ... }`.
class LockupItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qvn::SplashTimeline *timeline READ timeline WRITE setTimeline NOTIFY timelineChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    // Read by tests after a grab; not notified, as frames are painted on the render thread.
    Q_PROPERTY(int paintCount READ paintCount)

public:
    explicit LockupItem(QQuickItem *parent = nullptr);

    SplashTimeline *timeline() const { return m_timeline; }
    void setTimeline(SplashTimeline *timeline);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    /// Frames painted so far (tests follow the drawing through it).
    int paintCount() const { return m_paintCount.loadRelaxed(); }

    void paint(QPainter *painter) override;

signals:
    void timelineChanged();
    void darkChanged();
    void reduceMotionChanged();

private:
    void prepareFrame();

    QPointer<SplashTimeline> m_timeline;
    bool m_dark = false;
    bool m_reduceMotion = false;
    QAtomicInt m_paintCount = 0;
    std::optional<LockupFont> m_font;
    bool m_parchment = false;
};

} // namespace qvn
