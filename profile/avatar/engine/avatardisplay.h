// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/profilerecords.h"
#include "profile/avatar/engine/avatarspec.h"

#include <QString>
#include <optional>

namespace qvn {

/// What an avatar view shows: the photo at `photoAddress` once the photo store holds it, and
/// until then (or for good when there is no address) the fallback: the figure of `figure`, or
/// the name's initials when `figure` is none.
struct AvatarDisplay
{
    std::optional<QString> photoAddress;
    std::optional<AvatarSpec> figure;

    /// The choice for an avatar record and a caller's extra photo address:
    /// - photo address: `extraPhotoUrl` when not empty; else the record's `photoUrl` when its
    ///   kind is "photo" (none when the record has no address); else none;
    /// - fallback: kind "builder" draws its figure description, "preset" the named preset, each the fallback
    ///   figure when the description cannot be read or the preset is unknown; no record, kind "photo"
    ///   and every other kind (kinds compare exactly, case included) show the initials.
    static AvatarDisplay choose(const std::optional<AvatarDTO> &record, const QString &extraPhotoUrl = {});

    friend bool operator==(const AvatarDisplay &, const AvatarDisplay &) = default;
};

} // namespace qvn
