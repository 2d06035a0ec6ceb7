// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/contributemission.h"
#include "platform/ar/arsession.h"
#include "platform/ar/syntheticarscene.h"

#include <memory>
#include <mutex>

namespace qvn {

class Clock;
class ContributeController;

/// A synthetic camera for scripts, tests and the demo that walks a walk's planned route: the
/// camera stands on the route as far along it as the script has walked, looking along it, in
/// an AR frame that is the map frame turned and shifted by a fixed transform (the one the
/// route aligner has to find). Walls stand 1.4 m either side of the route and a door plate
/// with each stop's room on the wall of the stop's side, beside it.
///
/// The scene is laid out when the camera first runs, on the route given by then; later routes
/// (detours) move the camera on, counted from where they were given, among the first walls.
/// The walker may also stand off the route by a map offset (`setAside`), as one does who steps
/// up to a door sign; the camera still looks along the route.
///
/// Threads: `setRoute`, `setWalked` and `makeSession` on the main thread; the camera script
/// reads the shared state on the session's queue under a lock.
class RouteWalkArScene
{
public:
    /// map = rotate(theta) · ar + (tx, ty), with ar = (x, −z) of the AR world.
    struct Transform
    {
        double theta = 0.6; ///< radians
        double tx = 7;
        double ty = -4;
    };

    RouteWalkArScene(Clock &clock, Transform transform);
    explicit RouteWalkArScene(Clock &clock);

    /// The route to walk from now on (the walked distance so far counts as its start).
    void setRoute(const ContributeMission &mission);
    /// The distance the walker has covered in total, metres.
    void setWalked(double metres);
    [[nodiscard]] double walked() const;
    /// Where the walker stands relative to the route point walked to: a map offset, metres
    /// (0, 0: on the route). Kept across routes.
    void setAside(RoutePoint offset);
    [[nodiscard]] RoutePoint aside() const;
    /// The route point walked to, map metres (without the offset aside).
    [[nodiscard]] RoutePoint routePoint() const;
    [[nodiscard]] Transform transform() const { return m_state->transform; }

    /// The scene for the current route (walls and plates along it, the camera script).
    [[nodiscard]] SyntheticArScene scene() const;
    /// A session that lays the scene out at its first run and then plays it; this object
    /// must outlive it.
    [[nodiscard]] std::unique_ptr<ArSession> makeSession();
    /// Walks whatever `controller` plans, as far as its recorder counts the walker's steps: each
    /// new walk becomes the route, each count the walked distance (the demo's camera). This
    /// object must outlive the controller.
    void follow(ContributeController &controller);

private:
    struct State
    {
        mutable std::mutex lock;
        Transform transform;
        RoutePolyline route;
        std::vector<SyntheticPlate> plates;
        double walked = 0;
        double routeStart = 0; ///< total walked when the route was given
        RoutePoint aside;
    };
    Clock &m_clock;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace qvn
