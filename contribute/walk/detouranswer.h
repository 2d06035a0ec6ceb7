// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/cjson.h"
#include "contribute/records/contributemission.h"

#include <optional>

namespace qvn {

/// The walk a blocked-passage answer offers instead: its "reroute" member (without one, its
/// "mission" member), which is a walk itself or holds one under "mission". Nothing when the
/// answer names neither or the walk does not decode. Any other member is ignored. Pure; any
/// thread.
[[nodiscard]] std::optional<ContributeMission> detourMission(const CJSON &answer);

} // namespace qvn
