// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/profilerecords.h"

#include <QString>
#include <functional>
#include <optional>

namespace qvn {

/// Finds a user the app knows (friends, group members) by id.
using UserLookup = std::function<std::optional<UserDTO>(const QString &id)>;

/// The label under which a group's leaderboard shows a user: "You" for the signed-in user,
/// else the shown name of the user `lookup` finds, else "Member".
[[nodiscard]] QString memberLabel(
    const QString &id, const std::optional<QString> &myId, const UserLookup &lookup);

} // namespace qvn
