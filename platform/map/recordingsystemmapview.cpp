// SPDX-License-Identifier: MIT
#include "platform/map/recordingsystemmapview.h"

#include "platform/map/mapregionfit.h"

namespace qvn::map {

namespace {

// Behaves as a map view held in memory, with nothing drawn: each changing call of the interface
// appends a line to the call list and is applied to plain state. The content object hands out ids
// and keeps the annotations, a second map keeps overlays with their level so they can be listed
// again, and one camera answers reads, hit tests and conversions. Animated changes land at once;
// the flag survives only in the recorded text.
QString levelName(MapOverlayLevel level)
{
    switch (level) {
    case MapOverlayLevel::Base:
        return QStringLiteral("Base");
    case MapOverlayLevel::AboveRoads:
        return QStringLiteral("AboveRoads");
    case MapOverlayLevel::AboveLabels:
        break;
    }
    return QStringLiteral("AboveLabels");
}

QString animation(bool animated)
{
    return animated ? QStringLiteral(" animated") : QString();
}

} // namespace

RecordingSystemMapView::RecordingSystemMapView()
{
    // setCamera carries the size over from the current camera, so a usable size has to be there
    // from the start.
    m_camera.viewSize = { 390, 844 };
}

QList<MapOverlayId> RecordingSystemMapView::addOverlays(
    const QList<MapOverlay> &overlays, MapOverlayLevel level)
{
    // The number is how many overlays were asked for, unusable ones included.
    calls << QStringLiteral("addOverlays %1 %2").arg(levelName(level)).arg(overlays.size());
    QList<MapOverlayId> ids;
    for (const MapOverlay &overlay : overlays) {
        const MapOverlayId id = m_content.addOverlay(overlay, level);
        // Id 0 marks an overlay that was not taken. It is not stored, yet it stays in the returned
        // list so that ids and overlays match by position: three overlays with a bad second one
        // give three ids, the middle one 0.
        if (id != 0)
            m_overlays.emplace(id, std::make_pair(level, overlay));
        ids << id;
    }
    return ids;
}

void RecordingSystemMapView::removeOverlays(const QList<MapOverlayId> &ids)
{
    calls << QStringLiteral("removeOverlays %1").arg(ids.size());
    for (MapOverlayId id : ids) {
        m_content.removeOverlay(id);
        // Erasing an id the map does not hold, such as 0, changes nothing.
        m_overlays.erase(id);
    }
}

void RecordingSystemMapView::placeItem(QQuickItem *item, MapCoordinate coordinate)
{
    // Recorded before the check, so a null item or an invalid coordinate still shows up in the
    // calls, while an earlier placement of the item stays as it was.
    calls << QStringLiteral("placeItem");
    if (item && coordinate.isValid())
        m_items[item] = coordinate;
}

void RecordingSystemMapView::releaseItem(QQuickItem *item)
{
    calls << QStringLiteral("releaseItem");
    // The pointer is only a key and is not dereferenced here.
    m_items.erase(item);
}

std::optional<MapCoordinate> RecordingSystemMapView::itemCoordinate(const QQuickItem *item) const
{
    const auto it = m_items.find(item);
    if (it == m_items.end())
        return std::nullopt;
    return it->second;
}

QList<MapOverlay> RecordingSystemMapView::overlays(MapOverlayLevel level) const
{
    QList<MapOverlay> result;
    // The map runs by ascending id, so drawing order holds as long as later overlays get higher
    // ids.
    for (const auto &[id, entry] : m_overlays) {
        if (entry.first == level)
            result << entry.second;
    }
    return result;
}

MapAnnotationId RecordingSystemMapView::addAnnotation(const MapAnnotation &annotation)
{
    const MapAnnotationId id = m_content.addAnnotation(annotation);
    // Recorded after the change, unlike the other calls, because the line names the id that was
    // just handed out.
    calls << QStringLiteral("addAnnotation %1").arg(id);
    return id;
}

void RecordingSystemMapView::updateAnnotation(MapAnnotationId id, const MapAnnotation &annotation)
{
    calls << QStringLiteral("updateAnnotation %1").arg(id);
    m_content.updateAnnotation(id, annotation);
}

void RecordingSystemMapView::moveAnnotation(MapAnnotationId id, MapCoordinate coordinate)
{
    calls << QStringLiteral("moveAnnotation %1").arg(id);
    m_content.moveAnnotation(id, coordinate);
}

void RecordingSystemMapView::removeAnnotation(MapAnnotationId id)
{
    calls << QStringLiteral("removeAnnotation %1").arg(id);
    m_content.removeAnnotation(id);
}

QList<MapAnnotationId> RecordingSystemMapView::annotationIds() const
{
    return m_content.annotationOrder();
}

std::optional<MapAnnotation> RecordingSystemMapView::annotation(MapAnnotationId id) const
{
    return m_content.annotation(id);
}

std::optional<MapAnnotationId> RecordingSystemMapView::annotationAt(QPointF point) const
{
    return m_content.annotationAt(point, m_camera);
}

void RecordingSystemMapView::setCamera(const MapCamera &camera, bool animated)
{
    calls << QStringLiteral("setCamera") + animation(animated);
    MapCamera next = camera;
    // Size and inset belong to the view, not to the caller's camera. Setting a camera that was
    // read before a setViewSize therefore does not bring the old size back.
    next.viewSize = m_camera.viewSize;
    next.contentInset = m_camera.contentInset;
    m_camera = next.normalized();
}

void RecordingSystemMapView::setRegion(
    MapCoordinate centre, double latitudeMetres, double longitudeMetres, bool animated)
{
    calls << QStringLiteral("setRegion") + animation(animated);
    m_camera = MapRegionFit::region(m_camera, centre, latitudeMetres, longitudeMetres);
}

void RecordingSystemMapView::showMercatorRect(
    MercatorPoint a, MercatorPoint b, QMarginsF padding, bool animated)
{
    calls << QStringLiteral("showMercatorRect") + animation(animated);
    m_camera = MapRegionFit::mercatorRect(m_camera, a, b, padding);
}

std::optional<QPointF> RecordingSystemMapView::pointForCoordinate(MapCoordinate coordinate) const
{
    // An invalid camera gives no answer instead of being asked to convert.
    return m_camera.isValid() ? m_camera.pointForCoordinate(coordinate) : std::nullopt;
}

std::optional<MapCoordinate> RecordingSystemMapView::coordinateForPoint(QPointF point) const
{
    return m_camera.isValid() ? m_camera.coordinateForPoint(point) : std::nullopt;
}

} // namespace qvn::map
