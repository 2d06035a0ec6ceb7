// SPDX-License-Identifier: MIT
#include "navigate/navmapcanvas.h"

#include "core/appmodel.h"
#include "core/appsettings.h"
#include "map/mapscene.h"
#include "map/navmapbackend.h"
#include "navigate/navigatemodel.h"
#include "navigate/navigatescreen.h"
#include "platform/quickframeticker/quickwindowframeticker.h"

#include <QQuickWindow>

namespace qvn {

// Hosts one map back end inside a QQuickItem and replaces it whenever something it was built from
// changes. A new screen, a new window or a new map style each goes through dropBackEnd and then
// rebuild, which builds only when no back end is present and the screen, window and clock are all
// available. The ticker and back end are created and destroyed together, because the back end is
// given a raw pointer to the ticker. The query methods read the back end's projection or the
// model's scene and return an empty map when these are not there.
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
    // The settings object is a different sender, so disconnecting from the screen does not end
    // this connection; its handle is kept for that purpose.
    disconnect(m_styleConnection);
    dropBackEnd();
    m_screen = screen;
    if (m_screen) {
        connect(m_screen, &NavigateScreen::darkChanged, this, [this] {
            if (m_backEnd && m_screen)
                m_backEnd->setDark(m_screen->dark());
        });
        connect(m_screen, &QObject::destroyed, this, &NavMapCanvas::dropBackEnd);
        if (AppModel *app = m_screen->services().app)
            m_styleConnection = connect(
                &app->settings(), &AppSettings::mapStyleChanged, this, &NavMapCanvas::onMapStyleChanged);
    }
    Q_EMIT screenChanged();
    rebuild();
}

QQuickItem *NavMapCanvas::backEndItem() const
{
    return m_backEnd ? m_backEnd->item() : nullptr;
}

void NavMapCanvas::flush()
{
    if (m_backEnd)
        m_backEnd->flush();
}

QVariantMap NavMapCanvas::tappableRoom(double top, const QString &featureId, double right) const
{
    if (!m_backEnd || !m_screen || !m_screen->ready())
        return {};
    // Returns the first unit in scene order that passes every test, so a room that is off the view
    // is skipped and the search goes on.
    for (const NavUnitShape &unit : m_screen->model()->scene().units()) {
        if (unit.ghost || unit.typeKey == u"corridor" || unit.polygons.isEmpty() || unit.polygons[0].isEmpty()
            || (!featureId.isEmpty() && unit.id != featureId))
            continue;
        const NavRing &ring = unit.polygons[0][0];
        if (ring.isEmpty())
            continue;
        // Averages the vertices of the first polygon's first ring: longitudes 1, 1, 3, 3 and
        // latitudes 0, 2, 2, 0 give the point (2, 1).
        double lon = 0;
        double lat = 0;
        for (const NavLonLat &p : ring) {
            lon += p.lon;
            lat += p.lat;
        }
        const auto point
            = m_backEnd->pointFor(NavLonLat { lon / double(ring.size()), lat / double(ring.size()) });
        // With a width of 400, a `right` of 340 limits x to below 340, while 500 or 0 both give
        // 400.
        const double rightEdge = right > 0 ? std::min(right, width()) : width();
        if (!point || point->x() < 0 || point->x() >= rightEdge || point->y() < top || point->y() >= height())
            continue;
        return { { QStringLiteral("id"), unit.id }, { QStringLiteral("x"), point->x() },
            { QStringLiteral("y"), point->y() } };
    }
    return {};
}

QVariantMap NavMapCanvas::viewPoint(double lon, double lat) const
{
    if (!m_backEnd)
        return {};
    const auto point = m_backEnd->pointFor(NavLonLat { lon, lat });
    if (!point)
        return {};
    return { { QStringLiteral("x"), point->x() }, { QStringLiteral("y"), point->y() } };
}

// Needs a ready screen but no back end, so the counters can also be read while no map is shown.
QVariantMap NavMapCanvas::sceneRevisions() const
{
    if (!m_screen || !m_screen->ready())
        return {};
    const MapScene &scene = m_screen->model()->scene();
    return { { QStringLiteral("units"), scene.unitsRevision() },
        { QStringLiteral("route"), scene.routeRevision() },
        { QStringLiteral("markers"), scene.markersRevision() },
        { QStringLiteral("floorStack"), scene.floorStackRevision() },
        { QStringLiteral("buildings"), scene.buildingShapesRevision() } };
}

void NavMapCanvas::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // A back end draws on its window's frames: a new window, a new back end.
        dropBackEnd();
        // When the item leaves its window, window() is null and rebuild returns without making
        // anything.
        rebuild();
    }
}

void NavMapCanvas::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_backEnd)
        m_backEnd->item()->setSize(newGeometry.size());
}

void NavMapCanvas::onMapStyleChanged()
{
    // The other back end starts empty and draws the scene as it stands.
    const bool shown = m_backEnd != nullptr;
    dropBackEnd();
    // Stays false when no map was on show, so rebuild then does not call showRegion on the new
    // back end.
    m_replacing = shown;
    rebuild();
}

// May be called at any time: with a back end present or a precondition unmet, it returns and
// changes nothing.
void NavMapCanvas::rebuild()
{
    if (m_backEnd || !m_screen || !m_screen->ready() || !window())
        return;
    const NavigateScreen::Services &services = m_screen->services();
    if (!services.clock)
        return;
    const AppSettings::MapStyle style
        = services.app ? services.app->settings().mapStyle() : AppSettings::MapStyle::apple;
    m_ticker = std::make_unique<QuickWindowFrameTicker>(window());
    NavMapBackEndInputs inputs;
    inputs.scene = &m_screen->model()->scene();
    inputs.clock = services.clock;
    inputs.ticker = m_ticker.get();
    inputs.applicationState = services.applicationState;
    inputs.app = services.app;
    inputs.friends = services.friends;
    inputs.tileBaseURL = services.tileBaseURL;
    QString kind;
    m_backEnd = makeNavMapBackEnd(style, inputs, this, &kind);
    if (!m_backEnd) {
        // Without a back end nothing uses the ticker, so neither member stays set.
        m_ticker.reset();
        return;
    }
    if (m_replacing) {
        // The new map opens where the one it replaces was looking.
        const MapScene &scene = m_screen->model()->scene();
        m_backEnd->showRegion(scene.visibleCenter(), scene.visibleZoom());
    }
    m_replacing = false;
    // Size and darkness are handed over once here, since geometryChange and darkChanged report
    // only later changes.
    m_backEnd->item()->setSize(size());
    m_backEnd->setDark(m_screen->dark());
    m_kind = kind;
    // Sent last, so that handlers reading backEnd and backEndItem already get the new values.
    Q_EMIT backEndChanged();
}

void NavMapCanvas::dropBackEnd()
{
    if (!m_backEnd && !m_ticker)
        return;
    const bool had = m_backEnd != nullptr;
    m_backEnd.reset();
    m_ticker.reset();
    m_kind.clear();
    // Sent only if a back end was really there, and after m_kind is cleared, so handlers read an
    // empty kind and a null item.
    if (had)
        Q_EMIT backEndChanged();
}

} // namespace qvn

#include "moc_navmapcanvas.cpp"
