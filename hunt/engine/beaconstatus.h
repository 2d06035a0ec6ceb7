// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace qvn {

/// What the server knows about a beacon's position, in the order a beacon moves through them.
enum class BeaconStatus {
    unknown, ///< nothing known yet
    heard, ///< sightings exist, no placement
    placed, ///< placed once, waiting for a second user to agree
    confirmed, ///< placement confirmed, position trusted
};

/// Every status in declaration order.
inline constexpr std::array kAllBeaconStatuses { BeaconStatus::unknown, BeaconStatus::heard,
    BeaconStatus::placed, BeaconStatus::confirmed };

/// The status named exactly by `text` ("placed"); none for any other text.
[[nodiscard]] std::optional<BeaconStatus> beaconStatusFromText(const QString &text);
/// How the records carry a status: an absent or unknown text reads as `unknown`.
[[nodiscard]] BeaconStatus beaconStatusOf(const std::optional<QString> &text);
[[nodiscard]] QString beaconStatusText(BeaconStatus status);

} // namespace qvn
