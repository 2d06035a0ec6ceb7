// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qvn {

/// One entry of the system search index. Plain value.
struct SystemSearchItem
{
    QString uniqueIdentifier; ///< handed back to the app when the user opens the entry
    QString domainIdentifier; ///< groups the app's entries so they can be removed together
    QString title;
    QString contentDescription;
    QStringList keywords;
    std::optional<double> latitude; ///< degrees, only together with longitude
    std::optional<double> longitude; ///< degrees
    bool supportsNavigation = false;

    friend bool operator==(const SystemSearchItem &, const SystemSearchItem &) = default;
};

} // namespace qvn
