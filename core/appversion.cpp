// SPDX-License-Identifier: MIT
#include "core/appversion.h"

namespace qvn {

QString AppVersion::text(const QString &shortVersion, const QString &buildNumber)
{
    const auto orUnknown = [](const QString &part) { return part.isEmpty() ? QStringLiteral("?") : part; };
    // The two-argument arg() replaces both places at once, so a "%2" inside the version stays
    // untouched.
    return QStringLiteral("%1 (%2)").arg(orUnknown(shortVersion), orUnknown(buildNumber));
}

} // namespace qvn
