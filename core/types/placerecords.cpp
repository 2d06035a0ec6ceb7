// SPDX-License-Identifier: MIT
#include "core/types/placerecords.h"

namespace qvn {

// Field tables of the records declared in placerecords.h.

template <> struct JsonRecord<SearchHitDTO>
{
    // The quoted keys are the wire names: renaming a member leaves the JSON as it is, while
    // changing a key changes what is read. No rule is passed here, so jsonField's default rule
    // governs each entry.
    static constexpr auto fields = std::tuple { jsonField("type", &SearchHitDTO::type),
        jsonField("id", &SearchHitDTO::id), jsonField("title", &SearchHitDTO::title),
        jsonField("subtitle", &SearchHitDTO::subtitle), jsonField("building", &SearchHitDTO::building),
        jsonField("levelId", &SearchHitDTO::levelId), jsonField("lon", &SearchHitDTO::lon),
        jsonField("lat", &SearchHitDTO::lat), jsonField("score", &SearchHitDTO::score) };
};

template <> struct JsonRecord<Destination>
{
    static constexpr auto fields = std::tuple { jsonField("title", &Destination::title),
        jsonField("subtitle", &Destination::subtitle), jsonField("roomId", &Destination::roomId),
        jsonField("poiId", &Destination::poiId), jsonField("roomCode", &Destination::roomCode),
        jsonField("building", &Destination::building), jsonField("levelId", &Destination::levelId),
        jsonField("lon", &Destination::lon), jsonField("lat", &Destination::lat) };
};

template <> struct JsonRecord<PlacePhotoDTO>
{
    static constexpr auto fields = std::tuple { jsonField("url", &PlacePhotoDTO::url),
        jsonField("credit", &PlacePhotoDTO::credit), jsonField("alt", &PlacePhotoDTO::alt) };
};

template <> struct JsonRecord<CanteenDTO>
{
    // Every key is lenient, so a photo that fails to decode leaves `photo` absent and the canteen
    // still reads. `id` has to be lenient too: a numeric id is not a text, and turning it into one
    // is left to afterDecode.
    static constexpr auto L = JsonFieldRule::Lenient;
    static constexpr auto fields = std::tuple { jsonField("id", &CanteenDTO::id, L),
        jsonField("name", &CanteenDTO::name, L), jsonField("building", &CanteenDTO::building, L),
        jsonField("lon", &CanteenDTO::lon, L), jsonField("lat", &CanteenDTO::lat, L),
        jsonField("level", &CanteenDTO::level, L), jsonField("openingHours", &CanteenDTO::openingHours, L),
        jsonField("openNow", &CanteenDTO::openNow, L), jsonField("photo", &CanteenDTO::photo, L) };
    static void afterDecode(CanteenDTO &canteen, const JsonKeyedObject &object);
};

template <> struct JsonRecord<DishDTO>
{
    // A missing or mistyped value falls back to the member's default. So `vegetarian` or `vegan`
    // being false, or `allergens` being empty, can also mean that the answer held nothing readable
    // there.
    static constexpr auto L = JsonFieldRule::Lenient;
    static constexpr auto fields
        = std::tuple { jsonField("id", &DishDTO::id, L), jsonField("canteenId", &DishDTO::canteenId, L),
              jsonField("name", &DishDTO::name, L), jsonField("description", &DishDTO::description, L),
              jsonField("priceStudentChf", &DishDTO::priceStudentChf, L),
              jsonField("imageUrl", &DishDTO::imageUrl, L), jsonField("iconKey", &DishDTO::iconKey, L),
              jsonField("vegetarian", &DishDTO::vegetarian, L), jsonField("vegan", &DishDTO::vegan, L),
              jsonField("allergens", &DishDTO::allergens, L) };
    static void afterDecode(DishDTO &dish, const JsonKeyedObject &object);
};

template <> struct JsonRecord<OccupancyDTO>
{
    // A count of the wrong type becomes absent instead of failing the record; summaryLine is
    // written to cope with absent counts.
    static constexpr auto L = JsonFieldRule::Lenient;
    static constexpr auto fields = std::tuple { jsonField("roomId", &OccupancyDTO::roomId, L),
        jsonField("band", &OccupancyDTO::band, L), jsonField("confidence", &OccupancyDTO::confidence, L),
        jsonField("source", &OccupancyDTO::source, L), jsonField("freeUntil", &OccupancyDTO::freeUntil, L),
        jsonField("devices", &OccupancyDTO::devices, L), jsonField("peopleEst", &OccupancyDTO::peopleEst, L),
        jsonField("peopleLow", &OccupancyDTO::peopleLow, L),
        jsonField("peopleHigh", &OccupancyDTO::peopleHigh, L),
        jsonField("fewDevices", &OccupancyDTO::fewDevices, L),
        jsonField("summary", &OccupancyDTO::summary, L), jsonField("wifiAsOf", &OccupancyDTO::wifiAsOf, L),
        jsonField("bookable", &OccupancyDTO::bookable, L),
        jsonField("bookedNow", &OccupancyDTO::bookedNow, L),
        jsonField("busyUntil", &OccupancyDTO::busyUntil, L), jsonField("openNow", &OccupancyDTO::openNow, L),
        jsonField("hoursToday", &OccupancyDTO::hoursToday, L) };
    static void afterDecode(OccupancyDTO &occupancy, const JsonKeyedObject &object);
};

// Looks the type up in a fixed table. The match is exact, case included: "room" gives the door
// symbol, while "Room", an empty type or a type not listed gives "mappin".
QString symbolName(const SearchHitDTO &hit)
{
    static const QHash<QString, QString> symbols = {
        { QStringLiteral("room"), QStringLiteral("door.left.hand.open") },
        { QStringLiteral("building"), QStringLiteral("building.columns.fill") },
        { QStringLiteral("canteen"), QStringLiteral("fork.knife") },
        { QStringLiteral("course"), QStringLiteral("book.closed.fill") },
        { QStringLiteral("lecturer"), QStringLiteral("person.crop.square") },
        { QStringLiteral("person"), QStringLiteral("person.fill") },
        { QStringLiteral("group"), QStringLiteral("person.3.fill") },
    };
    return symbols.value(hit.type, QStringLiteral("mappin"));
}

// The first identifier that is present wins. The tests ask for presence, not content, so a
// `roomId` holding an empty text is still returned and `poiId` is not tried.
QString Destination::id() const
{
    if (roomId)
        return *roomId;
    if (poiId)
        return *poiId;
    if (roomCode)
        return *roomCode;
    // QString::number keeps six significant digits, so title "Hall" at 8.548123, 47.376312 gives
    // "Hall-8.54812-47.3763", and without coordinates "Hall-0-0". Places with the same title that
    // differ only in later digits share one id.
    return title + u'-' + QString::number(lon.value_or(0)) + u'-' + QString::number(lat.value_or(0));
}

// Reads the id again from the raw object and overwrites what the lenient table left, so the number
// 42 ends up as text. A missing or unreadable id becomes the empty text and does not fail the
// canteen.
void JsonRecord<CanteenDTO>::afterDecode(CanteenDTO &canteen, const JsonKeyedObject &object)
{
    canteen.id = flexibleIdText(object.value("id")).value_or(QString());
}

// Both identifiers get the same second reading, so `canteenId` compares equal to CanteenDTO::id
// even when one answer sends a number and the other the same digits as text.
void JsonRecord<DishDTO>::afterDecode(DishDTO &dish, const JsonKeyedObject &object)
{
    dish.id = flexibleIdText(object.value("id")).value_or(QString());
    dish.canteenId = flexibleIdText(object.value("canteenId")).value_or(QString());
}

void JsonRecord<OccupancyDTO>::afterDecode(OccupancyDTO &occupancy, const JsonKeyedObject &object)
{
    occupancy.roomId = flexibleIdText(object.value("roomId")).value_or(QString());
}

// Works from the best source to the weakest: the server's own summary, then the people estimate,
// then a fixed phrase, then nothing. An empty `summary` counts as absent.
std::optional<QString> OccupancyDTO::summaryLine() const
{
    if (summary && !summary->isEmpty())
        return *summary;
    // The estimate needs both values, although only `peopleEst` is printed. When both are there,
    // `fewDevices` and `source` are not consulted.
    if (!devices || !peopleEst) {
        // Tested before `source`, so an estimate that also has few devices reads "Almost empty".
        if (fewDevices.value_or(false))
            return QStringLiteral("Almost empty");
        if (source == QStringLiteral("estimate"))
            return QStringLiteral("Estimate (no live data)");
        return std::nullopt;
    }
    QString line = u'~' + QString::number(*peopleEst) + QStringLiteral(" people");
    // The range is added only when both bounds exist and differ: 40 with bounds 30 and 50 gives
    // "~40 people (30–50)", while bounds 40 and 40 give just "~40 people".
    if (peopleLow && peopleHigh && *peopleLow != *peopleHigh)
        line += QStringLiteral(" (%1\u2013%2)").arg(*peopleLow).arg(*peopleHigh);
    return line;
}

namespace {

// Lets a version arrive as text or as an integer: "7" and 7 both give "7". Null, booleans, lists
// and objects give nothing.
std::optional<QString> textOrWholeNumber(const QJsonValue &json)
{
    if (json.isString())
        return json.toString();
    if (json.isDouble()) {
        // The integer codec throws on a number it cannot take. The error is dropped on purpose so
        // that one bad version reads as absent and the rest of the manifest survives.
        try {
            return QString::number(JsonCodec<qint64>::decode(json));
        } catch (const JsonDecodeError &) {
        }
    }
    return std::nullopt;
}

} // namespace

// Writes only the fields that are present; absent ones get no key, not a null. A version that was
// read as a number is written back as text, which decode reads to the same value.
QJsonValue JsonCodec<ManifestDTO>::encode(const ManifestDTO &manifest, JsonKeyStyle style)
{
    QJsonObject object;
    if (manifest.version)
        object.insert(QStringLiteral("version"), *manifest.version);
    if (manifest.buildings) {
        QJsonObject buildings;
        for (auto it = manifest.buildings->cbegin(); it != manifest.buildings->cend(); ++it) {
            QJsonObject entry;
            if (it->localizer)
                entry.insert(QStringLiteral("localizer"), *it->localizer);
            if (it->venueVersion)
                entry.insert(jsonKey("venueVersion", style), *it->venueVersion);
            // The map key is a building's name, not a field name, so it is written unchanged
            // whatever the key style. A building without any field is still written as an empty
            // object, and decode keeps it.
            buildings.insert(it.key(), entry);
        }
        object.insert(QStringLiteral("buildings"), buildings);
    }
    if (manifest.venue)
        object.insert(
            QStringLiteral("venue"), QJsonObject { { QStringLiteral("index"), manifest.venue->index } });
    if (manifest.searchSqlite)
        object.insert(jsonKey("searchSqlite", style), *manifest.searchSqlite);
    return object;
}

// A value that is not an object is the one case rejected here; below that, each field is checked
// by itself and skipped when its type is wrong.
ManifestDTO JsonCodec<ManifestDTO>::decode(const QJsonValue &json)
{
    if (!json.isObject())
        throw JsonDecodeError(QStringLiteral("expected an object"));
    const JsonKeyedObject object(json.toObject());
    ManifestDTO manifest;
    manifest.version = textOrWholeNumber(object.value("version"));
    if (const QJsonValue buildings = object.value("buildings"); buildings.isObject()) {
        QMap<QString, ManifestDTO::Building> map;
        // Walked as a plain QJsonObject because its keys are data; only the entries inside, which
        // have field names, are wrapped in JsonKeyedObject.
        const QJsonObject raw = buildings.toObject();
        for (auto it = raw.begin(); it != raw.end(); ++it) {
            // Drops just this entry: { "A": {}, "B": 5 } yields a map holding A alone.
            if (!it.value().isObject())
                continue;
            const JsonKeyedObject entry(it.value().toObject());
            ManifestDTO::Building building;
            if (const QJsonValue localizer = entry.value("localizer"); localizer.isString())
                building.localizer = localizer.toString();
            building.venueVersion = textOrWholeNumber(entry.value("venueVersion"));
            map.insert(it.key(), building);
        }
        // Set even when no entry was kept, so an empty `buildings` object stays distinct from a
        // missing one.
        manifest.buildings = map;
    }
    if (const QJsonValue venue = object.value("venue"); venue.isObject()) {
        const QJsonValue index = venue.toObject().value(QStringLiteral("index"));
        // `venue` exists only together with a text index; an object without one leaves it absent,
        // so readers never meet a venue whose index was missing.
        if (index.isString())
            manifest.venue = ManifestDTO::Venue { index.toString() };
    }
    manifest.searchSqlite = decodeFirstString(object, { "searchSqlite" });
    return manifest;
}

// The codecs of the field tables above, compiled here once for every reader.
template struct JsonRecordCodec<SearchHitDTO>;
// These lines must stay below the JsonRecord specializations, since C++ requires a specialization
// to be declared before the first use that would instantiate it. A new record needs both a table
// above and a line here.
template struct JsonRecordCodec<Destination>;
template struct JsonRecordCodec<PlacePhotoDTO>;
template struct JsonRecordCodec<CanteenDTO>;
template struct JsonRecordCodec<DishDTO>;
template struct JsonRecordCodec<OccupancyDTO>;

} // namespace qvn
