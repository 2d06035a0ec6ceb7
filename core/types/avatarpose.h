// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// What a friend is doing, as their shared position says: the raw texts "idle", "eating",
/// "lecture", "studying", "walking" (in this order). Screens that show a pose take `idle` for
/// a text that names none of them.
enum class AvatarPose { idle, eating, lecture, studying, walking };

/// The pose whose raw text equals `raw` exactly (case-sensitive), else nothing.
[[nodiscard]] std::optional<AvatarPose> avatarPoseFromRaw(const QString &raw);
/// `avatarPoseFromRaw`, with `idle` for an absent or unknown text.
[[nodiscard]] AvatarPose avatarPoseOrIdle(const std::optional<QString> &raw);
[[nodiscard]] QString rawValue(AvatarPose pose);
/// The badge's symbol name: "fork.knife", "graduationcap.fill", "book.fill", "figure.walk";
/// nothing for `idle`.
[[nodiscard]] std::optional<QString> badgeSymbol(AvatarPose pose);

} // namespace qvn
