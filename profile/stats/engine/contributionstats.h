// SPDX-License-Identifier: MIT
#pragma once

#include "hunt/engine/beaconhuntrecords.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// What the signed-in user gave back to the map: walks recorded for accuracy, the metres of
/// them usable for positioning, and their beacon-hunt points and place. A plain value; every
/// figure is finite and ≥ 0.
struct ContributionStats
{
    int walks = 0;
    double usableMetres = 0;
    qint64 beaconPoints = 0;
    std::optional<qint64> beaconRank; ///< none: no place on the leaderboard (shown as "–")

    friend bool operator==(const ContributionStats &, const ContributionStats &) = default;

    /// The figures from the user's walks and their leaderboard standing. A walk counts when
    /// its "status" is the text "processed" or "recording"; its "summary"'s "labelled_m" adds
    /// to the metres only when "beacons_heard" is a number above 0 and the metres are a finite
    /// number ≥ 0. Points below 0 count as 0, a place below 1 as none; the sum is capped so it
    /// stays finite.
    [[nodiscard]] static ContributionStats build(
        const QList<QJsonObject> &items, const std::optional<BeaconLeaderMeDTO> &me);

    /// The walks answer: nothing when the bytes are not JSON (the request failed); an empty
    /// list when the JSON is anything but an array made only of objects.
    [[nodiscard]] static std::optional<QList<QJsonObject>> readWalks(const QByteArray &body);

    /// The leaderboard answer: nothing when it does not read as a leaderboard.
    [[nodiscard]] static std::optional<BeaconLeaderboardDTO> readLeaderboard(const QByteArray &body);
};

/// Metres as the contribution tiles write them: "999 m", "1000 m", "1.0 km", "12.3 km".
/// Not finite or below 0 reads "0 m"; huge values are capped.
[[nodiscard]] QString formatMetres(double metres);

} // namespace qvn
