// SPDX-License-Identifier: MIT
#include "core/types/routerecords.h"

namespace qvn {

// Field tables of the records declared in routerecords.h.

template <> struct JsonRecord<RouteLegDTO>
{
    // The tuple ties a JSON key to a member pointer, so a renamed member stops the build here
    // while a mistyped key does not. A member added to the struct but not to this table still
    // takes part in `operator==`, yet the codec has no entry for it. `edgeIds` is doubly optional:
    // no list, an empty list and a list such as "a", nothing, "b" are three different values, the
    // last holding a stretch off the graph in the middle.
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
    // `distanceM` and `startM` have no default number, so check for a value before adding them up:
    // 0 metres is a real position, the start of the route.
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
    // `legs` and `steps` are lists of the two records above, whose tables stand first. Distance
    // and duration start at 0 and cannot show that they are missing; the last four members can, so
    // an absent `accessOk` is not the same as false.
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

template <> struct JsonRecord<RouteRequestPoint>
{
    // The coordinates are matched by key, unlike a leg's `coords`, where position alone tells
    // longitude from latitude.
    static constexpr auto fields = std::tuple { jsonField("lon", &RouteRequestPoint::lon),
        jsonField("lat", &RouteRequestPoint::lat), jsonField("levelId", &RouteRequestPoint::levelId) };
};

template <> struct JsonRecord<RouteRequestBody::Endpoint>
{
    // Unset members are left out of the body, so an endpoint that is a room goes out with its room
    // identifier alone.
    static constexpr auto fields = std::tuple { jsonField("roomId", &RouteRequestBody::Endpoint::roomId),
        jsonField("poiId", &RouteRequestBody::Endpoint::poiId),
        jsonField("point", &RouteRequestBody::Endpoint::point) };
};

template <> struct JsonRecord<RouteRequestBody>
{
    // `vertical` is plain text that this table does not check; `routeVerticalText` yields the
    // three accepted spellings.
    static constexpr auto fields = std::tuple { jsonField("from", &RouteRequestBody::from),
        jsonField("to", &RouteRequestBody::to), jsonField("stepFree", &RouteRequestBody::stepFree),
        jsonField("vertical", &RouteRequestBody::vertical) };
};

template <> struct JsonRecord<RouteReportBody::RouteInfo>
{
    // The distance is optional here, though `RouteDTO::distanceM` is a plain number, so a report
    // can leave it out instead of claiming 0 metres.
    static constexpr auto fields
        = std::tuple { jsonField("fromLabel", &RouteReportBody::RouteInfo::fromLabel),
              jsonField("toLabel", &RouteReportBody::RouteInfo::toLabel),
              jsonField("distanceM", &RouteReportBody::RouteInfo::distanceM) };
};

template <> struct JsonRecord<RouteReportBody>
{
    // `reason` is a string, not the enum, so the caller must fill it with the text from
    // `JsonEnum<RouteReportReason>`: `lockedDoor` becomes "locked_door".
    static constexpr auto fields = std::tuple { jsonField("scope", &RouteReportBody::scope),
        jsonField("edgeIds", &RouteReportBody::edgeIds), jsonField("levelId", &RouteReportBody::levelId),
        jsonField("lon", &RouteReportBody::lon), jsonField("lat", &RouteReportBody::lat),
        jsonField("reason", &RouteReportBody::reason), jsonField("note", &RouteReportBody::note),
        jsonField("route", &RouteReportBody::route), jsonField("campus", &RouteReportBody::campus),
        jsonField("phase", &RouteReportBody::phase) };
};

template <> struct JsonRecord<RouteReportResponse::Flag>
{
    static constexpr auto fields = std::tuple { jsonField("state", &RouteReportResponse::Flag::state) };
};

template <> struct JsonRecord<RouteReportResponse>
{
    // With all four members optional, an unset `duplicate` stays distinct from false, and `flag`
    // needs two checks: the object first, then its `state`.
    static constexpr auto fields
        = std::tuple { jsonField("avoidedForYou", &RouteReportResponse::avoidedForYou),
              jsonField("primaryEdgeId", &RouteReportResponse::primaryEdgeId),
              jsonField("duplicate", &RouteReportResponse::duplicate),
              jsonField("flag", &RouteReportResponse::flag) };
};

template <> struct JsonRecord<RouteAvoidDTO>
{
    static constexpr auto fields = std::tuple { jsonField("blocked", &RouteAvoidDTO::blocked),
        jsonField("mine", &RouteAvoidDTO::mine), jsonField("refreshS", &RouteAvoidDTO::refreshS) };
};

// The codecs of the field tables above, compiled here once for every reader.
template struct JsonRecordCodec<RouteLegDTO>;
// An instantiation must stay below the table it uses, because C++ does not allow a specialization
// to be declared after its first use.
template struct JsonRecordCodec<RouteStepDTO>;
template struct JsonRecordCodec<RouteDTO>;
template struct JsonRecordCodec<RouteRequestPoint>;
template struct JsonRecordCodec<RouteRequestBody::Endpoint>;
template struct JsonRecordCodec<RouteRequestBody>;
template struct JsonRecordCodec<RouteReportBody::RouteInfo>;
template struct JsonRecordCodec<RouteReportBody>;
template struct JsonRecordCodec<RouteReportResponse::Flag>;
template struct JsonRecordCodec<RouteReportResponse>;
// A new record needs its struct and `QVN_JSON_RECORD` line in the header, a table above and a line
// in this list.
template struct JsonRecordCodec<RouteAvoidDTO>;

} // namespace qvn
