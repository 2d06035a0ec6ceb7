// SPDX-License-Identifier: MIT
#include "venue/store/venueindex.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// "vertical_order" → "verticalOrder": an underscore and the letter after it become that letter
// in upper case. Leading and trailing underscores stay.
QString camelFromSnake(const QString &key)
{
    if (!key.contains(u'_'))
        return key;
    // The two scans set aside the outer underscores, and a run inside counts as one separator:
    // "_a__b_" gives first = 1 and last = 5, and becomes "_aB_".
    qsizetype first = 0;
    while (first < key.size() && key.at(first) == u'_')
        ++first;
    qsizetype last = key.size();
    // The lower bound keeps a key made of underscores alone from being copied twice: "__" ends
    // with first = last = 2 and comes back as "__".
    while (last > first && key.at(last - 1) == u'_')
        --last;
    QString out = key.left(first);
    bool upper = false;
    for (qsizetype i = first; i < last; ++i) {
        const QChar c = key.at(i);
        if (c == u'_') {
            upper = true;
            continue;
        }
        out.append(upper ? c.toUpper() : c);
        upper = false;
    }
    out.append(key.mid(last));
    return out;
}

// The object's members under their camelCase names; a key written in camelCase wins over a
// snake_case spelling of the same field.
QHash<QString, QJsonValue> fields(const QJsonObject &object)
{
    QHash<QString, QJsonValue> out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString name = camelFromSnake(it.key());
        // A name equal to its key was written in camelCase and replaces an earlier snake_case
        // entry; a converted name goes in when the slot is free. The visiting order of the two
        // spellings therefore does not matter, and of two snake_case spellings the first visited
        // stays.
        if (name == it.key() || !out.contains(name))
            out.insert(name, it.value());
    }
    return out;
}

// Optional-field readers: absent or null → absent (true); wrong type → failure (false).
bool optionalString(const QHash<QString, QJsonValue> &f, const QString &key, std::optional<QString> &out)
{
    const QJsonValue v = f.value(key, QJsonValue(QJsonValue::Undefined));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    // Assigned on success alone, so an absent field leaves the caller's value untouched; the
    // decoders pass freshly built structs, where that means unset.
    out = v.toString();
    return true;
}

bool optionalDouble(const QHash<QString, QJsonValue> &f, const QString &key, std::optional<double> &out)
{
    const QJsonValue v = f.value(key, QJsonValue(QJsonValue::Undefined));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isDouble())
        return false;
    out = v.toDouble();
    return true;
}

// A missing key yields a null value, which fails the type test just like a wrong type. An empty
// string passes.
bool requiredString(const QHash<QString, QJsonValue> &f, const QString &key, QString &out)
{
    const QJsonValue v = f.value(key);
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

bool requiredDouble(const QHash<QString, QJsonValue> &f, const QString &key, double &out)
{
    const QJsonValue v = f.value(key);
    if (!v.isDouble())
        return false;
    out = v.toDouble();
    return true;
}

// A whole JSON number in the 64-bit range: 3, 3.0 and 3e0 qualify, 1.5 does not.
bool requiredInt64(const QHash<QString, QJsonValue> &f, const QString &key, qint64 &out)
{
    const QJsonValue v = f.value(key);
    if (!v.isDouble())
        return false;
    // Integers are read through the variant because a double holds whole numbers exactly only up
    // to 2^53: 9007199254740993 would come back as 9007199254740992.
    const QVariant raw = v.toVariant();
    if (raw.typeId() == QMetaType::LongLong) {
        out = raw.toLongLong();
        return true;
    }
    const double d = v.toDouble();
    // The upper bound is exclusive because 2^63 itself does not fit in qint64, while -2^63 does.
    // The range must be tested before the cast, which is undefined for values outside it.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return false;
    out = qint64(d);
    return true;
}

std::optional<VenueIndex::Level> decodeLevel(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const auto f = fields(value.toObject());
    VenueIndex::Level level;
    // The chain stops at the first reader that fails, and the partly filled level is dropped with
    // it.
    if (!requiredString(f, QStringLiteral("id"), level.id)
        || !requiredString(f, QStringLiteral("name"), level.name)
        || !requiredInt64(f, QStringLiteral("verticalOrder"), level.verticalOrder)
        || !optionalDouble(f, QStringLiteral("slab"), level.slab)
        || !optionalDouble(f, QStringLiteral("heightM"), level.heightM)
        || !optionalDouble(f, QStringLiteral("zM"), level.zM))
        return std::nullopt;
    return level;
}

bool optionalStringList(
    const QHash<QString, QJsonValue> &f, const QString &key, std::optional<QList<QString>> &out)
{
    const QJsonValue v = f.value(key, QJsonValue(QJsonValue::Undefined));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isArray())
        return false;
    // Items collect in a local list, so a bad item fails the call without leaving a partial result
    // in out. An empty array gives a present but empty list, which compares unequal to an absent
    // one.
    QList<QString> list;
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isString())
            return false;
        list.append(item.toString());
    }
    out = list;
    return true;
}

// Checks the type of the items but not how many there are: a "bbox" of three numbers decodes, so
// users of the box must check its size first.
bool optionalDoubleList(
    const QHash<QString, QJsonValue> &f, const QString &key, std::optional<QList<double>> &out)
{
    const QJsonValue v = f.value(key, QJsonValue(QJsonValue::Undefined));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isArray())
        return false;
    QList<double> list;
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isDouble())
            return false;
        list.append(item.toDouble());
    }
    out = list;
    return true;
}

std::optional<VenueIndex::Building> decodeBuilding(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const auto f = fields(value.toObject());
    VenueIndex::Building b;
    if (!requiredString(f, QStringLiteral("code"), b.code)
        || !requiredString(f, QStringLiteral("name"), b.name)
        || !optionalStringList(f, QStringLiteral("aliases"), b.aliases)
        || !optionalString(f, QStringLiteral("campus"), b.campus)
        || !requiredDouble(f, QStringLiteral("lon"), b.lon)
        || !requiredDouble(f, QStringLiteral("lat"), b.lat)
        || !optionalDoubleList(f, QStringLiteral("bbox"), b.bbox)
        || !optionalString(f, QStringLiteral("address"), b.address))
        return std::nullopt;
    // Three states are kept apart: true, false and not stated. Anything else, such as the string
    // "yes" or the number 1, rejects the building.
    const QJsonValue indoor = f.value(QStringLiteral("indoor"), QJsonValue(QJsonValue::Undefined));
    if (indoor.isBool())
        b.indoor = indoor.toBool();
    else if (!indoor.isUndefined() && !indoor.isNull())
        return std::nullopt;
    // Levels are mandatory, so a missing key rejects the building, but an empty array is accepted
    // and gives a building without levels.
    const QJsonValue levels = f.value(QStringLiteral("levels"));
    if (!levels.isArray())
        return std::nullopt;
    for (const QJsonValue &item : levels.toArray()) {
        std::optional<VenueIndex::Level> level = decodeLevel(item);
        if (!level)
            return std::nullopt; // one bad level spoils the building
        b.levels.append(std::move(*level));
    }
    return b;
}

std::optional<QMap<QString, VenueIndex::RoomType>> decodeRoomTypes(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    QMap<QString, VenueIndex::RoomType> out;
    // Held in a named variable so that begin() and end() refer to the same living object
    // throughout the loop.
    const QJsonObject object = value.toObject();
    // The room-type names are data, not field names: they are kept exactly as written.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isObject())
            return std::nullopt;
        // Key conversion applies one step further in: "color_key" inside an entry is read as
        // colorKey, while a room type called "meeting_room" keeps its underscore.
        const auto f = fields(it.value().toObject());
        VenueIndex::RoomType type;
        if (!optionalString(f, QStringLiteral("label"), type.label)
            || !optionalString(f, QStringLiteral("colorKey"), type.colorKey)
            || !optionalString(f, QStringLiteral("icon"), type.icon))
            return std::nullopt;
        out.insert(it.key(), type);
    }
    return out;
}

} // namespace

std::optional<VenueIndex> decodeVenueIndex(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // An array at the top level is valid JSON and parses without error, hence the separate object
    // test.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const auto f = fields(doc.object());
    const QJsonValue buildings = f.value(QStringLiteral("buildings"));
    if (!buildings.isArray())
        return std::nullopt;
    VenueIndex index;
    const QJsonValue version = f.value(QStringLiteral("version"));
    if (version.isString())
        index.version = version.toString();
    // Each building is decoded on its own, so with three entries of which the second lacks "lat",
    // the first and third remain, in file order.
    for (const QJsonValue &item : buildings.toArray()) {
        if (std::optional<VenueIndex::Building> b = decodeBuilding(item))
            index.buildings.append(std::move(*b));
    }
    const QJsonValue roomTypes = f.value(QStringLiteral("roomTypes"), QJsonValue(QJsonValue::Undefined));
    // Absent, null and defective room types all end as an unset map, so callers cannot tell them
    // apart; an empty object gives a present, empty map.
    if (!roomTypes.isUndefined() && !roomTypes.isNull())
        index.roomTypes = decodeRoomTypes(roomTypes);
    return index;
}

namespace {

size_t hashOptional(const std::optional<double> &v, size_t seed)
{
    // The global qualifier is needed because the qHash overloads of this namespace hide Qt's for a
    // plain double. An absent value still mixes -1 into the seed.
    return v ? ::qHash(*v, seed) : ::qHash(-1, seed);
}

size_t hashOptional(const std::optional<QString> &v, size_t seed)
{
    return v ? ::qHash(*v, seed) : ::qHash(-1, seed);
}

} // namespace

// Covers the same six fields as the defaulted equality, so equal levels hash alike. A field added
// to the struct belongs here too if it is to affect the hash.
size_t qHash(const VenueIndex::Level &level, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, level.id);
    seed = combine(seed, level.name);
    seed = combine(seed, level.verticalOrder);
    seed = hashOptional(level.slab, seed);
    seed = hashOptional(level.heightM, seed);
    return hashOptional(level.zM, seed);
}

// A linear scan over the levels of the buildings in list order. The result is a copy, so it
// outlives changes to the index.
std::optional<VenueIndex::Level> VenueIndex::level(const QString &id) const
{
    for (const Building &building : buildings) {
        for (const Level &candidate : building.levels) {
            if (candidate.id == id)
                return candidate;
        }
    }
    return std::nullopt;
}

QString VenueIndex::levelName(const QString &levelId) const
{
    // A listed level with an empty name returns that empty name; the id is the fallback for
    // unlisted levels.
    if (const auto found = level(levelId))
        return found->name;
    const QStringList pieces = levelId.split(u'.', Qt::SkipEmptyParts);
    // No pieces remain for an empty id or one made of dots alone, and last() must not be called on
    // an empty list.
    return pieces.isEmpty() ? levelId : pieces.last();
}

size_t qHash(const VenueIndex::Building &b, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, b.code);
    seed = combine(seed, b.name);
    seed = b.aliases ? ::qHashRange(b.aliases->begin(), b.aliases->end(), seed) : ::qHash(-1, seed);
    seed = hashOptional(b.campus, seed);
    seed = combine(seed, b.lon);
    seed = combine(seed, b.lat);
    seed = b.bbox ? ::qHashRange(b.bbox->begin(), b.bbox->end(), seed) : ::qHash(-1, seed);
    // Levels are folded in one after another, so their order affects the hash, as it does the
    // equality of the lists.
    for (const VenueIndex::Level &level : b.levels)
        seed = combine(seed, qHash(level, 0));
    seed = hashOptional(b.address, seed);
    // The inputs 0, 1 and -1 stand for false, true and absent.
    return b.indoor ? ::qHash(int(*b.indoor), seed) : ::qHash(-1, seed);
}

void sortLevelsTopFirst(QList<VenueIndex::Level> &levels)
{
    // The comparison must stay strict, since a sort predicate may not call equal elements ordered.
    // Orders 0, 2, -1, 2 become 2, 2, 0, -1. Decoding keeps file order, so callers that need this
    // order must sort.
    std::stable_sort(
        levels.begin(), levels.end(), [](const VenueIndex::Level &a, const VenueIndex::Level &b) {
            return a.verticalOrder > b.verticalOrder;
        });
}

} // namespace qvn
