// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// What a recording measures: a lift ride or a stair walk.
enum class MotionCaptureKind { Lift, Stairs };

/// "lift" or "stairs".
[[nodiscard]] inline QString motionCaptureKindName(MotionCaptureKind kind)
{
    return kind == MotionCaptureKind::Lift ? QStringLiteral("lift") : QStringLiteral("stairs");
}

/// Nothing for any text but the two raw values.
[[nodiscard]] inline std::optional<MotionCaptureKind> motionCaptureKindFromName(const QString &name)
{
    if (name == u"lift")
        return MotionCaptureKind::Lift;
    if (name == u"stairs")
        return MotionCaptureKind::Stairs;
    return std::nullopt;
}

/// One lift shaft or stair core of the venue data that a recording measures.
struct MotionCaptureUnit
{
    QString id;
    QString code;
    QString levelId; ///< full level identifier
    double lon = 0; ///< degrees
    double lat = 0; ///< degrees
    QString label;
    friend bool operator==(const MotionCaptureUnit &, const MotionCaptureUnit &) = default;
};

} // namespace qvn
