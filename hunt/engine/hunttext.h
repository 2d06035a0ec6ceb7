// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>
#include <QString>

namespace qvn {

/// A beacon hunt text a user reads, in the user's language: `english` (a whole sentence, UTF-8)
/// through the installed translators under the context "BeaconHunt". Main thread, or any
/// thread while no translator is being installed.
[[nodiscard]] inline QString huntText(const char *english)
{
    return QCoreApplication::translate("BeaconHunt", english);
}

} // namespace qvn
