// SPDX-License-Identifier: MIT
#include "navigate/friendplaceline.h"

#include <QStringList>

namespace qvn {

// Collects up to two parts, building before floor, and joins them, so a position with only a level
// id whose name is "2" gives "Floor 2" without a separator.
QString friendPlaceLine(const FriendLocation &fix,
    const std::function<std::optional<QString>(const QString &code)> &buildingName,
    const std::function<QString(const QString &levelId)> &levelName)
{
    QStringList parts;
    if (fix.building)
        parts.append(buildingName(*fix.building).value_or(*fix.building));
    if (fix.levelId)
        parts.append(QStringLiteral("Floor ") + levelName(*fix.levelId));
    return parts.isEmpty() ? QStringLiteral("On campus") : parts.join(QStringLiteral(" · "));
}

} // namespace qvn
