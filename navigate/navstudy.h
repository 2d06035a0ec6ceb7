// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "navigate/navstudyroom.h"

#include <QCoroTask>

namespace qvn {

class NavigateModel;

/// Study places in the study browse mode: the study rooms and libraries of the focused
/// building with their occupancy and distance at build time, filtered by how long they stay
/// free or open (`studyFreeWindow`, campus time) and sorted by the chosen order. Of builds that
/// overlap, the one started last decides, so a list of a building left meanwhile never
/// replaces the current one. Part of `NavigateModel`, which owns it; main thread.
class NavStudy
{
public:
    explicit NavStudy(NavigateModel &model)
        : m(model)
    {
    }

    /// Builds `allStudyRooms` for the focused building (kept only while the mode is study).
    QCoro::Task<> load();
    /// Filters and sorts `allStudyRooms` into `studyRooms` as of now.
    void rebuild();
    /// Shows the room: its floor, the camera on it at zoom 19, the room selected.
    QCoro::Task<> focus(NavStudyRoom room);

    static constexpr double kFocusZoom = 19.0;

private:
    [[nodiscard]] std::optional<double> distanceTo(const NavFeature &feature, NavLonLat reference) const;

    NavigateModel &m;
    LatestOnly m_latest;
};

} // namespace qvn
