// SPDX-License-Identifier: MIT
#pragma once

// The beacon hunt server's answers: the hunt list, the sightings acknowledgement, the verdict
// on a placement and the leaderboard, with their nested records and the few values derived
// from them.
//
// Reading rules (every table below is Strict): a field is read under its own name, then under
// its snake_case key ("levelId", then "level_id"); unknown keys are ignored; an optional field
// is absent when its key is missing or null; a missing required field or a value of the wrong
// JSON type (a text for a number, 1.5 for an integer, an integer beyond the range) fails the
// whole answer with a JsonDecodeError naming the path. Nothing is defaulted while reading.

#include "core/types/jsoncodec.h"

#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// The area in which a beacon is expected.
struct BeaconHintDTO
{
    double lon = 0; ///< degrees, required
    double lat = 0; ///< degrees, required
    std::optional<double> radiusM; ///< radius of the hint circle, metres
    std::optional<QString> source; ///< what the hint came from (the server's word)
    friend bool operator==(const BeaconHintDTO &, const BeaconHintDTO &) = default;
};

/// A place on a floor.
struct BeaconPointDTO
{
    double lon = 0; ///< required
    double lat = 0; ///< required
    std::optional<QString> levelId;
    friend bool operator==(const BeaconPointDTO &, const BeaconPointDTO &) = default;
};

/// Points offered for a hunt item.
struct BeaconHuntPointsDTO
{
    std::optional<qint64> place;
    std::optional<qint64> confirm;
    std::optional<qint64> buildingBonus;
    friend bool operator==(const BeaconHuntPointsDTO &, const BeaconHuntPointsDTO &) = default;
};

/// One beacon of the hunt list; its identity is `key`.
struct BeaconHuntItemDTO
{
    QString key; ///< required, "major:minor"
    std::optional<QString> status; ///< BeaconStatus text (beaconStatusOf reads it)
    std::optional<QString> goal; ///< exactly "confirm" to confirm; anything else means place
    std::optional<QString> building;
    std::optional<QString> levelId;
    std::optional<BeaconHintDTO> hint;
    std::optional<double> distanceM; ///< from the position the request sent, metres
    std::optional<double> bearingDeg; ///< clockwise from north
    std::optional<bool> sameLevel;
    std::optional<double> bestRssi; ///< dBm
    std::optional<BeaconPointDTO> bestAt;
    std::optional<double> myBestRssi; ///< dBm
    std::optional<qint64> nSightings;
    std::optional<QString> lastHeardAt; ///< server text, never parsed
    std::optional<BeaconHuntPointsDTO> points;

    [[nodiscard]] const QString &id() const { return key; }
    /// Points shown for the item: to confirm, `points.confirm` or 10; else `points.place`
    /// or 5; plus `points.buildingBonus` (0 when absent).
    [[nodiscard]] qint64 pointsOnOffer() const;
    friend bool operator==(const BeaconHuntItemDTO &, const BeaconHuntItemDTO &) = default;
};

/// The hunt list.
struct BeaconHuntDTO
{
    QList<BeaconHuntItemDTO> items; ///< required, the server's order
    std::optional<QList<QString>> tips;
};

/// One award of points.
struct BeaconPointAwardDTO
{
    QString kind; ///< required: "first_sighting", "placement", "confirmation", "first_in_building", …
    std::optional<QString> key; ///< the beacon concerned
    qint64 points = 0; ///< required

    /// The line shown for the award ("First to hear 4:1021", "Placed a beacon", "First beacon
    /// in this building"; another kind as capitalised words: "streak_bonus" → "Streak Bonus").
    [[nodiscard]] QString label() const;
    friend bool operator==(const BeaconPointAwardDTO &, const BeaconPointAwardDTO &) = default;
};

/// The acknowledgement of a sightings upload.
struct BeaconSightingsResponseDTO
{
    std::optional<qint64> accepted;
    std::optional<QList<QString>> newBeacons;
    std::optional<QList<BeaconPointAwardDTO>> points;
};

/// A beacon as the server knows it; its identity is `key`.
struct BeaconDTO
{
    QString key; ///< required
    std::optional<QString> status;
    std::optional<QString> building;
    std::optional<QString> levelId;
    std::optional<double> lon;
    std::optional<double> lat;
    std::optional<double> z;
    std::optional<qint64> nPlacements;
    std::optional<qint64> nUsers;
    std::optional<QString> lastHeardAt;
    std::optional<double> lastRssi;
    std::optional<QString> confirmedAt;

    [[nodiscard]] const QString &id() const { return key; }
    friend bool operator==(const BeaconDTO &, const BeaconDTO &) = default;
};

/// The verdict on a placement.
struct BeaconPlacementResponseDTO
{
    std::optional<QString> placementId;
    std::optional<bool> valid; ///< absent counts as not valid
    std::optional<QString> reason; ///< see beaconPlacementReasonText
    std::optional<BeaconDTO> beacon;
    std::optional<QList<BeaconPointAwardDTO>> points;
};

/// One leaderboard row.
struct BeaconLeaderRowDTO
{
    qint64 rank = 0; ///< required
    std::optional<QString> userId;
    std::optional<QString> alias;
    std::optional<QString> username;
    qint64 points = 0; ///< required
    std::optional<qint64> placements;
    std::optional<qint64> confirmations;
    std::optional<qint64> firstSightings;
    std::optional<bool> isMe;

    /// `userId`, else rank "-" alias (or username, or nothing): "3-fox", "2-ann", "3-".
    [[nodiscard]] QString id() const;
    friend bool operator==(const BeaconLeaderRowDTO &, const BeaconLeaderRowDTO &) = default;
};

/// The signed-in user's own standing.
struct BeaconLeaderMeDTO
{
    std::optional<qint64> rank;
    std::optional<qint64> points;
    std::optional<qint64> today;
    std::optional<qint64> dailyCap;
};

/// How points are earned.
struct BeaconRulesDTO
{
    std::optional<qint64> firstSighting;
    std::optional<qint64> placement;
    std::optional<qint64> confirmation;
    std::optional<qint64> firstInBuilding;
    std::optional<qint64> dailyCap;
};

/// The leaderboard.
struct BeaconLeaderboardDTO
{
    QList<BeaconLeaderRowDTO> items; ///< required, in the order sent
    std::optional<BeaconLeaderMeDTO> me;
    std::optional<BeaconRulesDTO> rules;
};

/// The message for a placement that did not pass, from the server's reason (matched in lower
/// case by containment; "far" is tried before "distance_to_peak"). An unknown reason is shown
/// as sent with "_" turned into spaces.
[[nodiscard]] QString beaconPlacementReasonText(const std::optional<QString> &reason);

/// The building code of a level id: the second of its non-empty dot-separated parts when
/// there are at least three ("Q.K1.E" and "Q..K1.E" give "K1"; "Q.K1" gives none).
[[nodiscard]] std::optional<QString> levelBuildingCode(const std::optional<QString> &levelId);

// Codable records: their field tables and codecs are compiled once, in beaconhuntrecords.cpp.
QVN_JSON_RECORD(BeaconHintDTO);
QVN_JSON_RECORD(BeaconPointDTO);
QVN_JSON_RECORD(BeaconHuntPointsDTO);
QVN_JSON_RECORD(BeaconHuntItemDTO);
QVN_JSON_RECORD(BeaconHuntDTO);
QVN_JSON_RECORD(BeaconPointAwardDTO);
QVN_JSON_RECORD(BeaconSightingsResponseDTO);
QVN_JSON_RECORD(BeaconDTO);
QVN_JSON_RECORD(BeaconPlacementResponseDTO);
QVN_JSON_RECORD(BeaconLeaderRowDTO);
QVN_JSON_RECORD(BeaconLeaderMeDTO);
QVN_JSON_RECORD(BeaconRulesDTO);
QVN_JSON_RECORD(BeaconLeaderboardDTO);

} // namespace qvn
