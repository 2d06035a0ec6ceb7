// SPDX-License-Identifier: MIT
#include "positioning/localizermeta.h"

#include "core/types/campusdefaults.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace qvn {

namespace {

using nlohmann::json;

// Converts a bundle's meta.json into a LocalizerMeta and back. `decode` parses the bytes and hands
// the root to `decodeObject`, which reads the keys through small typed helpers. `required`,
// `integer`, `number` and `text` throw DecodeError on a bad value, and `decode` turns that into an
// empty result plus a message. The "lut" and "derived" decoders return nullopt instead, so a
// malformed one does not stop the load. `encode` writes the record out again under the same keys.
QString quoted(const char *key)
{
    return QStringLiteral("\"%1\"").arg(QLatin1String(key));
}

/// Decoding failure carrying the text that ends up inside the badMeta error.
struct DecodeError
{
    QString text;
};

// The result points into `object`, so it is valid only while the parsed document lives. A key
// holding JSON null gives a non-null pointer to a null value, which is why callers test both. On a
// value that is not an object, nlohmann's find returns end(), giving nullptr.
const json *find(const json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

/// A required member; JSON null counts as missing.
const json &required(const json &object, const char *key, const QString &where = {})
{
    // `where` is a message prefix: for "lon" in the origin the text reads `"origin": key "lon" not
    // found`.
    const json *value = find(object, key);
    if (!value || value->is_null())
        throw DecodeError { where + QStringLiteral("key %1 not found").arg(quoted(key)) };
    return *value;
}

/// An integer: JSON integers, and numbers with an integral value that fits 64 bits.
std::optional<int64_t> asInteger(const json &value)
{
    // is_number_integer() is also true for unsigned values; they are left to the next branch,
    // which checks the range before the cast.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        if (u > uint64_t(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return int64_t(u);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 2.0 gives 2 and 2.5 gives nothing. The bound lies just under 2^63 (about 9.223e18),
        // because casting a double outside the int64_t range is undefined.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18)
            return int64_t(d);
    }
    return std::nullopt;
}

int64_t integer(const json &value, const QString &what)
{
    const auto i = asInteger(value);
    if (!i)
        throw DecodeError { what + QStringLiteral(" is not an integer") };
    return *i;
}

double number(const json &value, const QString &what)
{
    if (!value.is_number())
        throw DecodeError { what + QStringLiteral(" is not a number") };
    return value.get<double>();
}

QString text(const json &value, const QString &what)
{
    if (!value.is_string())
        throw DecodeError { what + QStringLiteral(" is not a string") };
    return QString::fromStdString(value.get<std::string>());
}

// Absent and null both give nullopt, but a value of another type throws, so a mistyped setting
// stops decoding rather than silently becoming the default.
std::optional<double> optionalNumber(const json &object, const char *key, const QString &where = {})
{
    const json *value = find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    return number(*value, where + quoted(key));
}

// Accepts any JSON type without throwing: a boolean, array or object becomes "unknown". An
// integral float loses its fraction, so 3.0 becomes "3", while 1.5 stays "1.5".
QString versionText(const json *value)
{
    if (!value || value->is_null())
        return QStringLiteral("unknown");
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    if (const auto i = asInteger(*value))
        return QString::number(*i);
    // Only unsigned values above the int64_t maximum get here, since `asInteger` has handled the
    // rest.
    if (value->is_number_unsigned())
        return QString::number(value->get<uint64_t>());
    if (value->is_number_float())
        return QString::fromStdString(value->dump()); // shortest text that reads back
    return QStringLiteral("unknown");
}

// All or nothing: one bad member discards the whole LUT, so a partly filled one is never returned.
// The number of files is not checked here.
std::optional<LocalizerMeta::LUT> decodeLut(const json *value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const json *files = find(*value, "files");
    const json *size = find(*value, "size");
    if (!files || !files->is_array() || !size)
        return std::nullopt;
    LocalizerMeta::LUT lut;
    for (const json &file : *files) {
        if (!file.is_string())
            return std::nullopt;
        lut.files.append(QString::fromStdString(file.get<std::string>()));
    }
    const auto rows = asInteger(*size);
    if (!rows || *rows < 0) // a negative row count is as malformed as a missing one
        return std::nullopt;
    lut.size = *rows;
    // Leaving out "index" or setting it to null is fine, but a value of another type discards the
    // LUT.
    if (const json *index = find(*value, "index"); index && !index->is_null()) {
        if (!index->is_string())
            return std::nullopt;
        lut.index = QString::fromStdString(index->get<std::string>());
    }
    return lut;
}

// An empty object gives an empty map rather than nullopt; `hasFullTables` treats the two alike.
std::optional<std::map<QString, QString>> decodeDerived(const json *value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    std::map<QString, QString> derived;
    for (const auto &[key, entry] : value->items()) {
        if (!entry.is_string())
            return std::nullopt;
        derived[QString::fromStdString(key)] = QString::fromStdString(entry.get<std::string>());
    }
    return derived;
}

LocalizerMeta decodeObject(const json &root)
{
    if (!root.is_object())
        throw DecodeError { QStringLiteral("top level is not an object") };
    LocalizerMeta meta;
    meta.version = versionText(find(root, "version"));

    const json *building = find(root, "building");
    // The default replaces only an absent or null value. An empty string is kept, and another type
    // throws.
    meta.building = building && !building->is_null() ? text(*building, quoted("building"))
                                                     : QString(CampusDefaults::buildingCode);
    const json *uuid = find(root, "uuid");
    meta.uuid = uuid && !uuid->is_null() ? text(*uuid, quoted("uuid")) : QString(qhvBeaconUUIDString);

    const json &origin = required(root, "origin");
    if (!origin.is_object())
        throw DecodeError { QStringLiteral("\"origin\" is not an object") };
    const QString originAt = QStringLiteral("\"origin\": ");
    meta.origin.lon = number(required(origin, "lon", originAt), QStringLiteral("\"origin.lon\""));
    meta.origin.lat = number(required(origin, "lat", originAt), QStringLiteral("\"origin.lat\""));

    const json &levels = required(root, "levels");
    if (!levels.is_array())
        throw DecodeError { QStringLiteral("\"levels\" is not an array") };
    for (size_t i = 0; i < levels.size(); ++i) {
        const json &entry = levels[i];
        // Locates the entry in messages: a missing id in the third entry reads `"levels"[2]: key
        // "id" not found`, a mistyped one `"levels"[2].id is not a string`.
        const QString at = QStringLiteral("\"levels\"[%1]").arg(i);
        if (!entry.is_object())
            throw DecodeError { at + QStringLiteral(" is not an object") };
        LocalizerMeta::Level level;
        level.id = text(required(entry, "id", at + QStringLiteral(": ")), at + QStringLiteral(".id"));
        level.index
            = integer(required(entry, "index", at + QStringLiteral(": ")), at + QStringLiteral(".index"));
        level.slab = optionalNumber(entry, "slab", at + QStringLiteral("."));
        level.verticalOrder = optionalNumber(entry, "vertical_order", at + QStringLiteral("."));
        meta.levels.append(level);
    }

    // Any int64_t passes here, zero and negatives included, and the beacon count is not compared
    // with the length of `beacons`.
    meta.nPoints = integer(required(root, "n_points"), quoted("n_points"));
    meta.nBeacons = integer(required(root, "n_beacons"), quoted("n_beacons"));

    const json &beacons = required(root, "beacons");
    if (!beacons.is_array())
        throw DecodeError { QStringLiteral("\"beacons\" is not an array") };
    meta.beacons.reserve(qsizetype(beacons.size()));
    for (size_t i = 0; i < beacons.size(); ++i)
        meta.beacons.append(text(beacons[i], QStringLiteral("\"beacons\"[%1]").arg(i)));

    // value_or covers absent and null alike, while a written 0 is kept. These defaults repeat the
    // member initialisers in the struct, so change both together.
    meta.sigmaDb = optionalNumber(root, "sigma_db").value_or(6.0);
    meta.zClamp = optionalNumber(root, "z_clamp").value_or(9.0);
    meta.uniformMix = optionalNumber(root, "uniform_mix").value_or(0.001);
    meta.estRadiusM = optionalNumber(root, "est_radius_m").value_or(6.0);

    if (const json *offsets = find(root, "device_offsets_db"); offsets && !offsets->is_null()) {
        if (!offsets->is_object())
            throw DecodeError { QStringLiteral("\"device_offsets_db\" is not an object") };
        // A null offset is an error here, because `number` does not treat null as absent.
        for (const auto &[key, value] : offsets->items())
            meta.deviceOffsetsDb[QString::fromStdString(key)]
                = number(value, QStringLiteral("\"device_offsets_db.%1\"").arg(QString::fromStdString(key)));
    }

    meta.lut = decodeLut(find(root, "lut"));
    if (const json *format = find(root, "format"); format && format->is_string())
        meta.format = QString::fromStdString(format->get<std::string>());
    meta.derived = decodeDerived(find(root, "derived"));
    return meta;
}

} // namespace

// Answers from the meta alone. The result is false only when a LUT is present and `derived` has
// the key "logdet.f32"; the value stored under that key is not looked at.
bool LocalizerMeta::hasFullTables() const
{
    if (!lut || !derived || derived->empty())
        return true;
    return derived->find(QStringLiteral("logdet.f32")) == derived->end();
}

// DecodeError does not derive from json::exception, so it needs its own handler. On success
// `*error` is left untouched: test the returned optional, not the text.
std::optional<LocalizerMeta> LocalizerMeta::decode(const QByteArray &bytes, QString *error)
{
    try {
        const json root = json::parse(bytes.cbegin(), bytes.cend());
        return decodeObject(root);
    } catch (const json::exception &e) {
        if (error)
            *error = QStringLiteral("not valid JSON: ") + QString::fromUtf8(e.what());
    } catch (const DecodeError &e) {
        if (error)
            *error = e.text;
    }
    return std::nullopt;
}

// Settings are written even when they equal the defaults, so a later change of default does not
// alter the meaning of an encoded file. nlohmann's default object sorts its keys, so the output
// order does not follow the assignments below.
QByteArray LocalizerMeta::encode() const
{
    json root = json::object();
    root["version"] = version.toStdString();
    root["building"] = building.toStdString();
    root["uuid"] = uuid.toStdString();
    // A braced list whose elements are all pairs starting with a string becomes a JSON object, not
    // an array.
    root["origin"] = { { "lon", origin.lon }, { "lat", origin.lat } };
    // Starting from json::array() makes an empty list come out as []. A default json would be
    // written as null, which `required` rejects on decoding.
    json levelList = json::array();
    for (const Level &level : levels) {
        json entry = { { "id", level.id.toStdString() }, { "index", level.index } };
        if (level.slab)
            entry["slab"] = *level.slab;
        if (level.verticalOrder)
            entry["vertical_order"] = *level.verticalOrder;
        levelList.push_back(std::move(entry));
    }
    root["levels"] = std::move(levelList);
    root["n_points"] = nPoints;
    root["n_beacons"] = nBeacons;
    json keys = json::array();
    for (const QString &key : beacons)
        keys.push_back(key.toStdString());
    root["beacons"] = std::move(keys);
    root["sigma_db"] = sigmaDb;
    root["z_clamp"] = zClamp;
    root["uniform_mix"] = uniformMix;
    root["est_radius_m"] = estRadiusM;
    json offsets = json::object();
    for (const auto &[device, offset] : deviceOffsetsDb)
        offsets[device.toStdString()] = offset;
    root["device_offsets_db"] = std::move(offsets);
    if (lut) {
        json files = json::array();
        for (const QString &file : lut->files)
            files.push_back(file.toStdString());
        json entry = { { "files", std::move(files) }, { "size", lut->size } };
        if (lut->index)
            entry["index"] = lut->index->toStdString();
        root["lut"] = std::move(entry);
    }
    if (format)
        root["format"] = format->toStdString();
    // An empty map is written as {} and so decodes to an empty map, not to an absent one.
    if (derived) {
        json entry = json::object();
        for (const auto &[key, value] : *derived)
            entry[key.toStdString()] = value.toStdString();
        root["derived"] = std::move(entry);
    }
    const std::string text = root.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace qvn
