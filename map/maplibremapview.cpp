// SPDX-License-Identifier: MIT
#include "map/maplibremapview.h"

#include "core/appconfig.h"
#include "map/mapupdatequeue.h"
#include "map/navmapoverlays.h"
#include "platform/map/basemaploader.h"
#include "platform/vectormap/vectormapitem.h"

#include <QPointer>
#include <cmath>

namespace qvn {

// Hosts a vector map item inside a Qt Quick item and keeps it in step with a scene. Scene changes
// and a new appearance reach the update queue, whose callback hands the current dark flag and the
// friend details to the coordinator, which draws them into the map. The coordinator gets its map
// before the first pass is scheduled, and the destructor takes it away again. The base map goes
// another way: a coroutine loads it and gives it straight to the view.
MapLibreMapView::MapLibreMapView(
    MapScene &scene, Clock &clock, FrameTicker &ticker, ApplicationState *appState, QQuickItem *parent)
    : QQuickItem(parent)
    , m_scene(scene)
    , m_view(new vectormap::VectorMapItem(this))
    , m_coordinator(new MapLibreCoordinator(scene, clock, ticker, appState, this))
    , m_updates(new MapUpdateQueue(
          clock,
          [this](MapUpdateQueue::FriendInfoFunction friendInfo) {
              m_coordinator->update(m_dark, std::move(friendInfo));
          },
          this))
{
    m_view->setFrameTicker(&ticker);
    m_coordinator->setMap(m_view, m_dark, AppConfig::current().campusCentre);
    connect(
        m_coordinator, &MapLibreCoordinator::styleLoadedChanged, this, &MapLibreMapView::styleLoadedChanged);
    m_updates->watch(m_scene);
    for (auto signal : { &MapScene::floorStackRevisionChanged, &MapScene::marauderChanged })
        connect(&m_scene, signal, m_updates, &MapUpdateQueue::schedule);
    m_updates->schedule();
}

MapLibreMapView::~MapLibreMapView()
{
    // The base class destructors delete the child objects after this body, so the coordinator can
    // let go of the view while both still exist.
    m_coordinator->setMap(nullptr, m_dark, {});
}

void MapLibreMapView::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    // The pass reads m_dark when it runs, so the flag is stored first, and two switches before a
    // pass draw only the last one.
    m_updates->schedule();
    emit darkChanged();
}

bool MapLibreMapView::styleLoaded() const
{
    return m_coordinator->styleLoaded();
}

QVariantMap MapLibreMapView::drawnRevisions() const
{
    return m_coordinator->drawnRevisions();
}

int MapLibreMapView::markerCount() const
{
    return int(m_coordinator->markerAnnotations().size());
}

void MapLibreMapView::setAppModel(AppModel *model, FriendLocationSource *friends)
{
    m_updates->setAppModel(model, friends);
}

void MapLibreMapView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    m_view->setSize(newGeometry.size());
}

void MapLibreMapView::setStartRegion(NavLonLat centre, double zoom)
{
    // A NaN or infinite part leaves the camera where it is.
    if (std::isfinite(centre.lon) && std::isfinite(centre.lat) && std::isfinite(zoom))
        m_view->setCenterCoordinate(NavMapOverlays::coordinate(centre), zoom, false);
}

void MapLibreMapView::flush()
{
    m_updates->flush();
}

QCoro::Task<> MapLibreMapView::loadBaseMap(QUrl descriptorURL, QString cacheDir)
{
    // Made once and kept, so the cache directory of the first call holds for later calls too.
    if (!m_loader)
        m_loader = new map::BaseMapLoader(
            cacheDir.isEmpty() ? map::BaseMapLoader::defaultCacheDir() : cacheDir, this);
    // The item can be deleted while the load is suspended. The guarded pointer is null then, and
    // the coroutine ends without touching a member.
    QPointer<MapLibreMapView> self(this);
    std::optional<map::BaseMap> loaded = co_await m_loader->load(descriptorURL);
    if (!self)
        co_return;
    // A failed load is passed on as an empty value and turns the flag off again. The signal comes
    // last, so its slots read the new state.
    m_hasBaseMap = loaded.has_value();
    m_view->setBaseMap(loaded);
    emit baseMapChanged();
}

} // namespace qvn

#include "moc_maplibremapview.cpp"
