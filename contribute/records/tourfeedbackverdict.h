// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/cjson.h"
#include "contribute/records/contributemission.h"

#include <QString>
#include <optional>

namespace qvn {

/// The server's verdict on a tour feedback note, as polled after the note was accepted.
struct TourFeedbackVerdict
{
    enum class Status { thinking, failed, done };

    Status status = Status::thinking;
    /// The text to show: "reply" (a text or number), else "Thanks, noted.".
    QString reply;
    /// A corrected or new mission sent with the verdict.
    std::optional<ContributeMission> mission;
    /// "new_mission_id" has a text: the mission replaces the walk rather than correcting it.
    bool newMission = false;

    /// "status" "thinking" (also when missing, of another type, or when the answer is not a
    /// non-empty object), "failed", or anything else: done.
    [[nodiscard]] static TourFeedbackVerdict fromJson(const CJSON &json);
};

} // namespace qvn
