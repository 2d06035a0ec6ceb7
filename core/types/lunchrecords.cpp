// SPDX-License-Identifier: MIT
#include "core/types/lunchrecords.h"

#include "core/types/itemsorarray.h"

#include <QUuid>
#include <cmath>

namespace qvn {

// Field tables of the records declared in lunchrecords.h.

template <> struct JsonRecord<FoodCanteenExtra>
{
    // Pairs each JSON key with the member it fills. decodeFoodCanteens reads this record from the
    // same JSON as CanteenDTO, so the two describe one canteen and are matched by id.
    static constexpr auto fields = std::tuple { jsonField("id", &FoodCanteenExtra::id),
        jsonField("openNow", &FoodCanteenExtra::openNow),
        jsonField("openToday", &FoodCanteenExtra::openToday),
        jsonField("levelId", &FoodCanteenExtra::levelId),
        jsonField("todayHours", &FoodCanteenExtra::todayHours) };
};

template <> struct JsonRecord<FoodDishFlags>
{
    // Read from the same JSON as DishDTO in decodeFoodDishes, which keeps just the flag, keyed by
    // dish id.
    static constexpr auto fields = std::tuple { jsonField("id", &FoodDishFlags::id),
        jsonField("compatible", &FoodDishFlags::compatible) };
};

template <> struct JsonRecord<FoodGroupEntry>
{
    static constexpr auto fields
        = std::tuple { jsonField("id", &FoodGroupEntry::id), jsonField("solo", &FoodGroupEntry::solo) };
};

template <> struct JsonRecord<FoodDestinationDTO>
{
    static constexpr auto L = JsonFieldRule::Lenient;
    static constexpr auto fields = std::tuple { jsonField("canteenId", &FoodDestinationDTO::canteenId, L),
        jsonField("canteenName", &FoodDestinationDTO::canteenName, L),
        jsonField("canteen", &FoodDestinationDTO::canteen, L) };
    /// The identifier, also when sent as a number.
    static void afterDecode(FoodDestinationDTO &destination, const JsonKeyedObject &object);
};

template <> struct JsonRecord<FoodSessionExtras::Me>
{
    using Me = FoodSessionExtras::Me;
    static constexpr auto fields
        = std::tuple { jsonField("userId", &Me::userId), jsonField("done", &Me::done),
              jsonField("swipedDishIds", &Me::swipedDishIds), jsonField("likedDishIds", &Me::likedDishIds) };
};

template <> struct JsonRecord<FoodSessionExtras::Liked>
{
    using Liked = FoodSessionExtras::Liked;
    static constexpr auto L = JsonFieldRule::Lenient;
    // The member `place` has no entry because it is not part of the JSON: afterDecode of
    // FoodSessionExtras sets it once the whole list is there.
    static constexpr auto fields = std::tuple { jsonField("dish", &Liked::dish, L),
        jsonField("canteen", &Liked::canteen, L), jsonField("yesUserIds", &Liked::yesUserIds, L),
        jsonField("superUserIds", &Liked::superUserIds, L), jsonField("yes", &Liked::yes, L),
        jsonField("of", &Liked::of, L), jsonField("leader", &Liked::leader, L),
        jsonField("walkMin", &Liked::walkMin, L) };
    /// "yes": a whole number, else the number of yes user ids.
    static void afterDecode(Liked &liked, const JsonKeyedObject &object);
};

template <> struct JsonRecord<FoodSessionExtras::Option>
{
    using Option = FoodSessionExtras::Option;
    static constexpr auto fields
        = std::tuple { jsonField("walkMin", &Option::walkMin), jsonField("distanceM", &Option::distanceM),
              jsonField("yesUserIds", &Option::yesUserIds), jsonField("canteen", &Option::canteen) };
};

template <> struct JsonRecord<FoodSessionExtras::Recommendation>
{
    using Recommendation = FoodSessionExtras::Recommendation;
    static constexpr auto fields = std::tuple { jsonField("top", &Recommendation::top),
        jsonField("runnerUps", &Recommendation::runnerUps),
        jsonField("emptyReason", &Recommendation::emptyReason) };
};

template <> struct JsonRecord<FoodSessionExtras>
{
    // Me, Liked, Option and Recommendation have tables of their own above, while Member has a
    // handwritten JsonCodec further down, because its keys share one object with those of the
    // user.
    static constexpr auto fields = std::tuple { jsonField("me", &FoodSessionExtras::me),
        jsonField("likedTogether", &FoodSessionExtras::likedTogether),
        jsonField("decidedBy", &FoodSessionExtras::decidedBy),
        jsonField("members", &FoodSessionExtras::members),
        jsonField("recommendation", &FoodSessionExtras::recommendation),
        jsonField("destination", &FoodSessionExtras::destination) };
    /// Numbers the liked entries by their place in the list.
    static void afterDecode(FoodSessionExtras &extras, const JsonKeyedObject &object);
};

template <> struct JsonRecord<FoodLunchDTO::Result>
{
    using Result = FoodLunchDTO::Result;
    static constexpr auto L = JsonFieldRule::Lenient;
    static constexpr auto fields = std::tuple { jsonField("canteenId", &Result::canteenId, L),
        jsonField("canteenName", &Result::canteenName, L), jsonField("kind", &Result::kind, L) };
    /// The identifier, also when sent as a number.
    static void afterDecode(Result &result, const JsonKeyedObject &object);
};

template <> struct JsonRecord<FoodLunchDTO>
{
    static constexpr auto L = JsonFieldRule::Lenient;
    // The identifier keys are listed here and assigned again in afterDecode, whose value is the
    // one that counts. A new identifier field that may arrive as a number needs both an entry here
    // and a line there.
    static constexpr auto fields = std::tuple { jsonField("id", &FoodLunchDTO::id, L),
        jsonField("groupId", &FoodLunchDTO::groupId, L), jsonField("date", &FoodLunchDTO::date, L),
        jsonField("result", &FoodLunchDTO::result, L), jsonField("yesUserIds", &FoodLunchDTO::yesUserIds, L),
        jsonField("memberIds", &FoodLunchDTO::memberIds, L),
        jsonField("decidedBy", &FoodLunchDTO::decidedBy, L) };
    /// The identifier fields (and the random id of a lunch without one).
    static void afterDecode(FoodLunchDTO &lunch, const JsonKeyedObject &object);
};

namespace {

// Leaves the missing case to the caller: most store the nullopt as it is, while a lunch replaces a
// missing "id" with a random one.
std::optional<QString> identifierAt(const JsonKeyedObject &object, const char *key)
{
    return flexibleIdText(object.value(key));
}

/// Every element as an identifier; one element that is neither string nor number empties it.
QList<QString> identifierList(const QJsonValue &json)
{
    // An empty result can mean an absent key, a value that is no array, a bad element or a list
    // that was sent empty; callers cannot tell these apart. ["a", true, "b"] gives an empty list,
    // not "a" and "b", so a count taken from it is never a partial one.
    QList<QString> ids;
    if (!json.isArray())
        return ids;
    for (const QJsonValue &item : json.toArray()) {
        auto id = flexibleIdText(item);
        if (!id)
            return {};
        ids.append(*id);
    }
    return ids;
}

/// Decodes `json` as T; a failure is rethrown with the type's name in front of its place.
template <typename T> T decodeNamed(const QJsonValue &json, const QString &name)
{
    try {
        return JsonCodec<T>::decode(json);
    } catch (const JsonDecodeError &error) {
        // message() already holds the inner path, so the whole text becomes the problem and the
        // name becomes the path: "legs[2].coords: expected a number" turns into "FoodSessionDTO:
        // legs[2].coords: expected a number". Other exception types pass through unchanged.
        throw JsonDecodeError(error.message(), name);
    }
}

// For values the caller can do without. A missing value and one of the wrong type both end as
// nullopt when the codec rejects them, and the reason is dropped.
template <typename T> std::optional<T> decodeOrNothing(const QJsonValue &json)
{
    try {
        return JsonCodec<T>::decode(json);
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> FoodCanteenExtra::todayHoursText() const
{
    if (!todayHours || todayHours->isEmpty())
        return std::nullopt;
    // Entries that are not a pair of start and end are left out.
    // [["11:00","14:00"],["17:00","19:00"]] gives "11:00–14:00, 17:00–19:00".
    QStringList pieces;
    for (const QList<QString> &interval : *todayHours) {
        if (interval.size() == 2)
            pieces.append(interval[0] + QChar(0x2013) + interval[1]);
    }
    return pieces.join(QStringLiteral(", "));
}

// An empty name counts as missing, so an empty canteenName falls through to the name of the
// embedded canteen, and a returned name is never empty.
std::optional<QString> FoodDestinationDTO::displayName() const
{
    if (canteenName && !canteenName->isEmpty())
        return canteenName;
    if (canteen && !canteen->name.isEmpty())
        return canteen->name;
    return std::nullopt;
}

std::optional<Destination> FoodDestinationDTO::destination() const
{
    const auto title = displayName();
    if (!title)
        return std::nullopt;
    // A name alone is enough for a destination. Without an embedded canteen only the title is set,
    // and building, level and coordinates keep the defaults of Destination.
    Destination place;
    place.title = *title;
    if (canteen) {
        place.building = canteen->building;
        place.levelId = canteen->level;
        place.lon = canteen->lon;
        place.lat = canteen->lat;
    }
    return place;
}

// Without a dish the id comes from the position in the list, so the third entry is "liked#2". It
// therefore relies on `place` having been set by afterDecode of FoodSessionExtras, and changes
// when the entry moves.
QString FoodSessionExtras::Liked::id() const
{
    if (dish)
        return dish->id;
    return QStringLiteral("liked#") + QString::number(place);
}

namespace {

// The leading true or false feeds presence into the hash, so an absent text and an empty one are
// mixed in differently.
size_t hashOptional(const std::optional<QString> &text, size_t seed)
{
    return text ? qHashMulti(seed, true, *text) : qHashMulti(seed, false);
}

} // namespace

size_t qHash(const FoodDestinationDTO &destination, size_t seed) noexcept
{
    // Each result is the seed of the next step, which makes the hash depend on which field holds a
    // text, not just on the text.
    seed = hashOptional(destination.canteenId, seed);
    seed = hashOptional(destination.canteenName, seed);
    // The canteen by its identity fields: equal canteens hash alike.
    return destination.canteen ? qHashMulti(seed, destination.canteen->id, destination.canteen->name)
                               : qHashMulti(seed, false);
}

size_t qHash(const FoodLunchDTO::Result &result, size_t seed) noexcept
{
    // Works from the inside out: canteenId first, then canteenName, then kind.
    return hashOptional(result.kind, hashOptional(result.canteenName, hashOptional(result.canteenId, seed)));
}

size_t qHash(const FoodLunchDTO &lunch, size_t seed) noexcept
{
    // Every field of the table goes into the hash, and the id lists go in by order: the same
    // members in another order count as different. Equal lunches must hash alike, so a field that
    // equality ignores must not be added here.
    seed = qHashMulti(seed, lunch.id, lunch.yesUserIds, lunch.memberIds);
    seed = hashOptional(lunch.decidedBy, hashOptional(lunch.date, hashOptional(lunch.groupId, seed)));
    return lunch.result ? qHash(*lunch.result, seed) : qHashMulti(seed, false);
}

void JsonRecord<FoodDestinationDTO>::afterDecode(
    FoodDestinationDTO &destination, const JsonKeyedObject &object)
{
    // Assigned unconditionally, so an identifier that cannot be read clears the field.
    destination.canteenId = identifierAt(object, "canteenId");
}

QJsonValue JsonCodec<FoodSessionExtras::Member>::encode(
    const FoodSessionExtras::Member &member, JsonKeyStyle style)
{
    // The user's own keys form the base object and the member's keys are laid on top. insert()
    // replaces an existing key, so these additions must come after the user is encoded to win over
    // a key of the same name.
    QJsonObject object = encodeJson(member.user, style).toObject();
    object.insert(jsonKey("userId", style), member.user.id);
    object.insert(jsonKey("done", style), member.done);
    // An unset count leaves its key out instead of writing null; decode turns the missing key back
    // into nullopt.
    if (member.swiped)
        object.insert(jsonKey("swiped", style), *member.swiped);
    if (member.total)
        object.insert(jsonKey("total", style), *member.total);
    return object;
}

FoodSessionExtras::Member JsonCodec<FoodSessionExtras::Member>::decode(const QJsonValue &json)
{
    FoodSessionExtras::Member member;
    member.user = decodeJson<UserDTO>(json); // fails only when json is not an object
    const JsonKeyedObject object(json.toObject());
    // One bad value costs only itself: a "done" that is missing or not a boolean reads as false,
    // and an unreadable count as nullopt, while the rest of the member survives. The "userId" that
    // encode adds is not read here.
    member.done = decodeOrNothing<bool>(object.value("done")).value_or(false);
    member.swiped = decodeOrNothing<int>(object.value("swiped"));
    member.total = decodeOrNothing<int>(object.value("total"));
    return member;
}

void JsonRecord<FoodSessionExtras::Liked>::afterDecode(
    FoodSessionExtras::Liked &liked, const JsonKeyedObject &object)
{
    // Looks at the raw value again, since liked.yes alone cannot show whether a number was sent.
    // With three yes user ids and no "yes" the count becomes 3, whereas a sent 0 stays 0.
    // yesUserIds must already be decoded at this point.
    if (!decodeOrNothing<int>(object.value("yes")))
        liked.yes = int(liked.yesUserIds.size());
}

void JsonRecord<FoodSessionExtras>::afterDecode(FoodSessionExtras &extras, const JsonKeyedObject &)
{
    if (!extras.likedTogether)
        return;
    // Places start at 0 and follow the order received; Liked::id() builds its fallback from them.
    for (qsizetype i = 0; i < extras.likedTogether->size(); ++i)
        (*extras.likedTogether)[i].place = int(i);
}

void JsonRecord<FoodLunchDTO::Result>::afterDecode(
    FoodLunchDTO::Result &result, const JsonKeyedObject &object)
{
    result.canteenId = identifierAt(object, "canteenId");
}

void JsonRecord<FoodLunchDTO>::afterDecode(FoodLunchDTO &lunch, const JsonKeyedObject &object)
{
    const auto id = identifierAt(object, "id");
    // Decoding the same id-less lunch twice gives two different ids, and so two lunches that do
    // not compare as the same by id. Keep the decoded object if its identity matters.
    lunch.id = id ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    lunch.groupId = identifierAt(object, "groupId");
    lunch.decidedBy = identifierAt(object, "decidedBy");
    // Replaces both lists whole, under the all-or-nothing rule of identifierList.
    lunch.yesUserIds = identifierList(object.value("yesUserIds"));
    lunch.memberIds = identifierList(object.value("memberIds"));
}

// The canteens are required: if they cannot be read, the error goes to the caller. The opening
// data are optional, so a failure there still returns the canteens.
FoodCanteensAnswer decodeFoodCanteens(const QJsonValue &json)
{
    FoodCanteensAnswer answer;
    answer.canteens = decodeNamed<ItemsOrArray<CanteenDTO>>(json, QStringLiteral("list of CanteenDTO")).items;
    // The opening data are a second, strict reading; when it fails there are none at all.
    const auto extras = decodeOrNothing<ItemsOrArray<FoodCanteenExtra>>(json);
    if (extras) {
        for (const FoodCanteenExtra &extra : extras->items) {
            // When an id occurs twice, the first entry wins.
            if (!answer.extras.contains(extra.id))
                answer.extras.insert(extra.id, extra);
        }
    }
    return answer;
}

FoodDishesAnswer decodeFoodDishes(const QJsonValue &json)
{
    FoodDishesAnswer answer;
    answer.dishes = decodeNamed<ItemsOrArray<DishDTO>>(json, QStringLiteral("list of DishDTO")).items;
    // As with the canteens, failing flags leave the dishes intact and `compatible` empty.
    const auto flags = decodeOrNothing<ItemsOrArray<FoodDishFlags>>(json);
    if (flags) {
        for (const FoodDishFlags &flag : flags->items) {
            // A dish without the flag gets no entry, which keeps "not stated" distinct from a
            // stated false.
            if (flag.compatible)
                answer.compatible.insert(flag.id, *flag.compatible);
        }
    }
    return answer;
}

// Here the entries are the whole answer, so a failed reading throws instead of giving an empty
// set, which would look like "no solo groups". A group without "solo" counts as not solo.
QSet<QString> decodeSoloGroupIds(const QJsonValue &json)
{
    QSet<QString> solo;
    for (const FoodGroupEntry &entry :
        decodeNamed<ItemsOrArray<FoodGroupEntry>>(json, QStringLiteral("list of FoodGroupEntry")).items) {
        if (entry.solo.value_or(false))
            solo.insert(entry.id);
    }
    return solo;
}

FoodSessionSnapshot decodeFoodSessionSnapshot(const QJsonValue &json)
{
    FoodSessionSnapshot snapshot;
    // Both readings take the same JSON and both must succeed; the name in the error tells which
    // one failed. If both would fail, FoodSessionDTO is the one reported, being read first.
    snapshot.dto = decodeNamed<FoodSessionDTO>(json, QStringLiteral("FoodSessionDTO"));
    snapshot.extras = decodeNamed<FoodSessionExtras>(json, QStringLiteral("FoodSessionExtras"));
    return snapshot;
}

QList<FoodLunchDTO> decodeFoodLunches(const QJsonValue &json)
{
    // Each lunch has been through its afterDecode by the time the list is unwrapped, so even one
    // sent without an id has one here.
    return decodeNamed<ItemsOrArray<FoodLunchDTO>>(json, QStringLiteral("list of FoodLunchDTO")).items;
}

// The codecs of the field tables above, compiled here once for every reader.
template struct JsonRecordCodec<FoodCanteenExtra>;
template struct JsonRecordCodec<FoodDishFlags>;
template struct JsonRecordCodec<FoodGroupEntry>;
template struct JsonRecordCodec<FoodDestinationDTO>;
template struct JsonRecordCodec<FoodSessionExtras::Me>;
template struct JsonRecordCodec<FoodSessionExtras::Liked>;
template struct JsonRecordCodec<FoodSessionExtras::Option>;
template struct JsonRecordCodec<FoodSessionExtras::Recommendation>;
// Member has no line in this list because its codec is written by hand and does not come from a
// field table. A record listed here needs its JsonRecord specialisation declared earlier in the
// file.
template struct JsonRecordCodec<FoodSessionExtras>;
template struct JsonRecordCodec<FoodLunchDTO::Result>;
template struct JsonRecordCodec<FoodLunchDTO>;

} // namespace qvn
