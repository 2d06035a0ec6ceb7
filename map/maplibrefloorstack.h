// SPDX-License-Identifier: MIT
#pragma once

#include <QPointF>
#include <QtGlobal>
#include <functional>

namespace qvn {

class MapScene;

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
/// Every call does nothing while no view is set. Main thread.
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

private:
    MapScene &m_scene;
    vectormap::VectorMapView *m_view = nullptr;
    std::function<void()> m_pitchRule;
    bool m_dark = false;
    bool m_up = false;
    qint64 m_lastRevision = -1;
};

} // namespace qvn
