// SPDX-License-Identifier: MIT
#include "navigate/browselistheader.h"

#include <algorithm>

namespace qvn {

QString browseListTitle(
    NavMode mode, const QString &focusedBuilding, const std::optional<QString> &buildingName)
{
    switch (mode) {
    case NavMode::food:
        return QStringLiteral("Food nearby");
    case NavMode::study:
        return QStringLiteral("Study places in ") + buildingName.value_or(focusedBuilding);
    case NavMode::friends:
        break;
    }
    return QStringLiteral("Friends");
}

QString browseListTrailing(NavMode mode, bool foodLoading, const QList<CanteenDTO> &canteens)
{
    if (mode != NavMode::food || foodLoading || canteens.isEmpty())
        return {};
    const auto open = std::count_if(
        canteens.begin(), canteens.end(), [](const CanteenDTO &c) { return c.openNow.value_or(false); });
    return QString::number(open) + QStringLiteral(" open now");
}

} // namespace qvn
