// SPDX-License-Identifier: MIT
#include "venue/location/bundlerefreshpolicy.h"

#include <cmath>

namespace qvn {

// Names the background task and decides from times given by the caller whether a foreground return
// checks for bundles.
QString BundleRefreshPolicy::backgroundTaskIdentifier(const QString &bundleIdentifier)
{
    return bundleIdentifier + QStringLiteral(".bundles");
}

std::optional<BundleRefreshPolicy::Check> BundleRefreshPolicy::onForeground(
    double lastCheck, std::optional<double> backgroundedAt, double now)
{
    const bool away = backgroundedAt && now - *backgroundedAt >= longAbsenceS;
    const bool lastUsable = std::isfinite(lastCheck) && lastCheck <= now;
    // The limit is exclusive: after a check at 1000, a return at 1599 gives nothing and one at
    // 1600 checks.
    if (lastUsable && now - lastCheck < foregroundThrottleS)
        return std::nullopt;
    return Check { away };
}

} // namespace qvn
