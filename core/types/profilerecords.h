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

// Codable records: their field tables and codecs are compiled once, in profilerecords.cpp.
QVN_JSON_RECORD(AvatarDTO);
QVN_JSON_RECORD(DietDTO);
QVN_JSON_RECORD(UserDTO);
QVN_JSON_RECORD(MeDTO);
QVN_JSON_RECORD(MePatch);
QVN_JSON_RECORD(GroupDTO);
QVN_JSON_RECORD(RegisterResponse);
QVN_JSON_RECORD(LoginBody);
QVN_JSON_RECORD(InviteDTO);
QVN_JSON_RECORD(InviteLookupDTO);
QVN_JSON_RECORD(AcceptInviteBody);
QVN_JSON_RECORD(FriendBody);
QVN_JSON_RECORD(GroupBody);
QVN_JSON_RECORD(PhotoUploadResponse);

} // namespace qvn
