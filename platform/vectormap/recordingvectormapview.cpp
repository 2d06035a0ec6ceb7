// SPDX-License-Identifier: MIT
#include "platform/vectormap/recordingvectormapview.h"

#include "platform/mapstyle/geojsonsource.h"
#include "platform/vectormap/vectorcameramath.h"

#include <QFileInfo>
#include <QJsonObject>
#include <algorithm>

namespace qvn::vectormap {

namespace {

// Stands in for a real map view by keeping its state in plain members and answering reads from
// them. Logged calls append their line to the shared list before checking whether they apply, so a
// refused call shows up there as well. Layer and source state lasts from one style load to the
// next: setStyleUrl() empties it, finishLoadingStyle() refills it from the public style lists, and
// writes in between are turned down. Camera moves jump to their end position in one MapCamera,
// with a newly set zoom held inside the limits. Annotations and placed items outlive a style
// change.
QString animation(bool animated)
{
    return animated ? QStringLiteral(" animated") : QString();
}

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

// Fills the lists that a load copies from but loads nothing, so hasLayer() and hasSource() stay
// false until finishLoadingStyle(). A test may change the lists before that call; later changes
// wait for the next load.
RecordingVectorMapView::RecordingVectorMapView()
{
    m_camera.viewSize = { 390, 844 };
    // The campus layers of the app's style document with their start visibility.
    for (const char *id : { "units-fill", "units-line", "units-label", "buildings-fill", "buildings-outline",
             "building-codes", "building-names", "route-dim", "route-casing", "route-line",
             "floorstack-foot-glow", "floorstack-foot-line", "floorstack-current", "floorstack-glow",
             "floorstack-slab", "floorstack-room" })
        styleLayers.insert(QString::fromLatin1(id), true);
    styleLayers.insert(QStringLiteral("units-3d"), false);
    styleLayerOrder = { QStringLiteral("units-fill"), QStringLiteral("units-3d"),
        QStringLiteral("units-line"), QStringLiteral("buildings-fill"), QStringLiteral("buildings-outline"),
        QStringLiteral("route-dim"), QStringLiteral("route-casing"), QStringLiteral("route-line"),
        QStringLiteral("floorstack-foot-glow"), QStringLiteral("floorstack-foot-line"),
        QStringLiteral("floorstack-current"), QStringLiteral("floorstack-glow"),
        QStringLiteral("floorstack-slab"), QStringLiteral("floorstack-room"), QStringLiteral("units-label"),
        QStringLiteral("building-codes"), QStringLiteral("building-names") };
    styleSources = { QStringLiteral("units"), QStringLiteral("floorstack"), QStringLiteral("floorstack-foot"),
        QStringLiteral("route"), QStringLiteral("route-dim"), QStringLiteral("buildings") };
}

void RecordingVectorMapView::setStyleUrl(const QUrl &url, const QByteArray &)
{
    // Only the file name is logged, so the entry does not depend on the directory. A URL that is
    // not a local file logs an empty name.
    record(QStringLiteral("setStyleUrl ") + QFileInfo(url.toLocalFile()).fileName());
    m_styleUrl = url;
    // From here until finishLoadingStyle() the view has no style, and what was added to or written
    // into the old one is gone.
    m_styleLoaded = false;
    m_layers.clear();
    m_layerOrder.clear();
    m_sources.clear();
    m_addedLayers.clear();
    m_sourceTexts.clear();
    m_sourceFeatures.clear();
}

bool RecordingVectorMapView::hasLayer(const QString &layerId) const
{
    return m_styleLoaded && m_layers.contains(layerId);
}

bool RecordingVectorMapView::setSourceGeoJson(const QString &sourceId, const QByteArray &json)
{
    record(QStringLiteral("setSourceGeoJson ") + sourceId);
    if (!m_styleLoaded || !m_sources.contains(sourceId))
        return false;
    m_sourceTexts.insert(sourceId, json);
    // The result says that the source exists, not that the text could be read: whatever features
    // read() gives are stored and the call still returns true.
    m_sourceFeatures.insert(sourceId, mapstyle::GeoJsonSource::read(json).features);
    return true;
}

bool RecordingVectorMapView::setSourceFeatures(
    const QString &sourceId, std::vector<mapstyle::StyleFeature> features)
{
    record(QStringLiteral("setSourceFeatures ") + sourceId);
    if (!m_styleLoaded || !m_sources.contains(sourceId))
        return false;
    // Text from an earlier setSourceGeoJson() would no longer match the features, so sourceText()
    // goes back to empty.
    m_sourceTexts.remove(sourceId);
    m_sourceFeatures.insert(sourceId, std::move(features));
    return true;
}

bool RecordingVectorMapView::addGeoJsonSource(const QString &sourceId)
{
    record(QStringLiteral("addGeoJsonSource ") + sourceId);
    if (!m_styleLoaded || m_sources.contains(sourceId))
        return false;
    m_sources << sourceId;
    return true;
}

bool RecordingVectorMapView::hasSource(const QString &sourceId) const
{
    return m_styleLoaded && m_sources.contains(sourceId);
}

bool RecordingVectorMapView::addLayer(const QJsonObject &layer, const QString &beforeLayerId)
{
    const QString id = layer.value(QLatin1String("id")).toString();
    // An empty or unknown id gives -1, which puts the layer on top and leaves "below" out of the
    // log. With the order units-fill, route-line, adding below route-line gives index 1, between
    // the two.
    const qsizetype below = m_layerOrder.indexOf(beforeLayerId);
    record(QStringLiteral("addLayer ") + id
        + (below >= 0 ? QStringLiteral(" below ") + beforeLayerId : QString()));
    // A layer needs a new, non-empty id and a source that is already there, so addGeoJsonSource()
    // has to come before addLayer() for an owner's own source.
    if (!m_styleLoaded || id.isEmpty() || m_layers.contains(id)
        || !m_sources.contains(layer.value(QLatin1String("source")).toString()))
        return false;
    // Only an explicit "none" hides the layer; a missing layout or visibility reads as an empty
    // string and so counts as visible.
    m_layers.insert(id,
        layer.value(QLatin1String("layout")).toObject().value(QLatin1String("visibility")).toString()
            != QLatin1String("none"));
    m_layerOrder.insert(below >= 0 ? below : m_layerOrder.size(), id);
    m_addedLayers.insert(id, layer);
    return true;
}

void RecordingVectorMapView::setTapWaitsForDoubleTap(bool wait)
{
    record(QStringLiteral("setTapWaitsForDoubleTap ") + QLatin1String(wait ? "true" : "false"));
    m_tapWaits = wait;
}

void RecordingVectorMapView::setLayerVisible(const QString &layerId, bool visible)
{
    record(QStringLiteral("setLayerVisible %1 %2").arg(layerId, visible ? "true" : "false"));
    // Without this check operator[] would create an entry for an unknown id, and hasLayer() would
    // then report a layer the style does not have.
    if (hasLayer(layerId))
        m_layers[layerId] = visible;
}

std::optional<bool> RecordingVectorMapView::isLayerVisible(const QString &layerId) const
{
    // Keeps "no such layer" apart from "hidden", which answers false.
    if (!hasLayer(layerId))
        return std::nullopt;
    return m_layers.value(layerId);
}

QList<VectorFeature> RecordingVectorMapView::visibleFeaturesAtPoint(
    QPointF point, const QStringList &layerIds) const
{
    // The query is const in the interface but still has to be logged, hence the cast; the view
    // object itself must not be declared const.
    const_cast<RecordingVectorMapView *>(this)->record(
        QStringLiteral("visibleFeaturesAtPoint ") + layerIds.join(u','));
    if (!featuresAt)
        return {};
    return featuresAt(point, layerIds);
}

QList<map::MapAnnotationId> RecordingVectorMapView::addAnnotations(
    const QList<map::MapAnnotation> &annotations)
{
    record(QStringLiteral("addAnnotations %1").arg(annotations.size()));
    QList<map::MapAnnotationId> ids;
    // Ids are collected in the order of the input, so a caller can pair them with its annotations
    // by index.
    for (const map::MapAnnotation &a : annotations)
        ids << m_content.addAnnotation(a);
    return ids;
}

void RecordingVectorMapView::removeAnnotations(const QList<map::MapAnnotationId> &ids)
{
    // Logs how many ids were asked for, whether or not each of them is still known.
    record(QStringLiteral("removeAnnotations %1").arg(ids.size()));
    for (map::MapAnnotationId id : ids)
        m_content.removeAnnotation(id);
}

void RecordingVectorMapView::updateAnnotation(map::MapAnnotationId id, const map::MapAnnotation &annotation)
{
    record(QStringLiteral("updateAnnotation %1").arg(id));
    m_content.updateAnnotation(id, annotation);
}

void RecordingVectorMapView::moveAnnotation(map::MapAnnotationId id, MapCoordinate coordinate)
{
    record(QStringLiteral("moveAnnotation %1").arg(id));
    m_content.moveAnnotation(id, coordinate);
}

QList<map::MapAnnotationId> RecordingVectorMapView::annotationIds() const
{
    return m_content.annotationOrder();
}

std::optional<map::MapAnnotation> RecordingVectorMapView::annotation(map::MapAnnotationId id) const
{
    return m_content.annotation(id);
}

void RecordingVectorMapView::placeItem(QQuickItem *item, MapCoordinate coordinate)
{
    record(QStringLiteral("placeItem"));
    // A null item or an invalid coordinate is logged but changes nothing, so an item placed
    // earlier keeps its last good position.
    if (item && coordinate.isValid())
        m_items[item] = coordinate;
}

void RecordingVectorMapView::releaseItem(QQuickItem *item)
{
    record(QStringLiteral("releaseItem"));
    // The pointer serves only as a key and is never followed or deleted here. Releasing an item
    // that was not placed does nothing beyond the log entry.
    m_items.erase(item);
}

std::optional<MapCoordinate> RecordingVectorMapView::itemCoordinate(const QQuickItem *item) const
{
    const auto it = m_items.find(item);
    if (it == m_items.end())
        return std::nullopt;
    return it->second;
}

VectorCamera RecordingVectorMapView::camera() const
{
    // The altitude is not stored but worked out on each read from zoom, pitch, latitude and view
    // size; setCamera() converts the other way.
    return { m_camera.centre,
        VectorCameraMath::altitudeForZoom(
            m_camera.zoom, m_camera.pitch, m_camera.centre.latitude, m_camera.viewSize),
        m_camera.pitch, m_camera.bearing };
}

void RecordingVectorMapView::clampZoom()
{
    // std::clamp is undefined when the lower bound exceeds the upper, so setZoomLimits() must keep
    // the two in order. With 12 to 21, a zoom of 25 becomes 21 and 3 becomes 12.
    m_camera.zoom = std::clamp(m_camera.zoom, m_minZoom, m_maxZoom);
}

void RecordingVectorMapView::setZoomLimits(double minimum, double maximum)
{
    record(QStringLiteral("setZoomLimits %1 %2").arg(number(minimum), number(maximum)));
    // Written as a negation so that NaN is refused too, as every comparison with it is false.
    // Refused limits leave the old pair in force.
    if (!(minimum <= maximum))
        return;
    m_minZoom = minimum;
    m_maxZoom = maximum;
    // The current zoom may lie outside the new range: at zoom 18, limits of 12 to 16 bring it to
    // 16 at once.
    clampZoom();
}

void RecordingVectorMapView::setCenterCoordinate(MapCoordinate centre, double zoom, bool animated)
{
    // The log holds the zoom as requested, before clamping: asking for 25 logs 25 while
    // zoomLevel() answers 21 under the starting limits. Bearing and pitch stay as they were.
    record(QStringLiteral("setCenterCoordinate ") + number(zoom) + animation(animated));
    m_camera.centre = centre;
    m_camera.zoom = zoom;
    clampZoom();
}

void RecordingVectorMapView::setCenterCoordinate(
    MapCoordinate centre, double zoom, double direction, bool animated)
{
    record(QStringLiteral("setCenterCoordinate %1 direction %2").arg(number(zoom), number(direction))
        + animation(animated));
    m_camera.centre = centre;
    m_camera.zoom = zoom;
    m_camera.bearing = direction;
    clampZoom();
    m_camera = m_camera.normalized();
}

void RecordingVectorMapView::setDirection(double direction, bool animated)
{
    // Logged as given, before normalized() has a chance to change the bearing.
    record(QStringLiteral("setDirection ") + number(direction) + animation(animated));
    m_camera.bearing = direction;
    m_camera = m_camera.normalized();
}

void RecordingVectorMapView::setContentInset(const VectorInsets &inset)
{
    record(QStringLiteral("setContentInset %1 %2 %3 %4")
               .arg(number(inset.top), number(inset.left), number(inset.bottom), number(inset.right)));
    m_inset = inset;
    // QMarginsF takes left, top, right, bottom, while the log line goes top, left, bottom, right:
    // "150 56 280 76" becomes margins of 56, 150, 76, 280. The inset is held twice, here and in
    // m_inset for contentInset() and setCamera(), so both must change together.
    m_camera.contentInset = QMarginsF(inset.left, inset.top, inset.right, inset.bottom);
}

void RecordingVectorMapView::setVisibleCoordinateBounds(
    MapCoordinate southWest, MapCoordinate northEast, const VectorInsets &padding, bool animated)
{
    record(QStringLiteral("setVisibleCoordinateBounds") + animation(animated));
    map::MapCamera c = m_camera;
    // The bearing is reset before fitting, so that the fit is worked out for a map with north up.
    // The padding serves this one fit and does not touch m_inset.
    c.bearing = 0;
    c = c.fitting(
        { southWest, northEast }, QMarginsF(padding.left, padding.top, padding.right, padding.bottom));
    m_camera = c;
    // Comes after the fit, since a very small area can call for a zoom beyond the maximum.
    clampZoom();
}

void RecordingVectorMapView::setCamera(const VectorCamera &camera, double durationSeconds)
{
    record(QStringLiteral("setCamera ") + number(durationSeconds));
    const map::MapCamera c = VectorCameraMath::toMapCamera(camera, m_camera.viewSize, m_inset);
    // A camera that does not convert to a valid one is logged but leaves the view where it was.
    // The duration appears only in the log.
    if (!c.isValid())
        return;
    m_camera = c.normalized();
    clampZoom();
}

double RecordingVectorMapView::metresPerPoint(double latitude) const
{
    // Uses the latitude passed in, not that of the centre, together with the current zoom.
    return map::WebMercator::metresPerPoint(latitude, m_camera.zoom);
}

std::optional<QPointF> RecordingVectorMapView::pointForCoordinate(MapCoordinate coordinate) const
{
    return m_camera.pointForCoordinate(coordinate);
}

std::optional<MapCoordinate> RecordingVectorMapView::coordinateForPoint(QPointF point) const
{
    return m_camera.coordinateForPoint(point);
}

void RecordingVectorMapView::finishLoadingStyle()
{
    if (m_styleUrl.isEmpty())
        return;
    m_styleLoaded = true;
    m_layers = styleLayers;
    m_layerOrder.clear();
    // The order is built in two passes so that it covers the same ids as styleLayers. Ids that
    // styleLayers lacks are dropped here, and those the order list leaves out go on top in key
    // order: layers a, b, z with the order z, x give z, a, b.
    for (const QString &id : std::as_const(styleLayerOrder)) {
        if (styleLayers.contains(id))
            m_layerOrder << id;
    }
    for (const QString &id : styleLayers.keys()) {
        if (!m_layerOrder.contains(id))
            m_layerOrder << id;
    }
    m_sources = styleSources;
    m_addedLayers.clear();
    m_sourceTexts.clear();
    m_sourceFeatures.clear();
    // Told last, so that a delegate can add sources and layers from inside the callback and find
    // the style loaded; clearing after this point would wipe what it wrote.
    if (m_delegate)
        m_delegate->didFinishLoadingStyle();
}

void RecordingVectorMapView::setPitch(double pitch)
{
    m_camera.pitch = pitch;
    m_camera = m_camera.normalized();
}

void RecordingVectorMapView::setViewSize(QSizeF size)
{
    // Centre and zoom stay; the next camera() read works out its altitude from the new size.
    m_camera.viewSize = size;
}

map::MapCamera RecordingVectorMapView::mapCamera() const
{
    return m_camera;
}

} // namespace qvn::vectormap
