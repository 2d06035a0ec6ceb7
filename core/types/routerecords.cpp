// SPDX-License-Identifier: MIT
#include "core/types/routerecords.h"

namespace qvn {

// The codecs of the field tables in routerecords.h, compiled here once for every reader.
template struct JsonCodec<RouteLegDTO>;
template struct JsonCodec<RouteStepDTO>;
template struct JsonCodec<RouteDTO>;
template struct JsonCodec<RouteRequestPoint>;
template struct JsonCodec<RouteRequestBody::Endpoint>;
template struct JsonCodec<RouteRequestBody>;
template struct JsonCodec<RouteReportBody::RouteInfo>;
template struct JsonCodec<RouteReportBody>;
template struct JsonCodec<RouteReportResponse::Flag>;
template struct JsonCodec<RouteReportResponse>;
template struct JsonCodec<RouteAvoidDTO>;

} // namespace qvn
