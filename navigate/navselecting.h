// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "core/types/placerecords.h"
#include "core/types/searchhitdto.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace qvn {

class NavigateModel;

/// The one selection and the browse mode of the navigate map: what a mode change does, how a
/// place is shown (level or building, camera, room outline, selection), how a destination
/// without coordinates is completed from the on-device search, and what taps on markers,
/// rooms and buildings select. Part of `NavigateModel`, which owns it; main thread.
///
/// The last camera command and the last selection written win: every pick, tap and mode
/// change renews the model's focus ticket, and a `focusDestination` that resumes after a newer
/// one writes nothing more.
class NavSelecting
{
public:
    explicit NavSelecting(NavigateModel &model)
        : m(model)
    {
    }

    void modeDidChange();
    QCoro::Task<> focusDestination(SearchHitDTO hit);
    QCoro::Task<std::optional<SearchHitDTO>> resolveDestination(Destination destination);
    void handleMarkerTap(const QString &markerId);
    void handleUnitTap(const QString &featureId);
    bool handleMapTap(NavLonLat point);

    /// Zoom of the camera on a shown building, and on any other place.
    static constexpr double kBuildingZoom = 17.6;
    static constexpr double kPlaceZoom = 19.2;
    /// Hits asked for per candidate text when completing a destination.
    static constexpr int kResolveLimit = 5;

private:
    void moveCamera(NavLonLat center, double zoom);

    NavigateModel &m;
};

} // namespace qvn
