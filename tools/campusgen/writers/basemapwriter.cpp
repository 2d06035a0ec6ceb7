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
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

using namespace qvn::campus;

constexpr double kMarginM = 60; // the streets around the campus run this far outside it

struct Extent
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

/// Metres east/north of the campus origin around every building outline and walk-graph node.
Extent campusExtent(const CampusModel &model)
{
    Extent e { -100, -100, 100, 100 };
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

bool writeBaseMap(const CampusModel &model, const QString &outDir, QString *error)
{
    const Extent c = campusExtent(model);
    const double w = c.minX - kMarginM, e = c.maxX + kMarginM, s = c.minY - kMarginM, n = c.maxY + kMarginM;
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

    // Outside buildings: a row east of the campus, beyond the ring road.
    for (int i = 0; i < 4; ++i) {
        const double y0 = s + i * 60.0;
        planet.polygon("building", "building", {},
            { { { e + 40, y0 }, { e + 110, y0 }, { e + 110, y0 + 40 }, { e + 40, y0 + 40 } } });
    }

    // Streets: a named ring around the campus, a major road east, minor and service streets,
    // footpaths across the park and a railway south.
    planet.lineString("transportation", "secondary", QStringLiteral("Hochschulstrasse"),
        { { w, s }, { e, s }, { e, n }, { w, n }, { w, s } });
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
