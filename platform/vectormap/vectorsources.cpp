// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectorsources.h"

#include "platform/mapstyle/geojsonsource.h"
#include "platform/vectormap/logging.h"

namespace qvn::vectormap {

using mapstyle::StyleFeature;
using mapstyle::StyleGeometryType;
using mapstyle::StylePoint;
using mapstyle::StyleValue;

namespace {

// Holds the features a map style's layers draw from, in two stores: the sources a style document
// declares, by source id, and the base map's features, by tile layer. A layer is resolved through
// its source first: a GeoJSON source answers with its own list, a source of another type leads to
// the base map. Setters replace a whole list and raise a counter, which `revision` reports by the
// same choice of store. `reset` drops the sources with their features but leaves the base map, so
// GeoJSON data has to be set after it.
const std::vector<StyleFeature> &noFeatures()
{
    // One shared empty list lets `features` return a reference even when a lookup finds nothing.
    static const std::vector<StyleFeature> none;
    return none;
}

std::vector<StylePoint> pointsOf(const QList<map::MapCoordinate> &part)
{
    std::vector<StylePoint> points;
    points.reserve(std::size_t(part.size()));
    for (const map::MapCoordinate &c : part)
        points.push_back({ c.longitude, c.latitude });
    return points;
}

} // namespace

void VectorSources::reset(const mapstyle::StyleDocument &document)
{
    m_sources.clear();
    for (const mapstyle::StyleSource &s : document.sources) {
        Source source;
        source.type = s.type;
        // Null or undefined inline data leaves the source declared but empty, so `setGeoJson` can
        // still fill it later.
        if (s.type == u"geojson" && !s.data.isUndefined() && !s.data.isNull())
            source.features = mapstyle::GeoJsonSource::fromJson(s.data).features;
        // The insert replaces an entry with the same id, so the last of several equal ids stays.
        m_sources.insert(s.id, std::move(source));
    }
}

bool VectorSources::isGeoJson(const QString &sourceId) const
{
    const auto it = m_sources.constFind(sourceId);
    return it != m_sources.constEnd() && it->type == u"geojson";
}

bool VectorSources::addGeoJson(const QString &sourceId)
{
    // A source of another type blocks the id too, so a tiled source is not turned into a GeoJSON
    // one.
    if (m_sources.contains(sourceId))
        return false;
    Source source;
    source.type = QStringLiteral("geojson");
    m_sources.insert(sourceId, std::move(source));
    return true;
}

bool VectorSources::setGeoJson(const QString &sourceId, const QByteArray &json)
{
    // The check has to come first, because the `[]` below would create an entry for an unknown id.
    if (!isGeoJson(sourceId))
        return false;
    Source &source = m_sources[sourceId];
    mapstyle::GeoJsonSource read = mapstyle::GeoJsonSource::read(json);
    if (!read.readable) {
        // Three unreadable texts in a row give one warning; a readable text in between clears the
        // flag, so the next bad one is logged again.
        if (!source.unreadableLogged)
            qCWarning(lcVectorMap) << "vector map: the text for source" << sourceId
                                   << "is not GeoJSON; the source is left empty";
        source.unreadableLogged = true;
        source.features.clear();
    } else {
        source.unreadableLogged = false;
        source.features = std::move(read.features);
    }
    // Raised for an unreadable text as well, because the emptied source must also be drawn anew.
    ++source.revision;
    return true;
}

bool VectorSources::setFeatures(const QString &sourceId, std::vector<StyleFeature> features)
{
    if (!isGeoJson(sourceId))
        return false;
    Source &source = m_sources[sourceId];
    source.unreadableLogged = false;
    source.features = std::move(features);
    ++source.revision;
    return true;
}

void VectorSources::setBaseMap(const std::optional<map::BaseMap> &baseMap)
{
    m_tileLayers.clear();
    if (baseMap) {
        // Features of one tile layer keep their order from the base map.
        for (const map::BaseMapFeature &f : baseMap->features)
            m_tileLayers[f.layer].push_back(featureOf(f));
    }
    ++m_baseRevision;
}

const std::vector<StyleFeature> &VectorSources::features(const mapstyle::StyleLayer &layer) const
{
    const auto it = m_sources.constFind(layer.source);
    if (it == m_sources.constEnd())
        return noFeatures();
    if (it->type == u"geojson")
        return it->features;
    // The source's id plays no part from here on: sources that are not GeoJSON share the same tile
    // lists, chosen by the layer's source layer.
    const auto tiles = m_tileLayers.constFind(layer.sourceLayer);
    return tiles == m_tileLayers.constEnd() ? noFeatures() : *tiles;
}

long long VectorSources::revision(const mapstyle::StyleLayer &layer) const
{
    const auto it = m_sources.constFind(layer.source);
    if (it == m_sources.constEnd())
        return 0;
    // The base map has one counter for its tile layers together, so a new map marks them as
    // changed even where a layer's features stayed the same.
    return it->type == u"geojson" ? it->revision : m_baseRevision;
}

StyleFeature VectorSources::featureOf(const map::BaseMapFeature &feature)
{
    StyleFeature out;
    out.properties.insert(QStringLiteral("class"), StyleValue::fromString(feature.featureClass));
    // An unnamed feature lacks both name properties instead of carrying empty ones.
    if (!feature.name.isEmpty()) {
        out.properties.insert(QStringLiteral("name"), StyleValue::fromString(feature.name));
        out.properties.insert(QStringLiteral("name:de"), StyleValue::fromString(feature.name));
    }
    switch (feature.geometry) {
    case map::BaseMapFeature::Geometry::Point:
        out.geometry.type = StyleGeometryType::point;
        // The points of the parts run together into one list, so the division into parts is lost
        // here.
        for (const QList<map::MapCoordinate> &part : feature.parts)
            for (const map::MapCoordinate &c : part)
                out.geometry.points.push_back({ c.longitude, c.latitude });
        break;
    case map::BaseMapFeature::Geometry::Line:
        out.geometry.type = StyleGeometryType::lineString;
        for (const QList<map::MapCoordinate> &part : feature.parts)
            out.geometry.lines.push_back(pointsOf(part));
        break;
    case map::BaseMapFeature::Geometry::Polygon: {
        out.geometry.type = StyleGeometryType::polygon;
        // The parts become the rings of one polygon: two parts give one polygon with two rings,
        // not two polygons.
        mapstyle::StylePolygon polygon;
        for (const QList<map::MapCoordinate> &part : feature.parts)
            polygon.push_back(pointsOf(part));
        out.geometry.polygons.push_back(std::move(polygon));
        break;
    }
    }
    return out;
}

} // namespace qvn::vectormap
