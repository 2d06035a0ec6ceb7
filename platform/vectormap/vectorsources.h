// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/basemap.h"
#include "platform/mapstyle/styledocument.h"
#include "platform/mapstyle/stylefeature.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

namespace qvn::vectormap {

/// The features behind a style's layers: each GeoJSON source's (its inline data at first, then
/// whatever `setGeoJson` last gave it, replaced whole) and the tiled sources', which on this
/// platform are the offline base map split by its tile layers ("water", "transportation", …).
/// Every change of a source raises its revision, so a view rebuilds only the layers it feeds.
/// Plain value; main thread.
class VectorSources
{
public:
    /// Starts over with the sources `document` declares.
    void reset(const mapstyle::StyleDocument &document);

    /// Replaces a GeoJSON source's features with those of `json`. False (nothing changes) when
    /// the style has no GeoJSON source `sourceId`. A text the reader rejects empties the source
    /// and is logged, once per source until a text is read again.
    bool setGeoJson(const QString &sourceId, const QByteArray &json);
    /// Replaces a GeoJSON source's features with `features`, taken as they are (the caller
    /// keeps to `mapstyle::StyleShapeRules`). False (nothing changes) when the style has no
    /// GeoJSON source `sourceId`.
    bool setFeatures(const QString &sourceId, std::vector<mapstyle::StyleFeature> features);
    [[nodiscard]] bool isGeoJson(const QString &sourceId) const;
    /// Adds an empty GeoJSON source; false when a source of that id exists.
    bool addGeoJson(const QString &sourceId);

    /// The base map behind every tiled ("vector") source; nothing empties them.
    void setBaseMap(const std::optional<map::BaseMap> &baseMap);

    /// The features a layer draws from: its GeoJSON source's, or its tile layer's of the base
    /// map. Empty for a layer without a source or with a source the style lacks.
    [[nodiscard]] const std::vector<mapstyle::StyleFeature> &features(
        const mapstyle::StyleLayer &layer) const;
    /// Grows with every change of what `features(layer)` gives.
    [[nodiscard]] long long revision(const mapstyle::StyleLayer &layer) const;

    /// A base-map feature as the style engine reads it: properties "class", "name" and
    /// "name:de" (when named), its geometry in degrees.
    [[nodiscard]] static mapstyle::StyleFeature featureOf(const map::BaseMapFeature &feature);

private:
    struct Source
    {
        QString type;
        std::vector<mapstyle::StyleFeature> features;
        long long revision = 0;
        bool unreadableLogged = false;
    };
    QHash<QString, Source> m_sources;
    QHash<QString, std::vector<mapstyle::StyleFeature>> m_tileLayers;
    long long m_baseRevision = 0;
};

} // namespace qvn::vectormap
