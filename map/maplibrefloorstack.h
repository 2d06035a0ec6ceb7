// SPDX-License-Identifier: MIT
#pragma once

#include "map/mapscenestate.h"
#include "map/navfloorpillsview.h"

#include <QPointF>
#include <QPointer>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace qvn {

class MapScene;

namespace map {
struct MapCamera;
}
namespace vectormap {
class VectorMapView;
}

/// The vector map's floor stack, owned by the vector back end's coordinator: writes the
/// "floorstack" and "floorstack-foot" sources from the scene, raises the stack (unit layers
/// hidden, stack camera fitted and tilted) and lowers it again (units back under the
/// coordinator's pitch rule, inset cleared, camera back to pitch 0 and north up), lays out the
/// floor pills over the map and turns taps on slabs into the scene's `onTapFloor`.
///
/// The stack is on while the scene holds at least 2 slabs over a footprint of at least 3 points.
/// Raising it fits the camera (`StackCameraFit`, over 2.2 s); it is fitted again only when the
/// footprint changes (another building), not for a new current floor or target. Lowering it
/// after a tilt eases back to pitch 0 and north up over 0.6 s. Sources are written only into a
/// loaded style; every call does nothing while no view is set.
///
/// Floor pills (`NavFloorPillsView`, a child of the view's `overlayParent`) are laid out after
/// every sync and on every region change while the stack is up: beside the stack's left edge at
/// its middle height, each at its slab's middle height, both where the view's camera draws
/// them (`FloorPillPlacement`), hidden while the
/// camera's pitch is 14° or less. A region change that comes after the scene emptied its slabs
/// but before the sync that lowers the stack leaves the pills as they are. Main thread.
class MapLibreFloorStack
{
public:
    explicit MapLibreFloorStack(MapScene &scene);
    ~MapLibreFloorStack();
    MapLibreFloorStack(const MapLibreFloorStack &) = delete;
    MapLibreFloorStack &operator=(const MapLibreFloorStack &) = delete;

    /// The view drawn into (not owned; null detaches and removes the pills).
    void setView(vectormap::VectorMapView *view);
    /// The coordinator's rule that shows or hides the 3-D unit layers by the camera's pitch; run
    /// when the stack comes down and the unit layers are shown again.
    void setPitchRule(std::function<void()> rule);
    /// The pills' colours follow the dark appearance.
    void setDark(bool dark);

    /// The update pass and a finished style load call this: syncs when the scene's
    /// `floorStackRevision` differs from the one synced last.
    void syncIfChanged();
    /// A style (re)load: the new style holds none of the stack, so it counts as down and the
    /// next `syncIfChanged` raises it again.
    void styleWillLoad();
    /// The camera moves or has moved (gesture or animation): the pills follow while the stack is up.
    void regionIsChanging();
    void regionDidChange();
    /// A map tap that `onTapPoint` declined: while the stack is up, a tap on a slab calls
    /// `onTapFloor` with its level; true when the stack is up (the tap goes no further, so no
    /// room and no empty tap while the stack is shown).
    [[nodiscard]] bool handleTap(QPointF point);

    /// The stack is shown.
    [[nodiscard]] bool isUp() const { return m_up; }
    /// The scene revision synced last (-1 before the first sync).
    [[nodiscard]] qint64 lastRevision() const { return m_lastRevision; }
    /// The stack camera has tilted the map (and not been taken back yet).
    [[nodiscard]] bool raisedPitch() const { return m_raisedPitch; }
    /// Identity of the footprint the camera was fitted to: the number of its points XOR its first
    /// point's longitude in millionths of a degree (0 while the stack is off).
    [[nodiscard]] qint64 footprintKey() const { return m_footprintKey; }
    [[nodiscard]] static qint64 footprintKeyOf(const NavRing &footprint);
    /// The pills overlay while it exists.
    [[nodiscard]] NavFloorPillsView *pills() const { return m_pills; }

private:
    void sync();
    void raise();
    void lower();
    void fitCamera();
    void layoutPills();
    void removePills();
    [[nodiscard]] std::optional<double> stackLeft(const map::MapCamera &camera) const;

    MapScene &m_scene;
    vectormap::VectorMapView *m_view = nullptr;
    std::function<void()> m_pitchRule;
    bool m_dark = false;
    bool m_up = false;
    bool m_raisedPitch = false;
    qint64 m_footprintKey = 0;
    qint64 m_lastRevision = -1;
    QPointer<NavFloorPillsView> m_pills;
};

} // namespace qvn
