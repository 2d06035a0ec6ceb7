// SPDX-License-Identifier: MIT
#pragma once

#include "map/cameracommandgate.h"
#include "map/followcamera.h"
#include "map/maplibrefloorstack.h"
#include "map/maplibresources.h"
#include "map/mapscene.h"
#include "map/markerannotations.h"
#include "map/navfriendinfo.h"
#include "map/navmarker.h"
#include "map/styledocument.h"
#include "platform/map/mapannotation.h"
#include "platform/vectormap/vectormapdelegate.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QUuid>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace qvn {

class ApplicationState;
class Clock;
class FrameTicker;
class SmoothedPosition;
class WalkMeView;

namespace vectormap {
class VectorMapView;
}

/// The vector map back end's coordinator: mirrors a `MapScene` into a `VectorMapView` (the
/// style's campus sources, as feature values, layer switches and annotations) and turns the view's taps,
/// gestures and region changes into the scene's callbacks. It is the view's delegate.
///
/// - Style: one document per look (light, dark, parchment, parchmentNight, from the scene's
///   parchment flag and the appearance). A change of look reloads the style; until the view
///   reports the load no source is written, and the load writes every source again.
/// - Update pass (`update`): own position and follow camera, then, with the style loaded, the
///   sources "units", "route"/"route-dim", "buildings" (with the buildings mode's layer switches)
///   and the floor stack, each only when its revision differs from the one written last (all
///   start at -1); then the markers (also rebuilt on a change of appearance; moved in place when
///   ids, kinds and titles are unchanged) and a camera command once per id.
/// - Pitch rule (while the floor stack is down): "units-3d" shows above 12°, "units-fill" at 12°
///   and below; run after a style load and after every ended region change.
/// - Taps: `onTapPoint`, then the floor stack while it is up, then the front-most feature of
///   "units-fill"/"units-3d" with a text "id" that is neither a ghost (Boolean true or a non-zero
///   number) nor a corridor, else `onTapEmpty`.
/// - Own position: a `WalkMeView` in brand mode kept on the own position, glided by
///   `SmoothedPosition`; half transparent for a stale fix; pulses only without guidance; its cone
///   turned by the heading less the map's direction.
/// - Follow camera (`FollowCamera`: the recentre's 0.5 s hold on `clock`, the 5 mm / 0.05° skip,
///   no step while the view animates, a gesture ends it): the own position under the camera
///   below a top content inset of `topInsetFraction` of the view height, turned to the follow
///   bearing; a recentre moves, animated, to the follow zoom.
///
/// Every step that needs the view does nothing while none is set; non-finite scene values are
/// skipped and logged once. Main thread.
class MapLibreCoordinator : public QObject, public vectormap::VectorMapDelegate, private FollowCamera::BackEnd
{
    Q_OBJECT

public:
    using FriendInfoFunction = std::function<NavFriendInfo(const QString &userId)>;
    /// The style file of a look; by default `StyleDocument::url`.
    using StyleUrlFunction = std::function<QUrl(StyleDocument::Variant)>;

    static constexpr double kStartZoom = 16.6;
    static constexpr double kMinZoom = 12;
    static constexpr double kMaxZoom = 21;
    /// Above this pitch (degrees) rooms stand up as blocks.
    static constexpr double kExtrudePitch = 12;

    /// `clock` gives the hold's time; `ticker` drives the smoothed own position; `appState` may
    /// be null (always in the foreground). None is owned; all must outlive the coordinator.
    MapLibreCoordinator(MapScene &scene, Clock &clock, FrameTicker &ticker, ApplicationState *appState,
        QObject *parent = nullptr);
    ~MapLibreCoordinator() override;

    void setStyleUrlFunction(StyleUrlFunction function) { m_styleUrl = std::move(function); }

    /// Takes `map` (not owned) as its view and makes it ready: this coordinator as delegate, the
    /// style of the look for `dark` and the scene's parchment flag, zoom 12–21, the camera on
    /// `campusCentre` at zoom 16.6. Null detaches from the view it had. Clear it before the view goes.
    void setMap(vectormap::VectorMapView *map, bool dark, NavLonLat campusCentre);
    [[nodiscard]] vectormap::VectorMapView *map() const { return m_map; }

    /// One update pass with the appearance and the friend lookup of the hosting view.
    void update(bool dark, FriendInfoFunction friendInfo);

    // ---- the view's delegate ----
    void didFinishLoadingStyle() override;
    void regionWillChange(std::uint32_t reasons, bool animated) override;
    void regionIsChanging() override;
    void regionDidChange(bool animated) override;
    void didTap(QPointF point) override;
    void didSelectAnnotation(map::MapAnnotationId id) override;

    // ---- state, for the hosting view and tests ----
    [[nodiscard]] StyleDocument::Variant variant() const { return m_variant; }
    [[nodiscard]] bool styleLoaded() const { return m_styleLoaded; }
    /// The scene revisions written into the style (units, route, buildings) and drawn as
    /// annotations (markers) last; -1 for none since the style loaded.
    [[nodiscard]] QVariantMap drawnRevisions() const;
    [[nodiscard]] WalkMeView *meView() const;
    [[nodiscard]] bool meOnMap() const { return m_meOnMap; }
    [[nodiscard]] const std::optional<NavFollow> &follow() const { return m_followCamera.follow(); }
    [[nodiscard]] double cameraHoldUntil() const { return m_followCamera.cameraHoldUntil(); }
    [[nodiscard]] SmoothedPosition &smoothed() const { return m_followCamera.smoothed(); }
    [[nodiscard]] MapLibreFloorStack &floorStack() { return m_floorStack; }
    /// Marker annotation ids in scene order.
    [[nodiscard]] QList<map::MapAnnotationId> markerAnnotations() const;

Q_SIGNALS:
    /// The style finished loading and everything was drawn into it, or a new style was asked for.
    void styleLoadedChanged();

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

    void loadStyle();
    void ownPositionAndFollow();
    void syncGroups();
    void syncSources();
    void writeSource(const QString &id, MapLibreSources::Features features);
    void applyBuildingsMode();
    void applyPitchRule();
    void syncMarkers(bool rebuild);
    void syncCamera();
    void applyCameraCommand(const NavCameraCommand &command);
    void placeMe(NavLonLat at);
    void removeMe();
    void prepareMeView();
    void setMePulsing(bool pulsing);
    void updateHeading();
    void handleUserGesture();
    [[nodiscard]] QColor accent() const;

    MapScene &m_scene;
    vectormap::VectorMapView *m_map = nullptr;
    StyleDocument::Variant m_variant = StyleDocument::Variant::light;
    bool m_dark = false;
    bool m_styleLoaded = false;
    FriendInfoFunction m_friendInfo;
    qint64 m_lastUnits = -1;
    qint64 m_lastRoute = -1;
    qint64 m_lastMarkers = -1;
    qint64 m_lastBuildings = -1;
    CameraCommandGate m_cameraCommands;
    std::optional<bool> m_markerDark;
    MapLibreFloorStack m_floorStack;
    MarkerAnnotations m_markers;
    QPointer<WalkMeView> m_meView;
    bool m_meOnMap = false;
    std::optional<double> m_meHeading;
    bool m_guidingNow = false;
    StyleUrlFunction m_styleUrl;
    unsigned m_warned = 0;
    FollowCamera m_followCamera;
};

} // namespace qvn
