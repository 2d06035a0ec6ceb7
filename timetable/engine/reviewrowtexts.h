// SPDX-License-Identifier: MIT
#pragma once

// The texts of one review-sheet row: what the catalogue found, else what was read. Pure; any
// thread.

#include "timetable/engine/screenshotcoursegroups.h"

namespace qvn::timetable {

struct ReviewRowTexts
{
    /// The catalogue title, else the read title, else the read number, else "Unreadable".
    QString title;
    /// The catalogue number, else the read number, else the note to search by hand.
    QString numberLine;
    /// The number line is the note, not a number.
    bool numberIsNote = false;

    friend bool operator==(const ReviewRowTexts &, const ReviewRowTexts &) = default;
};

/// "Not in the catalogue — search for it by hand"
[[nodiscard]] QString notInCatalogueNote();

[[nodiscard]] ReviewRowTexts reviewRowTexts(const ScheduleReviewRow &row);

} // namespace qvn::timetable
