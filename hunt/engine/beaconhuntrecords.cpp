// SPDX-License-Identifier: MIT
#include "hunt/engine/beaconhuntrecords.h"

#include "hunt/engine/hunttext.h"

namespace qvn {

// Field tables of the records declared in beaconhuntrecords.h.

template <> struct JsonRecord<BeaconHintDTO>
{
    // Pairs a JSON key with the member it fills. The table holds no flag for required fields: the
    // member's type decides, so making a member std::optional, or plain, changes what input is
    // accepted.
    static constexpr auto fields
        = std::tuple { jsonField("lon", &BeaconHintDTO::lon), jsonField("lat", &BeaconHintDTO::lat),
              jsonField("radiusM", &BeaconHintDTO::radiusM), jsonField("source", &BeaconHintDTO::source) };
};

template <> struct JsonRecord<BeaconPointDTO>
{
    static constexpr auto fields = std::tuple { jsonField("lon", &BeaconPointDTO::lon),
        jsonField("lat", &BeaconPointDTO::lat), jsonField("levelId", &BeaconPointDTO::levelId) };
};

template <> struct JsonRecord<BeaconHuntPointsDTO>
{
    // The three amounts are optional, and an absent one stays absent here; pointsOnOffer()
    // supplies the fallback values later.
    static constexpr auto fields = std::tuple { jsonField("place", &BeaconHuntPointsDTO::place),
        jsonField("confirm", &BeaconHuntPointsDTO::confirm),
        jsonField("buildingBonus", &BeaconHuntPointsDTO::buildingBonus) };
};

template <> struct JsonRecord<BeaconHuntItemDTO>
{
    using R = BeaconHuntItemDTO;
    // Nests the hint, point and points records, whose tables stand above. A member added to the
    // struct but not listed here would keep its initial value, as nothing else ties the two
    // together.
    static constexpr auto fields = std::tuple { jsonField("key", &R::key), jsonField("status", &R::status),
        jsonField("goal", &R::goal), jsonField("building", &R::building), jsonField("levelId", &R::levelId),
        jsonField("hint", &R::hint), jsonField("distanceM", &R::distanceM),
        jsonField("bearingDeg", &R::bearingDeg), jsonField("sameLevel", &R::sameLevel),
        jsonField("bestRssi", &R::bestRssi), jsonField("bestAt", &R::bestAt),
        jsonField("myBestRssi", &R::myBestRssi), jsonField("nSightings", &R::nSightings),
        jsonField("lastHeardAt", &R::lastHeardAt), jsonField("points", &R::points) };
};

template <> struct JsonRecord<BeaconHuntDTO>
{
    // A hunt without "items" is refused, while an empty list is accepted; "tips" may be left out.
    static constexpr auto fields
        = std::tuple { jsonField("items", &BeaconHuntDTO::items), jsonField("tips", &BeaconHuntDTO::tips) };
};

template <> struct JsonRecord<BeaconPointAwardDTO>
{
    static constexpr auto fields = std::tuple { jsonField("kind", &BeaconPointAwardDTO::kind),
        jsonField("key", &BeaconPointAwardDTO::key), jsonField("points", &BeaconPointAwardDTO::points) };
};

template <> struct JsonRecord<BeaconSightingsResponseDTO>
{
    // Here "points" is a list of awards, unlike the number of the same name in an award or a
    // leaderboard row.
    static constexpr auto fields = std::tuple { jsonField("accepted", &BeaconSightingsResponseDTO::accepted),
        jsonField("newBeacons", &BeaconSightingsResponseDTO::newBeacons),
        jsonField("points", &BeaconSightingsResponseDTO::points) };
};

template <> struct JsonRecord<BeaconDTO>
{
    using R = BeaconDTO;
    // Position is optional in this record, unlike in BeaconPointDTO, so a beacon without
    // coordinates still decodes.
    static constexpr auto fields = std::tuple { jsonField("key", &R::key), jsonField("status", &R::status),
        jsonField("building", &R::building), jsonField("levelId", &R::levelId), jsonField("lon", &R::lon),
        jsonField("lat", &R::lat), jsonField("z", &R::z), jsonField("nPlacements", &R::nPlacements),
        jsonField("nUsers", &R::nUsers), jsonField("lastHeardAt", &R::lastHeardAt),
        jsonField("lastRssi", &R::lastRssi), jsonField("confirmedAt", &R::confirmedAt) };
};

template <> struct JsonRecord<BeaconPlacementResponseDTO>
{
    using R = BeaconPlacementResponseDTO;
    // Every field is optional, so an empty object decodes too; code that reads the verdict has to
    // treat a missing "valid" as a refusal.
    static constexpr auto fields = std::tuple { jsonField("placementId", &R::placementId),
        jsonField("valid", &R::valid), jsonField("reason", &R::reason), jsonField("beacon", &R::beacon),
        jsonField("points", &R::points) };
};

template <> struct JsonRecord<BeaconLeaderRowDTO>
{
    using R = BeaconLeaderRowDTO;
    static constexpr auto fields = std::tuple { jsonField("rank", &R::rank), jsonField("userId", &R::userId),
        jsonField("alias", &R::alias), jsonField("username", &R::username), jsonField("points", &R::points),
        jsonField("placements", &R::placements), jsonField("confirmations", &R::confirmations),
        jsonField("firstSightings", &R::firstSightings), jsonField("isMe", &R::isMe) };
};

template <> struct JsonRecord<BeaconLeaderMeDTO>
{
    // Even the rank may be missing here, whereas a row of the list requires its rank and points.
    static constexpr auto fields = std::tuple { jsonField("rank", &BeaconLeaderMeDTO::rank),
        jsonField("points", &BeaconLeaderMeDTO::points), jsonField("today", &BeaconLeaderMeDTO::today),
        jsonField("dailyCap", &BeaconLeaderMeDTO::dailyCap) };
};

template <> struct JsonRecord<BeaconRulesDTO>
{
    using R = BeaconRulesDTO;
    static constexpr auto fields = std::tuple { jsonField("firstSighting", &R::firstSighting),
        jsonField("placement", &R::placement), jsonField("confirmation", &R::confirmation),
        jsonField("firstInBuilding", &R::firstInBuilding), jsonField("dailyCap", &R::dailyCap) };
};

template <> struct JsonRecord<BeaconLeaderboardDTO>
{
    static constexpr auto fields = std::tuple { jsonField("items", &BeaconLeaderboardDTO::items),
        jsonField("me", &BeaconLeaderboardDTO::me), jsonField("rules", &BeaconLeaderboardDTO::rules) };
};

// Explicit instantiations, placed after the tables because a specialisation must be declared
// before anything uses it. A new record needs its table, a line here and its QVN_JSON_RECORD line
// in the header.
template struct JsonRecordCodec<BeaconHintDTO>;
template struct JsonRecordCodec<BeaconPointDTO>;
template struct JsonRecordCodec<BeaconHuntPointsDTO>;
template struct JsonRecordCodec<BeaconHuntItemDTO>;
template struct JsonRecordCodec<BeaconHuntDTO>;
template struct JsonRecordCodec<BeaconPointAwardDTO>;
template struct JsonRecordCodec<BeaconSightingsResponseDTO>;
template struct JsonRecordCodec<BeaconDTO>;
template struct JsonRecordCodec<BeaconPlacementResponseDTO>;
template struct JsonRecordCodec<BeaconLeaderRowDTO>;
template struct JsonRecordCodec<BeaconLeaderMeDTO>;
template struct JsonRecordCodec<BeaconRulesDTO>;
template struct JsonRecordCodec<BeaconLeaderboardDTO>;

namespace {

// Lowers the rest of each word as well, so "STREAK bonus" becomes "Streak Bonus". Splitting keeps
// empty parts, so repeated spaces survive the join.
QString capitalisedWords(const QString &text)
{
    QStringList words = text.split(u' ');
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(u' ');
}

// Matches case-sensitively, so the caller passes text already in lower case along with lower-case
// needles. An empty list of needles gives false.
bool containsAny(const QString &text, std::initializer_list<const char *> needles)
{
    for (const char *needle : needles) {
        if (text.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

} // namespace

qint64 BeaconHuntItemDTO::pointsOnOffer() const
{
    // An absent goal counts as placing, and so does "Confirm" with a capital, since the comparison
    // is exact.
    const bool confirm = goal && *goal == QLatin1String("confirm");
    qint64 base = confirm ? 10 : 5;
    if (points) {
        const auto &offered = confirm ? points->confirm : points->place;
        // An offer of 0 from the server is kept; the fallback applies only when the amount is
        // absent. The bonus is added either way: to confirm with no amount and a bonus of 3 gives
        // 13.
        base = offered.value_or(base);
        base += points->buildingBonus.value_or(0);
    }
    return base;
}

QString BeaconPointAwardDTO::label() const
{
    // A sentence for each award with and without the beacon's name, so a translation never
    // has to fit "a beacon" into another sentence.
    if (kind == QLatin1String("first_sighting"))
        return key ? huntText("First to hear %1").arg(*key) : huntText("First to hear a beacon");
    if (kind == QLatin1String("placement"))
        return key ? huntText("Placed %1").arg(*key) : huntText("Placed a beacon");
    if (kind == QLatin1String("confirmation"))
        return key ? huntText("Confirmed %1").arg(*key) : huntText("Confirmed a beacon");
    if (kind == QLatin1String("first_in_building"))
        return huntText("First beacon in this building");
    // Reached by kinds the code does not know, so a new award from the server still gets a
    // readable line, though an untranslated one. The copy is needed because replace() edits in
    // place and the method is const.
    return capitalisedWords(QString(kind).replace(u'_', u' '));
}

QString BeaconLeaderRowDTO::id() const
{
    if (userId)
        return *userId;
    // The alias wins whenever it is present, even if empty; the username is used only when the
    // alias is absent.
    return QString::number(rank) + u'-' + alias.value_or(username.value_or(QString()));
}

QString beaconPlacementReasonText(const std::optional<QString> &reason)
{
    // An absent and an empty reason share the general message, so the caller never shows a blank
    // line.
    if (!reason || reason->isEmpty())
        return huntText("The placement didn't pass the signal check.");
    // Used for matching only; the fallback at the end works on the original, which keeps the
    // server's capitals.
    const QString lower = reason->toLower();
    // The first match decides, so the order of these tests matters: a reason with both "not heard"
    // and "weak" gets this message, and one with both "far" and "stronger" gets the one about
    // distance.
    if (containsAny(lower, { "no_sightings", "no sightings", "not heard" }))
        return huntText("Your phone hasn't heard this beacon in the last hour. Walk close to it with the "
                        "hunt screen open, then place it.");
    if (lower.contains(QLatin1String("weak")))
        return huntText("The signal you heard was too weak (needs at least \u221280 dBm). Get closer first.");
    if (containsAny(lower, { "peak_far", "far" }))
        return huntText("The spot you tapped is far from where your phone heard the beacon loudest. Aim "
                        "at the beacon near the peak.");
    if (lower.contains(QLatin1String("distance_to_peak")))
        return huntText("You placed it too far from where the signal peaked (max 8 m).");
    if (containsAny(lower, { "peak_rssi", "stronger" }))
        return huntText("The reported signal doesn't match what your phone uploaded.");
    // For example, "Beacon_retired" is shown as "Beacon retired".
    return QString(*reason).replace(u'_', u' ');
}

std::optional<QString> levelBuildingCode(const std::optional<QString> &levelId)
{
    if (!levelId)
        return std::nullopt;
    // Empty parts are dropped before counting, so a doubled dot neither shifts the building's
    // place nor helps a short id reach three parts: "Q..K1" still has two and gives none.
    const QStringList parts = levelId->split(u'.', Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return std::nullopt;
    return parts.at(1);
}

} // namespace qvn
