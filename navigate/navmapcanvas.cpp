// SPDX-License-Identifier: MIT
#include "navigate/navmapcanvas.h"

#include "core/async.h"
#include "map/mapkitmapview.h"
#include "map/mapscene.h"
#include "navigate/navigatemodel.h"
#include "navigate/navigatescreen.h"
#include "platform/map/mapview.h"
#include "platform/quickframeticker/quickwindowframeticker.h"

#include <QQuickWindow>

namespace qvn {

NavMapCanvas::NavMapCanvas(QQuickItem *parent)
    : QQuickItem(parent)
{
}

NavMapCanvas::~NavMapCanvas()
{
    // The back end's coordinator holds the ticker; it goes first.
    dropBackEnd();
}

void NavMapCanvas::setScreen(NavigateScreen *screen)
{
    if (m_screen == screen)
        return;
    if (m_screen)
        disconnect(m_screen, nullptr, this, nullptr);
    m_screen = screen;
    if (m_screen) {
        connect(m_screen, &NavigateScreen::darkChanged, this, [this] {
            if (m_system && m_screen)
                m_system->setDark(m_screen->dark());
        });
        connect(m_screen, &QObject::destroyed, this, &NavMapCanvas::dropBackEnd);
    }
    Q_EMIT screenChanged();
    rebuild();
}

QString NavMapCanvas::backEnd() const
{
    return m_system ? QStringLiteral("system") : QString();
}

void NavMapCanvas::flush()
{
    if (m_system)
        m_system->flush();
}

QVariantMap NavMapCanvas::tappableRoom(double top, const QString &featureId) const
{
    if (!m_system || !m_screen || !m_screen->ready())
        return {};
    for (const NavUnitShape &unit : m_screen->model()->scene().units()) {
        if (unit.ghost || unit.typeKey == u"corridor" || unit.polygons.isEmpty() || unit.polygons[0].isEmpty()
            || (!featureId.isEmpty() && unit.id != featureId))
            continue;
        const NavRing &ring = unit.polygons[0][0];
        if (ring.isEmpty())
            continue;
        double lon = 0;
        double lat = 0;
        for (const NavLonLat &p : ring) {
            lon += p.lon;
            lat += p.lat;
        }
        const auto point = m_system->mapView().pointForCoordinate(
            map::MapCoordinate { lat / double(ring.size()), lon / double(ring.size()) });
        if (!point || point->x() < 0 || point->x() >= width() || point->y() < top || point->y() >= height())
            continue;
        return { { QStringLiteral("id"), unit.id }, { QStringLiteral("x"), point->x() },
            { QStringLiteral("y"), point->y() } };
    }
    return {};
}

QVariantMap NavMapCanvas::viewPoint(double lon, double lat) const
{
    if (!m_system)
        return {};
    const auto point = m_system->mapView().pointForCoordinate(map::MapCoordinate { lat, lon });
    if (!point)
        return {};
    return { { QStringLiteral("x"), point->x() }, { QStringLiteral("y"), point->y() } };
}

void NavMapCanvas::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // A back end draws on its window's frames: a new window, a new back end.
        dropBackEnd();
        rebuild();
    }
}

void NavMapCanvas::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_system)
        m_system->setSize(newGeometry.size());
}

void NavMapCanvas::rebuild()
{
    if (m_system || !m_screen || !m_screen->ready() || !window())
        return;
    const NavigateScreen::Services &services = m_screen->services();
    if (!services.clock)
        return;
    // Every map style shows the system map until the vector map exists.
    m_ticker = std::make_unique<QuickWindowFrameTicker>(window());
    m_system = new MapKitMapView(
        m_screen->model()->scene(), *services.clock, *m_ticker, services.applicationState, this);
    m_system->setSize(size());
    m_system->setDark(m_screen->dark());
    m_system->setAppModel(services.app);
    if (services.tileBaseURL.isValid() && !services.tileBaseURL.isEmpty())
        detach(m_system->loadBaseMap(MapKitMapView::planetURL(services.tileBaseURL)), "base map");
    Q_EMIT backEndChanged();
}

void NavMapCanvas::dropBackEnd()
{
    if (!m_system && !m_ticker)
        return;
    const bool had = m_system != nullptr;
    delete m_system;
    m_system = nullptr;
    m_ticker.reset();
    if (had)
        Q_EMIT backEndChanged();
}

} // namespace qvn
