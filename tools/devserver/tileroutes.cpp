// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devvenuefiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <optional>

namespace qvn::dev {

namespace {

// Serves the campus base map through two public GET routes: a descriptor that lists the map's
// layers and extent, and the raw GeoJSON it points to. Both read the file afresh on each request,
// so a changed file shows at the next request without a restart. The descriptor is worked out from
// the same bytes, and a file that cannot be opened gives 404 on both routes.
constexpr auto kAttribution = "© OpenMapTiles © OpenStreetMap contributors";

/// The campus folder's base map, or nothing when it has none.
std::optional<QByteArray> readPlanet(DevServer &server)
{
    // Looked up per request, not at registration; a server without venue files falls back to the
    // default root.
    DevVenueFiles *files = DevVenueFiles::of(server);
    const QString root = files ? files->root() : DevVenueFiles::defaultRoot();
    QFile in(QDir(root).filePath(QStringLiteral("basemap/planet.geojson")));
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    return in.readAll();
}

/// The descriptor a vector-tile client reads first: the layers the file holds (in order of
/// first appearance) and its extent, with the one-file map named in "geojson".
QJsonObject descriptor(const QByteArray &planet)
{
    // Bytes that are not valid JSON give an empty object here, so the descriptor then has no
    // layers and the fallback bounds.
    const QJsonObject collection = QJsonDocument::fromJson(planet).object();
    QJsonArray layers;
    QSet<QString> seen;
    for (const QJsonValue feature : collection.value(QStringLiteral("features")).toArray()) {
        const QString layer = feature[QStringLiteral("properties")][QStringLiteral("layer")].toString();
        // Features in the layers water, roads, water give the list water, roads; a feature without
        // a layer name adds nothing.
        if (layer.isEmpty() || seen.contains(layer))
            continue;
        seen.insert(layer);
        layers.append(
            QJsonObject { { QStringLiteral("id"), layer }, { QStringLiteral("fields"), QJsonObject {} } });
    }
    QJsonArray bounds = collection.value(QStringLiteral("bbox")).toArray();
    // A missing bbox, or one with six values for three dimensions, becomes the whole Web Mercator
    // world.
    if (bounds.size() != 4)
        bounds = QJsonArray { -180, -85.0511, 180, 85.0511 };
    return QJsonObject { { QStringLiteral("tilejson"), QStringLiteral("3.0.0") },
        { QStringLiteral("name"), QStringLiteral("planet") },
        { QStringLiteral("attribution"), QString::fromUtf8(kAttribution) },
        { QStringLiteral("bounds"), bounds }, { QStringLiteral("minzoom"), 0 },
        { QStringLiteral("maxzoom"), 22 }, { QStringLiteral("vector_layers"), layers },
        { QStringLiteral("geojson"), QStringLiteral("/tiles/planet.geojson") } };
}

} // namespace

void addTileRoutes(DevRouter &router, DevServer &server)
{
    // The handlers run after this function has returned, so the server must outlive the routes.
    DevServer *owner = &server;
    router.add("GET", QStringLiteral("/tiles/planet"), DevRouter::Access::Public, [owner](DevRequest &) {
        const auto planet = readPlanet(*owner);
        if (!planet)
            return DevResponse::error(404, QStringLiteral("Not found"));
        return DevResponse::json(descriptor(*planet));
    });
    router.add(
        "GET", QStringLiteral("/tiles/planet.geojson"), DevRouter::Access::Public, [owner](DevRequest &) {
            const auto planet = readPlanet(*owner);
            if (!planet)
                return DevResponse::error(404, QStringLiteral("Not found"));
            return DevResponse { 200, *planet, "application/geo+json", {} };
        });
}

} // namespace qvn::dev
