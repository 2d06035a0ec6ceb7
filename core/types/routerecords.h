// SPDX-License-Identifier: MIT
#pragma once

// Route records: the route answer family's codecs (the structs live in routedto.h), the route
// request and route problem report bodies and their answers.

#include "core/types/jsoncodec.h"
#include "core/types/routedto.h"

namespace qvn {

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

/// Answer of GET "/api/route/avoid": route edge identifiers to avoid.
struct RouteAvoidDTO
{
    std::optional<QList<QString>> blocked;
    std::optional<QList<QString>> mine;
    std::optional<double> refreshS; ///< seconds
    friend bool operator==(const RouteAvoidDTO &, const RouteAvoidDTO &) = default;
};

// Codable records: their field tables and codecs are compiled once, in routerecords.cpp.
QVN_JSON_RECORD(RouteLegDTO);
QVN_JSON_RECORD(RouteStepDTO);
QVN_JSON_RECORD(RouteDTO);
QVN_JSON_RECORD(RouteRequestPoint);
QVN_JSON_RECORD(RouteRequestBody::Endpoint);
QVN_JSON_RECORD(RouteRequestBody);
QVN_JSON_RECORD(RouteReportBody::RouteInfo);
QVN_JSON_RECORD(RouteReportBody);
QVN_JSON_RECORD(RouteReportResponse::Flag);
QVN_JSON_RECORD(RouteReportResponse);
QVN_JSON_RECORD(RouteAvoidDTO);

} // namespace qvn
