// SPDX-License-Identifier: MIT
#pragma once

#include "map/mapscenestate.h"

#include <QObject>
#include <functional>

namespace qvn {

/// The one observable model through which the navigation model tells a map what to draw and
/// the map reports back. The navigation model owns the scene and is its only writer; the active
/// map back end reads it and writes only `visibleCenter`/`visibleZoom` and calls the callbacks.
///
/// Notifications: every observed field has its own NOTIFY signal. A write of a value equal to
/// the stored one notifies nobody (lists element-wise, optionals by presence and value,
/// colours by 8-bit RGBA value); `units` and `buildingShapes` have no equality, so every write
/// notifies. Revisions pair with groups: `setUnits` and `setBuildingShapes` write the group and
/// then raise its revision by 1; `setBuildingsMode` raises `buildingShapesRevision` only when the
/// mode changes. For routes, markers and the floor stack the writer raises the revision itself
/// after the group's last field, in the same event-loop turn.
///
/// Contract for back ends: connect to every NOTIFY signal the update pass reads and run one
/// coalesced pass per event-loop turn (several notifications, one pass). Redraw a group only when
/// its revision differs from the one drawn last; start with -1 for every group so the first pass
/// draws everything. Apply a camera command once per `id`. While `follow` is set keep the camera
/// on the own position; a new `recenterId` forces one recentre.
///
/// Threads: main thread only, asserted on every write.
class MapScene : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 unitsRevision READ unitsRevision WRITE setUnitsRevision NOTIFY unitsRevisionChanged)
    Q_PROPERTY(qint64 routeRevision READ routeRevision WRITE setRouteRevision NOTIFY routeRevisionChanged)
    Q_PROPERTY(
        qint64 markersRevision READ markersRevision WRITE setMarkersRevision NOTIFY markersRevisionChanged)
    Q_PROPERTY(bool guiding READ guiding WRITE setGuiding NOTIFY guidingChanged)
    Q_PROPERTY(qint64 floorStackRevision READ floorStackRevision WRITE setFloorStackRevision NOTIFY
            floorStackRevisionChanged)
    Q_PROPERTY(qint64 buildingShapesRevision READ buildingShapesRevision NOTIFY buildingShapesRevisionChanged)
    Q_PROPERTY(bool marauder READ marauder WRITE setMarauder NOTIFY marauderChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

public:
    /// A scene whose visible region starts at the configured campus centre
    /// (`AppConfig::current().campusCentre`), zoom 17.
    explicit MapScene(QObject *parent = nullptr);
    /// A scene whose visible region starts at `campusCentre`, zoom 17.
    explicit MapScene(NavLonLat campusCentre, QObject *parent = nullptr);

    [[nodiscard]] const MapSceneState &state() const { return m; }
    /// Writes every field of `state` through the notification rules above (units and building
    /// shapes notify, revisions are taken as given, not raised). For snapshots and fixtures.
    void applyState(const MapSceneState &state);

    // ---- observed fields ----
    [[nodiscard]] const QList<NavUnitShape> &units() const { return m.units; }
    [[nodiscard]] qint64 unitsRevision() const { return m.unitsRevision; }
    void setUnitsRevision(qint64 revision);
    [[nodiscard]] const QList<NavLine> &routeLines() const { return m.routeLines; }
    void setRouteLines(const QList<NavLine> &lines);
    [[nodiscard]] const QList<NavLine> &routeDimmedLines() const { return m.routeDimmedLines; }
    void setRouteDimmedLines(const QList<NavLine> &lines);
    [[nodiscard]] qint64 routeRevision() const { return m.routeRevision; }
    void setRouteRevision(qint64 revision);
    [[nodiscard]] const QList<NavMarker> &markers() const { return m.markers; }
    void setMarkers(const QList<NavMarker> &markers);
    [[nodiscard]] qint64 markersRevision() const { return m.markersRevision; }
    void setMarkersRevision(qint64 revision);
    [[nodiscard]] const std::optional<NavMe> &me() const { return m.me; }
    void setMe(const std::optional<NavMe> &me);
    [[nodiscard]] bool guiding() const { return m.guiding; }
    void setGuiding(bool guiding);
    [[nodiscard]] const std::optional<NavFollow> &follow() const { return m.follow; }
    void setFollow(const std::optional<NavFollow> &follow);
    [[nodiscard]] const std::optional<NavCameraCommand> &camera() const { return m.camera; }
    void setCamera(const std::optional<NavCameraCommand> &camera);
    [[nodiscard]] const QList<NavFloorSlab> &floorStack() const { return m.floorStack; }
    void setFloorStack(const QList<NavFloorSlab> &slabs);
    [[nodiscard]] const NavRing &floorStackFootprint() const { return m.floorStackFootprint; }
    void setFloorStackFootprint(const NavRing &ring);
    [[nodiscard]] const QColor &floorStackSlabColor() const { return m.floorStackSlabColor; }
    void setFloorStackSlabColor(const QColor &color);
    [[nodiscard]] const QColor &floorStackGlowColor() const { return m.floorStackGlowColor; }
    void setFloorStackGlowColor(const QColor &color);
    [[nodiscard]] double floorStackBottomInset() const { return m.floorStackBottomInset; }
    void setFloorStackBottomInset(double points);
    [[nodiscard]] const QList<NavPolygon> &floorStackTarget() const { return m.floorStackTarget; }
    void setFloorStackTarget(const QList<NavPolygon> &polygons);
    [[nodiscard]] qint64 floorStackRevision() const { return m.floorStackRevision; }
    void setFloorStackRevision(qint64 revision);
    [[nodiscard]] const QList<NavBuildingShape> &buildingShapes() const { return m.buildingShapes; }
    [[nodiscard]] qint64 buildingShapesRevision() const { return m.buildingShapesRevision; }
    [[nodiscard]] NavBuildingsMode buildingsMode() const { return m.buildingsMode; }
    [[nodiscard]] bool marauder() const { return m.marauder; }
    void setMarauder(bool marauder);
    [[nodiscard]] bool dark() const { return m.dark; }
    void setDark(bool dark);
    /// What the screen's chrome covers of the map; the back ends frame cameras inside the rest.
    /// Read when a camera is set, so a change moves nothing by itself.
    [[nodiscard]] const NavEdgeInsets &edgeInsets() const { return m.edgeInsets; }
    void setEdgeInsets(const NavEdgeInsets &insets);

    // ---- mutators ----
    /// Writes `units` (always notifies), then raises `unitsRevision` by 1.
    void setUnits(const QList<NavUnitShape> &units);
    /// Writes `buildingShapes` (always notifies), then raises `buildingShapesRevision` by 1.
    void setBuildingShapes(const QList<NavBuildingShape> &shapes);
    /// Nothing for the current mode; otherwise writes it and raises `buildingShapesRevision` by 1.
    void setBuildingsMode(NavBuildingsMode mode);
    /// Stores `me` when it differs (two absent values are equal); otherwise does nothing.
    void updateMe(const std::optional<NavMe> &me);
    /// Ends following, unless guidance runs (guidance keeps its follow camera).
    void stopFollowing();
    /// `stopFollowing`, then (for a non-empty list) a new animated camera command at zoom 17
    /// centred on the points' bounding box with `fit` = its south-west and north-east corners.
    void fitCamera(const QList<NavLonLat> &points);

    // ---- the visible region (written by the back end; not observed) ----
    [[nodiscard]] NavLonLat visibleCenter() const { return m.visibleCenter; }
    [[nodiscard]] double visibleZoom() const { return m.visibleZoom; }
    void setVisibleRegion(NavLonLat center, double zoom);

    // ---- callbacks, installed by the owner, called by the back end on the main thread ----
    std::function<void(const QString &unitId)> onTapUnit;
    std::function<void(const QString &markerId)> onTapMarker;
    std::function<void()> onTapEmpty;
    /// First for a map tap that hit no marker; true consumes the tap.
    std::function<bool(NavLonLat)> onTapPoint;
    std::function<void(NavLonLat center, double zoom, double pitchDegrees)> onRegionChange;
    std::function<void(const QString &levelId)> onTapFloor;
    std::function<void()> onUserPan;

Q_SIGNALS:
    void unitsChanged();
    void unitsRevisionChanged();
    void routeLinesChanged();
    void routeDimmedLinesChanged();
    void routeRevisionChanged();
    void markersChanged();
    void markersRevisionChanged();
    void meChanged();
    void guidingChanged();
    void followChanged();
    void cameraChanged();
    void floorStackChanged();
    void floorStackFootprintChanged();
    void floorStackSlabColorChanged();
    void floorStackGlowColorChanged();
    void floorStackBottomInsetChanged();
    void floorStackTargetChanged();
    void floorStackRevisionChanged();
    void buildingShapesChanged();
    void buildingShapesRevisionChanged();
    void buildingsModeChanged();
    void marauderChanged();
    void darkChanged();
    void edgeInsetsChanged();

private:
    void assertMainThread() const;
    void setBuildingShapesRevision(qint64 revision);

    MapSceneState m;
};

} // namespace qvn
