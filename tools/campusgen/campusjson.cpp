// SPDX-License-Identifier: MIT
#include "tools/campusgen/campusjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>

namespace qvn::campus {
namespace {

// ---- writing ---------------------------------------------------------------------------

QJsonArray pos(NavLonLat p)
{
    // Longitude comes first, and position() reads the pair back in that order. A swapped pair such
    // as [52.5, 13.4] would still pass the range check there, so the two sides must change
    // together.
    return QJsonArray { p.lon, p.lat };
}

// Points go out in stored order and no closing point is added, so ringOf() gets back the same
// list.
QJsonArray ring(const CampusRing &r)
{
    QJsonArray a;
    for (const NavLonLat &p : r)
        a.append(pos(p));
    return a;
}

QJsonArray texts(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// The seed is written as text because the reader takes JSON numbers as doubles, which lose digits
// above 2^53: 9007199254740993 would come back as 9007199254740992, and with it a different seed.
QJsonObject write(const CampusInfo &i)
{
    return { { "name", i.name }, { "campusWord", i.campusWord }, { "sitePrefix", i.sitePrefix },
        { "beaconUuid", i.beaconUuid }, { "origin", pos(i.origin) }, { "seed", QString::number(i.seed) },
        { "scale", i.scale }, { "version", i.version } };
}

QJsonObject write(const CampusBuilding &b)
{
    QJsonObject o { { "code", b.code }, { "name", b.name }, { "aliases", texts(b.aliases) },
        { "address", b.address }, { "center", pos(b.center) }, { "footprint", ring(b.footprint) },
        { "groundElevationM", b.groundElevationM }, { "storeyHeightM", b.storeyHeightM },
        { "levelIds", texts(b.levelIds) } };
    // An absent key stands for an empty courtyard. The matching read() tests for the key first and
    // leaves the ring empty, so both cases survive a round trip.
    if (!b.courtyard.isEmpty())
        o.insert(QStringLiteral("courtyard"), ring(b.courtyard));
    return o;
}

QJsonObject write(const CampusLevel &l)
{
    return { { "id", l.id }, { "building", l.building }, { "name", l.name }, { "longName", l.longName },
        { "index", l.index }, { "verticalOrder", l.verticalOrder }, { "elevationM", l.elevationM },
        { "heightM", l.heightM } };
}

// Kind and access are stored as key texts and turned back by roomKindFromKey and accessFromKey, so
// the numeric order of the enums is not part of the format. The node id goes through double, which
// is exact up to kMaxNodeId, the limit the reader enforces.
QJsonObject write(const CampusRoom &r)
{
    return { { "id", r.id }, { "levelId", r.levelId }, { "building", r.building },
        { "kind", roomKindKey(r.kind) }, { "code", r.code }, { "name", r.name }, { "useType", r.useType },
        { "seats", r.seats }, { "areaM2", r.areaM2 }, { "footprint", ring(r.footprint) },
        { "center", pos(r.center) }, { "access", accessKey(r.access) }, { "shaftId", r.shaftId },
        { "canteenId", r.canteenId }, { "nodeId", double(r.nodeId) } };
}

QJsonObject write(const CampusDoor &d)
{
    return { { "id", d.id }, { "roomId", d.roomId }, { "corridorId", d.corridorId }, { "levelId", d.levelId },
        { "pos", pos(d.pos) }, { "widthM", d.widthM }, { "wallBearingDeg", d.wallBearingDeg },
        { "nodeId", double(d.nodeId) } };
}

QJsonObject write(const CampusShaft &s)
{
    return { { "id", s.id }, { "building", s.building }, { "kind", shaftKindKey(s.kind) }, { "name", s.name },
        { "levelIds", texts(s.levelIds) }, { "unitIds", texts(s.unitIds) } };
}

QJsonObject write(const CampusEntrance &e)
{
    return { { "id", e.id }, { "building", e.building }, { "levelId", e.levelId }, { "name", e.name },
        { "pos", pos(e.pos) }, { "stepFree", e.stepFree }, { "indoorNodeId", double(e.indoorNodeId) },
        { "outdoorNodeId", double(e.outdoorNodeId) } };
}

// The "key" member is computed by b.key() and only serves users of the JSON. The matching read()
// ignores it, so editing it in a file has no effect on the loaded beacon.
QJsonObject write(const CampusBeacon &b)
{
    return { { "uuid", b.uuid }, { "major", b.major }, { "minor", b.minor }, { "key", b.key() },
        { "building", b.building }, { "levelId", b.levelId }, { "roomId", b.roomId }, { "pos", pos(b.pos) },
        { "mountHeightM", b.mountHeightM }, { "facingDeg", b.facingDeg }, { "txPowerDbm", b.txPowerDbm } };
}

QJsonObject write(const CampusPoi &p)
{
    return { { "id", p.id }, { "kind", p.kind }, { "name", p.name }, { "levelId", p.levelId },
        { "building", p.building }, { "roomId", p.roomId }, { "pos", pos(p.pos) } };
}

// A node is a bare row instead of an object, which avoids repeating the key names for each one.
// Meaning rests on column order alone: readNodes() expects exactly these six columns, with lon and
// lat as two separate cells.
QJsonArray write(const CampusNode &n)
{
    return { double(n.id), n.pos.lon, n.pos.lat, n.levelId, nodeRoleKey(n.role), n.roomId };
}

// Nine columns in the order readEdges() takes them. Adding, dropping or moving one means changing
// the indexes and the column count there too.
QJsonArray write(const CampusEdge &e)
{
    return { double(e.a), double(e.b), e.lengthM, edgeKindKey(e.kind), e.verified, e.confidence, e.roomId,
        accessKey(e.access), e.shaftId };
}

// Overload resolution on T picks the matching write(), so a new record type needs only its own
// overload. List order is kept; an empty list gives an empty array, which the reader accepts,
// whereas a missing key is a failure.
template <typename T> QJsonArray writeAll(const QList<T> &items)
{
    QJsonArray a;
    for (const T &item : items)
        a.append(write(item));
    return a;
}

// ---- reading ---------------------------------------------------------------------------

// Reads one value tree, remembering the first failure with the path that led to it; later
// reads after a failure are no-ops, so the parsing code can stay straight-line.
class Reader
{
public:
    // The message doubles as the state flag. fail() always adds ": ", so a recorded failure can
    // never look like success, even with an empty path and reason.
    [[nodiscard]] bool ok() const { return m_error.isEmpty(); }
    [[nodiscard]] const QString &error() const { return m_error; }

    void fail(const QString &path, const QString &what)
    {
        // Only the first failure is kept, because a failed read returns a default that tends to
        // fail again. A missing "code" gives a null value, and text() would otherwise replace the
        // useful message with "not a text".
        if (ok())
            m_error = path + QStringLiteral(": ") + what;
    }

    // The path names the object that lacks the key, not the key itself, giving messages such as:
    // rooms[3]: missing "code". A key that is present with a JSON null counts as found and is
    // rejected later by the type check.
    QJsonValue member(const QJsonObject &o, const QString &path, const char *key)
    {
        const auto it = o.constFind(QLatin1StringView(key));
        if (it == o.constEnd()) {
            fail(path, QStringLiteral("missing \"%1\"").arg(QLatin1StringView(key)));
            return {};
        }
        return *it;
    }

    QString text(const QJsonValue &v, const QString &path)
    {
        if (!v.isString())
            fail(path, QStringLiteral("not a text"));
        return v.toString();
    }

    double number(const QJsonValue &v, const QString &path)
    {
        if (!v.isDouble() || !std::isfinite(v.toDouble())) {
            fail(path, QStringLiteral("not a number"));
            return 0;
        }
        return v.toDouble();
    }

    // JSON has no separate integer type, so wholeness is tested on the double: 3.0 is accepted as
    // 3, while 2.5 is rejected. Both bounds are inclusive.
    qint64 integer(const QJsonValue &v, const QString &path, qint64 lo, qint64 hi)
    {
        const double d = number(v, path);
        if (ok() && (d != std::floor(d) || d < double(lo) || d > double(hi))) {
            fail(path, QStringLiteral("not a whole number in %1..%2").arg(lo).arg(hi));
            return 0;
        }
        return qint64(d);
    }

    bool boolean(const QJsonValue &v, const QString &path)
    {
        if (!v.isBool())
            fail(path, QStringLiteral("not true or false"));
        return v.toBool();
    }

    QJsonArray array(const QJsonValue &v, const QString &path)
    {
        if (!v.isArray())
            fail(path, QStringLiteral("not an array"));
        return v.toArray();
    }

    QJsonObject object(const QJsonValue &v, const QString &path)
    {
        if (!v.isObject())
            fail(path, QStringLiteral("not an object"));
        return v.toObject();
    }

    // Exactly two numbers are required, so a third value such as a height is an error and not
    // dropped silently. The limits themselves, 180 and 90, are still valid positions.
    NavLonLat position(const QJsonValue &v, const QString &path)
    {
        const QJsonArray a = array(v, path);
        if (ok() && a.size() != 2) {
            fail(path, QStringLiteral("not a [lon, lat] pair"));
            return {};
        }
        // After an earlier failure the array may be empty. QJsonArray::at() then gives an
        // undefined value, which number() turns into 0 without replacing the first message.
        const double lon = number(a.at(0), path + QStringLiteral("[0]"));
        const double lat = number(a.at(1), path + QStringLiteral("[1]"));
        if (ok() && (std::abs(lon) > 180 || std::abs(lat) > 90))
            fail(path, QStringLiteral("not a position on earth"));
        return { lon, lat };
    }

    // The loop tests ok() so that it stops at the first bad point. An empty array is accepted and
    // gives an empty ring; no minimum number of points or closing point is demanded here.
    CampusRing ringOf(const QJsonValue &v, const QString &path)
    {
        CampusRing r;
        const QJsonArray a = array(v, path);
        for (qsizetype i = 0; ok() && i < a.size(); ++i)
            r.append(position(a.at(i), path + QStringLiteral("[%1]").arg(i)));
        return r;
    }

    QStringList textList(const QJsonValue &v, const QString &path)
    {
        QStringList out;
        const QJsonArray a = array(v, path);
        for (qsizetype i = 0; ok() && i < a.size(); ++i)
            out.append(text(a.at(i), path + QStringLiteral("[%1]").arg(i)));
        return out;
    }

    // E is deduced from the parse function, so one template serves each of the enums. The E {}
    // returned on failure is only a placeholder: campusDataFromJson() discards all data once a
    // failure is recorded.
    template <typename E>
    E key(const QJsonValue &v, const QString &path, std::optional<E> (*parse)(const QString &))
    {
        const QString t = text(v, path);
        // Without this return, the empty text left by a failed read would be passed on to parse
        // for nothing.
        if (!ok())
            return E {};
        const std::optional<E> e = parse(t);
        if (!e) {
            fail(path, QStringLiteral("unknown value \"%1\"").arg(t));
            return E {};
        }
        return *e;
    }

private:
    QString m_error;
};

// Upper bound for node ids in both the records and the graph rows. It matches the double() casts
// on the writing side.
constexpr qint64 kMaxNodeId = qint64(1) << 53; // exact in a JSON number

// Field readers keep each record's keys in one place; `at` gives the path of a member.
struct Obj
{
    // A reference, so every Obj shares one Reader and a failure in any record is seen by all later
    // ones. The Reader must outlive the Obj.
    Reader &r;
    QJsonObject o;
    QString path;

    QJsonValue at(const char *key) const { return r.member(o, path, key); }
    // With path "rooms[3]" and key "code" this gives "rooms[3].code", the place named when the
    // value has the wrong type.
    QString sub(const char *key) const { return path + u'.' + QLatin1StringView(key); }
    // at() runs before Reader::text(), so a missing key is recorded first and the type error that
    // follows from it is ignored. The other typed getters below rely on the same order.
    QString text(const char *key) const { return r.text(at(key), sub(key)); }
    double number(const char *key) const { return r.number(at(key), sub(key)); }
    qint64 integer(const char *key, qint64 lo, qint64 hi) const
    {
        return r.integer(at(key), sub(key), lo, hi);
    }
    bool boolean(const char *key) const { return r.boolean(at(key), sub(key)); }
    NavLonLat position(const char *key) const { return r.position(at(key), sub(key)); }
    CampusRing ring(const char *key) const { return r.ringOf(at(key), sub(key)); }
    QStringList texts(const char *key) const { return r.textList(at(key), sub(key)); }
    // Zero is allowed here, while readNodes() demands ids of at least 1. A record can therefore
    // hold 0 without that ever matching a row of the graph.
    qint64 nodeId(const char *key) const { return integer(key, 0, kMaxNodeId); }
};

void read(const Obj &o, CampusInfo &i)
{
    i.name = o.text("name");
    i.campusWord = o.text("campusWord");
    i.sitePrefix = o.text("sitePrefix");
    i.beaconUuid = o.text("beaconUuid");
    i.origin = o.position("origin");
    // The counterpart of QString::number() in write(). An empty text, stray letters or a value
    // above the 64-bit range make toULongLong() return 0 and clear seedOk; without the flag, such
    // a text would pass as seed 0.
    const QString seed = o.text("seed");
    bool seedOk = false;
    i.seed = seed.toULongLong(&seedOk);
    if (o.r.ok() && !seedOk)
        o.r.fail(o.sub("seed"), QStringLiteral("not a decimal 64-bit number"));
    // The bounds also keep the narrowing to int exact, as they do for the other int fields in
    // these readers.
    i.scale = int(o.integer("scale", 1, 100000));
    i.version = o.text("version");
}

void read(const Obj &o, CampusBuilding &b)
{
    b.code = o.text("code");
    b.name = o.text("name");
    b.aliases = o.texts("aliases");
    b.address = o.text("address");
    b.center = o.position("center");
    b.footprint = o.ring("footprint");
    // The key must be tested first, since at() reports an absent key as a failure and would reject
    // each building without a courtyard.
    if (o.o.contains(QStringLiteral("courtyard"))) // only courtyard buildings have one
        b.courtyard = o.ring("courtyard");
    b.groundElevationM = o.number("groundElevationM");
    b.storeyHeightM = o.number("storeyHeightM");
    b.levelIds = o.texts("levelIds");
}

void read(const Obj &o, CampusLevel &l)
{
    l.id = o.text("id");
    l.building = o.text("building");
    l.name = o.text("name");
    l.longName = o.text("longName");
    l.index = int(o.integer("index", 0, 255));
    // Unlike index, this may be negative, so levels can be ordered below zero.
    l.verticalOrder = int(o.integer("verticalOrder", -1000, 1000));
    l.elevationM = o.number("elevationM");
    l.heightM = o.number("heightM");
}

void read(const Obj &o, CampusRoom &r)
{
    r.id = o.text("id");
    r.levelId = o.text("levelId");
    r.building = o.text("building");
    // The enum fields bypass the Obj shortcuts because key() also needs the parse function; at()
    // and sub() still supply the value and its path.
    r.kind = o.r.key(o.at("kind"), o.sub("kind"), roomKindFromKey);
    r.code = o.text("code");
    r.name = o.text("name");
    r.useType = o.text("useType");
    r.seats = int(o.integer("seats", 0, 100000));
    r.areaM2 = o.number("areaM2");
    r.footprint = o.ring("footprint");
    r.center = o.position("center");
    r.access = o.r.key(o.at("access"), o.sub("access"), accessFromKey);
    r.shaftId = o.text("shaftId");
    r.canteenId = o.text("canteenId");
    r.nodeId = o.nodeId("nodeId");
}

void read(const Obj &o, CampusDoor &d)
{
    d.id = o.text("id");
    d.roomId = o.text("roomId");
    d.corridorId = o.text("corridorId");
    d.levelId = o.text("levelId");
    d.pos = o.position("pos");
    d.widthM = o.number("widthM");
    d.wallBearingDeg = o.number("wallBearingDeg");
    d.nodeId = o.nodeId("nodeId");
}

void read(const Obj &o, CampusShaft &s)
{
    s.id = o.text("id");
    s.building = o.text("building");
    s.kind = o.r.key(o.at("kind"), o.sub("kind"), shaftKindFromKey);
    s.name = o.text("name");
    s.levelIds = o.texts("levelIds");
    s.unitIds = o.texts("unitIds");
}

void read(const Obj &o, CampusEntrance &e)
{
    e.id = o.text("id");
    e.building = o.text("building");
    e.levelId = o.text("levelId");
    e.name = o.text("name");
    e.pos = o.position("pos");
    e.stepFree = o.boolean("stepFree");
    e.indoorNodeId = o.nodeId("indoorNodeId");
    e.outdoorNodeId = o.nodeId("outdoorNodeId");
}

// Major and minor are unsigned 16-bit numbers in the iBeacon format, hence 0 to 65535. The written
// "key" member is not read, because key() derives it from the beacon.
void read(const Obj &o, CampusBeacon &b)
{
    b.uuid = o.text("uuid");
    b.major = int(o.integer("major", 0, 65535));
    b.minor = int(o.integer("minor", 0, 65535));
    b.building = o.text("building");
    b.levelId = o.text("levelId");
    b.roomId = o.text("roomId");
    b.pos = o.position("pos");
    b.mountHeightM = o.number("mountHeightM");
    b.facingDeg = o.number("facingDeg");
    b.txPowerDbm = int(o.integer("txPowerDbm", -127, 20));
}

void read(const Obj &o, CampusPoi &p)
{
    p.id = o.text("id");
    p.kind = o.text("kind");
    p.name = o.text("name");
    p.levelId = o.text("levelId");
    p.building = o.text("building");
    p.roomId = o.text("roomId");
    p.pos = o.position("pos");
}

// Each element is read into a default T by the read() overload for that type. The element in which
// a failure occurs is still appended, partly filled, and the loop then ends; this is harmless only
// because the caller checks the Reader before using any list.
template <typename T> QList<T> readObjects(Reader &r, const QJsonObject &top, const char *key)
{
    QList<T> out;
    const QString path = QLatin1StringView(key);
    // The list must be present even when it has no entries. The path "campus" stands for the top
    // level, so the message reads: campus: missing "rooms".
    const QJsonArray a = r.array(r.member(top, QStringLiteral("campus"), key), path);
    out.reserve(a.size());
    for (qsizetype i = 0; r.ok() && i < a.size(); ++i) {
        const QString p = path + QStringLiteral("[%1]").arg(i);
        T item;
        read(Obj { r, r.object(a.at(i), p), p }, item);
        out.append(std::move(item));
    }
    return out;
}

// Rows of the graph arrays: fixed columns, checked for count before reading.
QJsonArray row(Reader &r, const QJsonValue &v, const QString &path, qsizetype columns)
{
    // Too many columns fail as well as too few. With no key names in a row, a different layout
    // could otherwise be read into the wrong fields without notice.
    const QJsonArray a = r.array(v, path);
    if (r.ok() && a.size() != columns)
        r.fail(path, QStringLiteral("has %1 columns, expected %2").arg(a.size()).arg(columns));
    return a;
}

QList<CampusNode> readNodes(Reader &r, const QJsonObject &top)
{
    QList<CampusNode> out;
    const QJsonArray a = r.array(r.member(top, QStringLiteral("campus"), "nodes"), QStringLiteral("nodes"));
    out.reserve(a.size());
    for (qsizetype i = 0; r.ok() && i < a.size(); ++i) {
        const QString p = QStringLiteral("nodes[%1]").arg(i);
        const QJsonArray c = row(r, a.at(i), p, 6);
        // Stops before any cell is read, so a row of the wrong length never becomes a node. A bad
        // cell further down is caught by the loop condition instead.
        if (!r.ok())
            break;
        CampusNode n;
        n.id = r.integer(c.at(0), p + QStringLiteral("[0]"), 1, kMaxNodeId);
        n.pos
            = { r.number(c.at(1), p + QStringLiteral("[1]")), r.number(c.at(2), p + QStringLiteral("[2]")) };
        n.levelId = r.text(c.at(3), p + QStringLiteral("[3]"));
        n.role = r.key(c.at(4), p + QStringLiteral("[4]"), nodeRoleFromKey);
        n.roomId = r.text(c.at(5), p + QStringLiteral("[5]"));
        out.append(std::move(n));
    }
    return out;
}

QList<CampusEdge> readEdges(Reader &r, const QJsonObject &top)
{
    QList<CampusEdge> out;
    const QJsonArray a = r.array(r.member(top, QStringLiteral("campus"), "edges"), QStringLiteral("edges"));
    out.reserve(a.size());
    for (qsizetype i = 0; r.ok() && i < a.size(); ++i) {
        const QString p = QStringLiteral("edges[%1]").arg(i);
        const QJsonArray c = row(r, a.at(i), p, 9);
        if (!r.ok())
            break;
        CampusEdge e;
        // The two ends are node ids, not positions in the node list. Only their range is checked
        // here; they are not looked up among the nodes.
        e.a = r.integer(c.at(0), p + QStringLiteral("[0]"), 1, kMaxNodeId);
        e.b = r.integer(c.at(1), p + QStringLiteral("[1]"), 1, kMaxNodeId);
        e.lengthM = r.number(c.at(2), p + QStringLiteral("[2]"));
        e.kind = r.key(c.at(3), p + QStringLiteral("[3]"), edgeKindFromKey);
        e.verified = r.boolean(c.at(4), p + QStringLiteral("[4]"));
        e.confidence = r.number(c.at(5), p + QStringLiteral("[5]"));
        e.roomId = r.text(c.at(6), p + QStringLiteral("[6]"));
        e.access = r.key(c.at(7), p + QStringLiteral("[7]"), accessFromKey);
        e.shaftId = r.text(c.at(8), p + QStringLiteral("[8]"));
        out.append(std::move(e));
    }
    return out;
}

} // namespace

// Lists keep their order, and the compact form adds no whitespace. The reader accepts only the
// exact kCampusJsonFormatVersion, so a change to keys or columns that it cannot read calls for a
// new version number.
QByteArray campusDataToJson(const CampusData &d)
{
    QJsonObject top {
        { "format", QLatin1StringView(kCampusJsonFormat) },
        { "formatVersion", kCampusJsonFormatVersion },
        { "info", write(d.info) },
        { "buildings", writeAll(d.buildings) },
        { "levels", writeAll(d.levels) },
        { "rooms", writeAll(d.rooms) },
        { "doors", writeAll(d.doors) },
        { "shafts", writeAll(d.shafts) },
        { "entrances", writeAll(d.entrances) },
        { "beacons", writeAll(d.beacons) },
        { "pois", writeAll(d.pois) },
        { "nodes", writeAll(d.nodes) },
        { "edges", writeAll(d.edges) },
    };
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

// Checks run from the outside in: JSON syntax, format name, version, each record, then the data as
// a whole. The result is either complete data or nullopt, never a partial campus. The error
// pointer may be null, and its target is left untouched on success.
std::optional<CampusData> campusDataFromJson(const QByteArray &bytes, QString *error)
{
    auto failWith = [error](const QString &why) -> std::optional<CampusData> {
        if (error)
            *error = QStringLiteral("campus.json: ") + why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failWith(QStringLiteral("not JSON (%1 at offset %2)")
                            .arg(parseError.errorString())
                            .arg(parseError.offset));
    if (!doc.isObject())
        return failWith(QStringLiteral("the top level is not an object"));
    const QJsonObject top = doc.object();
    // Tested before the version, so an unrelated JSON file is reported as such and not as an
    // unsupported version. A missing or non-text format compares as an empty string.
    if (top.value(QLatin1StringView("format")).toString() != QLatin1StringView(kCampusJsonFormat))
        return failWith(QStringLiteral("not a campus file (format is not \"%1\")")
                            .arg(QLatin1StringView(kCampusJsonFormat)));
    const QJsonValue version = top.value(QLatin1StringView("formatVersion"));
    // Equality, not a minimum: older files are refused as well as newer ones, since nothing here
    // converts between layouts.
    if (!version.isDouble() || version.toDouble() != kCampusJsonFormatVersion)
        return failWith(
            QStringLiteral("unsupported formatVersion (this reader knows %1)").arg(kCampusJsonFormatVersion));

    // One Reader serves all the lists, so a single check at the end is enough. The reading order
    // decides which problem is reported: if both a building and an edge are broken, the message
    // names the building.
    Reader r;
    CampusData d;
    const QString infoPath = QStringLiteral("info");
    read(Obj { r, r.object(r.member(top, QStringLiteral("campus"), "info"), infoPath), infoPath }, d.info);
    d.buildings = readObjects<CampusBuilding>(r, top, "buildings");
    d.levels = readObjects<CampusLevel>(r, top, "levels");
    d.rooms = readObjects<CampusRoom>(r, top, "rooms");
    d.doors = readObjects<CampusDoor>(r, top, "doors");
    d.shafts = readObjects<CampusShaft>(r, top, "shafts");
    d.entrances = readObjects<CampusEntrance>(r, top, "entrances");
    d.beacons = readObjects<CampusBeacon>(r, top, "beacons");
    d.pois = readObjects<CampusPoi>(r, top, "pois");
    d.nodes = readNodes(r, top);
    d.edges = readEdges(r, top);
    // Must come before the integrity check, which would otherwise run on half-read data and report
    // a follow-on problem in place of the real cause.
    if (!r.ok())
        return failWith(r.error());
    // The readers judge each value by itself; this call looks at the assembled data. An empty text
    // means no problem was found.
    if (const QString problem = d.integrityProblem(); !problem.isEmpty())
        return failWith(problem);
    return d;
}

QByteArray CampusModel::toJson() const
{
    return campusDataToJson(m_data);
}

// A model is built only from data that passed the integrity check. On failure,
// campusDataFromJson() has already filled in the error, so nothing is added here.
std::optional<CampusModel> CampusModel::fromJson(const QByteArray &bytes, QString *error)
{
    std::optional<CampusData> data = campusDataFromJson(bytes, error);
    if (!data)
        return std::nullopt;
    return CampusModel(std::move(*data));
}

} // namespace qvn::campus
