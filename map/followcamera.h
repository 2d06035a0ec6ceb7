// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "map/navfollow.h"

#include <QUuid>
#include <optional>
#include <utility>

class QObject;

namespace qvn {

class ApplicationState;
class Clock;
class FrameTicker;
class MapScene;
class SmoothedPosition;

/// The own position and the follow camera of a map back end, as both back ends keep them: the
/// scene's own position glided by a `SmoothedPosition`, and the camera kept on it, turned to the
/// follow bearing. What differs between the back ends — the own-position view, how a camera is
/// set, what guidance's end does — is the `BackEnd`'s.
///
/// - A follow with a new `recenterId`, or with a new non-empty `keepInView`, is a recentre: the next step
/// moves the camera animated to
///   the follow zoom and holds the plain steps for `kHoldSeconds` on `clock`, so they do not cut
///   that animation short. A plain step also waits while the view still animates (a slow frame
///   rate makes an animation outlast the hold, and a step would stop its zoom half way).
/// - A step that moved the camera less than `kSkipMetres` and turned it less than
///   `kSkipDegrees` since the last one is skipped. A step before the view is laid out keeps a
///   pending recentre for the first laid-out frame.
/// - A user gesture (`endByGesture`) ends the local follow at once; the scene's next follow
///   with a new recentre id takes it up again.
/// - Non-finite own positions and follow values are skipped and reported once through
///   `BackEnd::warnOnce`.
/// Main thread.
class FollowCamera
{
public:
    static constexpr double kHoldSeconds = 0.5;
    static constexpr double kSkipMetres = 0.005;
    static constexpr double kSkipDegrees = 0.05;
    /// Warning kinds, bits a back end may share with warnings of its own.
    enum Warning : unsigned { kBadCamera = 1, kBadPosition = 2 };

    /// The back end's side. Called only from `FollowCamera`'s calls and its smoothing's frames.
    class BackEnd
    {
    public:
        /// A map view is set; without one nothing is placed or moved.
        [[nodiscard]] virtual bool followHasMap() const = 0;
        /// The view is in a window: the smoothing's frames run only then.
        [[nodiscard]] virtual bool followMapInWindow() const = 0;
        /// A camera animation or fling of the view runs.
        [[nodiscard]] virtual bool followMapAnimating() const = 0;
        /// The view is laid out (taller than one point).
        [[nodiscard]] virtual bool followMapLaidOut() const = 0;
        /// Guidance ended: the camera back to north up.
        virtual void followGuidanceEnded() = 0;
        /// Shows the own position at `at` (degrees) with the heading (degrees from north).
        virtual void followShowMe(NavLonLat at, std::optional<double> heading) = 0;
        virtual void followHideMe() = 0;
        /// The own-position view's opacity for a stale or fresh fix.
        virtual void followMeStale(bool stale) = 0;
        /// Moves the camera onto `at`, turned to `bearing` (degrees), at the follow's zoom on a
        /// recentre, else at the zoom as it is.
        virtual void followMoveCamera(
            NavLonLat at, double bearing, const NavFollow &follow, bool recenter, bool animated)
            = 0;
        virtual void warnOnce(int kind, const char *message) = 0;

    protected:
        ~BackEnd() = default;
    };

    /// Flat-earth metres between two coordinates (degrees), as the follow camera measures them.
    [[nodiscard]] static double metresBetween(NavLonLat a, NavLonLat b);

    /// `backEnd`, `clock`, `ticker` and `appState` (may be null: always in the foreground) are
    /// not owned and must outlive this; the smoothing is made as a child of `owner` and deleted
    /// with this.
    FollowCamera(
        BackEnd &backEnd, Clock &clock, FrameTicker &ticker, ApplicationState *appState, QObject *owner);
    ~FollowCamera();
    FollowCamera(const FollowCamera &) = delete;
    FollowCamera &operator=(const FollowCamera &) = delete;

    /// The update pass's step: guidance's end, the scene's follow and own position.
    void update(const MapScene &scene);
    /// A user gesture ends the local follow.
    void endByGesture();

    [[nodiscard]] const std::optional<NavFollow> &follow() const { return m_follow; }
    /// Clock seconds until which plain steps are held after a recentre.
    [[nodiscard]] double cameraHoldUntil() const { return m_cameraHoldUntil; }
    [[nodiscard]] SmoothedPosition &smoothed() const { return *m_smoothed; }

private:
    struct Frame
    {
        NavLonLat coordinate;
        std::optional<double> heading;
        std::optional<double> bearing;
    };

    void applyFrameWithRecenter(const Frame &frame, bool recenter);
    void applyFrame(const Frame &frame, bool recenter);
    void step(NavLonLat at, bool animated);

    BackEnd &m_backEnd;
    Clock &m_clock;
    SmoothedPosition *m_smoothed = nullptr; ///< owned; a child of the owner
    std::optional<NavFollow> m_follow;
    std::optional<QUuid> m_lastRecenter;
    QList<NavLonLat> m_lastKeepInView;
    bool m_pendingRecenter = false;
    std::optional<std::pair<NavLonLat, double>> m_lastStep;
    std::optional<double> m_followBearing;
    double m_cameraHoldUntil = 0;
    bool m_wasGuiding = false;
};

} // namespace qvn
