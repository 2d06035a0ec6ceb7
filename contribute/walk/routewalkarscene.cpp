// SPDX-License-Identifier: MIT
#include "contribute/walk/routewalkarscene.h"

#include "contribute/walk/contributecontroller.h"
#include "platform/ar/syntheticarsession.h"
#include "positioning/service/sensorrecorder.h"

#include <cmath>

namespace qvn {

namespace {

// Simulates a camera that walks a mission's route between two walls, with door plates at the
// stops. setRoute() places the plates, scene() adds walls and a track function, and a session from
// makeSession() takes that scene at its first run. Walls and plates are then fixed, whereas the
// track reads route, distance and offset afresh at each call. Both sides share m_state under its
// lock. follow() drives it all from a controller's mission and recorded distance.
constexpr double kHalfWidth = 1.4; // metres from the route to each wall
constexpr float kEyeHeight = 1.4f;

/// Map point to the AR world's ground point (x, z).
QPointF toAR(const RouteWalkArScene::Transform &t, RoutePoint p)
{
    // Shifts by the origin, turns by -theta and negates y, because map y and AR z point opposite
    // ways. Without a shift, (3, 2) becomes (3, -2) at theta 0 and (2, 3) at a quarter turn.
    const double dx = p.x - t.tx;
    const double dy = p.y - t.ty;
    const double c = std::cos(t.theta);
    const double s = std::sin(t.theta);
    const double arX = c * dx + s * dy;
    const double arY = -s * dx + c * dy;
    return { arX, -arY };
}

/// A session that makes its synthetic session at the first run, from the scene then.
class RouteWalkSession : public ArSession
{
public:
    RouteWalkSession(Clock &clock, const RouteWalkArScene &scene)
        : m_clock(clock)
        , m_scene(scene)
    {
    }
    bool isWorldTrackingSupported() const override { return true; }
    bool supportsSceneDepth() const override { return true; }
    QList<QSize> videoFormats() const override { return { { 1920, 1440 }, { 1280, 720 }, { 640, 480 } }; }
    void run(const ArConfiguration &configuration, bool resetTracking) override
    {
        // Built once: a later run() keeps the first scene's walls and plates, even if the route
        // has changed since.
        if (!m_inner) {
            m_inner = std::make_unique<SyntheticArSession>(m_clock, m_scene.scene());
            // Handed over before the inner session runs, so its first frames have a receiver.
            m_inner->setDelegate(m_delegate, m_queue);
        }
        m_inner->run(configuration, resetTracking);
    }
    void pause() override
    {
        if (m_inner)
            m_inner->pause();
    }
    std::optional<ArFrame> currentFrame() const override
    {
        return m_inner ? m_inner->currentFrame() : std::nullopt;
    }
    double uptime() const override { return m_inner ? m_inner->uptime() : SyntheticArSession::kBootUptime; }
    void setDelegate(ArSessionDelegate *delegate, SerialQueue *queue) override
    {
        // Kept as well as forwarded, because the inner session may not exist yet.
        m_delegate = delegate;
        m_queue = queue;
        if (m_inner)
            m_inner->setDelegate(delegate, queue);
    }

private:
    Clock &m_clock;
    // Held by reference, so the scene must outlive the session.
    const RouteWalkArScene &m_scene;
    std::unique_ptr<SyntheticArSession> m_inner;
    ArSessionDelegate *m_delegate = nullptr;
    SerialQueue *m_queue = nullptr;
};

} // namespace

RouteWalkArScene::RouteWalkArScene(Clock &clock, Transform transform)
    : m_clock(clock)
{
    m_state->transform = transform;
}

RouteWalkArScene::RouteWalkArScene(Clock &clock)
    : RouteWalkArScene(clock, Transform {})
{
}

void RouteWalkArScene::setRoute(const ContributeMission &mission)
{
    std::lock_guard lock(m_state->lock);
    m_state->route = mission.route;
    // The walked distance is a running total, so the new route starts at its present value: set at
    // 120, a total of 125 means 5 m along this route.
    m_state->routeStart = m_state->walked;
    m_state->plates.clear();
    for (size_t k = 0; k < mission.checkpoints.size() && k < mission.checkpointS.size(); ++k) {
        const ContributeCheckpoint &stop = mission.checkpoints[k];
        // The plate hangs on the wall of the stop's side (a door on the route counts as left),
        // beside the stop, facing the corridor: a stop is a door, off the route by up to the
        // corridor's half width.
        const double s = mission.checkpointS[k];
        // The route's direction at the stop comes from the points half a metre before and after
        // it, which also gives a usable direction at a bend.
        const RoutePoint a = mission.route.pointAt(s - 0.5);
        const RoutePoint b = mission.route.pointAt(s + 0.5);
        const RoutePoint on = mission.route.pointAt(s);
        // The floor avoids a division by zero when both points coincide.
        const double len = std::max(1e-6, std::hypot(b.x - a.x, b.y - a.y));
        // The direction turned a quarter to the left: heading (1, 0) gives (0, 1).
        const double leftX = -(b.y - a.y) / len;
        const double leftY = (b.x - a.x) / len;
        const double side = (stop.x - on.x) * leftX + (stop.y - on.y) * leftY < 0 ? -1.0 : 1.0;
        // 1.39 m from the route, a centimetre in front of the wall, so the wall does not cover the
        // plate.
        const double reach = side * (kHalfWidth - 0.01);
        const QPointF at = toAR(m_state->transform, { on.x + reach * leftX, on.y + reach * leftY });
        const QPointF centre = toAR(m_state->transform, on);
        const QVector2D facing
            = QVector2D(float(centre.x() - at.x()), float(centre.y() - at.y())).normalized();
        m_state->plates.push_back(SyntheticPlate {
            stop.stopAt.value_or(stop.label), QVector3D(float(at.x()), 1.45f, float(at.y())), facing });
    }
}

void RouteWalkArScene::setWalked(double metres)
{
    std::lock_guard lock(m_state->lock);
    m_state->walked = metres;
}

double RouteWalkArScene::walked() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->walked;
}

void RouteWalkArScene::setAside(RoutePoint offset)
{
    std::lock_guard lock(m_state->lock);
    m_state->aside = offset;
}

RoutePoint RouteWalkArScene::aside() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->aside;
}

RoutePoint RouteWalkArScene::routePoint() const
{
    std::lock_guard lock(m_state->lock);
    // Clamped, because the total may drop below the route's start, for instance when the distance
    // counter begins again.
    return m_state->route.pointAt(std::max(0.0, m_state->walked - m_state->routeStart));
}

SyntheticArScene RouteWalkArScene::scene() const
{
    SyntheticArScene scene;
    {
        std::lock_guard lock(m_state->lock);
        const auto &points = m_state->route.points();
        for (size_t k = 1; k < points.size(); ++k) {
            const RoutePoint a = points[k - 1];
            const RoutePoint b = points[k];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            // Points this close together give no direction and would divide by almost zero.
            if (len < 1e-6)
                continue;
            const double nx = -(b.y - a.y) / len * kHalfWidth;
            const double ny = (b.x - a.x) / len * kHalfWidth;
            // Each wall runs a little past its segment's ends, so corners stay closed.
            const double ex = (b.x - a.x) / len * kHalfWidth;
            const double ey = (b.y - a.y) / len * kHalfWidth;
            // One wall on each side: a segment from (0, 0) to (10, 0) gets walls from (-1.4, 1.4)
            // to (11.4, 1.4) and from (-1.4, -1.4) to (11.4, -1.4), before the change to AR axes.
            for (const double side : { 1.0, -1.0 }) {
                scene.walls.append({ toAR(m_state->transform, { a.x + side * nx - ex, a.y + side * ny - ey }),
                    toAR(m_state->transform, { b.x + side * nx + ex, b.y + side * ny + ey }) });
            }
        }
        scene.plates = QList<SyntheticPlate>(m_state->plates.begin(), m_state->plates.end());
    }
    // Captures the state pointer and not this, and takes the lock at each call. The time argument
    // is ignored: the camera moves only as the walked distance or the offset changes.
    scene.track = [state = m_state](double) {
        std::lock_guard lock(state->lock);
        const double s = std::max(0.0, state->walked - state->routeStart);
        // Aside, the camera still looks along the route: both points move by the offset.
        const RoutePoint aside = state->aside;
        RoutePoint here = state->route.pointAt(s);
        RoutePoint ahead = state->route.pointAt(s + 0.5);
        here = { here.x + aside.x, here.y + aside.y };
        ahead = { ahead.x + aside.x, ahead.y + aside.y };
        const QPointF at = toAR(state->transform, here);
        const QPointF next = toAR(state->transform, ahead);
        // Yaw 0 looks along −z; positive turns towards −x.
        const double dx = next.x() - at.x();
        const double dz = next.y() - at.y();
        // Coinciding points give no direction, so yaw falls back to 0. A step towards -x, with dx
        // -0.5 and dz 0, gives a quarter turn.
        const float yaw = (std::abs(dx) + std::abs(dz) < 1e-9) ? 0.0f : float(std::atan2(-dx, -dz));
        return SyntheticCameraPose { QVector3D(float(at.x()), kEyeHeight, float(at.y())), yaw, -0.12f };
    };
    return scene;
}

std::unique_ptr<ArSession> RouteWalkArScene::makeSession()
{
    return std::make_unique<RouteWalkSession>(m_clock, *this);
}

void RouteWalkArScene::follow(ContributeController &controller)
{
    ContributeController *c = &controller;
    // The signal reports only later changes, so a mission already present is taken over here.
    if (c->mission())
        setRoute(*c->mission());
    // With the controller as context the connections end with it, but the lambdas use this, so the
    // scene must live as long as the controller can emit.
    QObject::connect(c, &ContributeController::missionChanged, c, [this, c] {
        if (c->mission())
            setRoute(*c->mission());
    });
    QObject::connect(&c->recorder(), &SensorRecorder::statsChanged, c,
        [this, c] { setWalked(c->recorder().stats().distanceM); });
}

} // namespace qvn
