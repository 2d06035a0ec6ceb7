// SPDX-License-Identifier: MIT
#include "core/types/routerecords.h"

namespace qvn {

// The codecs of the field tables in routerecords.h, compiled here once for every reader.
template struct JsonRecordCodec<RouteLegDTO>;
template struct JsonRecordCodec<RouteStepDTO>;
template struct JsonRecordCodec<RouteDTO>;
template struct JsonRecordCodec<RouteRequestPoint>;
template struct JsonRecordCodec<RouteRequestBody::Endpoint>;
template struct JsonRecordCodec<RouteRequestBody>;
template struct JsonRecordCodec<RouteReportBody::RouteInfo>;
template struct JsonRecordCodec<RouteReportBody>;
template struct JsonRecordCodec<RouteReportResponse::Flag>;
template struct JsonRecordCodec<RouteReportResponse>;
template struct JsonRecordCodec<RouteAvoidDTO>;

} // namespace qvn
