// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/placerecords.h"
#include "navigate/navselection.h"

#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// The browse panel's header for a mode. Pure functions over values; QtCore only.

/// "Food nearby", "Friends", or "Study places in " and the focused building's name;
/// `buildingName` absent (the venue does not know the code): the code itself.
[[nodiscard]] QString browseListTitle(
    NavMode mode, const QString &focusedBuilding, const std::optional<QString> &buildingName);

/// Food only, once loaded and with canteens: how many are open ("2 open now"; an unknown state
/// counts as closed). Empty in every other case.
[[nodiscard]] QString browseListTrailing(NavMode mode, bool foodLoading, const QList<CanteenDTO> &canteens);

} // namespace qvn
