// SPDX-License-Identifier: MIT
#pragma once

#include "map/cameracommandgate.h"
#include "map/followcamera.h"
#include "map/mapscene.h"
#include "map/markerannotations.h"
#include "map/navfriendinfo.h"
#include "map/navmarker.h"
#include "platform/map/mapannotation.h"
#include "platform/map/mapoverlay.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <optional>

namespace qvn {

class ApplicationState;
class Clock;
class FrameTicker;
class NavMeMKView;
class SmoothedPosition;

namespace map {
class SystemMapView;
}

/// The system map back end's coordinator: mirrors a `MapScene` into a `SystemMapView` and turns
/// the view's taps, gestures and region changes into the scene's callbacks.
///
/// - Update pass (`update`): own position and follow camera, then the groups; a group (buildings,
///   rooms, route, markers) is redrawn only when its revision differs from the one drawn last
///   (all start at -1, so the first pass draws everything); a switch of appearance redraws
///   buildings and markers. Markers whose ids, kinds and titles are unchanged are moved in place.
///   A camera command is applied once per id.
/// - Follow camera (`FollowCamera`: the recentre's 0.5 s hold on `clock`, the 5 mm / 0.05° skip,
///   no step while the view animates, a gesture ends it): keeps the own position under the
///   camera, turned to the follow bearing, with the dot `topInsetFraction` of half the view
///   height below the centre; a recentre animates to the follow zoom (camera distance clamped to
///   60–4,000 m).
/// - Taps: an annotation under the tap wins (markers report through `didSelectAnnotation`), then
///   `onTapPoint`, then the topmost room that is neither a corridor nor a ghost (a point in a
///   hole is outside the room), else `onTapEmpty`.
/// - Friend markers are live when the friend's fix is at most 60 s old by `friendFixAge`.
///
/// Camera distance: the view's eye sits 1.5 view heights above the ground, so a distance D shows
/// D / (1.5 × view height) metres per point. Every step that needs the map does nothing while no
/// map is set; non-finite scene values are skipped and logged once. Main thread.
class MapKitCoordinator : public QObject, private FollowCamera::BackEnd
{
    Q_OBJECT

public:
    using FriendInfoFunction = std::function<NavFriendInfo(const QString &userId)>;

    static constexpr double kMinFollowDistanceM = 60;
    static constexpr double kMaxFollowDistanceM = 4000;
    static constexpr double kBuildingsMinZoom = 14.4;
    static constexpr double kBuildingsMaxZoom = 17.9;

    /// `clock` gives the hold's time; `ticker` drives the smoothed own position; `appState` may
    /// be null (always in the foreground). None is owned; all must outlive the coordinator.
    MapKitCoordinator(MapScene &scene, Clock &clock, FrameTicker &ticker, ApplicationState *appState,
        QObject *parent = nullptr);
    ~MapKitCoordinator() override;

    /// The map view (not owned). Clear it before the view goes.
    void setMap(map::SystemMapView *map);
    [[nodiscard]] map::SystemMapView *map() const { return m_map; }
    /// A new map's start: `campusCentre` with 600 m by 600 m around it, not animated.
    void showStartRegion(NavLonLat campusCentre);

    /// One update pass with the appearance and the friend lookup of the hosting view.
    void update(bool dark, FriendInfoFunction friendInfo);

    /// A tap the view did not give to an annotation, at a view point.
    void handleTap(QPointF point);
    /// The view selected an annotation (a tap on an enabled marker).
    void didSelectAnnotation(map::MapAnnotationId id);
    /// A pan, pinch or rotation by the user began.
    void handleUserGesture();
    /// What the view shows changed (during gestures and animations): the own-position view's
    /// rotation, then the region report.
    void visibleRegionDidChange();
    /// A change of what the view shows ended: the region report.
    void regionDidChange();

    // ---- state, for the hosting view and tests ----
    [[nodiscard]] NavMeMKView *meView() const;
    [[nodiscard]] bool meOnMap() const { return m_meOnMap; }
    [[nodiscard]] bool buildingsShown() const { return m_buildingsShown; }
    [[nodiscard]] const std::optional<NavFollow> &follow() const { return m_followCamera.follow(); }
    [[nodiscard]] double cameraHoldUntil() const { return m_followCamera.cameraHoldUntil(); }
    [[nodiscard]] SmoothedPosition &smoothed() const { return m_followCamera.smoothed(); }
    /// Marker annotation ids in scene order.
    [[nodiscard]] QList<map::MapAnnotationId> markerAnnotations() const;

private:
    // ---- the follow camera's back end ----
    [[nodiscard]] bool followHasMap() const override { return m_map; }
    [[nodiscard]] bool followMapInWindow() const override;
    [[nodiscard]] bool followMapAnimating() const override;
    [[nodiscard]] bool followMapLaidOut() const override;
    void followGuidanceEnded() override;
    void followShowMe(NavLonLat at, std::optional<double> heading) override;
    void followHideMe() override { removeMe(); }
    void followMeStale(bool stale) override;
    void followMoveCamera(
        NavLonLat at, double bearing, const NavFollow &follow, bool recenter, bool animated) override;
    void warnOnce(int kind, const char *message) override;

    void ownPositionAndFollow();
    void syncGroups();
    void syncBuildings(bool appearanceChanged);
    void syncUnits();
    void syncRoute();
    void syncMarkers(bool appearanceChanged);
    /// The follow camera's move once the screen measured its chrome or the follow keeps points
    /// in view: the own position at `MapFraming::followPoint`.
    void followInFreeArea(
        NavLonLat at, double bearing, const NavFollow &follow, bool recenter, bool animated);
    void syncCamera();
    void applyBuildingVisibility();
    void applyCameraCommand(const NavCameraCommand &command);
    void placeMe(NavLonLat at);
    void removeMe();
    void updateMeView();
    void reportRegion();
    [[nodiscard]] QColor accent() const;

    MapScene &m_scene;
    map::SystemMapView *m_map = nullptr;
    bool m_dark = false;
    FriendInfoFunction m_friendInfo;
    qint64 m_lastUnits = -1;
    qint64 m_lastRoute = -1;
    qint64 m_lastMarkers = -1;
    qint64 m_lastBuildings = -1;
    std::optional<bool> m_lastDark;
    CameraCommandGate m_cameraCommands;
    QList<map::MapOverlayId> m_unitOverlays;
    QList<map::MapOverlayId> m_routeOverlays;
    QList<map::MapOverlayId> m_buildingOverlays;
    QList<map::MapOverlay> m_buildingLooks; ///< the building overlays while they are off the map
    bool m_buildingsShown = false;
    MarkerAnnotations m_markers;
    QPointer<NavMeMKView> m_meView;
    bool m_meOnMap = false;
    std::optional<double> m_meHeading;
    unsigned m_warned = 0;
    FollowCamera m_followCamera;
};

} // namespace qvn
