// SPDX-License-Identifier: MIT
#include "core/types/foodrecords.h"

namespace qvn {

// Field tables of the records declared in foodrecords.h.

template <> struct JsonRecord<RecommendationDTO>
{
    // Lenient fields never fail the record: a `top` that doesn't read stays unset while
    // `runnerUps` still fills. The list codec reads all or nothing, though, so `runnerUps` holding
    // one object and the number 5 ends up empty instead of with one entry.
    static constexpr auto fields
        = std::tuple { jsonField("top", &RecommendationDTO::top, JsonFieldRule::Lenient),
              jsonField("runnerUps", &RecommendationDTO::runnerUps, JsonFieldRule::Lenient) };
};

template <> struct JsonRecord<FoodSessionBody>
{
    // An unset `groupId` is left out by the field codec, so a solo lunch is sent as an empty
    // object, not as a null group.
    static constexpr auto fields = std::tuple { jsonField("groupId", &FoodSessionBody::groupId) };
};

template <> struct JsonRecord<SwipeBody>
{
    // Both fields are strict: decoding a swipe without "like" throws, and the member's default of
    // false doesn't stand in for it.
    static constexpr auto fields
        = std::tuple { jsonField("dishId", &SwipeBody::dishId), jsonField("like", &SwipeBody::like) };
};

template <> struct JsonRecord<SwipeBatchBody>
{
    // `keepExisting` is no optional, so it is written even when false. Each entry of `items` goes
    // through the SwipeBody codec.
    static constexpr auto fields = std::tuple { jsonField("items", &SwipeBatchBody::items),
        jsonField("keepExisting", &SwipeBatchBody::keepExisting) };
};

template <> struct JsonRecord<DestinationBody>
{
    static constexpr auto fields = std::tuple { jsonField("canteenId", &DestinationBody::canteenId) };
};

namespace {

// The first key that is present and not null decides. If its value is neither text nor number the
// result is empty and later keys are not tried: "userId": true with "id": 7 gives "", not "7".
QString firstIdentifier(const JsonKeyedObject &object, std::initializer_list<const char *> keys)
{
    return flexibleIdText(object.firstOf(keys)).value_or(QString());
}

// Unreadable entries are skipped one by one, so [12, null, "a"] gives "12" and "a". Order and
// duplicates are kept, and a value that is no array gives an empty list.
QList<QString> identifiers(const QJsonValue &json)
{
    QList<QString> ids;
    for (const QJsonValue &item : json.toArray()) {
        if (auto id = flexibleIdText(item))
            ids.append(*id);
    }
    return ids;
}

// Turns a failed decode into an unset value, which keeps one bad part from failing the whole
// answer. Only JsonDecodeError is caught; other exceptions pass through.
template <typename T> std::optional<T> tryDecode(const QJsonValue &json)
{
    if (json.isUndefined() || json.isNull())
        return std::nullopt;
    try {
        return JsonCodec<T>::decode(json);
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

// `value` must be an optional: the key is left out when it is unset, so a reader sees a missing
// key, never a null.
void insertIfSet(QJsonObject &object, const char *field, const auto &value, JsonKeyStyle style)
{
    if (value)
        object.insert(jsonKey(field, style), encodeJson(*value, style));
}

} // namespace

QJsonValue JsonCodec<FoodSessionMemberDTO>::encode(const FoodSessionMemberDTO &member, JsonKeyStyle style)
{
    return QJsonObject { { jsonKey("userId", style), member.userId }, { jsonKey("done", style), member.done },
        { jsonKey("yesDishIds", style), encodeJson(member.yesDishIds, style) } };
}

FoodSessionMemberDTO JsonCodec<FoodSessionMemberDTO>::decode(const QJsonValue &json)
{
    if (!json.isObject())
        throw JsonDecodeError(QStringLiteral("expected an object"));
    const JsonKeyedObject object(json.toObject());
    FoodSessionMemberDTO member;
    member.userId = firstIdentifier(object, { "userId", "id" });
    // Only a JSON true counts as done; a missing value, a number or a text reads as false.
    member.done = object.value("done").toBool(false);
    member.yesDishIds = identifiers(object.value("yesDishIds"));
    return member;
}

QJsonValue JsonCodec<RecommendationOptionDTO>::encode(
    const RecommendationOptionDTO &option, JsonKeyStyle style)
{
    QJsonObject object;
    insertIfSet(object, "canteen", option.canteen, style);
    insertIfSet(object, "canteenId", option.canteenId, style);
    insertIfSet(object, "dish", option.dish, style);
    insertIfSet(object, "dishId", option.dishId, style);
    insertIfSet(object, "score", option.score, style);
    insertIfSet(object, "kind", option.kind, style);
    insertIfSet(object, "distanceM", option.distanceM, style);
    insertIfSet(object, "durationS", option.durationS, style);
    return object;
}

RecommendationOptionDTO JsonCodec<RecommendationOptionDTO>::decode(const QJsonValue &json)
{
    if (!json.isObject())
        throw JsonDecodeError(QStringLiteral("expected an object"));
    const JsonKeyedObject object(json.toObject());
    RecommendationOptionDTO option;
    // "canteen" may hold the canteen object or just its identifier; likewise "dish".
    const QJsonValue canteen = object.value("canteen");
    // An object that doesn't decode leaves `canteen` unset, and the rest of the option is still
    // read.
    if (canteen.isObject())
        option.canteen = tryDecode<CanteenDTO>(canteen);
    option.canteenId = flexibleIdText(object.value("canteenId"));
    // An explicit "canteenId" wins, even over a canteen object with another id. Otherwise the
    // decoded object's id is taken, or the bare value itself: "canteen": 12 gives `canteenId` "12"
    // with `canteen` unset. A canteen object that failed to decode yields no identifier.
    if (!option.canteenId)
        option.canteenId = canteen.isObject()
            ? (option.canteen ? std::optional(option.canteen->id) : std::nullopt)
            : flexibleIdText(canteen);
    const QJsonValue dish = object.value("dish");
    if (dish.isObject())
        option.dish = tryDecode<DishDTO>(dish);
    option.dishId = flexibleIdText(object.value("dishId"));
    // The same order as for the canteen: explicit identifier, then the decoded dish's id, then a
    // bare text or number.
    if (!option.dishId)
        option.dishId = dish.isObject() ? (option.dish ? std::optional(option.dish->id) : std::nullopt)
                                        : flexibleIdText(dish);
    // Numbers must arrive as JSON numbers here; a score sent as the text "0.8" is left unset.
    option.score = tryDecode<double>(object.value("score"));
    option.kind = tryDecode<QString>(object.value("kind"));
    option.distanceM = tryDecode<double>(object.value("distanceM"));
    option.durationS = tryDecode<double>(object.value("durationS"));
    return option;
}

bool FoodSessionDTO::isDecided() const
{
    // Any other status, including the default "open" and unknown texts, counts as undecided.
    return status == u"final" || status == u"decided" || status == u"done" || status == u"closed";
}

QJsonValue JsonCodec<FoodSessionDTO>::encode(const FoodSessionDTO &session, JsonKeyStyle style)
{
    // These four keys are written even when empty; the two optionals below appear only when set.
    QJsonObject object { { jsonKey("id", style), session.id }, { jsonKey("groupId", style), session.groupId },
        { jsonKey("status", style), session.status },
        { jsonKey("members", style), encodeJson(session.members, style) } };
    insertIfSet(object, "createdBy", session.createdBy, style);
    insertIfSet(object, "recommendation", session.recommendation, style);
    return object;
}

FoodSessionDTO JsonCodec<FoodSessionDTO>::decode(const QJsonValue &json)
{
    if (!json.isObject())
        throw JsonDecodeError(QStringLiteral("expected an object"));
    const JsonKeyedObject object(json.toObject());
    FoodSessionDTO session;
    session.id = firstIdentifier(object, { "id" });
    session.groupId = firstIdentifier(object, { "groupId" });
    // A status that is missing or no text keeps the member's default, "open".
    if (const QJsonValue status = object.value("status"); status.isString())
        session.status = status.toString();
    session.createdBy = flexibleIdText(object.firstOf({ "createdBy", "starterId" }));
    // Read entry by entry rather than with the QList codec, which would throw at the first
    // unreadable member and lose the others.
    if (const QJsonValue members = object.value("members"); members.isArray()) {
        for (const QJsonValue &member : members.toArray()) {
            if (auto decoded = tryDecode<FoodSessionMemberDTO>(member))
                session.members.append(*decoded);
        }
    }
    session.recommendation = tryDecode<RecommendationDTO>(object.value("recommendation"));
    return session;
}

// The codecs of the field tables above, compiled here once for every reader.
template struct JsonRecordCodec<RecommendationDTO>;
// Answers the `extern template` that QVN_JSON_RECORD puts in the header: without an instantiation
// here, code using the codec would not link. It has to follow the record's field table.
template struct JsonRecordCodec<FoodSessionBody>;
template struct JsonRecordCodec<SwipeBody>;
template struct JsonRecordCodec<SwipeBatchBody>;
template struct JsonRecordCodec<DestinationBody>;

} // namespace qvn
