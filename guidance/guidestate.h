// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/guidelevelchange.h"

#include <optional>

namespace qvn {

/// The mode of guidance and whether the camera follows the user. A value; built only through
/// the named constructors, so payloads that a kind does not carry are always empty and two
/// states compare equal exactly when kind and payloads match.
class GuideState
{
public:
    enum class Kind { Guiding, FloorChange, OffRoute, Overview, Arrived, Ended };

    /// Following the route; `follow`: the camera follows the user.
    static GuideState guiding(bool follow);
    /// A lift or stair movement is current or about to come.
    static GuideState floorChange(GuideLevelChange change, bool follow);
    /// The user has left the route.
    static GuideState offRoute(bool follow);
    /// The route shown whole; guidance not started.
    static GuideState overview();
    static GuideState arrived();
    static GuideState ended();

    Kind kind() const { return m_kind; }
    /// The follow payload of an active state; false otherwise.
    bool follow() const { return m_follow; }
    /// The level change of a floorChange state.
    const std::optional<GuideLevelChange> &levelChange() const { return m_levelChange; }

    /// guiding, floorChange and offRoute are active.
    bool isActive() const;
    bool isFollowing() const { return isActive() && m_follow; }
    /// Active with the camera not following.
    bool isPaused() const { return isActive() && !m_follow; }

    friend bool operator==(const GuideState &, const GuideState &) = default;

private:
    GuideState(Kind kind, bool follow, std::optional<GuideLevelChange> change);

    Kind m_kind = Kind::Overview;
    bool m_follow = false;
    std::optional<GuideLevelChange> m_levelChange;
};

} // namespace qvn
