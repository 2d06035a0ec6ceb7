// SPDX-License-Identifier: MIT
#pragma once

#include "map/maplibrecoordinator.h"
#include "platform/map/basemap.h"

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
}

namespace vectormap {
class VectorMapItem;
}

/// The vector map: a vector map view filling this item, mirrored from a `MapScene` by a
/// `MapLibreCoordinator`, with the style document of the look on show over the offline base map
/// (the style's "omt" source). It opens on the campus centre at zoom 16.6. Update passes run
/// once per event-loop turn after any change the pass reads (own position, follow, guidance, the
/// five revisions, the camera command, the parchment flag, the appearance). Friend details come
/// from the app model (when set) and its friend locations, read on `clock`.
///
/// Base map: `loadBaseMap` fetches it through `BaseMapLoader` (the app passes
/// `AppConfig::tileBaseURL` + "/planet"); without one the campus layers stand on the style's
/// background. Main thread; scene, clock, ticker and application state must outlive the item.
class MapLibreMapView : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool hasBaseMap READ hasBaseMap NOTIFY baseMapChanged)
    Q_PROPERTY(bool styleLoaded READ styleLoaded NOTIFY styleLoadedChanged)

public:
    MapLibreMapView(MapScene &scene, Clock &clock, FrameTicker &ticker, ApplicationState *appState,
        QQuickItem *parent = nullptr);
    ~MapLibreMapView() override;

    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);
    /// Friend markers' names, avatars, poses and live state: the names and avatars from
    /// `model` (none: "Friend"), the poses and live state from `friends` (null: the model's).
    void setAppModel(AppModel *model, FriendLocationSource *friends = nullptr);

    /// Loads the base map behind `descriptorURL` into the view; caches under `cacheDir` (empty:
    /// the loader's default). Ends when the map is drawn or known to be missing.
    QCoro::Task<> loadBaseMap(QUrl descriptorURL, QString cacheDir = {});
    [[nodiscard]] bool hasBaseMap() const { return m_hasBaseMap; }
    /// The view has loaded the style of the look on show and the scene is drawn into it.
    [[nodiscard]] bool styleLoaded() const;
    /// Scene markers on the map now (tests, screenshots).
    Q_INVOKABLE int markerCount() const;
    /// `MapLibreCoordinator::drawnRevisions` (tests tell with it what a new map drew at once).
    Q_INVOKABLE QVariantMap drawnRevisions() const;

    [[nodiscard]] vectormap::VectorMapItem &mapView() const { return *m_view; }
    [[nodiscard]] MapLibreCoordinator &coordinator() const { return *m_coordinator; }
    /// Runs a pending update pass now (tests, screenshots).
    void flush();
    /// Shows `centre` at web zoom `zoom` at once, instead of the campus start (a map that
    /// replaces another starts where that one was).
    void setStartRegion(NavLonLat centre, double zoom);

Q_SIGNALS:
    void darkChanged();
    void baseMapChanged();
    void styleLoadedChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    MapScene &m_scene;
    vectormap::VectorMapItem *m_view = nullptr;
    MapLibreCoordinator *m_coordinator = nullptr;
    map::BaseMapLoader *m_loader = nullptr;
    MapUpdateQueue *m_updates = nullptr;
    bool m_hasBaseMap = false;
    bool m_dark = false;
};

} // namespace qvn
