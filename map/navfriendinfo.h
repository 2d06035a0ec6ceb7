// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/avatarpose.h"
#include "core/types/profilerecords.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qvn {

/// What a map shows of a friend marker: the avatar, name, pose and whether the position is
/// current. Back ends look it up by the marker's user id. No equality.
struct NavFriendInfo
{
    std::optional<AvatarDTO> avatar;
    QString name;
    AvatarPose pose = AvatarPose::idle;
    bool live = false;

    /// The first piece of `name` split at spaces (empty pieces dropped), or the whole name when
    /// that leaves none.
    [[nodiscard]] QString firstName() const
    {
        const QStringList pieces = name.split(u' ', Qt::SkipEmptyParts);
        return pieces.isEmpty() ? name : pieces.first();
    }
};

} // namespace qvn
