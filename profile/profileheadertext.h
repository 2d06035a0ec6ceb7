// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/profilerecords.h"

#include <QString>
#include <optional>

namespace qvn {

/// The texts of the profile's header row, worked out from the signed-in user's profile.
struct ProfileHeaderText
{
    /// The display name when not empty, else the username; empty without a profile. The
    /// avatar is named by it too.
    QString shownName;
    /// The shown name, or "You" without a profile.
    QString title;
    /// "@<username>"; empty without a profile or with an empty username (no line then).
    QString usernameLine;
    /// Department and "Semester <n>", each only when present and not empty, joined by " · ";
    /// empty when neither is left (no line then).
    QString detail;

    [[nodiscard]] static ProfileHeaderText of(const std::optional<MeDTO> &me);
    friend bool operator==(const ProfileHeaderText &, const ProfileHeaderText &) = default;
};

} // namespace qvn
