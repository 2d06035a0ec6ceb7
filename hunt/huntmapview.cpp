// SPDX-License-Identifier: MIT
#include "hunt/huntmapview.h"

#include "core/async.h"
#include "hunt/beaconhuntscreen.h"
#include "hunt/beaconmanualplacemodel.h"
#include "map/mapkitmapview.h"
#include "map/mappalette.h"
#include "platform/map/basemaploader.h"
#include "platform/map/mapregionfit.h"
#include "platform/map/mapview.h"
#include "ui/apppalette.h"

#include <QPainter>
#include <QQuickWindow>
#include <cmath>
#include <numbers>

namespace qvn {

namespace {

// Keeps a child map view in step with either the hunt's content or a placement's pin and position.
// A change in the source runs a pull method, which hands the data to setContent() or
// setPlacementContent(); these store it, update the annotations already on the map and end in
// frame(). The stored copy lets redrawAll() replay the current mode when the palette changes. The
// base map comes separately from an asynchronous load and is coloured once it is there. The first
// gesture on the map ends automatic framing.
constexpr double kYouDiameter = 18;
constexpr double kYouRing = 3;
constexpr double kSelectedDiameter = 18;
constexpr double kSelectedRing = 3;
constexpr double kMarkerDiameter = 11;
constexpr double kMarkerRing = 1.5;
constexpr double kMarkerZ = 1;
constexpr double kSelectedZ = 2;
constexpr double kYouZ = 3;
constexpr double kPinZ = 4;

map::MapColor mapColor(const QColor &c, double alpha)
{
    return { float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF() * alpha) };
}

/// The light look's tints, for a view without a palette (tests, benches).
QColor fallbackTint(const QString &name)
{
    static const QHash<QString, QColor> tints { { QStringLiteral("textTertiary"), QColor(0x8A, 0x94, 0x9A) },
        { QStringLiteral("amber"), QColor(0xE0, 0x9A, 0x1B) },
        { QStringLiteral("accent"), QColor(0x0A, 0x7C, 0x86) },
        { QStringLiteral("success"), QColor(0x2E, 0x9E, 0x5B) },
        { QStringLiteral("danger"), QColor(0xD6, 0x45, 0x3D) } };
    return tints.value(name, QColor(0x8A, 0x94, 0x9A));
}

map::MapCoordinate pointAt(double lat, double lon, double eastM, double northM)
{
    const auto [pLat, pLon] = huntPointAt(lat, lon, eastM, northM);
    return { pLat, pLon };
}

} // namespace

HuntMapView::HuntMapView(QQuickItem *parent)
    : QQuickItem(parent)
    , m_view(new map::MapView(this))
{
    m_view->setBasePointsOfInterest(false);
    // Nothing in this class turns the automatic camera back on, so the signal is emitted once at
    // most, on the first gesture.
    connect(m_view, &map::MapView::gestureBegan, this, [this] {
        if (!m_automatic)
            return;
        m_automatic = false;
        emit automaticCameraChanged();
    });
    // Taps on "You" or the pin match no entry in the marker table and do nothing.
    connect(m_view, &map::MapView::annotationTapped, this, [this](map::MapAnnotationId id) {
        for (auto it = m_markers.cbegin(); it != m_markers.cend(); ++it) {
            if (it->id != id)
                continue;
            // The key is copied because selecting can bring new content, and placeMarkers() may
            // then change the table under the iterator. For the same reason the handler returns
            // without touching the iterator again.
            const QString key = it.key();
            if (m_hunt)
                m_hunt->selectKey(key);
            emit markerTapped(key);
            return;
        }
    });
    connect(m_view, &map::MapView::mapTapped, this, [this](QPointF, map::MapCoordinate coordinate) {
        if (m_placement)
            m_placement->setPin(coordinate.latitude, coordinate.longitude);
    });
}

HuntMapView::~HuntMapView() = default;

// The old hunt is disconnected first, so that it can no longer push content here. With null,
// pullHunt() does nothing and the last content stays on the map.
void HuntMapView::setHunt(BeaconHuntScreen *hunt)
{
    if (hunt == m_hunt)
        return;
    disconnect(m_huntConnection);
    m_hunt = hunt;
    if (hunt)
        m_huntConnection = connect(hunt, &BeaconHuntScreen::mapChanged, this, &HuntMapView::pullHunt);
    pullHunt();
    emit huntChanged();
}

void HuntMapView::setPlacement(BeaconManualPlaceModel *placement)
{
    if (placement == m_placement)
        return;
    for (const auto &c : std::as_const(m_placementConnections))
        disconnect(c);
    m_placementConnections.clear();
    m_placement = placement;
    if (placement) {
        m_placementConnections = { connect(placement, &BeaconManualPlaceModel::pinChanged, this,
                                       &HuntMapView::pullPlacement),
            connect(placement, &BeaconManualPlaceModel::youChanged, this, &HuntMapView::pullPlacement) };
    }
    pullPlacement();
    emit placementChanged();
}

void HuntMapView::setPalette(AppPalette *palette)
{
    if (palette == m_palette)
        return;
    disconnect(m_paletteConnection);
    m_palette = palette;
    if (palette)
        m_paletteConnection = connect(palette, &AppPalette::paletteChanged, this, &HuntMapView::redrawAll);
    redrawAll();
    emit paletteChanged();
}

QObject *HuntMapView::paletteObject() const
{
    return m_palette;
}

void HuntMapView::setPaletteObject(QObject *palette)
{
    setPalette(qobject_cast<AppPalette *>(palette));
}

void HuntMapView::setTileBaseURL(const QUrl &url)
{
    if (url == m_tileBaseURL)
        return;
    m_tileBaseURL = url;
    loadBaseMap();
    emit tileBaseURLChanged();
}

void HuntMapView::pullHunt()
{
    if (m_hunt)
        setContent(m_hunt->mapContent());
}

// Runs for a changed pin and a changed position alike and passes on the whole state each time. A
// camera in automatic mode gets 200 m of ground, any other mode 120 m.
void HuntMapView::pullPlacement()
{
    if (!m_placement)
        return;
    const auto coordinate = [](std::optional<HuntCoordinate> c) -> std::optional<map::MapCoordinate> {
        if (!c)
            return std::nullopt;
        return map::MapCoordinate { c->lat, c->lon };
    };
    const HuntPlaceCamera start = m_placement->camera();
    const HuntCoordinate centre = m_placement->mapCentre();
    setPlacementContent(coordinate(m_placement->you()), coordinate(m_placement->pin()),
        { centre.lat, centre.lon },
        start.mode == HuntPlaceCamera::Mode::automatic ? HuntMapContent::kEmptySpanM : kPlacementGroundM);
}

// Offsets in the content are metres from its own centre, so they must be turned back into
// coordinates with that same centre, here and in the marker and circle steps.
void HuntMapView::setContent(const HuntMapContent &content)
{
    m_placementMode = false;
    m_content = content;
    const std::optional<map::MapCoordinate> you = content.you
        ? std::optional(
            pointAt(content.centreLat, content.centreLon, content.you->first, content.you->second))
        : std::nullopt;
    setSingle(m_you, you, tint(QStringLiteral("accent")), kYouDiameter, kYouRing, kYouZ);
    placeMarkers();
    placeCircle();
    frame();
}

void HuntMapView::setPlacementContent(std::optional<map::MapCoordinate> you,
    std::optional<map::MapCoordinate> pin, map::MapCoordinate cameraCentre, double groundM)
{
    m_placementMode = true;
    m_placeYou = you;
    m_placePin = pin;
    m_placeCentre = cameraCentre;
    m_placeGroundM = groundM;
    setSingle(m_you, you, tint(QStringLiteral("accent")), kYouDiameter, kYouRing, kYouZ);
    setSingle(m_pin, pin, tint(QStringLiteral("success")), kSelectedDiameter, kSelectedRing, kPinZ);
    frame();
}

// Clearing a marker's look makes placeMarkers() see a difference and redraw it under its old
// annotation. "You" and the pin have no stored look, and setSingle() would only move them in their
// old colour, so they are removed here and added again by the replay.
void HuntMapView::redrawAll()
{
    m_pictures.clear();
    for (Marker &m : m_markers)
        m.look.clear(); // every marker's look is redrawn in the new colours
    if (m_you)
        m_view->removeAnnotation(*std::exchange(m_you, std::nullopt));
    if (m_pin)
        m_view->removeAnnotation(*std::exchange(m_pin, std::nullopt));
    if (m_placementMode)
        setPlacementContent(m_placeYou, m_placePin, m_placeCentre, m_placeGroundM);
    else
        setContent(m_content);
    drawBaseMap();
}

// Compares the content with the table by key: new keys are added, known ones updated, and those
// not seen in this pass removed. If a key occurs twice, the first entry with a valid coordinate
// wins.
void HuntMapView::placeMarkers()
{
    QSet<QString> seen;
    for (const HuntMapMarker &m : std::as_const(m_content.markers)) {
        const map::MapCoordinate at = pointAt(m_content.centreLat, m_content.centreLon, m.eastM, m.northM);
        if (!at.isValid() || seen.contains(m.key))
            continue;
        seen.insert(m.key);
        const QColor color = tint(m.tint);
        const double diameter = m.selected ? kSelectedDiameter : kMarkerDiameter;
        const double ring = m.selected ? kSelectedRing : kMarkerRing;
        // Sums up what the picture depends on, such as "#ffd6453d/0/0.45" for an unselected,
        // dimmed marker. Diameter, ring and z follow from the selected flag, so they need no part
        // of their own. Anything new that alters the picture must be added here, or known markers
        // would keep the old one.
        const QString look
            = QStringLiteral("%1/%2/%3").arg(color.name(QColor::HexArgb)).arg(m.selected).arg(m.opacity);
        auto it = m_markers.find(m.key);
        if (it == m_markers.end()) {
            const map::MapAnnotationId id = m_view->addAnnotation(
                disc(at, color, diameter, ring, m.opacity, m.selected ? kSelectedZ : kMarkerZ));
            m_markers.insert(m.key, { id, at, look });
            continue;
        }
        // The update carries the new coordinate too, so a marker that changes look and place at
        // once needs no separate move. An unchanged marker causes no call to the map view.
        if (it->look != look) {
            m_view->updateAnnotation(
                it->id, disc(at, color, diameter, ring, m.opacity, m.selected ? kSelectedZ : kMarkerZ));
        } else if (it->coordinate.latitude != at.latitude || it->coordinate.longitude != at.longitude) {
            m_view->moveAnnotation(it->id, at);
        }
        it->coordinate = at;
        it->look = look;
    }
    for (auto it = m_markers.begin(); it != m_markers.end();) {
        if (seen.contains(it.key())) {
            ++it;
            continue;
        }
        m_view->removeAnnotation(it->id);
        it = m_markers.erase(it);
    }
}

void HuntMapView::placeCircle()
{
    QList<map::MapOverlay> overlays;
    for (const HuntMapMarker &m : std::as_const(m_content.markers)) {
        // Written as a negated comparison so that NaN is rejected along with zero and negative
        // radii.
        if (!(m.circleM > 0) || !std::isfinite(m.circleM))
            continue;
        const QColor color = tint(m.tint);
        const map::MapCoordinate centre
            = pointAt(m_content.centreLat, m_content.centreLon, m.eastM, m.northM);
        overlays.append(map::MapOverlay::polygon(
            { circle(centre, m.circleM) }, mapColor(color, 0.15), mapColor(color, 0.6), 1));
    }
    // Skips the call when there was no circle and there is none now. If only the new list is
    // empty, the replacement still has to run to take the old circle off.
    if (overlays.isEmpty() && m_circle.isEmpty())
        return;
    m_circle = m_view->replaceOverlays(m_circle, overlays, map::MapOverlayLevel::AboveLabels);
}

std::optional<map::MapOverlayId> HuntMapView::circleOverlay() const
{
    for (map::MapOverlayId id : m_circle) {
        if (id != 0)
            return id;
    }
    return std::nullopt;
}

std::optional<map::MapAnnotationId> HuntMapView::markerAnnotation(const QString &key) const
{
    const auto it = m_markers.constFind(key);
    return it == m_markers.cend() ? std::nullopt : std::optional(it->id);
}

// Brings one optional annotation in line with one optional coordinate: add, move, remove or
// nothing. The caller's id is updated in place and emptied on removal. An existing annotation is
// only moved, so a new colour or size has no effect until it has been removed.
void HuntMapView::setSingle(std::optional<map::MapAnnotationId> &id, std::optional<map::MapCoordinate> at,
    const QColor &color, double diameter, double ring, double z)
{
    if (!at || !at->isValid()) {
        if (id)
            m_view->removeAnnotation(*std::exchange(id, std::nullopt));
        return;
    }
    if (id)
        m_view->moveAnnotation(*id, *at);
    else
        id = m_view->addAnnotation(disc(*at, color, diameter, ring, 1, z));
}

QList<map::MapCoordinate> HuntMapView::circle(map::MapCoordinate centre, double radiusM)
{
    QList<map::MapCoordinate> ring;
    ring.reserve(kCirclePoints);
    for (int i = 0; i < kCirclePoints; ++i) {
        // The angle runs clockwise from north, hence sine for east and cosine for north. Point 0
        // lies due north and point 16, a quarter turn on, due east. The first point is not
        // repeated at the end.
        const double angle = 2 * std::numbers::pi * i / kCirclePoints;
        ring.append(
            pointAt(centre.latitude, centre.longitude, radiusM * std::sin(angle), radiusM * std::cos(angle)));
    }
    return ring;
}

void HuntMapView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The view takes its new size before frame() reads the camera from it. This call also makes up
    // for framing that was skipped while the item had no size.
    m_view->setSize(newGeometry.size());
    frame();
}

void HuntMapView::frame()
{
    if (!m_automatic || width() <= 0 || height() <= 0)
        return;
    map::MapCamera camera = m_view->camera();
    if (m_placementMode) {
        // Only the height counts: the width takes what it shows.
        camera = map::MapRegionFit::region(camera, m_placeCentre, m_placeGroundM, 1e-3);
    } else {
        camera = map::MapRegionFit::region(
            camera, { m_content.centreLat, m_content.centreLon }, m_content.spanNorthM, m_content.spanEastM);
    }
    m_view->setCamera(camera, false);
}

void HuntMapView::loadBaseMap()
{
    if (!m_tileBaseURL.isValid() || m_tileBaseURL.isEmpty())
        return;
    if (!m_loader)
        m_loader = new map::BaseMapLoader(map::BaseMapLoader::defaultCacheDir(), this);
    const QUrl url = MapKitMapView::planetURL(m_tileBaseURL);
    // The coroutine gets its values as parameters, which are copied into its frame; captures would
    // go with the temporary lambda at the first suspension. The view may be destroyed during the
    // wait, so the pointer is checked before any member is used. A result is also dropped if the
    // address has been emptied meanwhile.
    detach(
        [](QPointer<HuntMapView> self, map::BaseMapLoader *loader, QUrl url) -> QCoro::Task<> {
            std::optional<map::BaseMap> loaded = co_await loader->load(url);
            if (!self || self->m_tileBaseURL.isEmpty())
                co_return;
            self->m_baseMap = std::move(loaded);
            self->drawBaseMap();
        }(QPointer(this), m_loader, url),
        "hunt base map");
}

// Called both after a load and after a palette change, whichever comes first; until a map is
// loaded it does nothing. Without a palette both flags are false.
void HuntMapView::drawBaseMap()
{
    if (!m_baseMap)
        return;
    const bool parchment = m_palette && m_palette->parchment();
    const bool dark = m_palette && m_palette->dark();
    m_view->setBaseMap(m_baseMap, MapKitMapView::baseColors(MapPalette::Base::forLook(parchment, dark)));
}

// A name the palette gives no valid colour for falls back to the fixed set, and a name unknown
// there as well becomes its grey.
QColor HuntMapView::tint(const QString &name) const
{
    if (m_palette) {
        const QColor c = m_palette->named(name);
        if (c.isValid())
            return c;
    }
    return fallbackTint(name);
}

// Returns a reference into the cache, which a later insertion may invalidate, so callers should
// copy the image at once, as disc() does.
const QImage &HuntMapView::picture(const QColor &color, double diameter, double ring, double opacity)
{
    // The pixel ratio is part of the key, so a window with another ratio gets its own picture.
    // Outside a window 2 is assumed.
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 2.0;
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(color.name(QColor::HexArgb))
                            .arg(diameter)
                            .arg(ring)
                            .arg(opacity)
                            .arg(dpr);
    auto it = m_pictures.find(key);
    if (it != m_pictures.end())
        return *it;
    // The ring lies outside the disc: a selected marker is 18 + 2 * 3 = 24 points wide, or 48
    // pixels at a ratio of 2.
    const double side = diameter + 2 * ring;
    QImage image(
        QSize(int(std::ceil(side * dpr)), int(std::ceil(side * dpr))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(0, 0, side, side));
    p.setBrush(color);
    p.drawEllipse(QRectF(ring, ring, diameter, diameter));
    // Painting has to end before the image is read by the second painter or stored.
    p.end();
    if (opacity < 1) {
        // Faded as one picture, so the ring does not show through the disc.
        QImage faded(image.size(), QImage::Format_ARGB32_Premultiplied);
        faded.setDevicePixelRatio(dpr);
        faded.fill(Qt::transparent);
        QPainter f(&faded);
        f.setOpacity(opacity);
        f.drawImage(QPointF(0, 0), image);
        f.end();
        image = faded;
    }
    return *m_pictures.insert(key, image);
}

map::MapAnnotation HuntMapView::disc(
    map::MapCoordinate at, const QColor &color, double diameter, double ring, double opacity, double z)
{
    map::MapAnnotation a;
    a.coordinate = at;
    a.image = picture(color, diameter, ring, opacity);
    a.zPriority = z;
    return a;
}

} // namespace qvn

#include "moc_huntmapview.cpp"
