// SPDX-License-Identifier: MIT
#include "core/types/profilerecords.h"

#include <QUuid>

namespace qvn {

namespace {

/// Replaces `target` by the identifier under the first present key; numbers become text.
void readIdentifier(QString &target, const JsonKeyedObject &object, std::initializer_list<const char *> keys)
{
    if (auto text = flexibleIdText(object.firstOf(keys)))
        target = *text;
}

/// Like readIdentifier, but the record fails when the identifier is missing or unreadable.
void requireIdentifier(QString &target, const JsonKeyedObject &object, const char *key)
{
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
    return displayName && !displayName->isEmpty() ? *displayName : username;
}

void JsonRecord<UserDTO>::afterDecode(UserDTO &user, const JsonKeyedObject &object)
{
    user.id.clear();
    readIdentifier(user.id, object, { "userId", "id" });
    if (user.id.isEmpty() && object.firstOf({ "userId", "id" }).isUndefined())
        user.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void JsonRecord<MeDTO>::afterDecode(MeDTO &me, const JsonKeyedObject &object)
{
    requireIdentifier(me.id, object, "id");
}

void JsonRecord<GroupDTO>::afterDecode(GroupDTO &group, const JsonKeyedObject &object)
{
    readIdentifier(group.id, object, { "id" });
    if (auto owner = flexibleIdText(object.value("ownerId")))
        group.ownerId = *owner;
    if (group.memberIds.isEmpty()) {
        for (const UserDTO &member : group.members)
            group.memberIds.append(member.id);
    }
}

void JsonRecord<RegisterResponse>::afterDecode(RegisterResponse &answer, const JsonKeyedObject &object)
{
    requireIdentifier(answer.userId, object, "userId");
}

QList<QString> GroupDTO::effectiveMemberIds() const
{
    if (!memberIds.isEmpty())
        return memberIds;
    QList<QString> ids;
    for (const UserDTO &member : members)
        ids.append(member.id);
    return ids;
}

// The codecs of the field tables in profilerecords.h, compiled here once for every reader.
template struct JsonRecordCodec<AvatarDTO>;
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
