// SPDX-License-Identifier: MIT
#pragma once

#include "map/mapkitcoordinator.h"
#include "map/mappalette.h"
#include "platform/map/basemap.h"
#include "platform/map/basemapstyle.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QUrl>
#include <optional>

namespace qvn {

class AppModel;
class FriendLocationSource;
class MapUpdateQueue;

namespace map {
class BaseMapLoader;
class MapView;
} // namespace map

/// The system map: a map view filling this item, mirrored from a `MapScene` by a
/// `MapKitCoordinator`, over the offline base map. Update passes run once per event-loop turn
/// after any change the pass reads (own position, follow, guidance, the four revisions, the
/// camera command, the parchment flag, the appearance). Friend details come from the app model
/// (when set) and its friend locations, read on `clock`.
///
/// Base map: `loadBaseMap` fetches it through `BaseMapLoader` (the app passes
/// `AppConfig::tileBaseURL` + "/planet") and draws it in `MapPalette::Base` for the look on show;
/// without one (404, 5xx, malformed, oversized, unreachable) the campus is drawn on a plain
/// background. Main thread; scene, clock, ticker and application state must outlive the item.
class MapKitMapView : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool hasBaseMap READ hasBaseMap NOTIFY baseMapChanged)

public:
    MapKitMapView(MapScene &scene, Clock &clock, FrameTicker &ticker, ApplicationState *appState,
        QQuickItem *parent = nullptr);
    ~MapKitMapView() override;

    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);
    /// Friend markers' names, avatars, poses and live state: the names and avatars from
    /// `model` (none: "Friend"), the poses and live state from `friends` (null: the model's).
    void setAppModel(AppModel *model, FriendLocationSource *friends = nullptr);

    /// Loads the base map behind `descriptorURL` into the view; caches under `cacheDir` (empty:
    /// the loader's default). Ends when the map is drawn or known to be missing.
    QCoro::Task<> loadBaseMap(QUrl descriptorURL, QString cacheDir = {});
    /// The base map's URL for a tile base URL: "<base>/planet".
    [[nodiscard]] static QUrl planetURL(const QUrl &tileBaseURL);
    [[nodiscard]] bool hasBaseMap() const { return m_baseMap.has_value(); }
    /// The base palette as the view's colours.
    [[nodiscard]] static map::BaseMapColors baseColors(const MapPalette::Base &palette);

    [[nodiscard]] map::MapView &mapView() const { return *m_view; }
    [[nodiscard]] MapKitCoordinator &coordinator() const { return *m_coordinator; }
    /// Runs a pending update pass now (tests, screenshots).
    void flush();
    /// Opens at `centre` and web zoom `zoom` instead of the campus start region (a map that
    /// replaces another starts where that one was); once shown, moves there at once.
    void setStartRegion(NavLonLat centre, double zoom);

Q_SIGNALS:
    void darkChanged();
    void baseMapChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void drawBaseMap();

    MapScene &m_scene;
    map::MapView *m_view = nullptr;
    MapKitCoordinator *m_coordinator = nullptr;
    map::BaseMapLoader *m_loader = nullptr;
    MapUpdateQueue *m_updates = nullptr;
    std::optional<map::BaseMap> m_baseMap;
    bool m_dark = false;
    bool m_startShown = false;
    std::optional<std::pair<NavLonLat, double>> m_startRegion;
};

} // namespace qvn
