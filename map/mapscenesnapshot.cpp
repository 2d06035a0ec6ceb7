// SPDX-License-Identifier: MIT
#include "map/mapscenesnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace qvn {

namespace {

// ---- writing ----

QJsonValue number(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalNumber(const std::optional<double> &value)
{
    return value ? number(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalText(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonArray point(const NavLonLat &p)
{
    return { number(p.lon), number(p.lat) };
}

QJsonArray ring(const QList<NavLonLat> &points)
{
    QJsonArray out;
    for (const NavLonLat &p : points)
        out.append(point(p));
    return out;
}

QJsonArray polygons(const QList<NavPolygon> &list)
{
    QJsonArray out;
    for (const NavPolygon &polygon : list) {
        QJsonArray rings;
        for (const NavRing &r : polygon)
            rings.append(ring(r));
        out.append(rings);
    }
    return out;
}

QJsonArray lines(const QList<NavLine> &list)
{
    QJsonArray out;
    for (const NavLine &line : list)
        out.append(ring(line));
    return out;
}

QJsonObject markerKind(const NavMarker::Kind &kind)
{
    struct Visitor
    {
        QJsonObject operator()(const NavMarker::Me &k) const
        {
            return { { "type", "me" }, { "heading", optionalNumber(k.heading) } };
        }
        QJsonObject operator()(const NavMarker::Friend &k) const
        {
            return { { "type", "friend" }, { "userId", k.userId } };
        }
        QJsonObject operator()(const NavMarker::Pin &k) const
        {
            return { { "type", "pin" }, { "symbol", k.symbol } };
        }
        QJsonObject operator()(const NavMarker::Selected &) const { return { { "type", "selected" } }; }
        QJsonObject operator()(const NavMarker::RouteEnd &) const { return { { "type", "routeEnd" } }; }
        QJsonObject operator()(const NavMarker::Footstep &k) const
        {
            return { { "type", "footstep" }, { "left", k.left }, { "bearing", number(k.bearing) } };
        }
        QJsonObject operator()(const NavMarker::Transition &k) const
        {
            return { { "type", "transition" }, { "lift", k.lift },
                { "up", k.up ? QJsonValue(*k.up) : QJsonValue(QJsonValue::Null) }, { "label", k.label } };
        }
    };
    return std::visit(Visitor {}, kind);
}

QString modeText(NavBuildingsMode mode)
{
    switch (mode) {
    case NavBuildingsMode::full:
        return QStringLiteral("full");
    case NavBuildingsMode::outlineOnly:
        return QStringLiteral("outlineOnly");
    case NavBuildingsMode::off:
        return QStringLiteral("off");
    }
    return QStringLiteral("full");
}

// ---- reading: every helper throws a BadField naming the path of the value at fault ----

struct BadField
{
    QString message;
};

[[noreturn]] void fail(const QString &path, const char *expected)
{
    throw BadField { path + QStringLiteral(": expected ") + QLatin1String(expected) };
}

QJsonValue member(const QJsonObject &object, const QString &path, const char *key)
{
    const auto it = object.constFind(QLatin1String(key));
    if (it == object.constEnd())
        throw BadField { (path.isEmpty() ? QString() : path + u'.') + QLatin1String(key)
            + QStringLiteral(": missing") };
    return *it;
}

QString join(const QString &path, const char *key)
{
    return path.isEmpty() ? QString::fromLatin1(key) : path + u'.' + QLatin1String(key);
}

QString index(const QString &path, qsizetype i)
{
    return path + u'[' + QString::number(i) + u']';
}

double readNumber(const QJsonValue &value, const QString &path)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        fail(path, "a number");
    return value.toDouble();
}

std::optional<double> readOptionalNumber(const QJsonValue &value, const QString &path)
{
    if (value.isNull())
        return std::nullopt;
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        fail(path, "a number or null");
    return value.toDouble();
}

qint64 readInteger(const QJsonValue &value, const QString &path)
{
    constexpr double kExact = 9007199254740992.0; // 2^53: every integer up to it is exact
    const double d = value.isDouble() ? value.toDouble() : std::nan("");
    if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > kExact)
        fail(path, "an integer");
    return qint64(d);
}

bool readBool(const QJsonValue &value, const QString &path)
{
    if (!value.isBool())
        fail(path, "true or false");
    return value.toBool();
}

QString readText(const QJsonValue &value, const QString &path)
{
    if (!value.isString())
        fail(path, "a text");
    return value.toString();
}

std::optional<QString> readOptionalText(const QJsonValue &value, const QString &path)
{
    if (value.isNull())
        return std::nullopt;
    if (!value.isString())
        fail(path, "a text or null");
    return value.toString();
}

QJsonObject readObject(const QJsonValue &value, const QString &path)
{
    if (!value.isObject())
        fail(path, "an object");
    return value.toObject();
}

QJsonArray readArray(const QJsonValue &value, const QString &path)
{
    if (!value.isArray())
        fail(path, "a list");
    return value.toArray();
}

NavLonLat readPoint(const QJsonValue &value, const QString &path)
{
    const QJsonArray pair = value.toArray();
    if (!value.isArray() || pair.size() != 2)
        fail(path, "[lon, lat]");
    return { readNumber(pair[0], index(path, 0)), readNumber(pair[1], index(path, 1)) };
}

QList<NavLonLat> readRing(const QJsonValue &value, const QString &path)
{
    const QJsonArray array = readArray(value, path);
    QList<NavLonLat> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        out.append(readPoint(array[i], index(path, i)));
    return out;
}

QList<NavPolygon> readPolygons(const QJsonValue &value, const QString &path)
{
    const QJsonArray array = readArray(value, path);
    QList<NavPolygon> out;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString at = index(path, i);
        const QJsonArray rings = readArray(array[i], at);
        NavPolygon polygon;
        for (qsizetype r = 0; r < rings.size(); ++r)
            polygon.append(readRing(rings[r], index(at, r)));
        out.append(polygon);
    }
    return out;
}

QList<NavLine> readLines(const QJsonValue &value, const QString &path)
{
    const QJsonArray array = readArray(value, path);
    QList<NavLine> out;
    for (qsizetype i = 0; i < array.size(); ++i)
        out.append(readRing(array[i], index(path, i)));
    return out;
}

QColor readColor(const QJsonValue &value, const QString &path)
{
    const auto color = value.isString() ? MapSceneSnapshot::parseColor(value.toString()) : std::nullopt;
    if (!color)
        fail(path, "a colour \"#RRGGBBAA\"");
    return *color;
}

QUuid readUuid(const QJsonValue &value, const QString &path)
{
    const QUuid id(value.toString());
    if (!value.isString() || (id.isNull() && value.toString() != QUuid().toString(QUuid::WithoutBraces)))
        fail(path, "a UUID");
    return id;
}

NavMarker::Kind readKind(const QJsonValue &value, const QString &path)
{
    const QJsonObject o = readObject(value, path);
    const QString type = readText(member(o, path, "type"), join(path, "type"));
    if (type == u"me")
        return NavMarker::Me { readOptionalNumber(member(o, path, "heading"), join(path, "heading")) };
    if (type == u"friend")
        return NavMarker::Friend { readText(member(o, path, "userId"), join(path, "userId")) };
    if (type == u"pin")
        return NavMarker::Pin { readText(member(o, path, "symbol"), join(path, "symbol")) };
    if (type == u"selected")
        return NavMarker::Selected {};
    if (type == u"routeEnd")
        return NavMarker::RouteEnd {};
    if (type == u"footstep")
        return NavMarker::Footstep { readBool(member(o, path, "left"), join(path, "left")),
            readNumber(member(o, path, "bearing"), join(path, "bearing")) };
    if (type == u"transition") {
        NavMarker::Transition t;
        t.lift = readBool(member(o, path, "lift"), join(path, "lift"));
        const QJsonValue up = member(o, path, "up");
        if (!up.isNull())
            t.up = readBool(up, join(path, "up"));
        t.label = readText(member(o, path, "label"), join(path, "label"));
        return t;
    }
    fail(join(path, "type"), "one of me, friend, pin, selected, routeEnd, footstep, transition");
}

MapSceneState readState(const QJsonObject &root)
{
    const QString top;
    const auto field = [&](const char *key) { return member(root, top, key); };
    const auto name = [](const char *key) { return QString::fromLatin1(key); };
    if (readInteger(field("version"), name("version")) != MapSceneSnapshot::kVersion)
        fail(name("version"), "1");

    MapSceneState s;
    const QJsonArray units = readArray(field("units"), name("units"));
    for (qsizetype i = 0; i < units.size(); ++i) {
        const QString at = index(name("units"), i);
        const QJsonObject o = readObject(units[i], at);
        NavUnitShape u;
        u.id = readText(member(o, at, "id"), join(at, "id"));
        u.polygons = readPolygons(member(o, at, "polygons"), join(at, "polygons"));
        u.fill = readColor(member(o, at, "fill"), join(at, "fill"));
        u.stroke = readColor(member(o, at, "stroke"), join(at, "stroke"));
        u.label = readOptionalText(member(o, at, "label"), join(at, "label"));
        u.typeKey = readText(member(o, at, "typeKey"), join(at, "typeKey"));
        u.ghost = readBool(member(o, at, "ghost"), join(at, "ghost"));
        s.units.append(u);
    }
    s.unitsRevision = readInteger(field("unitsRevision"), name("unitsRevision"));
    s.routeLines = readLines(field("routeLines"), name("routeLines"));
    s.routeDimmedLines = readLines(field("routeDimmedLines"), name("routeDimmedLines"));
    s.routeRevision = readInteger(field("routeRevision"), name("routeRevision"));

    const QJsonArray markers = readArray(field("markers"), name("markers"));
    for (qsizetype i = 0; i < markers.size(); ++i) {
        const QString at = index(name("markers"), i);
        const QJsonObject o = readObject(markers[i], at);
        NavMarker marker;
        marker.id = readText(member(o, at, "id"), join(at, "id"));
        marker.kind = readKind(member(o, at, "kind"), join(at, "kind"));
        marker.coordinate = readPoint(member(o, at, "coordinate"), join(at, "coordinate"));
        marker.title = readText(member(o, at, "title"), join(at, "title"));
        s.markers.append(marker);
    }
    s.markersRevision = readInteger(field("markersRevision"), name("markersRevision"));

    if (const QJsonValue me = field("me"); !me.isNull()) {
        const QString at = name("me");
        const QJsonObject o = readObject(me, at);
        NavMe v;
        v.coordinate = readPoint(member(o, at, "coordinate"), join(at, "coordinate"));
        v.heading = readOptionalNumber(member(o, at, "heading"), join(at, "heading"));
        v.accuracyM = readNumber(member(o, at, "accuracyM"), join(at, "accuracyM"));
        v.levelId = readOptionalText(member(o, at, "levelId"), join(at, "levelId"));
        v.fixTime = readNumber(member(o, at, "fixTime"), join(at, "fixTime"));
        v.stale = readBool(member(o, at, "stale"), join(at, "stale"));
        s.me = v;
    }
    s.guiding = readBool(field("guiding"), name("guiding"));
    if (const QJsonValue follow = field("follow"); !follow.isNull()) {
        const QString at = name("follow");
        const QJsonObject o = readObject(follow, at);
        NavFollow f;
        f.bearing = readNumber(member(o, at, "bearing"), join(at, "bearing"));
        f.zoom = readNumber(member(o, at, "zoom"), join(at, "zoom"));
        f.topInsetFraction = readNumber(member(o, at, "topInsetFraction"), join(at, "topInsetFraction"));
        f.recenterId = readUuid(member(o, at, "recenterId"), join(at, "recenterId"));
        s.follow = f;
    }
    if (const QJsonValue camera = field("camera"); !camera.isNull()) {
        const QString at = name("camera");
        const QJsonObject o = readObject(camera, at);
        NavCameraCommand c;
        c.id = readUuid(member(o, at, "id"), join(at, "id"));
        c.center = readPoint(member(o, at, "center"), join(at, "center"));
        c.zoom = readNumber(member(o, at, "zoom"), join(at, "zoom"));
        c.animated = readBool(member(o, at, "animated"), join(at, "animated"));
        if (const QJsonValue fit = member(o, at, "fit"); !fit.isNull())
            c.fit = readRing(fit, join(at, "fit"));
        c.bearing = readOptionalNumber(member(o, at, "bearing"), join(at, "bearing"));
        c.topInsetFraction
            = readOptionalNumber(member(o, at, "topInsetFraction"), join(at, "topInsetFraction"));
        s.camera = c;
    }

    const QJsonArray slabs = readArray(field("floorStack"), name("floorStack"));
    for (qsizetype i = 0; i < slabs.size(); ++i) {
        const QString at = index(name("floorStack"), i);
        const QJsonObject o = readObject(slabs[i], at);
        NavFloorSlab slab;
        slab.levelId = readText(member(o, at, "levelId"), join(at, "levelId"));
        slab.name = readText(member(o, at, "name"), join(at, "name"));
        slab.base = readNumber(member(o, at, "base"), join(at, "base"));
        slab.top = readNumber(member(o, at, "top"), join(at, "top"));
        slab.current = readBool(member(o, at, "current"), join(at, "current"));
        s.floorStack.append(slab);
    }
    s.floorStackFootprint = readRing(field("floorStackFootprint"), name("floorStackFootprint"));
    s.floorStackSlabColor = readColor(field("floorStackSlabColor"), name("floorStackSlabColor"));
    s.floorStackGlowColor = readColor(field("floorStackGlowColor"), name("floorStackGlowColor"));
    s.floorStackBottomInset = readNumber(field("floorStackBottomInset"), name("floorStackBottomInset"));
    s.floorStackTarget = readPolygons(field("floorStackTarget"), name("floorStackTarget"));
    s.floorStackRevision = readInteger(field("floorStackRevision"), name("floorStackRevision"));

    const QJsonArray buildings = readArray(field("buildingShapes"), name("buildingShapes"));
    for (qsizetype i = 0; i < buildings.size(); ++i) {
        const QString at = index(name("buildingShapes"), i);
        const QJsonObject o = readObject(buildings[i], at);
        NavBuildingShape b;
        b.code = readText(member(o, at, "code"), join(at, "code"));
        b.name = readOptionalText(member(o, at, "name"), join(at, "name"));
        b.polygons = readPolygons(member(o, at, "polygons"), join(at, "polygons"));
        b.center = readPoint(member(o, at, "center"), join(at, "center"));
        b.labelAt = readPoint(member(o, at, "labelAt"), join(at, "labelAt"));
        b.areaM2 = readNumber(member(o, at, "areaM2"), join(at, "areaM2"));
        s.buildingShapes.append(b);
    }
    s.buildingShapesRevision = readInteger(field("buildingShapesRevision"), name("buildingShapesRevision"));
    const QString mode = readText(field("buildingsMode"), name("buildingsMode"));
    if (mode == u"full")
        s.buildingsMode = NavBuildingsMode::full;
    else if (mode == u"outlineOnly")
        s.buildingsMode = NavBuildingsMode::outlineOnly;
    else if (mode == u"off")
        s.buildingsMode = NavBuildingsMode::off;
    else
        fail(name("buildingsMode"), "full, outlineOnly or off");
    s.marauder = readBool(field("marauder"), name("marauder"));
    s.dark = readBool(field("dark"), name("dark"));
    s.visibleCenter = readPoint(field("visibleCenter"), name("visibleCenter"));
    s.visibleZoom = readNumber(field("visibleZoom"), name("visibleZoom"));
    return s;
}

} // namespace

QString MapSceneSnapshot::colorText(const QColor &color)
{
    const QRgb rgba = color.rgba();
    return QStringLiteral("#%1%2%3%4")
        .arg(qRed(rgba), 2, 16, QLatin1Char('0'))
        .arg(qGreen(rgba), 2, 16, QLatin1Char('0'))
        .arg(qBlue(rgba), 2, 16, QLatin1Char('0'))
        .arg(qAlpha(rgba), 2, 16, QLatin1Char('0'))
        .toUpper();
}

std::optional<QColor> MapSceneSnapshot::parseColor(const QString &text)
{
    if (!text.startsWith(u'#') || (text.size() != 7 && text.size() != 9))
        return std::nullopt;
    bool ok = false;
    const uint value = QStringView(text).mid(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    for (QChar c : QStringView(text).mid(1)) {
        if (!c.isDigit() && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return std::nullopt; // toUInt would also take a sign or "0x"
    }
    if (text.size() == 7)
        return QColor::fromRgb(qRgb(int(value >> 16) & 0xFF, int(value >> 8) & 0xFF, int(value) & 0xFF));
    return QColor::fromRgba(
        qRgba(int(value >> 24) & 0xFF, int(value >> 16) & 0xFF, int(value >> 8) & 0xFF, int(value) & 0xFF));
}

QByteArray MapSceneSnapshot::write(const MapSceneState &s)
{
    QJsonObject root;
    root.insert("version", kVersion);
    QJsonArray units;
    for (const NavUnitShape &u : s.units) {
        units.append(QJsonObject { { "id", u.id }, { "polygons", polygons(u.polygons) },
            { "fill", colorText(u.fill) }, { "stroke", colorText(u.stroke) },
            { "label", optionalText(u.label) }, { "typeKey", u.typeKey }, { "ghost", u.ghost } });
    }
    root.insert("units", units);
    root.insert("unitsRevision", double(s.unitsRevision));
    root.insert("routeLines", lines(s.routeLines));
    root.insert("routeDimmedLines", lines(s.routeDimmedLines));
    root.insert("routeRevision", double(s.routeRevision));
    QJsonArray markers;
    for (const NavMarker &marker : s.markers) {
        markers.append(QJsonObject { { "id", marker.id }, { "kind", markerKind(marker.kind) },
            { "coordinate", point(marker.coordinate) }, { "title", marker.title } });
    }
    root.insert("markers", markers);
    root.insert("markersRevision", double(s.markersRevision));
    if (s.me) {
        root.insert("me",
            QJsonObject { { "coordinate", point(s.me->coordinate) },
                { "heading", optionalNumber(s.me->heading) }, { "accuracyM", number(s.me->accuracyM) },
                { "levelId", optionalText(s.me->levelId) }, { "fixTime", number(s.me->fixTime) },
                { "stale", s.me->stale } });
    } else {
        root.insert("me", QJsonValue::Null);
    }
    root.insert("guiding", s.guiding);
    if (s.follow) {
        root.insert("follow",
            QJsonObject { { "bearing", number(s.follow->bearing) }, { "zoom", number(s.follow->zoom) },
                { "topInsetFraction", number(s.follow->topInsetFraction) },
                { "recenterId", s.follow->recenterId.toString(QUuid::WithoutBraces) } });
    } else {
        root.insert("follow", QJsonValue::Null);
    }
    if (s.camera) {
        const NavCameraCommand &c = *s.camera;
        root.insert("camera",
            QJsonObject { { "id", c.id.toString(QUuid::WithoutBraces) }, { "center", point(c.center) },
                { "zoom", number(c.zoom) }, { "animated", c.animated },
                { "fit", c.fit ? QJsonValue(ring(*c.fit)) : QJsonValue(QJsonValue::Null) },
                { "bearing", optionalNumber(c.bearing) },
                { "topInsetFraction", optionalNumber(c.topInsetFraction) } });
    } else {
        root.insert("camera", QJsonValue::Null);
    }
    QJsonArray slabs;
    for (const NavFloorSlab &slab : s.floorStack) {
        slabs.append(QJsonObject { { "levelId", slab.levelId }, { "name", slab.name },
            { "base", number(slab.base) }, { "top", number(slab.top) }, { "current", slab.current } });
    }
    root.insert("floorStack", slabs);
    root.insert("floorStackFootprint", ring(s.floorStackFootprint));
    root.insert("floorStackSlabColor", colorText(s.floorStackSlabColor));
    root.insert("floorStackGlowColor", colorText(s.floorStackGlowColor));
    root.insert("floorStackBottomInset", number(s.floorStackBottomInset));
    root.insert("floorStackTarget", polygons(s.floorStackTarget));
    root.insert("floorStackRevision", double(s.floorStackRevision));
    QJsonArray buildings;
    for (const NavBuildingShape &b : s.buildingShapes) {
        buildings.append(QJsonObject { { "code", b.code }, { "name", optionalText(b.name) },
            { "polygons", polygons(b.polygons) }, { "center", point(b.center) },
            { "labelAt", point(b.labelAt) }, { "areaM2", number(b.areaM2) } });
    }
    root.insert("buildingShapes", buildings);
    root.insert("buildingShapesRevision", double(s.buildingShapesRevision));
    root.insert("buildingsMode", modeText(s.buildingsMode));
    root.insert("marauder", s.marauder);
    root.insert("dark", s.dark);
    root.insert("visibleCenter", point(s.visibleCenter));
    root.insert("visibleZoom", number(s.visibleZoom));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<MapSceneState> MapSceneSnapshot::read(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error) {
            *error = parseError.error != QJsonParseError::NoError
                ? QStringLiteral("not JSON at offset %1: %2")
                      .arg(parseError.offset)
                      .arg(parseError.errorString())
                : QStringLiteral("the snapshot is not a JSON object");
        }
        return std::nullopt;
    }
    try {
        return readState(document.object());
    } catch (const BadField &bad) {
        if (error)
            *error = bad.message;
        return std::nullopt;
    }
}

} // namespace qvn
