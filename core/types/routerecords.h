// SPDX-License-Identifier: MIT
#pragma once

// Route records: the route answer family's codecs (the structs live in routedto.h), the route
// request and route problem report bodies and their answers.

#include "core/types/jsoncodec.h"
#include "core/types/routedto.h"

namespace qvn {

template <> struct JsonRecord<RouteLegDTO>
{
    static constexpr auto fields = std::tuple {
        jsonField("levelId", &RouteLegDTO::levelId),
        jsonField("coords", &RouteLegDTO::coords),
        jsonField("kind", &RouteLegDTO::kind),
        jsonField("verified", &RouteLegDTO::verified),
        jsonField("edgeIds", &RouteLegDTO::edgeIds),
        jsonField("unitFrom", &RouteLegDTO::unitFrom),
        jsonField("unitTo", &RouteLegDTO::unitTo),
        jsonField("shaft", &RouteLegDTO::shaft),
    };
};

template <> struct JsonRecord<RouteStepDTO>
{
    static constexpr auto fields = std::tuple {
        jsonField("text", &RouteStepDTO::text),
        jsonField("levelId", &RouteStepDTO::levelId),
        jsonField("distanceM", &RouteStepDTO::distanceM),
        jsonField("icon", &RouteStepDTO::icon),
        jsonField("startM", &RouteStepDTO::startM),
    };
};

template <> struct JsonRecord<RouteDTO>
{
    static constexpr auto fields = std::tuple {
        jsonField("legs", &RouteDTO::legs),
        jsonField("steps", &RouteDTO::steps),
        jsonField("distanceM", &RouteDTO::distanceM),
        jsonField("durationS", &RouteDTO::durationS),
        jsonField("warnings", &RouteDTO::warnings),
        jsonField("minConfidence", &RouteDTO::minConfidence),
        jsonField("lowConfidenceM", &RouteDTO::lowConfidenceM),
        jsonField("accessOk", &RouteDTO::accessOk),
        jsonField("accessTier", &RouteDTO::accessTier),
    };
};

/// A point a route starts or ends at when it is no room or point of interest.
struct RouteRequestPoint
{
    double lon = 0; ///< degrees
    double lat = 0; ///< degrees
    std::optional<QString> levelId;
    friend bool operator==(const RouteRequestPoint &, const RouteRequestPoint &) = default;
};

/// Body of POST "/api/route". Absent members are left out of the JSON.
struct RouteRequestBody
{
    struct Endpoint
    {
        std::optional<QString> roomId;
        std::optional<QString> poiId;
        std::optional<RouteRequestPoint> point;
        friend bool operator==(const Endpoint &, const Endpoint &) = default;
    };
    Endpoint from;
    Endpoint to;
    bool stepFree = false;
    QString vertical = QStringLiteral("any"); ///< "any", "stairs" or "lift"
    friend bool operator==(const RouteRequestBody &, const RouteRequestBody &) = default;
};

template <> struct JsonRecord<RouteRequestPoint>
{
    static constexpr auto fields = std::tuple { jsonField("lon", &RouteRequestPoint::lon),
        jsonField("lat", &RouteRequestPoint::lat), jsonField("levelId", &RouteRequestPoint::levelId) };
};

template <> struct JsonRecord<RouteRequestBody::Endpoint>
{
    static constexpr auto fields = std::tuple { jsonField("roomId", &RouteRequestBody::Endpoint::roomId),
        jsonField("poiId", &RouteRequestBody::Endpoint::poiId),
        jsonField("point", &RouteRequestBody::Endpoint::point) };
};

template <> struct JsonRecord<RouteRequestBody>
{
    static constexpr auto fields = std::tuple { jsonField("from", &RouteRequestBody::from),
        jsonField("to", &RouteRequestBody::to), jsonField("stepFree", &RouteRequestBody::stepFree),
        jsonField("vertical", &RouteRequestBody::vertical) };
};

/// Why a route cannot be walked as planned, in declaration order.
enum class RouteReportReason {
    notPossible,
    lockedDoor,
    badgeOnly,
    stairsOnly,
    construction,
    wrongWay,
    other
};

template <> struct JsonEnum<RouteReportReason>
{
    static constexpr std::array values = {
        std::pair { RouteReportReason::notPossible, "not_possible" },
        std::pair { RouteReportReason::lockedDoor, "locked_door" },
        std::pair { RouteReportReason::badgeOnly, "badge_only" },
        std::pair { RouteReportReason::stairsOnly, "stairs_only" },
        std::pair { RouteReportReason::construction, "construction" },
        std::pair { RouteReportReason::wrongWay, "wrong_way" },
        std::pair { RouteReportReason::other, "other" },
    };
};

/// Body of POST "/api/route/reports".
struct RouteReportBody
{
    struct RouteInfo
    {
        std::optional<QString> fromLabel;
        std::optional<QString> toLabel;
        std::optional<double> distanceM;
        friend bool operator==(const RouteInfo &, const RouteInfo &) = default;
    };
    QString scope;
    QList<QString> edgeIds;
    std::optional<QString> levelId;
    std::optional<double> lon;
    std::optional<double> lat;
    QString reason; ///< the raw text of a RouteReportReason
    std::optional<QString> note;
    std::optional<RouteInfo> route;
    std::optional<QString> campus;
    std::optional<QString> phase;
    friend bool operator==(const RouteReportBody &, const RouteReportBody &) = default;
};

template <> struct JsonRecord<RouteReportBody::RouteInfo>
{
    static constexpr auto fields
        = std::tuple { jsonField("fromLabel", &RouteReportBody::RouteInfo::fromLabel),
              jsonField("toLabel", &RouteReportBody::RouteInfo::toLabel),
              jsonField("distanceM", &RouteReportBody::RouteInfo::distanceM) };
};

template <> struct JsonRecord<RouteReportBody>
{
    static constexpr auto fields = std::tuple { jsonField("scope", &RouteReportBody::scope),
        jsonField("edgeIds", &RouteReportBody::edgeIds), jsonField("levelId", &RouteReportBody::levelId),
        jsonField("lon", &RouteReportBody::lon), jsonField("lat", &RouteReportBody::lat),
        jsonField("reason", &RouteReportBody::reason), jsonField("note", &RouteReportBody::note),
        jsonField("route", &RouteReportBody::route), jsonField("campus", &RouteReportBody::campus),
        jsonField("phase", &RouteReportBody::phase) };
};

/// Answer of POST "/api/route/reports".
struct RouteReportResponse
{
    struct Flag
    {
        std::optional<QString> state;
        friend bool operator==(const Flag &, const Flag &) = default;
    };
    std::optional<bool> avoidedForYou;
    std::optional<QString> primaryEdgeId;
    std::optional<bool> duplicate;
    std::optional<Flag> flag;
    friend bool operator==(const RouteReportResponse &, const RouteReportResponse &) = default;
};

template <> struct JsonRecord<RouteReportResponse::Flag>
{
    static constexpr auto fields = std::tuple { jsonField("state", &RouteReportResponse::Flag::state) };
};

template <> struct JsonRecord<RouteReportResponse>
{
    static constexpr auto fields
        = std::tuple { jsonField("avoidedForYou", &RouteReportResponse::avoidedForYou),
              jsonField("primaryEdgeId", &RouteReportResponse::primaryEdgeId),
              jsonField("duplicate", &RouteReportResponse::duplicate),
              jsonField("flag", &RouteReportResponse::flag) };
};

/// Answer of GET "/api/route/avoid": route edge identifiers to avoid.
struct RouteAvoidDTO
{
    std::optional<QList<QString>> blocked;
    std::optional<QList<QString>> mine;
    std::optional<double> refreshS; ///< seconds
    friend bool operator==(const RouteAvoidDTO &, const RouteAvoidDTO &) = default;
};

template <> struct JsonRecord<RouteAvoidDTO>
{
    static constexpr auto fields = std::tuple { jsonField("blocked", &RouteAvoidDTO::blocked),
        jsonField("mine", &RouteAvoidDTO::mine), jsonField("refreshS", &RouteAvoidDTO::refreshS) };
};

// The codecs of the tables above are compiled once, in routerecords.cpp.
extern template struct JsonRecordCodec<RouteLegDTO>;
extern template struct JsonRecordCodec<RouteStepDTO>;
extern template struct JsonRecordCodec<RouteDTO>;
extern template struct JsonRecordCodec<RouteRequestPoint>;
extern template struct JsonRecordCodec<RouteRequestBody::Endpoint>;
extern template struct JsonRecordCodec<RouteRequestBody>;
extern template struct JsonRecordCodec<RouteReportBody::RouteInfo>;
extern template struct JsonRecordCodec<RouteReportBody>;
extern template struct JsonRecordCodec<RouteReportResponse::Flag>;
extern template struct JsonRecordCodec<RouteReportResponse>;
extern template struct JsonRecordCodec<RouteAvoidDTO>;

} // namespace qvn
