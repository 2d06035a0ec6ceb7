// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "guidance/circularema.h"

#include <QList>

namespace qvn {

class NavigateModel;
struct MyLocation;

/// The own position outside guidance: each new position goes to the dot, the browse camera,
/// guidance, the building focus and live tracking, in that order; each compass heading to the
/// smoothed heading and the heading-up camera; the locate button's action; the end of
/// following. Part of `NavigateModel`, which owns it; main thread.
class NavFollowing
{
public:
    explicit NavFollowing(NavigateModel &model)
        : m(model)
    {
    }

    void handleLocationUpdate();
    void headingDidChange();
    void locateMe();
    void stopFollowing();
    void updateBrowseFollow(bool recenter);

    /// The compass heading smoothed (degrees), for the heading-up and guidance cameras.
    [[nodiscard]] const CircularEMA &headingEMA() const { return m_headingEMA; }
    /// Starts the smoothing afresh from the compass's present heading (a guidance start).
    void restartHeadingSmoothing();

    /// The notice of the locate button without a position.
    static const char *const kNoLocation;

private:
    /// What the browse camera keeps in view around a position inside a building: a box the
    /// building's size (`browsefollow::fillAround`), the shown building's for a position on a
    /// floor without a building code; empty outdoors or for an unknown building.
    [[nodiscard]] QList<NavLonLat> buildingFill(const MyLocation &here) const;

    NavigateModel &m;
    CircularEMA m_headingEMA { 0.25 };
};

} // namespace qvn
