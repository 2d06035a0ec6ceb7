// SPDX-License-Identifier: MIT
#include "guidance/guidestate.h"

namespace qvn {

// Builds guidance states through one private constructor, which stores what it is given without
// checks. The named constructors keep the payload rule: only floorChange passes a level change,
// and the inactive kinds fix follow to false.
GuideState::GuideState(Kind kind, bool follow, std::optional<GuideLevelChange> change)
    : m_kind(kind)
    , m_follow(follow)
    , m_levelChange(std::move(change))
{
}

GuideState GuideState::guiding(bool follow)
{
    return { Kind::Guiding, follow, std::nullopt };
}

GuideState GuideState::floorChange(GuideLevelChange change, bool follow)
{
    return { Kind::FloorChange, follow, std::move(change) };
}

GuideState GuideState::offRoute(bool follow)
{
    return { Kind::OffRoute, follow, std::nullopt };
}

GuideState GuideState::overview()
{
    return { Kind::Overview, false, std::nullopt };
}

GuideState GuideState::arrived()
{
    return { Kind::Arrived, false, std::nullopt };
}

GuideState GuideState::ended()
{
    return { Kind::Ended, false, std::nullopt };
}

// GuideReducer ignores progress and panning in kinds not listed here, so a new kind stays inactive
// until added.
bool GuideState::isActive() const
{
    return m_kind == Kind::Guiding || m_kind == Kind::FloorChange || m_kind == Kind::OffRoute;
}

} // namespace qvn
