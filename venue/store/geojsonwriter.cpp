// SPDX-License-Identifier: MIT
#include "venue/store/geojsonwriter.h"

#include "venue/store/jsonstringescape.h"

#include <QStringEncoder>
#include <cmath>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>

namespace qvn {

// Streams the JSON through one rapidjson writer into a memory buffer, without building a document
// tree. Construction opens the collection, begin writes a feature's geometry and leaves its
// properties open, the property methods append to them, endFeature closes the feature and finish
// closes the collection. The inFeature flag records which half of that cycle the writer is in, and
// the assertions check it.
struct GeoJSONWriter::Private
{
    rapidjson::StringBuffer buffer;
    // Keeps a pointer to the buffer, so it must stay declared after it: members are built in order
    // and destroyed in reverse.
    rapidjson::Writer<rapidjson::StringBuffer> writer { buffer };
    QStringEncoder utf8 { QStringEncoder::Utf8, QStringConverter::Flag::Stateless };
    std::string scratch; // one text's UTF-8, reused so writing a property allocates nothing
    bool inFeature = false;

    Private()
    {
        // With no features at all, finish() gives {"features":[],"type":"FeatureCollection"}.
        writer.StartObject();
        writer.Key("features");
        writer.StartArray();
    }

    // The length is passed along because a string_view need not end in a null character.
    void key(std::string_view name) { writer.Key(name.data(), rapidjson::SizeType(name.size())); }

    // QJsonDocument writes a number that is not finite as null; so does this writer.
    void number(double value)
    {
        if (std::isfinite(value))
            writer.Double(value);
        else
            writer.Null();
    }

    void text(QStringView value)
    {
        if (hasLoneSurrogate(value)) {
            // UTF-8 cannot carry these; the object path escapes each as \uXXXX, and so does this.
            const QByteArray json = escapedJsonString(value);
            // RawValue copies the bytes as they are, so they must already form a complete JSON
            // string; String() would escape the backslashes a second time.
            writer.RawValue(json.constData(), std::size_t(json.size()), rapidjson::kStringType);
            return;
        }
        // requiredSpace is an upper bound, so the real length comes from the returned end pointer.
        // The scratch string keeps its larger size, and its tail may hold old bytes.
        scratch.resize(std::size_t(utf8.requiredSpace(value.size())));
        char *end = utf8.appendToBuffer(scratch.data(), value);
        writer.String(scratch.data(), rapidjson::SizeType(end - scratch.data()));
    }

    void point(const NavLonLat &p)
    {
        writer.StartArray();
        // GeoJSON puts longitude first; swapping these lines would still give valid JSON but move
        // the shapes.
        number(p.lon);
        number(p.lat);
        writer.EndArray();
    }

    void points(const QList<NavLonLat> &list)
    {
        writer.StartArray();
        for (const NavLonLat &p : list)
            point(p);
        writer.EndArray();
    }

    void polygon(const NavPolygon &rings)
    {
        writer.StartArray();
        for (const NavRing &ring : rings)
            points(ring);
        writer.EndArray();
    }

    // Opens a feature with its geometry; the properties object stays open for the caller.
    template <typename WriteCoordinates> void begin(const char *type, WriteCoordinates &&coordinates)
    {
        Q_ASSERT(!inFeature);
        inFeature = true;
        writer.StartObject();
        writer.Key("geometry");
        writer.StartObject();
        writer.Key("coordinates");
        // Must write exactly one value, since it fills the key just written.
        coordinates();
        writer.Key("type");
        writer.String(type);
        writer.EndObject();
        writer.Key("properties");
        writer.StartObject();
    }
};

GeoJSONWriter::GeoJSONWriter()
    : d(std::make_unique<Private>())
{
}

GeoJSONWriter::~GeoJSONWriter() = default;

void GeoJSONWriter::beginPolygonFeature(const QList<NavPolygon> &polygons)
{
    // A Polygon nests rings, points and numbers; a MultiPolygon adds one more array around them.
    // An empty list takes the second path and writes empty coordinates.
    if (polygons.size() == 1) {
        d->begin("Polygon", [&] { d->polygon(polygons.first()); });
        return;
    }
    d->begin("MultiPolygon", [&] {
        d->writer.StartArray();
        for (const NavPolygon &polygon : polygons)
            d->polygon(polygon);
        d->writer.EndArray();
    });
}

void GeoJSONWriter::beginPointFeature(const NavLonLat &point)
{
    d->begin("Point", [&] { d->point(point); });
}

void GeoJSONWriter::beginLineFeature(const QList<NavLonLat> &line)
{
    d->begin("LineString", [&] { d->points(line); });
}

void GeoJSONWriter::textProperty(std::string_view key, QStringView value)
{
    Q_ASSERT(d->inFeature);
    d->key(key);
    d->text(value);
}

void GeoJSONWriter::numberProperty(std::string_view key, double value)
{
    Q_ASSERT(d->inFeature);
    d->key(key);
    d->number(value);
}

void GeoJSONWriter::boolProperty(std::string_view key, bool value)
{
    Q_ASSERT(d->inFeature);
    d->key(key);
    d->writer.Bool(value);
}

void GeoJSONWriter::endFeature()
{
    Q_ASSERT(d->inFeature);
    d->inFeature = false;
    // begin left two objects open, the properties and the feature. The type has to come between
    // the two closings to land in the feature.
    d->writer.EndObject(); // properties
    d->writer.Key("type");
    d->writer.String("Feature");
    d->writer.EndObject();
}

QByteArray GeoJSONWriter::finish()
{
    Q_ASSERT(!d->inFeature);
    d->writer.EndArray();
    d->writer.Key("type");
    d->writer.String("FeatureCollection");
    d->writer.EndObject();
    // The bytes are copied out before the next line destroys the buffer they came from.
    QByteArray bytes(d->buffer.GetString(), qsizetype(d->buffer.GetSize()));
    // A fresh Private opens a new collection, so the writer can be used again and a second
    // finish() returns an empty collection.
    d = std::make_unique<Private>();
    return bytes;
}

} // namespace qvn
