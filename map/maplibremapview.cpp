// SPDX-License-Identifier: MIT
#include "map/maplibremapview.h"

#include "core/appconfig.h"
#include "core/appmodel.h"
#include "core/friendlocationsource.h"
#include "map/navfrienddetails.h"
#include "map/navmapoverlays.h"
#include "platform/clock/clock.h"
#include "platform/map/basemaploader.h"
#include "platform/vectormap/vectormapitem.h"

#include <QDateTime>
#include <QTimer>
#include <cmath>

namespace qvn {

MapLibreMapView::MapLibreMapView(
    MapScene &scene, Clock &clock, FrameTicker &ticker, ApplicationState *appState, QQuickItem *parent)
    : QQuickItem(parent)
    , m_scene(scene)
    , m_clock(clock)
    , m_view(new vectormap::VectorMapItem(this))
    , m_coordinator(new MapLibreCoordinator(scene, clock, ticker, appState, this))
{
    m_view->setFrameTicker(&ticker);
    m_coordinator->setMap(m_view, m_dark, AppConfig::current().campusCentre);
    connect(
        m_coordinator, &MapLibreCoordinator::styleLoadedChanged, this, &MapLibreMapView::styleLoadedChanged);
    for (auto signal : { &MapScene::meChanged, &MapScene::followChanged, &MapScene::guidingChanged,
             &MapScene::unitsRevisionChanged, &MapScene::routeRevisionChanged,
             &MapScene::markersRevisionChanged, &MapScene::buildingShapesRevisionChanged,
             &MapScene::floorStackRevisionChanged, &MapScene::cameraChanged, &MapScene::marauderChanged })
        connect(&m_scene, signal, this, &MapLibreMapView::scheduleUpdate);
    scheduleUpdate();
}

MapLibreMapView::~MapLibreMapView()
{
    m_coordinator->setMap(nullptr, m_dark, {});
}

void MapLibreMapView::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    scheduleUpdate();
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

void MapLibreMapView::setAppModel(AppModel *model)
{
    m_appModel = model;
}

void MapLibreMapView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    m_view->setSize(newGeometry.size());
}

void MapLibreMapView::setStartRegion(NavLonLat centre, double zoom)
{
    if (std::isfinite(centre.lon) && std::isfinite(centre.lat) && std::isfinite(zoom))
        m_view->setCenterCoordinate(NavMapOverlays::coordinate(centre), zoom, false);
}

void MapLibreMapView::scheduleUpdate()
{
    if (m_updateQueued)
        return;
    m_updateQueued = true;
    QTimer::singleShot(0, this, &MapLibreMapView::runUpdate);
}

void MapLibreMapView::flush()
{
    if (m_updateQueued)
        runUpdate();
}

void MapLibreMapView::runUpdate()
{
    if (!m_updateQueued)
        return;
    m_updateQueued = false;
    QPointer<MapLibreMapView> self(this);
    m_coordinator->update(m_dark, [self](const QString &userId) {
        return self ? self->friendInfo(userId) : NavFriendDetails::unknown();
    });
}

NavFriendInfo MapLibreMapView::friendInfo(const QString &userId) const
{
    if (!m_appModel)
        return NavFriendDetails::unknown();
    const QHash<QString, FriendLocation> fixes = m_appModel->friendLocations().friendLocations();
    const auto fix = fixes.constFind(userId);
    return NavFriendDetails::details(m_appModel->user(userId),
        fix == fixes.constEnd() ? std::nullopt : std::optional(*fix),
        QDateTime::fromMSecsSinceEpoch(qint64(m_clock.now() * 1000), Qt::UTC));
}

QCoro::Task<> MapLibreMapView::loadBaseMap(QUrl descriptorURL, QString cacheDir)
{
    if (!m_loader)
        m_loader = new map::BaseMapLoader(
            cacheDir.isEmpty() ? map::BaseMapLoader::defaultCacheDir() : cacheDir, this);
    QPointer<MapLibreMapView> self(this);
    std::optional<map::BaseMap> loaded = co_await m_loader->load(descriptorURL);
    if (!self)
        co_return;
    m_hasBaseMap = loaded.has_value();
    m_view->setBaseMap(loaded);
    emit baseMapChanged();
}

} // namespace qvn
