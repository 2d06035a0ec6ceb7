// SPDX-License-Identifier: MIT
#pragma once

// Records of users, the own profile, groups, invites and sign-in.

#include "core/types/flexibleid.h"
#include "core/types/jsoncodec.h"

namespace qvn {

/// A drawn, preset or photo avatar. `spec` is the drawn avatar's description, kept as the
/// JSON the server sent (the avatar module reads it).
struct AvatarDTO
{
    QString kind; ///< "builder", "preset" or "photo"
    std::optional<QJsonObject> spec;
    std::optional<QString> presetId;
    std::optional<QString> photoUrl;
    friend bool operator==(const AvatarDTO &, const AvatarDTO &) = default;
};

struct DietDTO
{
    bool vegetarian = false;
    bool vegan = false;
    friend bool operator==(const DietDTO &, const DietDTO &) = default;
};

/// A user as friend lists, searches and group members show them. Reading is tolerant: the
/// identifier comes from "user_id", else "id" (text or number), else a fresh random UUID text;
/// a missing username reads as "?"; only a value that is not an object fails.
struct UserDTO
{
    QString id;
    QString username = QStringLiteral("?");
    std::optional<QString> displayName;
    std::optional<AvatarDTO> avatar;
    std::optional<QString> photoUrl;

    /// `displayName` when present and not empty, else `username`.
    [[nodiscard]] QString shownName() const;
    friend bool operator==(const UserDTO &, const UserDTO &) = default;
};

/// The signed-in user's own profile.
struct MeDTO
{
    QString id;
    QString username;
    std::optional<QString> displayName;
    std::optional<AvatarDTO> avatar;
    std::optional<QString> photoUrl;
    std::optional<bool> onboarded; ///< only true counts
    std::optional<QString> department;
    std::optional<QString> semester;
    std::optional<DietDTO> diet;
    std::optional<QList<QString>> allergens;
    std::optional<double> priceCapChf;
    std::optional<bool> discoverable;
    std::optional<QString> routeVertical; ///< "any", "stairs" or "lift"
    friend bool operator==(const MeDTO &, const MeDTO &) = default;
};

/// A partial profile update: only the fields that are set go into the body.
struct MePatch
{
    std::optional<QString> displayName;
    std::optional<AvatarDTO> avatar;
    std::optional<DietDTO> diet;
    std::optional<QList<QString>> allergens;
    std::optional<double> priceCapChf;
    std::optional<bool> discoverable;
    std::optional<QString> apnsToken;
    std::optional<bool> onboarded;
    std::optional<QString> routeVertical;
    friend bool operator==(const MePatch &, const MePatch &) = default;
};

/// A group. `memberIds` is filled from the members' ids when the answer lacks it.
struct GroupDTO
{
    QString id;
    QString name;
    QList<UserDTO> members;
    QList<QString> memberIds;
    std::optional<QString> ownerId;

    /// `memberIds` when not empty, else the ids of `members`.
    [[nodiscard]] QList<QString> effectiveMemberIds() const;
    friend bool operator==(const GroupDTO &, const GroupDTO &) = default;
};

/// Answer of POST "/api/auth/login".
struct RegisterResponse
{
    QString userId;
    QString token;
    friend bool operator==(const RegisterResponse &, const RegisterResponse &) = default;
};

/// Body of POST "/api/auth/login".
struct LoginBody
{
    QString username;
    QString authKey; ///< Base64
    QString devicePubkeyB64; ///< Base64
    friend bool operator==(const LoginBody &, const LoginBody &) = default;
};

/// Answer of POST "/api/friends/invites".
struct InviteDTO
{
    QString code;
    std::optional<QString> url; ///< an absolute link or a server path
    std::optional<QString> expiresAt;
    friend bool operator==(const InviteDTO &, const InviteDTO &) = default;
};

/// Answer of GET "/api/friends/invites/{code}": who sent the invite.
struct InviteLookupDTO
{
    UserDTO inviter;
    std::optional<QString> expiresAt;
    friend bool operator==(const InviteLookupDTO &, const InviteLookupDTO &) = default;
};

/// Body of POST "/api/friends/accept".
struct AcceptInviteBody
{
    QString code;
    friend bool operator==(const AcceptInviteBody &, const AcceptInviteBody &) = default;
};

/// Body of POST "/api/friends".
struct FriendBody
{
    QString userId;
    friend bool operator==(const FriendBody &, const FriendBody &) = default;
};

/// Body of POST "/api/groups" and PATCH "/api/groups/{id}".
struct GroupBody
{
    QString name;
    QList<QString> memberIds;
    friend bool operator==(const GroupBody &, const GroupBody &) = default;
};

/// Answer of POST "/api/me/photo": the stored photo's address under either key.
struct PhotoUploadResponse
{
    std::optional<QString> photoUrl;
    std::optional<QString> url;
    friend bool operator==(const PhotoUploadResponse &, const PhotoUploadResponse &) = default;
};

template <> struct JsonRecord<AvatarDTO>
{
    static constexpr auto fields
        = std::tuple { jsonField("kind", &AvatarDTO::kind), jsonField("spec", &AvatarDTO::spec),
              jsonField("presetId", &AvatarDTO::presetId), jsonField("photoUrl", &AvatarDTO::photoUrl) };
};

template <> struct JsonRecord<DietDTO>
{
    static constexpr auto fields
        = std::tuple { jsonField("vegetarian", &DietDTO::vegetarian, JsonFieldRule::Lenient),
              jsonField("vegan", &DietDTO::vegan, JsonFieldRule::Lenient) };
};

template <> struct JsonRecord<UserDTO>
{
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
    static constexpr auto fields = std::tuple { jsonField("id", &GroupDTO::id, JsonFieldRule::Lenient),
        jsonField("name", &GroupDTO::name, JsonFieldRule::Lenient),
        jsonField("members", &GroupDTO::members, JsonFieldRule::Lenient),
        jsonField("memberIds", &GroupDTO::memberIds, JsonFieldRule::Lenient),
        jsonField("ownerId", &GroupDTO::ownerId, JsonFieldRule::Lenient) };
    static void afterDecode(GroupDTO &group, const JsonKeyedObject &object);
};

template <> struct JsonRecord<RegisterResponse>
{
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
    static constexpr auto fields
        = std::tuple { jsonField("photoUrl", &PhotoUploadResponse::photoUrl, JsonFieldRule::Lenient),
              jsonField("url", &PhotoUploadResponse::url, JsonFieldRule::Lenient) };
};

// The codecs of the tables above are compiled once, in profilerecords.cpp.
extern template struct JsonRecordCodec<AvatarDTO>;
extern template struct JsonRecordCodec<DietDTO>;
extern template struct JsonRecordCodec<UserDTO>;
extern template struct JsonRecordCodec<MeDTO>;
extern template struct JsonRecordCodec<MePatch>;
extern template struct JsonRecordCodec<GroupDTO>;
extern template struct JsonRecordCodec<RegisterResponse>;
extern template struct JsonRecordCodec<LoginBody>;
extern template struct JsonRecordCodec<InviteDTO>;
extern template struct JsonRecordCodec<InviteLookupDTO>;
extern template struct JsonRecordCodec<AcceptInviteBody>;
extern template struct JsonRecordCodec<FriendBody>;
extern template struct JsonRecordCodec<GroupBody>;
extern template struct JsonRecordCodec<PhotoUploadResponse>;

} // namespace qvn
