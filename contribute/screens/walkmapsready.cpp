// SPDX-License-Identifier: MIT
#include "contribute/screens/walkmapsready.h"

#include "contribute/screens/contributemapview.h"
#include "contribute/screens/missionscreenmodel.h"

#include <algorithm>

namespace qvn {

// Answers from the current state of two kinds of object below `root`: a single screen model still
// loading its units gives false, otherwise the maps decide.
bool walkMapsReady(const QObject &root)
{
    const auto models = root.findChildren<MissionScreenModel *>();
    const auto loading = [](const MissionScreenModel *model) { return model->unitsLoading(); };
    if (std::any_of(models.cbegin(), models.cend(), loading))
        return false;
    const auto maps = root.findChildren<ContributeMapView *>();
    return std::all_of(maps.cbegin(), maps.cend(), [](const ContributeMapView *map) {
        // Hidden maps and maps without content never hold up the answer, and with no maps at all
        // it is true.
        return !map->isVisible() || !map->content().isValid()
            || (map->styleLoaded() && map->shownUnitsRevision() == map->unitsRevision());
    });
}

} // namespace qvn
