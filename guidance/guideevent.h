// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/routeprogress.h"

namespace qvn {

/// What happens to guidance: a new progress from the tracker, or a user or route action.
struct GuideEvent
{
    enum class Kind { Progress, Start, UserPanned, Recenter, Rerouted, End };

    Kind kind = Kind::Start;
    RouteProgress progress; ///< for Progress only

    static GuideEvent progressed(const RouteProgress &p) { return { Kind::Progress, p }; }
    static GuideEvent start() { return { Kind::Start, {} }; }
    static GuideEvent userPanned() { return { Kind::UserPanned, {} }; }
    static GuideEvent recenter() { return { Kind::Recenter, {} }; }
    static GuideEvent rerouted() { return { Kind::Rerouted, {} }; }
    static GuideEvent end() { return { Kind::End, {} }; }

    friend bool operator==(const GuideEvent &, const GuideEvent &) = default;
};

} // namespace qvn
