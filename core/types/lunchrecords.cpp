// SPDX-License-Identifier: MIT
#include "core/types/lunchrecords.h"

#include "core/types/itemsorarray.h"

#include <QUuid>
#include <cmath>

namespace qvn {

namespace {

std::optional<QString> identifierAt(const JsonKeyedObject &object, const char *key)
{
    return flexibleIdText(object.value(key));
}

/// Every element as an identifier; one element that is neither string nor number empties it.
QList<QString> identifierList(const QJsonValue &json)
{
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
        throw JsonDecodeError(error.message(), name);
    }
}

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
    QStringList pieces;
    for (const QList<QString> &interval : *todayHours) {
        if (interval.size() == 2)
            pieces.append(interval[0] + QChar(0x2013) + interval[1]);
    }
    return pieces.join(QStringLiteral(", "));
}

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

QString FoodSessionExtras::Liked::id() const
{
    if (dish)
        return dish->id;
    return QStringLiteral("liked#") + QString::number(place);
}

namespace {

size_t hashOptional(const std::optional<QString> &text, size_t seed)
{
    return text ? qHashMulti(seed, true, *text) : qHashMulti(seed, false);
}

} // namespace

size_t qHash(const FoodDestinationDTO &destination, size_t seed) noexcept
{
    seed = hashOptional(destination.canteenId, seed);
    seed = hashOptional(destination.canteenName, seed);
    // The canteen by its identity fields: equal canteens hash alike.
    return destination.canteen ? qHashMulti(seed, destination.canteen->id, destination.canteen->name)
                               : qHashMulti(seed, false);
}

size_t qHash(const FoodLunchDTO::Result &result, size_t seed) noexcept
{
    return hashOptional(result.kind, hashOptional(result.canteenName, hashOptional(result.canteenId, seed)));
}

size_t qHash(const FoodLunchDTO &lunch, size_t seed) noexcept
{
    seed = qHashMulti(seed, lunch.id, lunch.yesUserIds, lunch.memberIds);
    seed = hashOptional(lunch.decidedBy, hashOptional(lunch.date, hashOptional(lunch.groupId, seed)));
    return lunch.result ? qHash(*lunch.result, seed) : qHashMulti(seed, false);
}

void JsonRecord<FoodDestinationDTO>::afterDecode(
    FoodDestinationDTO &destination, const JsonKeyedObject &object)
{
    destination.canteenId = identifierAt(object, "canteenId");
}

QJsonValue JsonCodec<FoodSessionExtras::Member>::encode(
    const FoodSessionExtras::Member &member, JsonKeyStyle style)
{
    QJsonObject object = encodeJson(member.user, style).toObject();
    object.insert(jsonKey("userId", style), member.user.id);
    object.insert(jsonKey("done", style), member.done);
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
    member.done = decodeOrNothing<bool>(object.value("done")).value_or(false);
    member.swiped = decodeOrNothing<int>(object.value("swiped"));
    member.total = decodeOrNothing<int>(object.value("total"));
    return member;
}

void JsonRecord<FoodSessionExtras::Liked>::afterDecode(
    FoodSessionExtras::Liked &liked, const JsonKeyedObject &object)
{
    if (!decodeOrNothing<int>(object.value("yes")))
        liked.yes = int(liked.yesUserIds.size());
}

void JsonRecord<FoodSessionExtras>::afterDecode(FoodSessionExtras &extras, const JsonKeyedObject &)
{
    if (!extras.likedTogether)
        return;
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
    lunch.id = id ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    lunch.groupId = identifierAt(object, "groupId");
    lunch.decidedBy = identifierAt(object, "decidedBy");
    lunch.yesUserIds = identifierList(object.value("yesUserIds"));
    lunch.memberIds = identifierList(object.value("memberIds"));
}

FoodCanteensAnswer decodeFoodCanteens(const QJsonValue &json)
{
    FoodCanteensAnswer answer;
    answer.canteens = decodeNamed<ItemsOrArray<CanteenDTO>>(json, QStringLiteral("list of CanteenDTO")).items;
    // The opening data are a second, strict reading; when it fails there are none at all.
    const auto extras = decodeOrNothing<ItemsOrArray<FoodCanteenExtra>>(json);
    if (extras) {
        for (const FoodCanteenExtra &extra : extras->items) {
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
    const auto flags = decodeOrNothing<ItemsOrArray<FoodDishFlags>>(json);
    if (flags) {
        for (const FoodDishFlags &flag : flags->items) {
            if (flag.compatible)
                answer.compatible.insert(flag.id, *flag.compatible);
        }
    }
    return answer;
}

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
    snapshot.dto = decodeNamed<FoodSessionDTO>(json, QStringLiteral("FoodSessionDTO"));
    snapshot.extras = decodeNamed<FoodSessionExtras>(json, QStringLiteral("FoodSessionExtras"));
    return snapshot;
}

QList<FoodLunchDTO> decodeFoodLunches(const QJsonValue &json)
{
    return decodeNamed<ItemsOrArray<FoodLunchDTO>>(json, QStringLiteral("list of FoodLunchDTO")).items;
}

// The codecs of the field tables in lunchrecords.h, compiled here once for every reader.
template struct JsonRecordCodec<FoodCanteenExtra>;
template struct JsonRecordCodec<FoodDishFlags>;
template struct JsonRecordCodec<FoodGroupEntry>;
template struct JsonRecordCodec<FoodDestinationDTO>;
template struct JsonRecordCodec<FoodSessionExtras::Me>;
template struct JsonRecordCodec<FoodSessionExtras::Liked>;
template struct JsonRecordCodec<FoodSessionExtras::Option>;
template struct JsonRecordCodec<FoodSessionExtras::Recommendation>;
template struct JsonRecordCodec<FoodSessionExtras>;
template struct JsonRecordCodec<FoodLunchDTO::Result>;
template struct JsonRecordCodec<FoodLunchDTO>;

} // namespace qvn
