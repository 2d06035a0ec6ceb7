// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace qvn {

/// A friend's latest decrypted position, as location sharing holds it. Degrees (WGS 84),
/// metres; `poseId` is a raw `AvatarPose` text as the friend sent it (read it with
/// `avatarPoseOrIdle`). A plain value, compared field by field.
struct FriendLocation
{
    QString userId;
    double lon = 0;
    double lat = 0;
    std::optional<QString> levelId;
    std::optional<QString> building;
    std::optional<QString> roomId;
    std::optional<double> accuracyM;
    std::optional<QString> poseId;
    QDateTime timestamp; ///< when the friend's device took the fix

    friend bool operator==(const FriendLocation &, const FriendLocation &) = default;
};

/// A fix counts as visible on the map while its age is at most this many seconds.
inline constexpr double kFriendFixVisibleSeconds = 900;
/// How far a fix may be dated ahead of `now` (clock skew between two phones) and still count.
inline constexpr double kFriendFixFutureToleranceSeconds = 120;

/// The age of a friend's fix in seconds at `now`, the one rule every reader of friend positions
/// uses. A fix dated ahead of `now` by up to 120 s (clock skew) is 0 s old; one dated further
/// ahead, or an invalid time stamp, has no age: it is neither visible nor live, so a friend
/// whose clock runs wrong never stays on the map for good.
[[nodiscard]] std::optional<double> friendFixAge(const QDateTime &timestamp, const QDateTime &now);

/// True when `friendFixAge` gives an age of at most 900 s.
[[nodiscard]] bool friendFixVisible(const QDateTime &timestamp, const QDateTime &now);

} // namespace qvn
