// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/placerecords.h"
#include "venue/store/navfeature.h"

#include <QString>
#include <optional>

namespace qvn {

/// One row of the study browse list: a study room or library of the focused building with the
/// occupancy and distance it had when the list was built.
struct NavStudyRoom
{
    NavFeature feature;
    QString levelId;
    QString building; ///< code of the building the list was built for
    QString band = QStringLiteral("unknown"); ///< the occupancy band, "unknown" without a record
    std::optional<QString> freeUntil; ///< the record's "free until" text
    std::optional<OccupancyDTO> occupancy;
    std::optional<double> distanceM; ///< metres from the reference point; none without a point
};

/// Sort order of the study list; raw texts "best", "leastBusy", "closest".
enum class StudySort { best, leastBusy, closest };

/// Whether `a` goes before `b` in `sort` order: a strict weak ordering.
/// - closest: nearer first (no distance counts as 1e9 m);
/// - best: an empty or quiet room first, then high confidence, then measured before estimated,
///   then by band (empty, quiet, other, busy, full), then nearer;
/// - leastBusy: by band (empty, quiet, busy, full, other), then fewer people (the estimate,
///   else 2 when there are few devices, else unknown: last), then nearer.
[[nodiscard]] bool studyBeforeOrder(const NavStudyRoom &a, const NavStudyRoom &b, StudySort sort);

/// "best", "leastBusy", "closest"; any other text gives none.
[[nodiscard]] std::optional<StudySort> studySortFromName(const QString &name);
[[nodiscard]] QString studySortName(StudySort sort);

} // namespace qvn
