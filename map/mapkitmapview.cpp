// SPDX-License-Identifier: MIT
#include "map/mapkitmapview.h"

#include "core/appconfig.h"
#include "map/mapupdatequeue.h"
#include "map/navmapoverlays.h"
#include "platform/map/basemaploader.h"
#include "platform/map/mapview.h"

#include <QPointer>
#include <cmath>

namespace qvn {

// Hosts the map view, the coordinator that draws the scene into it, and the queue that decides
// when the coordinator's update pass runs. View signals for gestures, taps and region changes go
// to the coordinator, while scene and appearance changes go to the queue, which calls back with
// the friend lookup. The base map takes its own path: a coroutine loads it, it is kept here, and
// it is handed to the view again with new colours when the look changes. The first non-empty
// geometry opens the start region; until then region changes are held back.
MapKitMapView::MapKitMapView(
    MapScene &scene, Clock &clock, FrameTicker &ticker, ApplicationState *appState, QQuickItem *parent)
    : QQuickItem(parent)
    , m_scene(scene)
    , m_view(new map::MapView(this))
    , m_coordinator(new MapKitCoordinator(scene, clock, ticker, appState, this))
    , m_updates(new MapUpdateQueue(
          clock,
          [this](MapUpdateQueue::FriendInfoFunction friendInfo) {
              m_coordinator->update(m_dark, std::move(friendInfo));
          },
          this))
{
    m_coordinator->setMap(m_view);
    connect(m_view, &map::MapView::gestureBegan, this, [this](map::MapGesture gesture) {
        // The map's own gestures (double tap, wheel, keys) do not end following.
        if (gesture == map::MapGesture::Pan || gesture == map::MapGesture::Pinch
            || gesture == map::MapGesture::Rotate || gesture == map::MapGesture::Tilt)
            m_coordinator->handleUserGesture();
    });
    connect(m_view, &map::MapView::annotationTapped, m_coordinator, &MapKitCoordinator::didSelectAnnotation);
    connect(
        m_view, &map::MapView::mapTapped, this, [this](QPointF point) { m_coordinator->handleTap(point); });
    // Until the start region is on show the view's region is its default camera's, which is
    // nowhere the user looks: it is not reported.
    connect(m_view, &map::MapView::regionChanging, this, [this] {
        if (m_startShown)
            m_coordinator->visibleRegionDidChange();
    });
    connect(m_view, &map::MapView::regionChanged, this, [this] {
        if (m_startShown)
            m_coordinator->regionDidChange();
    });
    m_updates->watch(m_scene);
    connect(&m_scene, &MapScene::marauderChanged, this, [this] {
        drawBaseMap();
        m_updates->schedule();
    });
    // A scene filled before this item existed sends no change, so the first pass is asked for
    // here.
    m_updates->schedule();
}

MapKitMapView::~MapKitMapView()
{
    // View and coordinator are QObject children, deleted after this body, so the coordinator lets
    // go of the view while both still exist.
    m_coordinator->setMap(nullptr);
}

void MapKitMapView::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    drawBaseMap();
    m_updates->schedule();
    emit darkChanged();
}

void MapKitMapView::setAppModel(AppModel *model, FriendLocationSource *friends)
{
    m_updates->setAppModel(model, friends);
}

void MapKitMapView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    m_view->setSize(newGeometry.size());
    if (!m_startShown && !newGeometry.isEmpty()) {
        // The start region needs the view's size.
        m_startShown = true;
        // `setStartRegion` returns early while `m_startShown` is false, so the flag has to be
        // raised before this call.
        if (m_startRegion)
            setStartRegion(m_startRegion->first, m_startRegion->second);
        else
            m_coordinator->showStartRegion(AppConfig::current().campusCentre);
    }
}

void MapKitMapView::setStartRegion(NavLonLat centre, double zoom)
{
    m_startRegion = std::pair(centre, zoom);
    if (!m_startShown)
        return;
    // Starting from the current camera keeps whatever else it holds; only centre and zoom are
    // replaced.
    map::MapCamera camera = m_view->camera();
    camera.centre = map::MapCoordinate { centre.lat, centre.lon };
    camera.zoom = zoom;
    if (camera.centre.isValid() && std::isfinite(zoom))
        m_view->setCamera(camera.normalized(), false);
}

void MapKitMapView::flush()
{
    m_updates->flush();
}

QUrl MapKitMapView::planetURL(const QUrl &tileBaseURL)
{
    QUrl url = tileBaseURL;
    QString path = url.path();
    // A path of "/tiles/" ends as "/tiles/planet" and a bare "/" as "/planet", without a double
    // slash.
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/planet"));
    return url;
}

map::BaseMapColors MapKitMapView::baseColors(const MapPalette::Base &p)
{
    const auto c = [](const QColor &color) { return NavMapOverlays::mapColor(color); };
    // Filled by position: the order must match the fields of `BaseMapColors`, and a swap of two
    // colours would still compile.
    return { c(p.land), c(p.water), c(p.park), c(p.building), c(p.road), c(p.roadCasing), c(p.majorRoad),
        c(p.label), c(p.labelHalo) };
}

QCoro::Task<> MapKitMapView::loadBaseMap(QUrl descriptorURL, QString cacheDir)
{
    if (!m_loader)
        m_loader = new map::BaseMapLoader(
            cacheDir.isEmpty() ? map::BaseMapLoader::defaultCacheDir() : cacheDir, this);
    // The item can be destroyed while the load is suspended, so no member may be touched after the
    // `co_await` until `self` is checked.
    QPointer<MapKitMapView> self(this);
    std::optional<map::BaseMap> loaded = co_await m_loader->load(descriptorURL);
    if (!self)
        co_return;
    // A failed load stores an empty value, so `hasBaseMap` turns false and an earlier map is
    // dropped.
    m_baseMap = std::move(loaded);
    drawBaseMap();
    emit baseMapChanged();
}

void MapKitMapView::drawBaseMap()
{
    const MapPalette::Base &palette = MapPalette::Base::forLook(m_scene.marauder(), m_dark);
    m_view->setBaseMap(m_baseMap, baseColors(palette));
}

} // namespace qvn

#include "moc_mapkitmapview.cpp"
