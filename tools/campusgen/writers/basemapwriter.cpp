// SPDX-License-Identifier: MIT
// basemap/planet.geojson: the offline base map around the sample campus, the one-file stand-in
// for a public vector-tile service. One GeoJSON FeatureCollection; each feature names its
// tile source-layer in the property "layer" ("landcover", "park", "water", "waterway",
// "building", "transportation", "transportation_name", "poi") and its kind in "class", with the
// values the map style's tile layers select, so the same features can feed either back end.
// The points of interest include kinds the system map leaves out (a fuel station, a shop), so
// a reader's filter has something to drop. The collection's "bbox" gives the extent, which the
// dev server's tile descriptor reports as its bounds.
#include "tools/campusgen/campuswriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

using namespace qvn::campus;

constexpr double kStreetMarginM = 60; // the streets around the campus run this far outside it

struct MapExtent
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

/// Metres east/north of the campus origin around every building outline and walk-graph node.
MapExtent mapExtent(const CampusModel &model)
{
    MapExtent e { -100, -100, 100, 100 };
    bool any = false;
    const auto add = [&](qvn::NavLonLat p) {
        const CampusXY xy = model.frame().toXY(p);
        e.minX = any ? std::min(e.minX, xy.x) : xy.x;
        e.minY = any ? std::min(e.minY, xy.y) : xy.y;
        e.maxX = any ? std::max(e.maxX, xy.x) : xy.x;
        e.maxY = any ? std::max(e.maxY, xy.y) : xy.y;
        any = true;
    };
    for (const CampusBuilding &b : model.buildings())
        for (const qvn::NavLonLat &p : b.footprint)
            add(p);
    for (const CampusNode &n : model.nodes())
        add(n.pos);
    return e;
}

class PlanetBuilder
{
public:
    explicit PlanetBuilder(const CampusModel &model)
        : m_frame(model.frame())
    {
    }

    void polygon(const char *layer, const char *cls, const QString &name,
        std::initializer_list<std::initializer_list<CampusXY>> rings)
    {
        QJsonArray coordinates;
        for (const auto &ring : rings) {
            QJsonArray positions = line(ring);
            positions.append(positions.first()); // GeoJSON rings repeat their first position
            coordinates.append(positions);
        }
        add(layer, cls, name, QStringLiteral("Polygon"), coordinates);
    }

    /// A polygon of any number of rings: the outline first, then its holes.
    void polygon(const char *layer, const char *cls, const QString &name, const QList<QList<CampusXY>> &rings)
    {
        QJsonArray coordinates;
        for (const QList<CampusXY> &ring : rings) {
            QJsonArray positions;
            for (const CampusXY &p : ring)
                positions.append(position(p));
            positions.append(positions.first());
            coordinates.append(positions);
        }
        add(layer, cls, name, QStringLiteral("Polygon"), coordinates);
    }

    void lineString(const char *layer, const char *cls, const QString &name, const QList<CampusXY> &points)
    {
        QJsonArray positions;
        for (const CampusXY &p : points)
            positions.append(position(p));
        add(layer, cls, name, QStringLiteral("LineString"), positions);
        if (!name.isEmpty() && std::strcmp(layer, "transportation") == 0)
            add("transportation_name", cls, name, QStringLiteral("LineString"), positions);
    }

    void lineString(
        const char *layer, const char *cls, const QString &name, std::initializer_list<CampusXY> points)
    {
        add(layer, cls, name, QStringLiteral("LineString"), line(points));
        // Road names travel in a layer of their own, as the tile schema keeps them.
        if (!name.isEmpty() && std::strcmp(layer, "transportation") == 0)
            add("transportation_name", cls, name, QStringLiteral("LineString"), line(points));
    }

    void point(const char *cls, const char *subclass, const QString &name, CampusXY p)
    {
        QJsonObject extra { { QStringLiteral("subclass"), QString::fromLatin1(subclass) } };
        add("poi", cls, name, QStringLiteral("Point"), position(p), extra);
    }

    [[nodiscard]] QByteArray bytes() const
    {
        const qvn::NavLonLat low = m_frame.toLonLat({ m_low.x, m_low.y });
        const qvn::NavLonLat high = m_frame.toLonLat({ m_high.x, m_high.y });
        const QJsonObject collection { { QStringLiteral("type"), QStringLiteral("FeatureCollection") },
            { QStringLiteral("bbox"),
                QJsonArray { rounded(low.lon), rounded(low.lat), rounded(high.lon), rounded(high.lat) } },
            { QStringLiteral("features"), m_features } };
        return QJsonDocument(collection).toJson(QJsonDocument::Compact);
    }

private:
    static double rounded(double degrees) { return std::round(degrees * 1e7) / 1e7; }

    QJsonArray position(CampusXY p)
    {
        m_low = { std::min(m_low.x, p.x), std::min(m_low.y, p.y) };
        m_high = { std::max(m_high.x, p.x), std::max(m_high.y, p.y) };
        const qvn::NavLonLat ll = m_frame.toLonLat(p);
        return QJsonArray { rounded(ll.lon), rounded(ll.lat) };
    }

    QJsonArray line(std::initializer_list<CampusXY> points)
    {
        QJsonArray positions;
        for (const CampusXY &p : points)
            positions.append(position(p));
        return positions;
    }

    void add(const char *layer, const char *cls, const QString &name, const QString &type,
        const QJsonArray &coordinates, QJsonObject properties = {})
    {
        properties.insert(QStringLiteral("layer"), QString::fromLatin1(layer));
        properties.insert(QStringLiteral("class"), QString::fromLatin1(cls));
        if (!name.isEmpty()) {
            properties.insert(QStringLiteral("name"), name);
            properties.insert(QStringLiteral("name:de"), name);
        }
        m_features.append(QJsonObject { { QStringLiteral("type"), QStringLiteral("Feature") },
            { QStringLiteral("properties"), properties },
            { QStringLiteral("geometry"),
                QJsonObject {
                    { QStringLiteral("type"), type }, { QStringLiteral("coordinates"), coordinates } } } });
    }

    CampusFrame m_frame;
    CampusXY m_low { 1e9, 1e9 };
    CampusXY m_high { -1e9, -1e9 };
    QJsonArray m_features;
};

/// A closed ring's corners in campus metres, without the repeated last point.
QList<CampusXY> metres(const CampusModel &model, const CampusRing &ring)
{
    QList<CampusXY> out;
    for (qsizetype i = 0; i + 1 < ring.size(); ++i)
        out.append(model.frame().toXY(ring[i]));
    return out;
}

struct MetreBox
{
    double x0, y0, x1, y1;
    [[nodiscard]] bool overlaps(const MetreBox &o) const
    {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
};

MetreBox metreBoxOf(const QList<CampusXY> &points)
{
    MetreBox b { INFINITY, INFINITY, -INFINITY, -INFINITY };
    for (const CampusXY &p : points)
        b = { std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y) };
    return b;
}

/// The campus buildings themselves, filled like any other building (their courtyards left open,
/// as lawns), so that the map shows solid blocks under the campus's own outlines and names.
void addCampusBuildings(const CampusModel &model, PlanetBuilder &planet)
{
    for (const CampusBuilding &b : model.buildings()) {
        if (b.footprint.size() < 4)
            continue;
        QList<QList<CampusXY>> rings { metres(model, b.footprint) };
        if (b.courtyard.size() >= 4)
            rings.append(metres(model, b.courtyard));
        planet.polygon("building", "building", {}, rings);
        if (b.courtyard.size() >= 4)
            planet.polygon("park", "park", {}, { metres(model, b.courtyard) });
    }
}

/// Joins the intervals that overlap or touch, in order: the runs of one straight footpath.
QList<std::pair<double, double>> joinedRuns(QList<std::pair<double, double>> intervals)
{
    std::sort(intervals.begin(), intervals.end());
    QList<std::pair<double, double>> runs;
    for (const auto &interval : std::as_const(intervals)) {
        if (!runs.isEmpty() && interval.first <= runs.last().second + 0.05)
            runs.last().second = std::max(runs.last().second, interval.second);
        else
            runs.append(interval);
    }
    return runs;
}

/// Footpaths where the walk graph goes outdoors: straight runs of path edges merged into one
/// line each, and the short links from every entrance onto them. Only edges that meet are
/// merged: two stretches on one line with a building between them stay two paths, not one
/// drawn through the building.
void addFootpaths(const CampusModel &model, PlanetBuilder &planet)
{
    // (vertical, fixed cm) → the edges' extents along that line
    QMap<std::pair<bool, qint64>, QList<std::pair<double, double>>> lines;
    for (const CampusEdge &e : model.edges()) {
        if (e.kind != EdgeKind::Path && e.kind != EdgeKind::StepsOut && e.kind != EdgeKind::Entrance)
            continue;
        const CampusNode *a = model.node(e.a);
        const CampusNode *b = model.node(e.b);
        if (!a || !b)
            continue;
        const CampusXY p = model.frame().toXY(a->pos), q = model.frame().toXY(b->pos);
        const bool vertical = std::abs(p.x - q.x) < 0.05;
        const bool horizontal = std::abs(p.y - q.y) < 0.05;
        if (e.kind == EdgeKind::Path && (vertical || horizontal)) {
            const double fixed = vertical ? p.x : p.y;
            const double lo = vertical ? std::min(p.y, q.y) : std::min(p.x, q.x);
            const double hi = vertical ? std::max(p.y, q.y) : std::max(p.x, q.x);
            lines[std::make_pair(vertical, qint64(std::llround(fixed * 100)))].append({ lo, hi });
            continue;
        }
        planet.lineString("transportation", "path", QString(), QList<CampusXY> { p, q });
    }
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const double fixed = double(it.key().second) / 100;
        for (const auto &[lo, hi] : joinedRuns(it.value())) {
            const QList<CampusXY> line = it.key().first ? QList<CampusXY> { { fixed, lo }, { fixed, hi } }
                                                        : QList<CampusXY> { { lo, fixed }, { hi, fixed } };
            planet.lineString("transportation", "path", QString(), line);
        }
    }
}

/// Lawns with trees in the quarters of the campus where no building stands.
void addGreens(const CampusModel &model, PlanetBuilder &planet, const MapExtent &c)
{
    QList<MetreBox> buildings;
    for (const CampusBuilding &b : model.buildings())
        buildings.append(metreBoxOf(metres(model, b.footprint)));
    const double midX = (c.minX + c.maxX) / 2, midY = (c.minY + c.maxY) / 2;
    const std::array<MetreBox, 4> quarters { { { c.minX, c.minY, midX, midY }, { midX, c.minY, c.maxX, midY },
        { c.minX, midY, midX, c.maxY }, { midX, midY, c.maxX, c.maxY } } };
    for (const MetreBox &q : quarters) {
        const MetreBox inner { q.x0 + 12, q.y0 + 12, q.x1 - 12, q.y1 - 12 };
        if (inner.x1 - inner.x0 < 20 || inner.y1 - inner.y0 < 20)
            continue;
        if (std::any_of(
                buildings.cbegin(), buildings.cend(), [&](const MetreBox &b) { return b.overlaps(inner); }))
            continue;
        planet.polygon("park", "park", QStringLiteral("Campuswiese"),
            { { { inner.x0, inner.y0 }, { inner.x1, inner.y0 }, { inner.x1, inner.y1 },
                { inner.x0, inner.y1 } } });
        const double tx = (inner.x0 + inner.x1) / 2, ty = (inner.y0 + inner.y1) / 2;
        const double w = (inner.x1 - inner.x0) / 4, h = (inner.y1 - inner.y0) / 4;
        planet.polygon("landcover", "wood", {},
            { { { tx - w, ty - h }, { tx + w, ty - h }, { tx + w, ty + h }, { tx - w, ty + h } } });
    }
}

bool writeBaseMap(const CampusModel &model, const QString &outDir, QString *error)
{
    const MapExtent c = mapExtent(model);
    const double w = c.minX - kStreetMarginM, e = c.maxX + kStreetMarginM, s = c.minY - kStreetMarginM,
                 n = c.maxY + kStreetMarginM;
    const double midX = (c.minX + c.maxX) / 2, midY = (c.minY + c.maxY) / 2;
    PlanetBuilder planet(model);

    // Green and water first, so roads and buildings lie on top in file order.
    planet.polygon("landcover", "grass", {},
        { { { c.minX, c.minY }, { c.maxX, c.minY }, { c.maxX, c.maxY }, { c.minX, c.maxY } } });
    planet.polygon(
        "landcover", "wood", {}, { { { w, n + 40 }, { e, n + 40 }, { e, n + 160 }, { w, n + 160 } } });
    planet.polygon(
        "landcover", "farmland", {}, { { { e + 200, s }, { e + 420, s }, { e + 420, n }, { e + 200, n } } });
    // The park has a pond cut out of it: a hole the drawing must leave open.
    planet.polygon("park", "park", QStringLiteral("Rosengarten"),
        { { { w - 260, s }, { w - 40, s }, { w - 40, n }, { w - 260, n } },
            { { w - 200, midY - 30 }, { w - 100, midY - 30 }, { w - 100, midY + 30 },
                { w - 200, midY + 30 } } });
    planet.polygon("water", "lake", QStringLiteral("Weiher"),
        { { { w - 200, midY - 30 }, { w - 100, midY - 30 }, { w - 100, midY + 30 },
            { w - 200, midY + 30 } } });
    planet.lineString("waterway", "stream", QStringLiteral("Sulgenbach"),
        { { w - 300, s - 200 }, { w - 150, midY - 30 }, { w - 120, n + 220 } });

    addGreens(model, planet, c);
    addCampusBuildings(model, planet);
    addFootpaths(model, planet);

    // Outside buildings: a row east of the campus, beyond the ring road.
    for (int i = 0; i < 4; ++i) {
        const double y0 = s + i * 60.0;
        planet.polygon("building", "building", {},
            { { { e + 40, y0 }, { e + 110, y0 }, { e + 110, y0 + 40 }, { e + 40, y0 + 40 } } });
    }

    // Streets: a named ring around the campus, a major road east, minor and service streets,
    // footpaths across the park and a railway south.
    // The ring round the campus is four streets, each named where it runs.
    planet.lineString(
        "transportation", "secondary", QStringLiteral("Hochschulstrasse"), { { w, s }, { e, s } });
    planet.lineString("transportation", "tertiary", QStringLiteral("Campusweg"), { { e, s }, { e, n } });
    planet.lineString("transportation", "tertiary", QStringLiteral("Lindenallee"), { { e, n }, { w, n } });
    planet.lineString("transportation", "minor", QStringLiteral("Tavrinweg"), { { w, n }, { w, s } });
    planet.lineString("transportation", "primary", QStringLiteral("Bernstrasse"),
        { { e + 160, s - 300 }, { e + 160, n + 300 } });
    planet.lineString("transportation", "tertiary", QStringLiteral("Parkweg"), { { w - 300, n }, { w, n } });
    planet.lineString(
        "transportation", "minor", QStringLiteral("Gartenweg"), { { e, midY }, { e + 160, midY } });
    planet.lineString("transportation", "service", {}, { { e + 20, s - 20 }, { e + 20, s - 80 } });
    planet.lineString("transportation", "path", {}, { { w - 250, s + 10 }, { w - 30, n - 10 } });
    planet.lineString(
        "transportation", "pedestrian", QStringLiteral("Hofgasse"), { { midX, s }, { midX, s - 90 } });
    planet.lineString("transportation", "rail", {}, { { w - 400, s - 150 }, { e + 500, s - 150 } });

    // Points of interest: the five kinds the system map shows, and two it leaves out.
    planet.point("bus", "bus_stop", QStringLiteral("Hochschule"), { midX, s - 10 });
    planet.point("railway", "station", QStringLiteral("Bahnhof Süd"), { midX, s - 160 });
    planet.point("park", "park", QStringLiteral("Rosengarten"), { w - 150, n - 20 });
    planet.point("cafe", "cafe", QStringLiteral("Café Linde"), { e + 75, s + 20 });
    planet.point("restaurant", "restaurant", QStringLiteral("Zum Bären"), { e + 75, s + 80 });
    planet.point("college", "university", QStringLiteral("Hochschule"), { midX, midY });
    planet.point("fuel", "fuel", QStringLiteral("Tankstelle"), { e + 180, n });
    planet.point("shop", "supermarket", QStringLiteral("Markt"), { e + 75, s + 140 });

    return writeCampusFile(outDir, QStringLiteral("basemap/planet.geojson"), planet.bytes(), error);
}

} // namespace

QVN_CAMPUS_WRITER("basemap", writeBaseMap)
