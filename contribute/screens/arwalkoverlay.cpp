// SPDX-License-Identifier: MIT
#include "contribute/screens/arwalkoverlay.h"

#include "contribute/ar/arassisttracker.h"
#include "contribute/screens/contributescreen.h"
#include "contribute/walk/contributecontroller.h"

namespace qvn {

// Keeps the state of a camera path view current from a clock. setScreen() or start() installs the
// source functions and the clock, then schedule() arms one callback, which runs tick() and arms
// the next. A tick first updates the floor and the camera, then either places the marks and shows
// them or hides them. The private setters signal only real changes, so a still scene causes few
// notifications.
ARWalkOverlay::ARWalkOverlay(QObject *parent)
    : QObject(parent)
{
}

ARWalkOverlay::~ARWalkOverlay()
{
    // m_ticking says whether m_tick names a callback still to come; only such a one is cancelled.
    if (m_ticking && m_clock)
        m_clock->cancel(m_tick);
}

ARWalkOverlay::Source ARWalkOverlay::controllerSource(ContributeController *controller)
{
    const QPointer<ContributeController> c(controller);
    Source source;
    source.frame = [c]() -> std::optional<ArFrame> {
        if (!c)
            return std::nullopt;
        return c->ar().session().currentFrame();
    };
    source.alignment = [c]() -> std::optional<ARMapAlignment> {
        if (!c)
            return std::nullopt;
        return c->alignment();
    };
    // A gone controller and a walk without a current checkpoint both end as a null stop, and so as
    // none.
    source.stop = [c]() -> std::optional<Stop> {
        const ContributeCheckpoint *stop = c ? c->currentCheckpoint() : nullptr;
        if (!stop)
            return std::nullopt;
        return Stop { stop->x, stop->y, ARWalkPlan::stopLabel(*stop) };
    };
    source.onMissionLevel = [c] { return c && c->onMissionLevel(); };
    source.pathToNext = [c] { return c ? c->pathToNext() : std::vector<RoutePoint> {}; };
    return source;
}

void ARWalkOverlay::setScreen(ContributeScreen *screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    emit screenChanged();
    if (screen && screen->clock() && screen->controller())
        start(controllerSource(screen->controller()), *screen->clock());
}

void ARWalkOverlay::start(Source source, Clock &clock)
{
    // Cancels the pending callback before arming a new one, so a second start() does not leave two
    // chains of ticks running.
    if (m_ticking && m_clock)
        m_clock->cancel(m_tick);
    m_ticking = false;
    m_source = std::move(source);
    m_clock = &clock;
    schedule();
}

void ARWalkOverlay::schedule()
{
    QPointer<ARWalkOverlay> self(this);
    m_tick = m_clock->callAfter(kTickSeconds, [self] {
        if (!self)
            return;
        // This callback has now fired, so m_tick names nothing pending until schedule() runs
        // again.
        self->m_ticking = false;
        self->tick();
        self->schedule();
    });
    m_ticking = true;
}

void ARWalkOverlay::tick()
{
    // tick() is public and may run before start(); calling an empty std::function would throw.
    if (!m_source.frame)
        return;
    const std::optional<ArFrame> frame = m_source.frame();
    if (!frame)
        return;
    const float cameraY = frame->position().y();
    std::vector<float> planes;
    planes.reserve(std::size_t(frame->planes.size()));
    for (const ArPlaneAnchor &plane : frame->planes)
        planes.push_back(plane.centre.y());
    m_floorY = ARWalkPlan::floorAfter(m_floorY, planes, cameraY);
    // Comes before the tracking test, so the camera and its picture keep following the frame while
    // the marks are hidden.
    followCamera(*frame);
    if (frame->tracking != ArTrackingState::Normal) {
        setShown(false);
        return;
    }
    const std::optional<ARMapAlignment> alignment = m_source.alignment();
    const std::optional<Stop> stop = m_source.stop();
    if (!alignment || !stop || !m_source.onMissionLevel()) {
        setShown(false);
        return;
    }
    const double height = ARWalkPlan::markerHeight(m_floorY, cameraY);
    // The chevrons and the target below share one height, so the path and its end lie on the same
    // level.
    m_chevrons.place(ARWalkPlan::chevrons(m_source.pathToNext(), *alignment, height));
    const ARWalkPlan::ArPoint target = ARWalkPlan::toAR(*alignment, { stop->x, stop->y }, height);
    setTarget(QVector3D(float(target.x), float(target.y), float(target.z)));
    setLabel(stop->label);
    // The label faces the camera: it turns with it.
    setLabelRotation(m_cameraRotation);
    // Turned on last, so that chevrons, target and label are already in place when the view starts
    // to show them.
    setShown(true);
}

// The three axes form a right-handed set, as a rotation needs: +y cross −x is +z. Normalizing them
// removes any scale in the frame's columns.
QQuaternion ARWalkOverlay::viewRotation(const ArFrame &frame)
{
    // The picture's right is the camera's +y (its image rows run from right to left) and its
    // up the camera's −x (its columns run down); the view looks along the camera's −z.
    return QQuaternion::fromAxes(
        frame.column(1).normalized(), -frame.column(0).normalized(), frame.column(2).normalized());
}

void ARWalkOverlay::followCamera(const ArFrame &frame)
{
    const QVector3D position = frame.position();
    const QQuaternion rotation = viewRotation(frame);
    // The upright picture is the sensor's image a quarter turn clockwise: its width is the
    // sensor's height, a sensor pixel (column, row) lands at (height − row, column).
    const QSizeF upright(frame.imageSize.height(), frame.imageSize.width());
    // For a 1920 × 1440 sensor image with cx 950 and cy 700, the upright size is 1440 × 1920 and
    // the principal point (740, 950).
    const QPointF principal(frame.imageSize.height() - frame.intrinsics.cy, frame.intrinsics.cx);
    const double focal = frame.intrinsics.fx;
    // Compared before the members are overwritten below; afterwards the difference would be lost.
    bool changed = position != m_cameraPosition || rotation != m_cameraRotation;
    m_cameraPosition = position;
    m_cameraRotation = rotation;
    if (upright != m_uprightSize || principal != m_uprightPrincipal || focal != m_verticalFocal) {
        m_uprightSize = upright;
        m_uprightPrincipal = principal;
        m_verticalFocal = focal;
        changed = true;
    }
    // fitCamera() overwrites both values, so the old ones are kept for the comparison. Pose and
    // fit then share a single cameraChanged().
    const double fov = m_fieldOfView;
    const QRectF rect = m_pictureRect;
    fitCamera();
    if (changed || fov != m_fieldOfView || rect != m_pictureRect)
        emit cameraChanged();
    // The image is fetched only when a view wants it. The revision rises before the signal, so a
    // listener such as ARCameraPicture sees the new number and uploads again.
    if (m_pictureWanted && frame.image) {
        m_picture = frame.image();
        ++m_pictureRevision;
        emit pictureChanged();
    }
}

void ARWalkOverlay::fitCamera()
{
    // When no fit comes back, the previous field of view and rectangle stay in force.
    if (const auto fit
        = ARWalkPlan::cameraFit(m_uprightSize, m_uprightPrincipal, m_verticalFocal, m_viewSize)) {
        m_fieldOfView = fit->fieldOfViewDeg;
        m_pictureRect = fit->picture;
    }
}

void ARWalkOverlay::setViewSize(QSizeF size)
{
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    emit viewSizeChanged();
    const double fov = m_fieldOfView;
    const QRectF rect = m_pictureRect;
    // Fits again at once from the last frame's size, principal point and focal length, rather than
    // waiting for the next tick.
    fitCamera();
    if (fov != m_fieldOfView || rect != m_pictureRect)
        emit cameraChanged();
}

void ARWalkOverlay::setPictureWanted(bool wanted)
{
    if (wanted == m_pictureWanted)
        return;
    m_pictureWanted = wanted;
    emit pictureWantedChanged();
}

// tick() calls this each time it has a frame, so the early return keeps an unchanged state from
// signalling five times a second.
void ARWalkOverlay::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

void ARWalkOverlay::setTarget(QVector3D position)
{
    if (position == m_targetPosition)
        return;
    m_targetPosition = position;
    emit targetChanged();
}

void ARWalkOverlay::setLabel(const QString &text)
{
    if (text == m_labelText)
        return;
    m_labelText = text;
    emit labelTextChanged();
}

// While the camera holds the same rotation, repeated ticks cause no signal here.
void ARWalkOverlay::setLabelRotation(QQuaternion rotation)
{
    if (rotation == m_labelRotation)
        return;
    m_labelRotation = rotation;
    emit labelRotationChanged();
}

} // namespace qvn

#include "moc_arwalkoverlay.cpp"
