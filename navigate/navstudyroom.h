// SPDX-License-Identifier: MIT
#pragma once

#include "venue/store/navfeature.h"

#include <QString>
#include <optional>

namespace qvn {

/// One study place of the study browse mode: a room of some floor and its occupancy band.
struct NavStudyRoom
{
    NavFeature feature;
    QString levelId;
    std::optional<QString> building;
    std::optional<QString> band; ///< "empty", "quiet", "busy", "full", or none
};

/// Sort order of the study list; raw texts "best", "leastBusy", "closest".
enum class StudySort { best, leastBusy, closest };

} // namespace qvn
