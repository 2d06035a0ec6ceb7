// SPDX-License-Identifier: MIT
#include "contribute/walk/detouranswer.h"

namespace qvn {

// Unwraps the answer in two steps, an outer member and then an optional inner "mission", before
// decoding what remains.
std::optional<ContributeMission> detourMission(const CJSON &answer)
{
    const CJSON *route = answer.firstMember({ "reroute", "mission" });
    if (!route)
        return std::nullopt;
    const CJSON *inner = route->member("mission");
    return ContributeMission::fromJson(inner ? *inner : *route);
}

} // namespace qvn
