// SPDX-License-Identifier: MIT
#include "map/mapscenesnapshot.h"

#include "core/types/jsoncodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cmath>
#include <utility>

// The snapshot's records are described once, by field tables, and written and read by one walker
// over them. The walker is stricter than the REST codec: every key must be present (an absent
// optional is written as null), numbers must be finite, and an error names the field by its own
// name ("markers[2].kind.heading: expected a number or null").

namespace qvn {

// Saves a MapSceneState as versioned JSON text and loads it back. Tables pairing a JSON key with a
// member pointer describe the records, and writeFields and readFields walk the same table, so the
// two directions cannot drift apart. Snap<T> converts one value type and recurses through lists,
// optionals and nested records. Reading checks the version first, then descends with a path that
// grows by key or index. The first value that does not read throws BadField with that path, and
// MapSceneSnapshot::read turns it into an empty result and a message.
template <> struct JsonRecord<NavUnitShape>
{
    // The text in a row is both the JSON key and the name shown in errors. Renaming the C++ member
    // leaves saved snapshots readable; changing the text makes them fail with "missing".
    static constexpr auto fields = std::tuple { jsonField("id", &NavUnitShape::id),
        jsonField("polygons", &NavUnitShape::polygons), jsonField("fill", &NavUnitShape::fill),
        jsonField("stroke", &NavUnitShape::stroke), jsonField("label", &NavUnitShape::label),
        jsonField("typeKey", &NavUnitShape::typeKey), jsonField("ghost", &NavUnitShape::ghost) };
};

template <> struct JsonRecord<NavMarker>
{
    // `kind` is a variant, not a record, so it goes through the hand-written
    // Snap<NavMarker::Kind>, which adds the "type" word to the fields of the tables below.
    static constexpr auto fields
        = std::tuple { jsonField("id", &NavMarker::id), jsonField("kind", &NavMarker::kind),
              jsonField("coordinate", &NavMarker::coordinate), jsonField("title", &NavMarker::title) };
};

template <> struct JsonRecord<NavMarker::Me>
{
    static constexpr auto fields = std::tuple { jsonField("heading", &NavMarker::Me::heading) };
};

template <> struct JsonRecord<NavMarker::Friend>
{
    static constexpr auto fields = std::tuple { jsonField("userId", &NavMarker::Friend::userId) };
};

template <> struct JsonRecord<NavMarker::Pin>
{
    static constexpr auto fields = std::tuple { jsonField("symbol", &NavMarker::Pin::symbol) };
};

template <> struct JsonRecord<NavMarker::Selected>
{
    // An empty table still makes the type a record: it writes as {} and the kind's writer then
    // adds "type". Without the table, Snap would have no definition for this alternative and
    // std::visit would not compile.
    static constexpr auto fields = std::tuple<> {};
};

template <> struct JsonRecord<NavMarker::RouteEnd>
{
    static constexpr auto fields = std::tuple<> {};
};

template <> struct JsonRecord<NavMarker::Footstep>
{
    static constexpr auto fields = std::tuple { jsonField("left", &NavMarker::Footstep::left),
        jsonField("bearing", &NavMarker::Footstep::bearing) };
};

template <> struct JsonRecord<NavMarker::Transition>
{
    static constexpr auto fields = std::tuple { jsonField("lift", &NavMarker::Transition::lift),
        jsonField("up", &NavMarker::Transition::up), jsonField("label", &NavMarker::Transition::label) };
};

template <> struct JsonRecord<NavMarker::Group>
{
    static constexpr auto fields = std::tuple { jsonField("count", &NavMarker::Group::count),
        jsonField("symbol", &NavMarker::Group::symbol) };
};

template <> struct JsonRecord<NavMe>
{
    static constexpr auto fields
        = std::tuple { jsonField("coordinate", &NavMe::coordinate), jsonField("heading", &NavMe::heading),
              jsonField("accuracyM", &NavMe::accuracyM), jsonField("levelId", &NavMe::levelId),
              jsonField("fixTime", &NavMe::fixTime), jsonField("stale", &NavMe::stale) };
};

template <> struct JsonRecord<NavFollow>
{
    static constexpr auto fields = std::tuple { jsonField("bearing", &NavFollow::bearing),
        jsonField("zoom", &NavFollow::zoom), jsonField("topInsetFraction", &NavFollow::topInsetFraction),
        jsonField("recenterId", &NavFollow::recenterId) };
};

template <> struct JsonRecord<NavCameraCommand>
{
    // `id` is restored as saved. Since back ends apply a camera command once per id, one that has
    // already applied this id does not move the camera again when the scene is loaded.
    static constexpr auto fields
        = std::tuple { jsonField("id", &NavCameraCommand::id), jsonField("center", &NavCameraCommand::center),
              jsonField("zoom", &NavCameraCommand::zoom), jsonField("animated", &NavCameraCommand::animated),
              jsonField("fit", &NavCameraCommand::fit), jsonField("bearing", &NavCameraCommand::bearing),
              jsonField("topInsetFraction", &NavCameraCommand::topInsetFraction) };
};

template <> struct JsonRecord<NavFloorSlab>
{
    static constexpr auto fields = std::tuple { jsonField("levelId", &NavFloorSlab::levelId),
        jsonField("name", &NavFloorSlab::name), jsonField("base", &NavFloorSlab::base),
        jsonField("top", &NavFloorSlab::top), jsonField("current", &NavFloorSlab::current) };
};

template <> struct JsonRecord<NavBuildingShape>
{
    static constexpr auto fields = std::tuple { jsonField("code", &NavBuildingShape::code),
        jsonField("name", &NavBuildingShape::name), jsonField("polygons", &NavBuildingShape::polygons),
        jsonField("center", &NavBuildingShape::center), jsonField("labelAt", &NavBuildingShape::labelAt),
        jsonField("areaM2", &NavBuildingShape::areaM2) };
};

template <> struct JsonEnum<NavBuildingsMode>
{
    // The order matters twice: choices() lists the words in this order in error messages, and the
    // writer falls back to the first entry for a value the table lacks.
    static constexpr std::array values = { std::pair { NavBuildingsMode::full, "full" },
        std::pair { NavBuildingsMode::outlineOnly, "outlineOnly" },
        std::pair { NavBuildingsMode::off, "off" } };
};

/// The scene's fields as the snapshot holds them; "version" is written and checked apart.
template <> struct JsonRecord<MapSceneState>
{
    using S = MapSceneState;
    // Adding a row makes earlier snapshots unreadable, because a missing key is an error and not a
    // default. Revisions are stored as plain values; a back end that last drew unitsRevision 5
    // does not redraw the units of a loaded scene that also says 5.
    static constexpr auto fields = std::tuple { jsonField("units", &S::units),
        jsonField("unitsRevision", &S::unitsRevision), jsonField("routeLines", &S::routeLines),
        jsonField("routeDimmedLines", &S::routeDimmedLines), jsonField("routeRevision", &S::routeRevision),
        jsonField("markers", &S::markers), jsonField("markersRevision", &S::markersRevision),
        jsonField("me", &S::me), jsonField("guiding", &S::guiding), jsonField("follow", &S::follow),
        jsonField("camera", &S::camera), jsonField("floorStack", &S::floorStack),
        jsonField("floorStackFootprint", &S::floorStackFootprint),
        jsonField("floorStackSlabColor", &S::floorStackSlabColor),
        jsonField("floorStackGlowColor", &S::floorStackGlowColor),
        jsonField("floorStackBottomInset", &S::floorStackBottomInset),
        jsonField("floorStackTarget", &S::floorStackTarget),
        jsonField("floorStackRevision", &S::floorStackRevision),
        jsonField("buildingShapes", &S::buildingShapes),
        jsonField("buildingShapesRevision", &S::buildingShapesRevision),
        jsonField("buildingsMode", &S::buildingsMode), jsonField("marauder", &S::marauder),
        jsonField("dark", &S::dark), jsonField("visibleCenter", &S::visibleCenter),
        jsonField("visibleZoom", &S::visibleZoom) };
};

namespace {

/// A value that does not read, with the path of the value at fault.
struct BadField
{
    // The complete text, path and reason together; MapSceneSnapshot::read hands it to the caller
    // unchanged.
    QString message;
};

// Being noreturn, it lets readers use a value right after the check and lets functions end on a
// failure without a return. With path "dark" and "true or false" the message is "dark: expected
// true or false".
[[noreturn]] void fail(const QString &path, const char *expected)
{
    throw BadField { path + QStringLiteral(": expected ") + QLatin1String(expected) };
}

// The root has an empty path, so its keys get no leading dot: "" and "units" give "units", while
// "units[0]" and "fill" give "units[0].fill".
QString join(const QString &path, const char *key)
{
    return path.isEmpty() ? QString::fromLatin1(key) : path + u'.' + QLatin1String(key);
}

// Counts from 0, as the JSON array does. It also names the halves of a position:
// "me.coordinate[1]" is the latitude.
QString index(const QString &path, qsizetype i)
{
    return path + u'[' + QString::number(i) + u']';
}

// One writer and one reader per value type; records go through their field tables.
template <typename T> struct Snap;

// Deduces T so that writeFields can pass a member without naming its type. Snap has no general
// definition, so a table row whose type lacks a specialization stops the build.
template <typename T> QJsonValue write(const T &value)
{
    return Snap<T>::write(value);
}

// T appears only in the return type and cannot be deduced, so callers name it, as readFields does
// from the member's own type.
template <typename T> T read(const QJsonValue &value, const QString &path)
{
    return Snap<T>::read(value, path);
}

// Writing has no way to report an error, so a non-finite number becomes null and shows up on
// reading. A visibleCenter with a NaN longitude is written as [null, lat] and later fails with
// "visibleCenter[0]: expected a number".
QJsonValue jsonNumber(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

template <> struct Snap<double>
{
    static QJsonValue write(double value) { return jsonNumber(value); }
    static double read(const QJsonValue &value, const QString &path)
    {
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            fail(path, "a number");
        return value.toDouble();
    }
};

template <> struct Snap<qint64>
{
    static QJsonValue write(qint64 value) { return double(value); }
    static qint64 read(const QJsonValue &value, const QString &path)
    {
        constexpr double kExact = 9007199254740992.0; // 2^53: every integer up to it is exact
        // A value that is not a number becomes NaN, so the single isfinite test below refuses
        // wrong types and non-finite numbers alike.
        const double d = value.isDouble() ? value.toDouble() : std::nan("");
        // A fraction is refused, not rounded: 2.5 differs from its floor 2. The size limit also
        // keeps the cast below within qint64, as converting an out-of-range double is undefined.
        if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > kExact)
            fail(path, "an integer");
        return qint64(d);
    }
};

template <> struct Snap<int>
{
    static QJsonValue write(int value) { return double(value); }
    static int read(const QJsonValue &value, const QString &path)
    {
        const double d = value.isDouble() ? value.toDouble() : std::nan("");
        // The limit must be checked before the cast, since converting a double outside the range
        // of int is undefined. 3000000000 fits a qint64 field but fails here.
        if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > 2147483647.0)
            fail(path, "a whole number");
        return int(d);
    }
};

template <> struct Snap<bool>
{
    static QJsonValue write(bool value) { return value; }
    static bool read(const QJsonValue &value, const QString &path)
    {
        if (!value.isBool())
            fail(path, "true or false");
        return value.toBool();
    }
};

template <> struct Snap<QString>
{
    static QJsonValue write(const QString &value) { return value; }
    static QString read(const QJsonValue &value, const QString &path)
    {
        if (!value.isString())
            fail(path, "a text");
        return value.toString();
    }
};

template <> struct Snap<QColor>
{
    static QJsonValue write(const QColor &value) { return MapSceneSnapshot::colorText(value); }
    static QColor read(const QJsonValue &value, const QString &path)
    {
        // A value that is not a text takes the same route as an unreadable colour, so both give
        // one message. The short form "#FF8000" is accepted as opaque and comes back as
        // "#FF8000FF" when the scene is written again.
        const auto color = value.isString() ? MapSceneSnapshot::parseColor(value.toString()) : std::nullopt;
        if (!color)
            fail(path, "a colour \"#RRGGBBAA\"");
        return *color;
    }
};

template <> struct Snap<QUuid>
{
    static QJsonValue write(const QUuid &value) { return value.toString(QUuid::WithoutBraces); }
    static QUuid read(const QJsonValue &value, const QString &path)
    {
        // QUuid yields the null id both for text it cannot parse and for the written form of the
        // null id itself. Comparing the text tells them apart, so a scene holding a null id still
        // reads back.
        const QUuid id(value.toString());
        if (!value.isString() || (id.isNull() && value.toString() != QUuid().toString(QUuid::WithoutBraces)))
            fail(path, "a UUID");
        return id;
    }
};

template <> struct Snap<NavLonLat>
{
    static QJsonValue write(const NavLonLat &p)
    {
        return QJsonArray { jsonNumber(p.lon), jsonNumber(p.lat) };
    }
    static NavLonLat read(const QJsonValue &value, const QString &path)
    {
        // toArray gives an empty array for anything that is not a list, so asking for the size is
        // harmless before the check. Exactly two numbers are required; a third, such as a height,
        // is refused.
        const QJsonArray pair = value.toArray();
        if (!value.isArray() || pair.size() != 2)
            fail(path, "[lon, lat]");
        return { Snap<double>::read(pair[0], index(path, 0)), Snap<double>::read(pair[1], index(path, 1)) };
    }
};

template <typename T> struct Snap<QList<T>>
{
    static QJsonValue write(const QList<T> &list)
    {
        QJsonArray out;
        for (const T &item : list)
            out.append(Snap<T>::write(item));
        return out;
    }
    static QList<T> read(const QJsonValue &value, const QString &path)
    {
        if (!value.isArray())
            fail(path, "a list");
        const QJsonArray array = value.toArray();
        QList<T> out;
        out.reserve(array.size());
        // The position goes into the path, so an error deep inside an element still tells which
        // one it was. One bad element throws and the whole list is dropped.
        for (qsizetype i = 0; i < array.size(); ++i)
            out.append(Snap<T>::read(array[i], index(path, i)));
        return out;
    }
};

/// Absent is null. The null is named in the error only where the writer can produce it as a
/// scalar (a number or a text); a record or list that does not read says what it expected.
template <typename T> struct Snap<std::optional<T>>
{
    static QJsonValue write(const std::optional<T> &value)
    {
        return value ? Snap<T>::write(*value) : QJsonValue(QJsonValue::Null);
    }
    static std::optional<T> read(const QJsonValue &value, const QString &path)
    {
        // Null has to be settled before T's own reader, which would refuse it. A key that is
        // absent altogether never gets this far, because member() has already thrown.
        if (value.isNull())
            return std::nullopt;
        if constexpr (std::is_same_v<T, double>) {
            if (!value.isDouble() || !std::isfinite(value.toDouble()))
                fail(path, "a number or null");
        } else if constexpr (std::is_same_v<T, QString>) {
            if (!value.isString())
                fail(path, "a text or null");
        }
        return Snap<T>::read(value, path);
    }
};

template <JsonEnumType T> struct Snap<T>
{
    static QJsonValue write(T value)
    {
        for (const auto &[v, text] : JsonEnum<T>::values) {
            if (v == value)
                return QString::fromLatin1(text);
        }
        return QString::fromLatin1(JsonEnum<T>::values.front().second);
    }
    static T read(const QJsonValue &value, const QString &path)
    {
        // The match is exact and case-sensitive: "outlineOnly" reads, "outlineonly" does not.
        for (const auto &[v, text] : JsonEnum<T>::values) {
            if (value.isString() && value.toString() == QLatin1String(text))
                return v;
        }
        // The QByteArray from choices() is a temporary that lives until the end of this full
        // expression; fail copies its text into the message before throwing, so the pointer stays
        // valid long enough.
        fail(path, choices().constData());
    }
    /// "full, outlineOnly or off"
    static QByteArray choices()
    {
        QByteArray out;
        const auto &values = JsonEnum<T>::values;
        // The separator is chosen before each word but the first. With three words, i = 1 adds ",
        // " and i = 2 is the last, so it adds " or ".
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                out += i + 1 == values.size() ? " or " : ", ";
            out += values[i].second;
        }
        return out;
    }
};

/// The object's value under `key`; a missing key fails, a null stays null.
QJsonValue member(const QJsonObject &object, const QString &path, const char *key)
{
    // Looking for the key itself keeps "missing" apart from "null"; only the second is a legal way
    // to say that an optional is absent.
    const auto it = object.constFind(QLatin1String(key));
    if (it == object.constEnd())
        throw BadField { join(path, key) + QStringLiteral(": missing") };
    return *it;
}

// Inserts one key per table row through a fold over the tuple. QJsonObject keeps its keys sorted,
// so the order of rows does not show in the output and equal states give equal text.
template <typename T> void writeFields(QJsonObject &object, const T &record)
{
    std::apply(
        [&](const auto &...field) {
            ((object.insert(QLatin1String(field.name), write(record.*(field.member)))), ...);
        },
        JsonRecord<T>::fields);
}

// Assigns the members in table order and stops at the first that throws, so with several bad
// fields the earliest row is the one reported. Only the table's keys are looked up: extra keys are
// ignored, which is why "version" and a kind's "type" can sit beside the fields.
template <typename T> void readFields(T &record, const QJsonObject &object, const QString &path)
{
    std::apply(
        [&](const auto &...field) {
            ((record.*(field.member) = read<std::remove_cvref_t<decltype(record.*(field.member))>>(
                  member(object, path, field.name), join(path, field.name))),
                ...);
        },
        JsonRecord<T>::fields);
}

QJsonObject readObject(const QJsonValue &value, const QString &path)
{
    if (!value.isObject())
        fail(path, "an object");
    return value.toObject();
}

// Covers any type with a field table. A type must not have both a field table and an enum table,
// or this specialization and the enum one could both match; the full specializations, such as the
// one for QColor, win over either.
template <JsonFieldTableType T> struct Snap<T>
{
    static QJsonValue write(const T &record)
    {
        QJsonObject object;
        writeFields(object, record);
        return object;
    }
    static T read(const QJsonValue &value, const QString &path)
    {
        // A throw from readFields leaves before the return, so a half-filled record never reaches
        // the caller.
        T record {};
        readFields(record, readObject(value, path), path);
        return record;
    }
};

/// A marker's kind: the alternative's fields with a "type" naming it.
template <> struct Snap<NavMarker::Kind>
{
    // Indexed by kind.index(), so the words must stand in the order of the variant's alternatives.
    // The array size follows the variant, but a new alternative without a word still compiles and
    // leaves a null pointer at the end. The list in the error text of read() has to be extended by
    // hand as well.
    static constexpr std::array<const char *, std::variant_size_v<NavMarker::Kind>> kTypes
        = { "me", "friend", "pin", "selected", "routeEnd", "footstep", "transition", "group" };

    static QJsonValue write(const NavMarker::Kind &kind)
    {
        QJsonObject object
            = std::visit([](const auto &k) { return Snap<std::decay_t<decltype(k)>>::write(k); }, kind)
                  .toObject();
        // Inserted last, so it would overwrite a payload field of the same name; no alternative
        // may have a field whose key is "type".
        object.insert(QStringLiteral("type"), QLatin1String(kTypes[kind.index()]));
        return object;
    }
    static NavMarker::Kind read(const QJsonValue &value, const QString &path)
    {
        const QJsonObject object = readObject(value, path);
        // The word is read first because it decides which fields to expect. It has its own path,
        // so a wrong one is reported as, for example, "markers[2].kind.type".
        const QString type = Snap<QString>::read(member(object, path, "type"), join(path, "type"));
        for (std::size_t i = 0; i < kTypes.size(); ++i) {
            if (type == QLatin1String(kTypes[i]))
                return readAlternative(i, object, path, std::make_index_sequence<kTypes.size()> {});
        }
        fail(join(path, "type"), "one of me, friend, pin, selected, routeEnd, footstep, transition, group");
    }

private:
    // Turns the index found at run time into a compile-time one. The fold visits every I, but only
    // the equal one calls readOne: "pin" has index 2, so only readOne<2> runs and the fields of
    // other kinds are not demanded.
    template <std::size_t... I>
    static NavMarker::Kind readAlternative(
        std::size_t index, const QJsonObject &object, const QString &path, std::index_sequence<I...>)
    {
        NavMarker::Kind kind;
        ((index == I ? (void)(kind = readOne<I>(object, path)) : void()), ...);
        return kind;
    }
    template <std::size_t I> static NavMarker::Kind readOne(const QJsonObject &object, const QString &path)
    {
        // The object is already unwrapped, so the fields are read straight from it under the
        // kind's own path, giving errors such as "markers[2].kind.left" with no extra level for
        // the alternative.
        std::variant_alternative_t<I, NavMarker::Kind> alternative {};
        readFields(alternative, object, path);
        return alternative;
    }
};

MapSceneState readState(const QJsonObject &root)
{
    // Empty on purpose: join() then gives top-level fields their bare names.
    const QString top;
    // Checked before any field, so a snapshot of another version is reported as such and not as a
    // missing key. The expected "1" in the message is fixed text and must change together with
    // kVersion.
    if (Snap<qint64>::read(member(root, top, "version"), QStringLiteral("version"))
        != MapSceneSnapshot::kVersion)
        fail(QStringLiteral("version"), "1");
    MapSceneState state;
    readFields(state, root, top);
    return state;
}

} // namespace

QString MapSceneSnapshot::colorText(const QColor &color)
{
    // rgba() reduces the colour to 8 bits per channel, so any finer precision is lost in the
    // snapshot. QRgb holds alpha in its top byte, hence the channels are taken apart and alpha is
    // put last.
    const QRgb rgba = color.rgba();
    // Width 2 with '0' as filler keeps every channel two digits long: 5 becomes "05". Red 255,
    // green 128, blue 0 at full opacity gives "#FF8000FF".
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
    // The length check leaves six or eight digits, and eight hex digits just fill the 32 bits of a
    // uint, so overflow cannot occur.
    const uint value = QStringView(text).mid(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    for (QChar c : QStringView(text).mid(1)) {
        if (!c.isDigit() && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return std::nullopt; // toUInt would also take a sign or "0x"
    }
    if (text.size() == 7)
        return QColor::fromRgb(qRgb(int(value >> 16) & 0xFF, int(value >> 8) & 0xFF, int(value) & 0xFF));
    // With eight digits red is the top byte and alpha the lowest: "#11223380" gives red 0x11,
    // green 0x22, blue 0x33, alpha 0x80. fromRgba is needed because fromRgb ignores alpha.
    return QColor::fromRgba(
        qRgba(int(value >> 24) & 0xFF, int(value >> 16) & 0xFF, int(value >> 8) & 0xFF, int(value) & 0xFF));
}

QByteArray MapSceneSnapshot::write(const MapSceneState &state)
{
    QJsonObject root;
    // The version is not in the field table, so it is added here and checked separately in
    // readState.
    root.insert(QStringLiteral("version"), kVersion);
    writeFields(root, state);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<MapSceneState> MapSceneSnapshot::read(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // A top-level array is valid JSON but has no named fields, so it is refused with its own
    // message.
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
    // The one place where BadField is caught, so callers see no exception from a bad field. On
    // success *error is left untouched; judge the outcome by the returned optional, not by the
    // text.
    try {
        return readState(document.object());
    } catch (const BadField &bad) {
        if (error)
            *error = bad.message;
        return std::nullopt;
    }
}

} // namespace qvn
