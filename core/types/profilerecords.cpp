// SPDX-License-Identifier: MIT
#include "core/types/profilerecords.h"

#include <QUuid>

namespace qvn {

// Field tables of the records declared in profilerecords.h.

template <> struct JsonRecord<AvatarDTO>
{
    static constexpr auto fields
        = std::tuple { jsonField("kind", &AvatarDTO::kind), jsonField("spec", &AvatarDTO::spec),
              jsonField("presetId", &AvatarDTO::presetId), jsonField("photoUrl", &AvatarDTO::photoUrl) };
};

template <> struct JsonRecord<DietDTO>
{
    // Each flag is lenient by itself, so one malformed flag does not cost the other.
    static constexpr auto fields
        = std::tuple { jsonField("vegetarian", &DietDTO::vegetarian, JsonFieldRule::Lenient),
              jsonField("vegan", &DietDTO::vegan, JsonFieldRule::Lenient) };
};

template <> struct JsonRecord<UserDTO>
{
    // The table knows only "id", but users also arrive with their identifier under "userId";
    // afterDecode handles both keys and decides the final value.
    static constexpr auto fields
        = std::tuple { jsonField("username", &UserDTO::username, JsonFieldRule::Lenient),
              jsonField("displayName", &UserDTO::displayName, JsonFieldRule::Lenient),
              jsonField("avatar", &UserDTO::avatar, JsonFieldRule::Lenient),
              jsonField("photoUrl", &UserDTO::photoUrl, JsonFieldRule::Lenient),
              jsonField("id", &UserDTO::id, JsonFieldRule::Lenient) };
    static void afterDecode(UserDTO &user, const JsonKeyedObject &object);
};

template <> struct JsonRecord<MeDTO>
{
    // Lenient on `id` does not make it optional: it only keeps a numeric id from failing in the
    // table, and afterDecode then insists on a usable one. The settings from `onboarded` on are
    // lenient so that one malformed setting does not lose the whole profile.
    static constexpr auto fields = std::tuple { jsonField("id", &MeDTO::id, JsonFieldRule::Lenient),
        jsonField("username", &MeDTO::username), jsonField("displayName", &MeDTO::displayName),
        jsonField("avatar", &MeDTO::avatar), jsonField("photoUrl", &MeDTO::photoUrl),
        jsonField("onboarded", &MeDTO::onboarded, JsonFieldRule::Lenient),
        jsonField("department", &MeDTO::department, JsonFieldRule::Lenient),
        jsonField("semester", &MeDTO::semester, JsonFieldRule::Lenient),
        jsonField("diet", &MeDTO::diet, JsonFieldRule::Lenient),
        jsonField("allergens", &MeDTO::allergens, JsonFieldRule::Lenient),
        jsonField("priceCapChf", &MeDTO::priceCapChf, JsonFieldRule::Lenient),
        jsonField("discoverable", &MeDTO::discoverable, JsonFieldRule::Lenient),
        jsonField("routeVertical", &MeDTO::routeVertical, JsonFieldRule::Lenient) };
    static void afterDecode(MeDTO &me, const JsonKeyedObject &object);
};

template <> struct JsonRecord<MePatch>
{
    static constexpr auto fields = std::tuple { jsonField("displayName", &MePatch::displayName),
        jsonField("avatar", &MePatch::avatar), jsonField("diet", &MePatch::diet),
        jsonField("allergens", &MePatch::allergens), jsonField("priceCapChf", &MePatch::priceCapChf),
        jsonField("discoverable", &MePatch::discoverable), jsonField("apnsToken", &MePatch::apnsToken),
        jsonField("onboarded", &MePatch::onboarded), jsonField("routeVertical", &MePatch::routeVertical) };
};

template <> struct JsonRecord<GroupDTO>
{
    // Lenient throughout; afterDecode then repairs the identifiers and fills `memberIds` when the
    // table left it empty.
    static constexpr auto fields = std::tuple { jsonField("id", &GroupDTO::id, JsonFieldRule::Lenient),
        jsonField("name", &GroupDTO::name, JsonFieldRule::Lenient),
        jsonField("members", &GroupDTO::members, JsonFieldRule::Lenient),
        jsonField("memberIds", &GroupDTO::memberIds, JsonFieldRule::Lenient),
        jsonField("ownerId", &GroupDTO::ownerId, JsonFieldRule::Lenient) };
    static void afterDecode(GroupDTO &group, const JsonKeyedObject &object);
};

template <> struct JsonRecord<RegisterResponse>
{
    // `userId` is lenient here only so that a number gets past the table; afterDecode still fails
    // the answer without it.
    static constexpr auto fields
        = std::tuple { jsonField("userId", &RegisterResponse::userId, JsonFieldRule::Lenient),
              jsonField("token", &RegisterResponse::token) };
    static void afterDecode(RegisterResponse &answer, const JsonKeyedObject &object);
};

template <> struct JsonRecord<LoginBody>
{
    static constexpr auto fields
        = std::tuple { jsonField("username", &LoginBody::username), jsonField("authKey", &LoginBody::authKey),
              jsonField("devicePubkeyB64", &LoginBody::devicePubkeyB64) };
};

template <> struct JsonRecord<InviteDTO>
{
    static constexpr auto fields = std::tuple { jsonField("code", &InviteDTO::code),
        jsonField("url", &InviteDTO::url), jsonField("expiresAt", &InviteDTO::expiresAt) };
};

template <> struct JsonRecord<InviteLookupDTO>
{
    // An unreadable expiry falls back to its default, so the inviter can still be shown.
    static constexpr auto fields = std::tuple { jsonField("inviter", &InviteLookupDTO::inviter),
        jsonField("expiresAt", &InviteLookupDTO::expiresAt, JsonFieldRule::Lenient) };
};

template <> struct JsonRecord<AcceptInviteBody>
{
    static constexpr auto fields = std::tuple { jsonField("code", &AcceptInviteBody::code) };
};

template <> struct JsonRecord<FriendBody>
{
    static constexpr auto fields = std::tuple { jsonField("userId", &FriendBody::userId) };
};

template <> struct JsonRecord<GroupBody>
{
    static constexpr auto fields
        = std::tuple { jsonField("name", &GroupBody::name), jsonField("memberIds", &GroupBody::memberIds) };
};

template <> struct JsonRecord<PhotoUploadResponse>
{
    // Both keys are lenient, so an answer carrying only one of them, or neither, still decodes;
    // callers have to check which one they got.
    static constexpr auto fields
        = std::tuple { jsonField("photoUrl", &PhotoUploadResponse::photoUrl, JsonFieldRule::Lenient),
              jsonField("url", &PhotoUploadResponse::url, JsonFieldRule::Lenient) };
};

namespace {

/// Replaces `target` by the identifier under the first present key; numbers become text.
void readIdentifier(QString &target, const JsonKeyedObject &object, std::initializer_list<const char *> keys)
{
    // When nothing readable is found `target` keeps its value, so a caller that must not keep the
    // table's reading has to clear it first.
    if (auto text = flexibleIdText(object.firstOf(keys)))
        target = *text;
}

/// Like readIdentifier, but the record fails when the identifier is missing or unreadable.
void requireIdentifier(QString &target, const JsonKeyedObject &object, const char *key)
{
    // Missing and null are told apart from a wrong type only for the message; both throw
    // JsonDecodeError with the key in snake case. `target` is written last and stays untouched on
    // failure.
    const QJsonValue json = object.value(key);
    if (json.isUndefined() || json.isNull())
        throw JsonDecodeError(QStringLiteral("missing"), snakeCaseKey(QString::fromLatin1(key)));
    const auto text = flexibleIdText(json);
    if (!text)
        throw JsonDecodeError(
            QStringLiteral("id is neither string nor number"), snakeCaseKey(QString::fromLatin1(key)));
    target = *text;
}

} // namespace

QString UserDTO::shownName() const
{
    // An empty display name counts as none, so the username is shown instead.
    return displayName && !displayName->isEmpty() ? *displayName : username;
}

// Settles the user's identifier: "userId" comes before "id", and a user with neither key gets a
// random one so that it can still be told apart in lists.
void JsonRecord<UserDTO>::afterDecode(UserDTO &user, const JsonKeyedObject &object)
{
    // Drops what the table read from "id". Otherwise an unreadable "userId" would leave that older
    // value standing.
    user.id.clear();
    readIdentifier(user.id, object, { "userId", "id" });
    // Only a complete absence of both keys earns a random id; a key that is present but unreadable
    // leaves the id empty. The UUID is new on each decode, so reading the same object twice gives
    // two unequal users.
    if (user.id.isEmpty() && object.firstOf({ "userId", "id" }).isUndefined())
        user.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void JsonRecord<MeDTO>::afterDecode(MeDTO &me, const JsonKeyedObject &object)
{
    // Throws when the id is missing, null or neither string nor number, which fails the whole
    // profile.
    requireIdentifier(me.id, object, "id");
}

void JsonRecord<GroupDTO>::afterDecode(GroupDTO &group, const JsonKeyedObject &object)
{
    // Unlike for a user, nothing is cleared first: an unreadable id or owner leaves the table's
    // value in place.
    readIdentifier(group.id, object, { "id" });
    if (auto owner = flexibleIdText(object.value("ownerId")))
        group.ownerId = *owner;
    // Runs after the members have been decoded, so it copies their final ids, random ones
    // included, and the two lists agree. A list of ids sent by the server is kept as it is, even
    // if it differs from `members`.
    if (group.memberIds.isEmpty()) {
        for (const UserDTO &member : group.members)
            group.memberIds.append(member.id);
    }
}

void JsonRecord<RegisterResponse>::afterDecode(RegisterResponse &answer, const JsonKeyedObject &object)
{
    // Without a usable user id the registration answer fails, even if it holds a token.
    requireIdentifier(answer.userId, object, "userId");
}

// Gives the ids in the order of whichever list supplies them. After decoding, `memberIds` is
// already filled from `members`, so the loop matters for groups put together in code; with both
// lists empty the result is empty.
QList<QString> GroupDTO::effectiveMemberIds() const
{
    if (!memberIds.isEmpty())
        return memberIds;
    QList<QString> ids;
    for (const UserDTO &member : members)
        ids.append(member.id);
    return ids;
}

// The codecs of the field tables above, compiled here once for every reader.
template struct JsonRecordCodec<AvatarDTO>;
// As the codecs read the tables, each line has to follow its JsonRecord specialization; a record
// added to the header needs both.
template struct JsonRecordCodec<DietDTO>;
template struct JsonRecordCodec<UserDTO>;
template struct JsonRecordCodec<MeDTO>;
template struct JsonRecordCodec<MePatch>;
template struct JsonRecordCodec<GroupDTO>;
template struct JsonRecordCodec<RegisterResponse>;
template struct JsonRecordCodec<LoginBody>;
template struct JsonRecordCodec<InviteDTO>;
template struct JsonRecordCodec<InviteLookupDTO>;
template struct JsonRecordCodec<AcceptInviteBody>;
template struct JsonRecordCodec<FriendBody>;
template struct JsonRecordCodec<GroupBody>;
template struct JsonRecordCodec<PhotoUploadResponse>;

} // namespace qvn
