// SPDX-License-Identifier: MIT
#include "navigate/browselistheader.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>

namespace qvn {

namespace {

// Builds the two translated texts above the browse list, the title and the count of open canteens,
// with this helper giving them one shared translation context.
QString trBrowseListHeader(const char *text)
{
    return QCoreApplication::translate("BrowseListHeader", text);
}

} // namespace

QString browseListTitle(
    NavMode mode, const QString &focusedBuilding, const std::optional<QString> &buildingName)
{
    switch (mode) {
    case NavMode::food:
        return trBrowseListHeader("Food nearby");
    case NavMode::study:
        // Only an absent name falls back to the code; a present but empty one is used as it is.
        return trBrowseListHeader("Study places in %1").arg(buildingName.value_or(focusedBuilding));
    case NavMode::friends:
        break;
    }
    return trBrowseListHeader("Friends");
}

QString browseListTrailing(NavMode mode, bool foodLoading, const QList<CanteenDTO> &canteens)
{
    if (mode != NavMode::food || foodLoading || canteens.isEmpty())
        return {};
    const auto open = std::count_if(
        canteens.begin(), canteens.end(), [](const CanteenDTO &c) { return c.openNow.value_or(false); });
    // The number is formatted in the default locale before it is inserted.
    return trBrowseListHeader("%1 open now").arg(QLocale().toString(qint64(open)));
}

} // namespace qvn
