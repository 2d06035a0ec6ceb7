// SPDX-License-Identifier: MIT
#pragma once

// Records of group lunch sessions. Session answers are read tolerantly: a field that is
// missing or unreadable takes its default; only a value that is not an object fails.

#include "core/types/placerecords.h"

namespace qvn {

struct FoodSessionMemberDTO
{
    QString userId;
    bool done = false;
    QList<QString> yesDishIds;
    friend bool operator==(const FoodSessionMemberDTO &, const FoodSessionMemberDTO &) = default;
};

/// One recommended canteen (and dish), given as objects or identifiers.
struct RecommendationOptionDTO
{
    std::optional<CanteenDTO> canteen;
    std::optional<QString> canteenId;
    std::optional<DishDTO> dish;
    std::optional<QString> dishId;
    std::optional<double> score;
    std::optional<QString> kind; ///< "compromise" marks a compromise pick
    std::optional<double> distanceM;
    std::optional<double> durationS;
    friend bool operator==(const RecommendationOptionDTO &, const RecommendationOptionDTO &) = default;
};

struct RecommendationDTO
{
    std::optional<RecommendationOptionDTO> top;
    QList<RecommendationOptionDTO> runnerUps;
    friend bool operator==(const RecommendationDTO &, const RecommendationDTO &) = default;
};

struct FoodSessionDTO
{
    QString id;
    QString groupId;
    QString status = QStringLiteral("open");
    std::optional<QString> createdBy; ///< from "created_by", else "starter_id"
    QList<FoodSessionMemberDTO> members;
    std::optional<RecommendationDTO> recommendation;

    /// True when `status` is exactly "final", "decided", "done" or "closed".
    [[nodiscard]] bool isDecided() const;
    friend bool operator==(const FoodSessionDTO &, const FoodSessionDTO &) = default;
};

/// Body of POST "/api/food/sessions": no group for a solo lunch.
struct FoodSessionBody
{
    std::optional<QString> groupId;
    friend bool operator==(const FoodSessionBody &, const FoodSessionBody &) = default;
};

/// Body of POST "/api/food/sessions/{id}/swipes".
struct SwipeBody
{
    QString dishId;
    bool like = false;
    friend bool operator==(const SwipeBody &, const SwipeBody &) = default;
};

/// Body of POST "/api/food/sessions/{id}/swipes/batch".
struct SwipeBatchBody
{
    QList<SwipeBody> items;
    bool keepExisting = false;
    friend bool operator==(const SwipeBatchBody &, const SwipeBatchBody &) = default;
};

/// Body of POST "/api/food/sessions/{id}/destination".
struct DestinationBody
{
    QString canteenId;
    friend bool operator==(const DestinationBody &, const DestinationBody &) = default;
};

template <> struct JsonCodec<FoodSessionMemberDTO>
{
    static QJsonValue encode(const FoodSessionMemberDTO &member, JsonKeyStyle style);
    static FoodSessionMemberDTO decode(const QJsonValue &json);
};

template <> struct JsonCodec<RecommendationOptionDTO>
{
    static QJsonValue encode(const RecommendationOptionDTO &option, JsonKeyStyle style);
    static RecommendationOptionDTO decode(const QJsonValue &json);
};

template <> struct JsonCodec<FoodSessionDTO>
{
    static QJsonValue encode(const FoodSessionDTO &session, JsonKeyStyle style);
    static FoodSessionDTO decode(const QJsonValue &json);
};

// Codable records: their field tables and codecs are compiled once, in foodrecords.cpp.
QVN_JSON_RECORD(RecommendationDTO);
QVN_JSON_RECORD(FoodSessionBody);
QVN_JSON_RECORD(SwipeBody);
QVN_JSON_RECORD(SwipeBatchBody);
QVN_JSON_RECORD(DestinationBody);

} // namespace qvn
