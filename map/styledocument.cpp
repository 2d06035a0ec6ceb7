// SPDX-License-Identifier: MIT
#include "map/styledocument.h"

#include "core/appconfig.h"
#include "map/logging.h"
#include "map/mappalette.h"
#include "ui/themecolor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace qvn {

namespace {

// Turns a look into a complete map style and stores it on disk for a map view. url chooses the
// folder and tile base, json serialises what document builds, and writeFile stores the bytes.
// document first resolves the look's colours, then declares the sources, then appends the layers
// one by one through the chainable Layer builder. The small helpers return expressions in the
// style format's array notation, which the map engine evaluates later by zoom or by feature. No
// state is kept between calls.
QString hex(const QColor &color)
{
    return ThemeColor::hexString(color);
}

// Evaluates to null when a feature lacks the property; the coalesce expressions below rely on that
// to reach their next choice.
QJsonArray get(const char *property)
{
    return { "get", property };
}

/// ["match", ["get", "class"], [classes], true, false]
QJsonArray classIn(const QStringList &classes)
{
    return { "match", get("class"), QJsonArray::fromStringList(classes), true, false };
}

// Stops alternate zoom and value, with zooms ascending. { 14, 0.4, 18, 1.4 } gives 0.9 at zoom 16,
// and the end values hold outside the range.
QJsonArray linearZoom(std::initializer_list<double> stops)
{
    QJsonArray out { "interpolate", QJsonArray { "linear" }, QJsonArray { "zoom" } };
    for (double value : stops)
        out.append(value);
    return out;
}

// Takes the same alternating stops, but with base 1.5 the value grows slowly at first and faster
// towards the next stop. Between 13 → 1 and 16 → 5, zoom 14.5 gives about 2.4, where a linear ramp
// would give 3.
QJsonArray exponentialZoom(std::initializer_list<double> stops)
{
    QJsonArray out { "interpolate", QJsonArray { "exponential", 1.5 }, QJsonArray { "zoom" } };
    for (double value : stops)
        out.append(value);
    return out;
}

QJsonArray roadWidth()
{
    return exponentialZoom({ 13, 1, 16, 5, 19, 18 });
}

// Must stay wider than roadWidth at each stop, because only the difference shows as the road's
// edge: (7 − 5) / 2 = 1 on either side at zoom 16, and (22 − 18) / 2 = 2 at zoom 19.
QJsonArray casingWidth()
{
    return exponentialZoom({ 13, 1.5, 16, 7, 19, 22 });
}

QJsonObject roundLine()
{
    return { { "line-cap", "round" }, { "line-join", "round" } };
}

// A valid collection without features lets layers refer to the source from the start and draw
// nothing until data is set.
QJsonObject emptyGeoJSON()
{
    return { { "type", "geojson" },
        { "data", QJsonObject { { "type", "FeatureCollection" }, { "features", QJsonArray {} } } } };
}

/// One layer: id, type, optional source and source layer, zoom range, filter, layout, paint.
struct Layer
{
    QJsonObject object;

    // The setters return the layer itself, so calls chain within one statement; setting the same
    // key again replaces the earlier value.
    Layer(const char *id, const char *type) { object = { { "id", id }, { "type", type } }; }
    Layer &source(const char *source, const char *sourceLayer = nullptr)
    {
        object.insert("source", source);
        // Vector tiles need a source layer. GeoJSON sources have none, so their callers leave the
        // argument out and the key is not written.
        if (sourceLayer)
            object.insert("source-layer", sourceLayer);
        return *this;
    }
    Layer &minzoom(double zoom)
    {
        object.insert("minzoom", zoom);
        return *this;
    }
    // The layer is hidden from this zoom on, whereas minzoom shows it from its own value on. Two
    // layers meeting at 18.5 therefore hand over without overlapping.
    Layer &maxzoom(double zoom)
    {
        object.insert("maxzoom", zoom);
        return *this;
    }
    Layer &filter(const QJsonArray &filter)
    {
        object.insert("filter", filter);
        return *this;
    }
    Layer &layout(const QJsonObject &layout)
    {
        object.insert("layout", layout);
        return *this;
    }
    Layer &paint(const QJsonObject &paint)
    {
        object.insert("paint", paint);
        return *this;
    }
};

// Colour, top and base come from each feature, but the style format allows only one extrusion
// opacity per layer. Features that need different opacities therefore have to be split into
// layers, which kindIs does.
QJsonObject extrusionPaint(double opacity)
{
    return { { "fill-extrusion-color", get("color") }, { "fill-extrusion-height", get("top") },
        { "fill-extrusion-base", get("base") }, { "fill-extrusion-opacity", opacity } };
}

QJsonArray kindIs(const char *kind)
{
    return { "==", get("kind"), kind };
}

// Lets one source hold both outlines and label points: "buildings" feeds its fill and outline
// layers from polygons and its text layers from points.
QJsonArray geometryIs(const char *type)
{
    return { "==", QJsonArray { "geometry-type" }, type };
}

// Writes all the bytes or changes nothing: QSaveFile collects them in a temporary file that
// replaces the target only on commit. After a failure an earlier file at the path is still there,
// and url has to deal with it.
bool writeFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *reason = QStringLiteral("cannot create the folder");
        return false;
    }
    QSaveFile file(path);
    // The order matters: a failed open or a short write stops the chain before commit, so an
    // incomplete document never replaces the target.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// Searches by comparing with rawValue, so the texts are spelled in one place. A new variant must
// also be added to this list, or its text will not be recognised.
std::optional<StyleDocument::Variant> StyleDocument::variantFromRaw(const QString &raw)
{
    for (Variant v : { Variant::light, Variant::dark, Variant::parchment, Variant::parchmentNight }) {
        if (rawValue(v) == raw)
            return v;
    }
    return std::nullopt;
}

QString StyleDocument::rawValue(Variant variant)
{
    switch (variant) {
    case Variant::light:
        return QStringLiteral("light");
    case Variant::dark:
        return QStringLiteral("dark");
    case Variant::parchment:
        return QStringLiteral("parchment");
    case Variant::parchmentNight:
        return QStringLiteral("parchmentNight");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn about a variant without a case.
    return QStringLiteral("light");
}

StyleDocument::Variant StyleDocument::variantFor(bool parchment, bool dark)
{
    if (parchment)
        return dark ? Variant::parchmentNight : Variant::parchment;
    return dark ? Variant::dark : Variant::light;
}

// The fade reaches zero at 14.4 and 17.9, the same zooms that bound the building fill and outline
// layers, so those appear and vanish without a jump. With peak 0.08, zoom 14.8 lies halfway up the
// ramp and gives 0.04.
QJsonArray StyleDocument::zoomFade(double peak)
{
    return { "interpolate", QJsonArray { "linear" }, QJsonArray { "zoom" }, 14.4, 0, 15.2, peak, 17.1, peak,
        17.9, 0 };
}

// The tile base is not part of the name, so url writes the file afresh on each call instead of
// reusing one it finds.
QString StyleDocument::fileName(Variant variant)
{
    return QStringLiteral("qvn-style-") + rawValue(variant) + QStringLiteral("-v4.json");
}

QJsonObject StyleDocument::document(Variant variant, const QUrl &tileBaseUrl)
{
    // Splits the look back into the two flags that variantFor combines; the colours and layer
    // choices below depend on these flags alone.
    const bool parchment = variant == Variant::parchment || variant == Variant::parchmentNight;
    const bool dark = variant == Variant::dark || variant == Variant::parchmentNight;
    const MapPalette::Base &b = MapPalette::Base::forLook(parchment, dark);
    const QString land = hex(b.land), water = hex(b.water), park = hex(b.park), building = hex(b.building),
                  road = hex(b.road), casing = hex(b.roadCasing), majorRoad = hex(b.majorRoad),
                  label = hex(b.label), halo = hex(b.labelHalo);
    const QString accent = hex(ThemeColor::resolve(ThemeColor::Token::accent, dark, parchment));
    const QString accentDeep = hex(ThemeColor::resolve(ThemeColor::Token::accentDeep, dark, parchment));
    const QString ink = hex(MapPalette::ink(dark));

    QString tileBase = tileBaseUrl.toString();
    // Removes every trailing slash, so the paths appended below, which start with one, do not
    // produce a double slash.
    while (tileBase.endsWith(u'/'))
        tileBase.chop(1);

    // Layers refer to these keys by exact text, and so must whoever fills the empty sources.
    // Renaming a key here means changing its layers too.
    QJsonObject sources {
        { "omt",
            QJsonObject { { "type", "vector" }, { "url", tileBase + QStringLiteral("/planet") },
                { "attribution",
                    QStringLiteral("\u00A9 OpenMapTiles \u00A9 OpenStreetMap contributors \u00B7 \u00A9 QHV "
                                   "University") } } },
        { "units", emptyGeoJSON() },
        { "floorstack", emptyGeoJSON() },
        { "floorstack-foot", emptyGeoJSON() },
        { "route", emptyGeoJSON() },
        { "route-dim", emptyGeoJSON() },
        { "buildings", emptyGeoJSON() },
    };

    // The two lists share no class, so a road is drawn by either the minor or the major pair of
    // layers, not by both.
    const QStringList minorRoads { "secondary", "tertiary", "minor", "service" };
    const QStringList majorRoads { "motorway", "trunk", "primary" };
    const QJsonArray regular { "Noto Sans Regular" };
    const QJsonArray italic { "Noto Sans Italic" };

    QJsonArray layers;
    // Layers are drawn in array order with the first at the bottom, so moving an add call changes
    // what covers what.
    const auto add = [&layers](const Layer &layer) { layers.append(layer.object); };

    add(Layer("background", "background").paint({ { "background-color", land } }));
    add(Layer("landcover", "fill")
            .source("omt", "landcover")
            .filter(classIn({ "grass", "wood", "farmland" }))
            .paint({ { "fill-color", park }, { "fill-opacity", 0.7 } }));
    add(Layer("park", "fill")
            .source("omt", "park")
            .paint({ { "fill-color", park }, { "fill-opacity", 0.9 } }));
    add(Layer("water", "fill").source("omt", "water").paint({ { "fill-color", water } }));
    add(Layer("waterway", "line")
            .source("omt", "waterway")
            .paint({ { "line-color", water }, { "line-width", 1.5 } }));
    add(Layer("building", "fill")
            .source("omt", "building")
            .minzoom(14)
            .paint({ { "fill-color", building }, { "fill-outline-color", parchment ? ink : casing } }));
    // The extra layer shifts all later ones by one: "buildings-fill" has index 7 in the parchment
    // looks and 6 in the others. Address layers by id rather than by a fixed index.
    if (parchment) {
        add(Layer("building-ink", "line")
                .source("omt", "building")
                .minzoom(14)
                .paint({ { "line-color", ink }, { "line-width", linearZoom({ 14, 0.4, 18, 1.4 }) },
                    { "line-opacity", 0.85 } }));
    }
    add(Layer("buildings-fill", "fill")
            .source("buildings")
            .minzoom(14.4)
            .maxzoom(17.9)
            .filter(geometryIs("Polygon"))
            .paint({ { "fill-color", accent }, { "fill-opacity", zoomFade(parchment ? 0.12 : 0.08) } }));
    // Footpaths in the label's tone, which stands off land and lawn alike (the road casing's
    // pale grey all but vanished on both), widening as the map nears.
    add(Layer("path", "line")
            .source("omt", "transportation")
            .minzoom(15)
            .filter(classIn({ "path", "track", "pedestrian" }))
            .paint({ { "line-color", parchment ? ink : label },
                { "line-width", linearZoom({ 15, 1, 17, 1.6, 19, 2.6 }) },
                { "line-dasharray", QJsonArray { 2, 1.5 } }, { "line-opacity", parchment ? 0.7 : 0.55 } }));
    // All minor casings are drawn before all minor roads. Where two roads meet, the fill of one
    // covers the casing of the other and the junction looks open.
    add(Layer("road-casing", "line")
            .source("omt", "transportation")
            .filter(classIn(minorRoads))
            .layout(roundLine())
            .paint({ { "line-color", parchment ? ink : casing }, { "line-width", casingWidth() },
                { "line-opacity", parchment ? 0.6 : 1 } }));
    add(Layer("road", "line")
            .source("omt", "transportation")
            .filter(classIn(minorRoads))
            .layout(roundLine())
            .paint({ { "line-color", road }, { "line-width", roadWidth() } }));
    // Both major layers follow both minor ones, so a main road runs unbroken across the side
    // streets that join it.
    add(Layer("road-major-casing", "line")
            .source("omt", "transportation")
            .filter(classIn(majorRoads))
            .layout(roundLine())
            .paint({ { "line-color", parchment ? ink : casing }, { "line-width", casingWidth() } }));
    add(Layer("road-major", "line")
            .source("omt", "transportation")
            .filter(classIn(majorRoads))
            .layout(roundLine())
            .paint({ { "line-color", majorRoad }, { "line-width", roadWidth() } }));
    // Dash lengths are multiples of the line width: 3 × 1.2 gives dashes and gaps of 3.6.
    add(Layer("rail", "line")
            .source("omt", "transportation")
            .filter(classIn({ "rail", "transit" }))
            .paint({ { "line-color", parchment ? ink : QStringLiteral("#B8BCC2") }, { "line-width", 1.2 },
                { "line-dasharray", QJsonArray { 3, 3 } } }));
    // Uses the fill's zoom range and fade but a far higher peak, and comes after the roads so that
    // they do not cover the outline.
    add(Layer("buildings-outline", "line")
            .source("buildings")
            .minzoom(14.4)
            .maxzoom(17.9)
            .filter(geometryIs("Polygon"))
            .layout({ { "line-join", "round" } })
            .paint(
                { { "line-color", accent }, { "line-width", linearZoom({ 14.4, 0.8, 16, 1.6, 17.5, 2.4 }) },
                    { "line-opacity", zoomFade(parchment ? 0.95 : 0.85) } }));
    // Rooms gain opacity as the map nears, 0.4 at zoom 15, 0.7 at 16 and 1 from 17 on, and then
    // hide the base map beneath them.
    add(Layer("units-fill", "fill")
            .source("units")
            .minzoom(15)
            .paint({ { "fill-color", get("fill") }, { "fill-opacity", linearZoom({ 15, 0.4, 17, 1 }) } }));
    // A unit that carries "w" is outlined at that width; one without it falls back to 1.1 in the
    // parchment looks and 0.6 in the others.
    add(Layer("units-line", "line")
            .source("units")
            .minzoom(16)
            .paint({ { "line-color", get("stroke") },
                { "line-width", QJsonArray { "coalesce", get("w"), parchment ? 1.1 : 0.6 } } }));
    // Hidden as written, so raised rooms appear only once the layer's visibility is switched on.
    // It reads the same source as the flat unit layers.
    add(Layer("units-3d", "fill-extrusion")
            .source("units")
            .minzoom(16)
            .layout({ { "visibility", "none" } })
            .paint({ { "fill-extrusion-color", get("fill") }, { "fill-extrusion-height", get("h") },
                { "fill-extrusion-base", get("b") }, { "fill-extrusion-opacity", 0.85 } }));
    // Starts at 18.5, exactly where the building labels end, so room and building texts do not
    // compete for space. The filter skips units without a label. Text wraps at 6 ems, which is 66
    // at size 11.
    add(Layer("units-label", "symbol")
            .source("units")
            .minzoom(18.5)
            .filter({ "has", "label" })
            .layout({ { "text-field", get("label") }, { "text-font", parchment ? italic : regular },
                { "text-size", 11 }, { "text-max-width", 6 }, { "text-allow-overlap", false } })
            .paint({ { "text-color", parchment ? ink : label }, { "text-halo-color", halo },
                { "text-halo-width", 1.2 } }));
    // Prefers the German name and takes the general one where a street has none.
    add(Layer("road-label", "symbol")
            .source("omt", "transportation_name")
            .minzoom(15)
            .layout({ { "text-field", QJsonArray { "coalesce", get("name:de"), get("name") } },
                { "text-font", parchment ? italic : regular }, { "text-size", 11 },
                { "symbol-placement", "line" } })
            .paint({ { "text-color", label }, { "text-halo-color", halo }, { "text-halo-width", 1.4 } }));
    // Lies beneath the route layers, so the active route covers it where they coincide. At width 4
    // the pattern gives dashes of 2 and gaps of 8.
    add(Layer("route-dim", "line")
            .source("route-dim")
            .layout(roundLine())
            .paint({ { "line-color", accent }, { "line-width", 4 }, { "line-opacity", 0.35 },
                { "line-dasharray", QJsonArray { 0.5, 2.0 } } }));
    // The white border is what shows beyond the line drawn next: (6 − 3.5) / 2 = 1.25 on either
    // side at zoom 14 and (14 − 9) / 2 = 2.5 at zoom 19. Change both ramps together.
    add(Layer("route-casing", "line")
            .source("route")
            .layout(roundLine())
            .paint({ { "line-color", "#FFFFFF" }, { "line-width", linearZoom({ 14, 6, 19, 14 }) } }));
    add(Layer("route-line", "line")
            .source("route")
            .layout(roundLine())
            .paint({ { "line-color", accent }, { "line-width", linearZoom({ 14, 3.5, 19, 9 }) } }));
    const QJsonArray nameOrCode { "coalesce", get("name"), get("code") };
    // A building's label: a name where it fits the outline, else its code (the name layer is
    // above, so it is placed first and the code at the same point yields to it).
    const auto buildingLabel = [&](const char *id, const QJsonValue &textField) {
        // The chain ends in a reference to a temporary, but the lambda's deduced return type is
        // Layer by value, so the caller receives a copy. Among labels of one layer, lower "sort"
        // values are placed first and keep their spot in a collision.
        return Layer(id, "symbol")
            .source("buildings")
            .minzoom(parchment ? 14 : 14.4)
            .maxzoom(18.5)
            .filter(geometryIs("Point"))
            .layout({ { "text-field", textField },
                { "text-font", parchment ? italic : QJsonArray { "Noto Sans Bold" } },
                { "text-size",
                    parchment ? linearZoom({ 14, 13, 18, 20 }) : linearZoom({ 15, 10.5, 18.5, 15 }) },
                { "text-letter-spacing", parchment ? 0.05 : 0.02 }, { "text-max-width", 7 },
                { "text-padding", 2 }, { "text-allow-overlap", false }, { "text-ignore-placement", false },
                { "text-optional", false }, { "symbol-avoid-edges", true },
                { "symbol-sort-key", get("sort") } })
            .paint({ { "text-color", parchment ? ink : accentDeep }, { "text-halo-color", halo },
                { "text-halo-width", 1.6 } });
    };
    add(buildingLabel("building-codes", get("code")));
    // Outside parchment the text is the code below zoom 16.8 and the name from there on: a
    // building shows its code at 16 and its name at 17, or still its code if it has no name.
    add(buildingLabel("building-names",
        parchment ? nameOrCode
                  : QJsonArray { "step", QJsonArray { "zoom" }, get("code"), 16.8, nameOrCode }));
    // A wide, blurred line gives the glow; the narrow line added next draws the crisp edge on top.
    add(Layer("floorstack-foot-glow", "line")
            .source("floorstack-foot")
            .paint({ { "line-color", accent }, { "line-width", 10 }, { "line-blur", 8 },
                { "line-opacity", 0.35 } }));
    add(Layer("floorstack-foot-line", "line")
            .source("floorstack-foot")
            .paint({ { "line-color", accent }, { "line-width", 2.5 } }));
    // This layer and the next three share one source, separated by "kind". A feature of any other
    // kind matches none of the filters and stays invisible.
    add(Layer("floorstack-current", "fill-extrusion")
            .source("floorstack")
            .filter(kindIs("current"))
            .paint(extrusionPaint(0.95)));
    add(Layer("floorstack-glow", "fill-extrusion")
            .source("floorstack")
            .filter(kindIs("glow"))
            .paint(extrusionPaint(0.3)));
    add(Layer("floorstack-slab", "fill-extrusion")
            .source("floorstack")
            .filter(kindIs("slab"))
            .paint(extrusionPaint(0.6)));
    add(Layer("floorstack-room", "fill-extrusion")
            .source("floorstack")
            .filter(kindIs("room"))
            .paint(extrusionPaint(0.95)));

    // The braces in the glyph path stay literal here; the engine fills in font stack and character
    // range when it requests glyphs.
    return {
        { "version", 8 },
        { "name", QStringLiteral("Quorvane ") + rawValue(variant) },
        { "glyphs", tileBase + QStringLiteral("/fonts/{fontstack}/{range}.pbf") },
        { "sources", sources },
        { "layers", layers },
    };
}

QByteArray StyleDocument::json(Variant variant, const QUrl &tileBase)
{
    return QJsonDocument(document(variant, tileBase)).toJson(QJsonDocument::Compact);
}

QUrl StyleDocument::url(Variant variant)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return url(variant, AppConfig::current().tileBaseURL, folder);
}

QUrl StyleDocument::url(Variant variant, const QUrl &tileBase, const QString &cacheFolder)
{
    const QString name = fileName(variant);
    const QString path = QDir(cacheFolder.isEmpty() ? QDir::tempPath() : cacheFolder).filePath(name);
    // Built once, so the cache folder and the temporary folder are offered identical bytes.
    const QByteArray bytes = json(variant, tileBase);
    QString reason;
    if (writeFile(path, bytes, &reason))
        return QUrl::fromLocalFile(path);
    qCWarning(lcMap) << "style document not written to" << path << ":" << reason;

    // QDir::tempPath() is empty when the configured temporary folder does not exist.
    const QString tempFolder = QDir::tempPath();
    // An empty temporary folder is mapped to the path already tried, so the test below skips a
    // pointless second attempt. The same happens when the cache folder is itself the temporary
    // folder.
    const QString fallback = tempFolder.isEmpty() ? path : QDir(tempFolder).filePath(name);
    if (fallback != path) {
        if (writeFile(fallback, bytes, &reason))
            return QUrl::fromLocalFile(fallback);
        qCWarning(lcMap) << "style document not written to" << fallback << ":" << reason;
    }
    // No file holds this document: an older one of the same name must not be loaded instead.
    if (QFile::exists(path) && !QFile::remove(path))
        qCWarning(lcMap) << "stale style document" << path << "could not be removed";
    // Reached when nothing could be written. The URL looks like that of a success, so a caller
    // notices only when it loads the file.
    return QUrl::fromLocalFile(path);
}

} // namespace qvn
