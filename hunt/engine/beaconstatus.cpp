// SPDX-License-Identifier: MIT
#include "hunt/engine/beaconstatus.h"

namespace qvn {

// Translates statuses to texts and back; the reverse lookup compares against the forward switch
// for each listed status, and the lenient reader turns its failures into unknown.
QString beaconStatusText(BeaconStatus status)
{
    switch (status) {
    case BeaconStatus::unknown:
        return QStringLiteral("unknown");
    case BeaconStatus::heard:
        return QStringLiteral("heard");
    case BeaconStatus::placed:
        return QStringLiteral("placed");
    case BeaconStatus::confirmed:
        return QStringLiteral("confirmed");
    }
    return QStringLiteral("unknown");
}

std::optional<BeaconStatus> beaconStatusFromText(const QString &text)
{
    for (const BeaconStatus status : kAllBeaconStatuses) {
        // The comparison is case-sensitive, so "Placed" matches nothing here and beaconStatusOf()
        // reads it as unknown.
        if (beaconStatusText(status) == text)
            return status;
    }
    return std::nullopt;
}

BeaconStatus beaconStatusOf(const std::optional<QString> &text)
{
    if (!text)
        return BeaconStatus::unknown;
    return beaconStatusFromText(*text).value_or(BeaconStatus::unknown);
}

} // namespace qvn
