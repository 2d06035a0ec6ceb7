// SPDX-License-Identifier: MIT
#pragma once

// Records of the group lunch answers beside the tolerant session records of foodrecords.h:
// canteen opening data, dish compatibility, solo groups, the session's extras (its second,
// strict reading), the agreed destination and past lunches.
//
// Reading rules, one per field table:
//  - identifiers accept a JSON string or number (flexibleIdText); anything else is absent;
//  - Strict: a missing required key or a value of the wrong type (a number for a text, a bare
//    text for an object) fails the record and every record and list holding it; null counts
//    as missing;
//  - Lenient: whatever goes wrong gives the field's default.
// Failures are JsonDecodeError; the API client turns them into its decoding error.

#include "core/types/foodrecords.h"
#include "core/types/profilerecords.h"

#include <QHash>
#include <QSet>

namespace qvn {

/// Opening data of one canteen, read strictly from the canteen objects of the canteens answer.
struct FoodCanteenExtra
{
    QString id; ///< required text (a number fails)
    std::optional<bool> openNow;
    std::optional<bool> openToday;
    std::optional<QString> levelId;
    /// Today's opening intervals, each an opening and a closing display text.
    std::optional<QList<QList<QString>>> todayHours;

    /// Nothing when `todayHours` is absent or empty; otherwise every two-entry interval as
    /// "open–close" (en dash, no spaces), joined by ", ", other lengths skipped (so possibly
    /// the empty text).
    [[nodiscard]] std::optional<QString> todayHoursText() const;
    friend bool operator==(const FoodCanteenExtra &, const FoodCanteenExtra &) = default;
};

/// The compatibility flag of one dish of the dishes answer, read strictly.
struct FoodDishFlags
{
    QString id; ///< required text
    std::optional<bool> compatible; ///< for the signed-in user
    friend bool operator==(const FoodDishFlags &, const FoodDishFlags &) = default;
};

/// One entry of the groups answer as the lunch reads it, strictly.
struct FoodGroupEntry
{
    QString id; ///< required text
    std::optional<bool> solo;
    friend bool operator==(const FoodGroupEntry &, const FoodGroupEntry &) = default;
};

/// The agreed canteen of a session. Tolerant; only a value that is not an object fails.
struct FoodDestinationDTO
{
    std::optional<QString> canteenId; ///< read as an identifier
    std::optional<QString> canteenName;
    std::optional<CanteenDTO> canteen;

    /// `canteenName` when not empty, else the canteen's name when not empty, else nothing.
    [[nodiscard]] std::optional<QString> displayName() const;
    /// Nothing without a display name; else a destination titled with it, with the canteen's
    /// building, level, longitude and latitude (absent without a canteen).
    [[nodiscard]] std::optional<Destination> destination() const;
    friend bool operator==(const FoodDestinationDTO &, const FoodDestinationDTO &) = default;
};

/// The second reading of a session answer, beside FoodSessionDTO: strict, every field optional.
struct FoodSessionExtras
{
    /// The signed-in user's own progress (strict; the three lists and "done" are required).
    struct Me
    {
        std::optional<QString> userId;
        bool done = false;
        QList<QString> swipedDishIds;
        QList<QString> likedDishIds;
        friend bool operator==(const Me &, const Me &) = default;
    };

    /// One member's progress, read from the member object itself (its user keys sit beside
    /// "done", "swiped" and "total"). Tolerant; only a value that is not an object fails.
    struct Member
    {
        UserDTO user;
        bool done = false;
        std::optional<int> swiped;
        std::optional<int> total;
        friend bool operator==(const Member &, const Member &) = default;
    };

    /// One dish members liked. Tolerant; only a value that is not an object fails.
    struct Liked
    {
        std::optional<DishDTO> dish;
        std::optional<CanteenDTO> canteen;
        QList<QString> yesUserIds;
        QList<QString> superUserIds;
        int yes = 0; ///< defaults to the number of `yesUserIds`
        int of = 0; ///< the member count the votes are counted against
        bool leader = false;
        std::optional<double> walkMin; ///< minutes
        /// Index of the entry in its snapshot's list (not on the wire): the identity of an
        /// entry without a dish, so it stays the same from one poll to the next.
        int place = -1;

        /// The dish's identifier; without a dish "liked#" and `place`.
        [[nodiscard]] QString id() const;
        friend bool operator==(const Liked &, const Liked &) = default;
    };

    /// One recommended canteen, strict.
    struct Option
    {
        std::optional<double> walkMin; ///< minutes
        std::optional<double> distanceM; ///< metres
        std::optional<QList<QString>> yesUserIds; ///< texts only (numbers fail)
        std::optional<FoodCanteenExtra> canteen; ///< an object with a text id (a bare id fails)
        friend bool operator==(const Option &, const Option &) = default;
    };

    struct Recommendation
    {
        std::optional<Option> top;
        std::optional<QList<Option>> runnerUps;
        /// "no_canteens_open", "no_feasible_canteen" or another code.
        std::optional<QString> emptyReason;
        friend bool operator==(const Recommendation &, const Recommendation &) = default;
    };

    std::optional<Me> me;
    std::optional<QList<Liked>> likedTogether;
    std::optional<QString> decidedBy; ///< a text (a number fails)
    std::optional<QList<Member>> members;
    std::optional<Recommendation> recommendation;
    std::optional<FoodDestinationDTO> destination;
    friend bool operator==(const FoodSessionExtras &, const FoodSessionExtras &) = default;
};

/// One session as one answer carries it: both readings of the same object.
struct FoodSessionSnapshot
{
    FoodSessionDTO dto;
    FoodSessionExtras extras;
    friend bool operator==(const FoodSessionSnapshot &, const FoodSessionSnapshot &) = default;
};

/// One past lunch of a group. Tolerant; only a value that is not an object fails.
struct FoodLunchDTO
{
    struct Result
    {
        std::optional<QString> canteenId; ///< read as an identifier
        std::optional<QString> canteenName;
        std::optional<QString> kind; ///< carried, not interpreted
        friend bool operator==(const Result &, const Result &) = default;
    };

    QString id; ///< the lunch's session, read as an identifier; a random UUID text when missing
    std::optional<QString> groupId;
    std::optional<QString> date; ///< a server date text (parseServerDate)
    std::optional<Result> result;
    /// Identifiers; empty when any element is neither string nor number.
    QList<QString> yesUserIds;
    QList<QString> memberIds; ///< as `yesUserIds`
    std::optional<QString> decidedBy;
    friend bool operator==(const FoodLunchDTO &, const FoodLunchDTO &) = default;
};

/// Hashes agree with equality (equal records hash alike), so the records can key sets and maps.
[[nodiscard]] size_t qHash(const FoodDestinationDTO &destination, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const FoodLunchDTO::Result &result, size_t seed = 0) noexcept;
[[nodiscard]] size_t qHash(const FoodLunchDTO &lunch, size_t seed = 0) noexcept;

/// The canteens answer: the canteens in server order and the opening data by canteen id.
struct FoodCanteensAnswer
{
    QList<CanteenDTO> canteens;
    QHash<QString, FoodCanteenExtra> extras;
};

/// The dishes answer: the dishes in server order and the compatibility by dish id (only
/// dishes that carry the flag have an entry).
struct FoodDishesAnswer
{
    QList<DishDTO> dishes;
    QHash<QString, bool> compatible;
};

// ---- answers (each throws JsonDecodeError whose message names the type that failed) ----

/// Canteens as a list (a failure throws); extras from a second reading, whose failure gives
/// none; a repeated id keeps its first extras.
[[nodiscard]] FoodCanteensAnswer decodeFoodCanteens(const QJsonValue &json);
/// Dishes as a list (a failure throws); flags from a second reading, whose failure gives none;
/// a repeated id takes its last flag.
[[nodiscard]] FoodDishesAnswer decodeFoodDishes(const QJsonValue &json);
/// The ids of the groups whose "solo" is true.
[[nodiscard]] QSet<QString> decodeSoloGroupIds(const QJsonValue &json);
/// A session answer read as FoodSessionDTO, then as FoodSessionExtras; either failing throws.
[[nodiscard]] FoodSessionSnapshot decodeFoodSessionSnapshot(const QJsonValue &json);
/// Past lunches in server order.
[[nodiscard]] QList<FoodLunchDTO> decodeFoodLunches(const QJsonValue &json);

/// The member's user is read from the member object itself, so the record has its own codec;
/// "done", "swiped" and "total" are lenient.
template <> struct JsonCodec<FoodSessionExtras::Member>
{
    static QJsonValue encode(const FoodSessionExtras::Member &member, JsonKeyStyle style);
    static FoodSessionExtras::Member decode(const QJsonValue &json);
};

// Codable records: their field tables and codecs are compiled once, in lunchrecords.cpp.
QVN_JSON_RECORD(FoodCanteenExtra);
QVN_JSON_RECORD(FoodDishFlags);
QVN_JSON_RECORD(FoodGroupEntry);
QVN_JSON_RECORD(FoodDestinationDTO);
QVN_JSON_RECORD(FoodSessionExtras::Me);
QVN_JSON_RECORD(FoodSessionExtras::Liked);
QVN_JSON_RECORD(FoodSessionExtras::Option);
QVN_JSON_RECORD(FoodSessionExtras::Recommendation);
QVN_JSON_RECORD(FoodSessionExtras);
QVN_JSON_RECORD(FoodLunchDTO::Result);
QVN_JSON_RECORD(FoodLunchDTO);

} // namespace qvn
