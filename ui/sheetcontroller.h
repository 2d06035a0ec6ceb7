// SPDX-License-Identifier: MIT
#pragma once

#include "ui/additiveanimation.h"
#include "ui/detentheights.h"
#include "ui/paneldetent.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace qvn {

class DetentLanding;
class AnimationTicker;

/// The state and motion of one draggable sheet; `DraggableSheet.qml` lays it out and feeds it
/// the pointer. It owns the detent logic (drag, release with fling projection, tap cycle,
/// screen-reader adjustment, bump) and animates the displayed height: every change of state
/// that should move smoothly records its jump in an `AdditiveAnimation`, so `displayedHeight`
/// is always the state's height plus decaying offsets.
///
/// The detent is the caller's: writing `detent` from outside moves the sheet at once and
/// without a landing; the sheet's own moves (`setDetent`) animate and land (light haptic and
/// announcement of the detent's name, through `landing`).
///
/// Heights in logical pixels, drag offsets positive downwards, velocities in px/s.
class SheetController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int detent READ detentRaw WRITE setDetentRaw NOTIFY detentChanged)
    Q_PROPERTY(QString detentName READ detentName NOTIFY detentChanged)
    Q_PROPERTY(double collapsedHeight READ collapsedHeight WRITE setCollapsedHeight NOTIFY heightsChanged)
    Q_PROPERTY(double halfHeight READ halfHeight WRITE setHalfHeight NOTIFY heightsChanged)
    Q_PROPERTY(double fullHeight READ fullHeight WRITE setFullHeight NOTIFY heightsChanged)
    Q_PROPERTY(double headerHeight READ headerHeightValue NOTIFY headerHeightChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool landsOnlyOnChange READ landsOnlyOnChange WRITE setLandsOnlyOnChange NOTIFY
            landsOnlyOnChangeChanged)
    Q_PROPERTY(double drag READ drag NOTIFY dragChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(double bump READ bump NOTIFY bumpChanged)
    Q_PROPERTY(bool goingUp READ goingUp NOTIFY goingUpChanged)
    Q_PROPERTY(double collapsedBase READ collapsedBase NOTIFY geometryChanged)
    Q_PROPERTY(double targetHeight READ targetHeight NOTIFY geometryChanged)
    Q_PROPERTY(double displayedHeight READ displayedHeight NOTIFY displayedHeightChanged)
    Q_PROPERTY(double contentOpacity READ contentOpacity NOTIFY displayedHeightChanged)
    Q_PROPERTY(double grabberWidth READ grabberWidth NOTIFY dragChanged)
    Q_PROPERTY(double grabberHeight READ grabberHeight NOTIFY dragChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(qvn::DetentLanding *landing READ landing CONSTANT)
    Q_PROPERTY(bool manualClock READ manualClock WRITE setManualClock NOTIFY manualClockChanged)

public:
    explicit SheetController(QObject *parent = nullptr);
    ~SheetController() override;

    PanelDetent detent() const { return m_detent; }
    int detentRaw() const { return int(m_detent); }
    /// The caller moving the sheet: no animation, no landing. Invalid raw values are ignored.
    void setDetentRaw(int detent);
    void setDetentValue(PanelDetent detent);
    QString detentName() const { return panelDetentName(m_detent); }

    DetentHeights heights() const { return m_heights; }
    void setHeights(const DetentHeights &heights);
    double collapsedHeight() const { return m_heights.collapsed; }
    void setCollapsedHeight(double h);
    double halfHeight() const { return m_heights.half; }
    void setHalfHeight(double h);
    double fullHeight() const { return m_heights.full; }
    void setFullHeight(double h);

    std::optional<double> headerHeight() const { return m_headerHeight; }
    double headerHeightValue() const { return m_headerHeight.value_or(-1); }
    /// The header section measured `height`; stored only when it moved by more than 0.5.
    Q_INVOKABLE void reportHeaderHeight(double height);

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    /// For a sheet standing in for a system sheet: land only when the detent changes, never
    /// on a release back to the same detent.
    bool landsOnlyOnChange() const { return m_landsOnlyOnChange; }
    void setLandsOnlyOnChange(bool on);

    double drag() const { return m_drag; }
    bool dragging() const { return m_dragging; }
    double bump() const { return m_bump; }
    bool goingUp() const { return m_goingUp; }
    double collapsedBase() const;
    /// Height of the current state without animation: rubber-banded rest minus drag, plus bump.
    double targetHeight() const;
    /// What the sheet shows now: `targetHeight` plus the running animations.
    double displayedHeight() const { return m_displayed; }
    double contentOpacity() const;
    double grabberWidth() const;
    double grabberHeight() const;
    bool animating() const;
    DetentLanding *landing() const { return m_landing; }

    /// Pointer input from the header section. `translationY` is measured from the press.
    Q_INVOKABLE void beginDrag();
    Q_INVOKABLE void updateDrag(double translationY);
    /// Release: the fling velocity is `velocityY` (the pointer's own estimate) when finite,
    /// else estimated from the recent `updateDrag` samples; 0 when the finger rested for more
    /// than 100 ms before letting go. A non-finite `translationY` keeps the last drag.
    Q_INVOKABLE void endDrag(double translationY, double velocityY = qQNaN());
    /// Tap on the header, and the grabber's default accessibility action.
    Q_INVOKABLE void cycleDetent();
    /// The grabber's accessibility increment (true) or decrement (false).
    Q_INVOKABLE void adjust(bool increment);
    /// The sheet's own move to `detent` with `curve` (default: settle, or reduced under
    /// Reduce Motion): animates there and lands.
    void setDetent(PanelDetent detent, std::optional<MotionCurve> curve = std::nullopt);
    Q_INVOKABLE void moveTo(int detent);
    /// The dip-and-return of a bump trigger change; nothing under Reduce Motion or mid-drag.
    Q_INVOKABLE void playBump();

    bool manualClock() const;
    void setManualClock(bool manual);
    /// Manual clock only: moves time forward by `seconds` and renders a frame.
    Q_INVOKABLE void advance(double seconds);
    /// Estimated pointer velocity from the drag samples of the last 100 ms (px/s, downwards).
    double sampledVelocity() const;

signals:
    void detentChanged();
    void heightsChanged();
    void headerHeightChanged();
    void reduceMotionChanged();
    void landsOnlyOnChangeChanged();
    void dragChanged();
    void draggingChanged();
    void bumpChanged();
    void goingUpChanged();
    void geometryChanged();
    void displayedHeightChanged();
    void animatingChanged();
    void manualClockChanged();

private:
    void frame(double now);
    /// Applies a state change: `change` runs, and the jump of the target height it causes
    /// decays along `curve` (or shows at once without one).
    template <typename F> void transaction(const std::optional<MotionCurve> &curve, F change);
    void updateDisplayed();
    void setDrag(double drag);
    void setBump(double bump);
    void setGoingUp(bool up);
    void land(PanelDetent detent, PanelDetent previous);
    void schedule(double delay, std::function<void()> action);

    PanelDetent m_detent = PanelDetent::Collapsed;
    DetentHeights m_heights { 60, 300, 600 };
    std::optional<double> m_headerHeight;
    bool m_reduceMotion = false;
    bool m_landsOnlyOnChange = false;
    double m_drag = 0;
    bool m_dragging = false;
    double m_bump = 0;
    bool m_goingUp = true;
    double m_displayed = 0;
    bool m_wasAnimating = false;
    AdditiveAnimation m_animation;
    struct Pending
    {
        double due;
        std::function<void()> action;
    };
    QList<Pending> m_pending;
    struct Sample
    {
        double time;
        double translation;
    };
    QList<Sample> m_samples;
    DetentLanding *m_landing;
    AnimationTicker *m_ticker;
};

} // namespace qvn
