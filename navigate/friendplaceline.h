// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/friendlocation.h"

#include <QString>
#include <functional>
#include <optional>

namespace qvn {

/// Where a friend is, in one line: the building's name (`buildingName` of the shared code;
/// none: the code as shared) and "Floor " with `levelName` of the level id, joined with " · ";
/// "On campus" when the position names neither. Pure; any thread.
[[nodiscard]] QString friendPlaceLine(const FriendLocation &fix,
    const std::function<std::optional<QString>(const QString &code)> &buildingName,
    const std::function<QString(const QString &levelId)> &levelName);

} // namespace qvn
