// SPDX-License-Identifier: MIT
#include "map/maplibrefloorstack.h"

#include "map/floorpillplacement.h"
#include "map/mapgeometry.h"
#include "map/maplibresources.h"
#include "map/mapscene.h"
#include "map/navfloorpillsview.h"
#include "map/stackcamerafit.h"
#include "platform/vectormap/vectorcameramath.h"
#include "platform/vectormap/vectormapview.h"

#include <QtMath>
#include <cmath>

namespace qvn {

namespace {

const QString kStackSource = QStringLiteral("floorstack");
const QString kFootSource = QStringLiteral("floorstack-foot");
const QStringList kUnitLayers { QStringLiteral("units-fill"), QStringLiteral("units-line"),
    QStringLiteral("units-3d"), QStringLiteral("units-label") };
const QStringList kTapLayers { QStringLiteral("floorstack-current"), QStringLiteral("floorstack-slab") };

constexpr double kRaiseSeconds = 2.2;
constexpr double kLowerSeconds = 0.6;
/// At this pitch or flatter the stack's floors overlap on screen too much to label.
constexpr double kPillsMinPitch = 14;

// The values are passed by position, so their order has to match the fields of
// `MapLibreSources::FloorStack`.
MapLibreSources::FloorStack stackOf(const MapScene &scene)
{
    return { scene.floorStack(), scene.floorStackFootprint(), scene.floorStackSlabColor(),
        scene.floorStackGlowColor(), scene.floorStackTarget() };
}

} // namespace

MapLibreFloorStack::MapLibreFloorStack(MapScene &scene)
    : m_scene(scene)
{
}

MapLibreFloorStack::~MapLibreFloorStack()
{
    // The pills are parented to the view's overlay, not to this object, so they would stay on
    // screen if they were not taken down here.
    removePills();
}

void MapLibreFloorStack::setView(vectormap::VectorMapView *view)
{
    // Setting the same view again keeps the stack, its camera state and the synced revision, so
    // nothing is redrawn.
    if (view == m_view)
        return;
    removePills();
    // A new view holds none of the stack: the next sync draws it from the scene.
    m_view = view;
    m_up = false;
    m_raisedPitch = false;
    m_footprintKey = 0;
    m_lastRevision = -1;
}

void MapLibreFloorStack::setPitchRule(std::function<void()> rule)
{
    m_pitchRule = std::move(rule);
}

void MapLibreFloorStack::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    // The pills take their colours at layout; lay them out now rather than at the next move.
    if (m_up)
        layoutPills();
}

void MapLibreFloorStack::syncIfChanged()
{
    // The revision is recorded only past this check. A change that arrives while no style is
    // loaded therefore stays pending, and the first call after the load still draws it.
    if (!m_view || !m_view->hasStyle() || m_scene.floorStackRevision() == m_lastRevision)
        return;
    m_lastRevision = m_scene.floorStackRevision();
    sync();
}

void MapLibreFloorStack::styleWillLoad()
{
    // With the stack counted as down, the next sync goes through `raise()`, which hides the unit
    // layers again in the new style. `m_raisedPitch` is left alone so that `lower()` can still
    // undo the tilt if the scene turns the stack off meanwhile.
    m_up = false;
    m_lastRevision = -1;
}

void MapLibreFloorStack::regionIsChanging()
{
    if (m_view && m_up)
        layoutPills();
}

void MapLibreFloorStack::regionDidChange()
{
    if (m_view && m_up)
        layoutPills();
}

bool MapLibreFloorStack::handleTap(QPointF point)
{
    if (!m_view || !m_up)
        return false;
    for (const vectormap::VectorFeature &f : m_view->visibleFeaturesAtPoint(point, kTapLayers)) {
        const QVariant level = f.attribute(QStringLiteral("level_id"));
        // A feature without a text level is passed over, and the first one that has it ends the
        // loop, so one tap reports at most one floor.
        if (level.typeId() != QMetaType::QString)
            continue;
        if (m_scene.onTapFloor)
            m_scene.onTapFloor(level.toString());
        break;
    }
    // Reached even when no slab was hit, which keeps the tap from selecting a room under the
    // stack.
    return true;
}

qint64 MapLibreFloorStack::footprintKeyOf(const NavRing &footprint)
{
    if (footprint.isEmpty())
        return 0;
    // Truncation goes toward zero. For example, 4 points starting at longitude 8.5 give 8500000,
    // and 8500000 XOR 4 is 8500004.
    const double lon = std::trunc(footprint.front().lon * 1000000.0);
    // A longitude off the globe (or not a number) keys as 0 rather than overflowing.
    const qint64 micro = std::isfinite(lon) && std::abs(lon) <= 1e12 ? qint64(lon) : 0;
    return qint64(footprint.size()) ^ micro;
}

void MapLibreFloorStack::sync()
{
    const MapLibreSources::FloorStack stack = stackOf(m_scene);
    m_view->setSourceFeatures(kStackSource, MapLibreSources::floorStack(stack));
    m_view->setSourceFeatures(kFootSource, MapLibreSources::floorStackFoot(stack));
    qint64 key = 0;
    // An unchanged footprint, as with a new current floor, falls through both inner branches:
    // sources and pills are refreshed, but the camera stays where the user left it.
    if (MapLibreSources::isStackOn(stack)) {
        key = footprintKeyOf(stack.footprint);
        if (!m_up)
            raise();
        else if (key != m_footprintKey)
            fitCamera();
    } else if (m_up || m_raisedPitch) {
        // Also after a style reload while the stack was up: the reload counts the stack as down,
        // but the camera is still the stack's.
        lower();
    }
    // Stored only after the comparison above, and 0 when the stack is off.
    m_footprintKey = key;
    // Runs last because it reads `m_up`, which `raise()` and `lower()` have just settled; with the
    // stack down it removes the pills.
    layoutPills();
}

void MapLibreFloorStack::raise()
{
    m_up = true;
    for (const QString &layer : kUnitLayers)
        m_view->setLayerVisible(layer, false);
    fitCamera();
}

void MapLibreFloorStack::lower()
{
    m_up = false;
    for (const QString &layer : kUnitLayers)
        m_view->setLayerVisible(layer, true);
    // Has to follow the loop, which shows all the unit layers at once; the rule then picks between
    // the flat and the 3-D ones by pitch.
    if (m_pitchRule)
        m_pitchRule();
    m_view->setContentInset({});
    // Without a fitted tilt the camera is left to the user. Otherwise only pitch and heading are
    // reset, and the rest of the current camera is kept.
    if (m_raisedPitch) {
        m_raisedPitch = false;
        vectormap::VectorCamera camera = m_view->camera();
        camera.pitch = 0;
        camera.heading = 0;
        m_view->setCamera(camera, kLowerSeconds);
    }
}

void MapLibreFloorStack::fitCamera()
{
    const NavRing &footprint = m_scene.floorStackFootprint();
    const QList<NavFloorSlab> &slabs = m_scene.floorStack();
    const std::optional<MapGeometry::Span> span = MapGeometry::coordinateSpan(footprint);
    const QSizeF size = m_view->viewSize();
    // Written as negated comparisons so that a NaN size is refused too. Nothing has been changed
    // yet at this point, neither inset nor camera.
    if (!span || slabs.isEmpty() || !(size.width() > 80) || !(size.height() > 120))
        return;
    const double bottom = m_scene.floorStackBottomInset();
    m_view->setContentInset(StackCameraFit::insetFor(bottom));
    const std::optional<StackCameraFit::Fit> fit = StackCameraFit::fit(footprint, slabs, bottom, size,
        m_view->zoomLevel(), m_view->metresPerPoint(span->centre.lat), m_view->direction());
    if (!fit)
        return;
    // Set only when a fitted camera is really applied, so `lower()` never resets a tilt the stack
    // did not cause.
    m_raisedPitch = true;
    m_view->setCamera(fit->camera, kRaiseSeconds);
}

std::optional<double> MapLibreFloorStack::stackLeft(const map::MapCamera &camera) const
{
    const QList<NavFloorSlab> &slabs = m_scene.floorStack();
    // Needs at least one slab, which `layoutPills()` checks before calling. With 4 or 5 slabs this
    // is index 2; a slab from 6 to 9 gives a height of 7.5.
    const NavFloorSlab &middle = slabs[slabs.size() / 2];
    const double height = (middle.base + middle.top) / 2;
    std::optional<double> left;
    for (const NavLonLat &p : m_scene.floorStackFootprint()) {
        if (!MapGeometry::onGlobe(p))
            continue;
        const std::optional<QPointF> at
            = vectormap::VectorCameraMath::pointForCoordinate(camera, { p.lat, p.lon }, height);
        // Keeps the smallest x seen so far. Points that cannot be projected are ignored, and if
        // none can be, the result stays empty and the pills are hidden.
        if (at && std::isfinite(at->x()))
            left = std::min(left.value_or(at->x()), at->x());
    }
    return left;
}

void MapLibreFloorStack::layoutPills()
{
    if (!m_view)
        return;
    const std::optional<MapGeometry::Span> span = MapGeometry::coordinateSpan(m_scene.floorStackFootprint());
    if (!m_up || !span) {
        removePills();
        return;
    }
    const QList<NavFloorSlab> &slabs = m_scene.floorStack();
    // The scene emptied the stack and the sync that lowers it has not run yet: nothing to label.
    if (slabs.isEmpty())
        return;
    QQuickItem *parent = m_view->overlayParent();
    if (!parent) {
        removePills();
        return;
    }
    // A pills view in another overlay is replaced rather than moved; otherwise the existing one is
    // reused on every camera step.
    if (!m_pills || m_pills->parentItem() != parent) {
        removePills();
        m_pills = new NavFloorPillsView(parent);
        m_pills->setParent(parent);
        // The guarded pointer lets a tap do nothing if the scene is gone before the pills are.
        m_pills->onTap = [scene = QPointer<MapScene>(&m_scene)](const QString &levelId) {
            if (scene && scene->onTapFloor)
                scene->onTapFloor(levelId);
        };
    }
    const QSizeF size = m_view->viewSize();
    m_pills->setPosition({ 0, 0 });
    // The overlay covers the whole view from its origin, so projected view points can be used
    // directly as pill positions.
    m_pills->setSize(size);

    const double pitch = m_view->pitch();
    // A pitch of exactly 14 hides the pills, and so does NaN. They are only hidden, ready for the
    // next steeper camera.
    if (!(pitch > kPillsMinPitch)) {
        m_pills->setVisible(false);
        return;
    }
    const map::MapCamera camera = vectormap::VectorCameraMath::toMapCamera(
        m_view->camera(), m_view->viewSize(), m_view->contentInset());
    const std::optional<double> left = camera.isValid() ? stackLeft(camera) : std::nullopt;
    m_pills->setVisible(left.has_value());
    if (!left)
        return;
    // Each slab's middle height above the footprint's centre, where the view draws it.
    QList<double> ys;
    ys.reserve(slabs.size());
    const map::MapCoordinate centre { span->centre.lat, span->centre.lon };
    for (const NavFloorSlab &slab : slabs) {
        const std::optional<QPointF> at
            = vectormap::VectorCameraMath::pointForCoordinate(camera, centre, (slab.base + slab.top) / 2);
        // NaN keeps the list index for index in step with `slabs` when a height has no screen
        // point.
        ys.append(at ? at->y() : qQNaN());
    }
    m_pills->place(slabs, FloorPillPlacement::wantedPositions(slabs, ys), ys, *left, m_dark);
}

void MapLibreFloorStack::removePills()
{
    // The guarded pointer is also null once the overlay has deleted the pills as its child.
    if (!m_pills)
        return;
    // Later: a pill's own tap may be what took the stack down.
    m_pills->setVisible(false);
    // Leaves the overlay at once, while the object itself lives until control returns to the event
    // loop.
    m_pills->setParentItem(nullptr);
    m_pills->deleteLater();
    m_pills = nullptr;
}

} // namespace qvn
