// SPDX-License-Identifier: MIT
#include "core/types/avatarpose.h"

namespace qvn {

namespace {

// Converts poses to and from their raw texts and picks their badge symbols. Parsing walks this
// array and compares against rawValue, so each text is spelled in one place only. A new pose must
// be added here as well as to the switches, or its text would parse to nothing and show as idle.
constexpr AvatarPose kAll[] = { AvatarPose::idle, AvatarPose::eating, AvatarPose::lecture,
    AvatarPose::studying, AvatarPose::walking };

} // namespace

std::optional<AvatarPose> avatarPoseFromRaw(const QString &raw)
{
    for (AvatarPose pose : kAll) {
        if (rawValue(pose) == raw)
            return pose;
    }
    return std::nullopt;
}

AvatarPose avatarPoseOrIdle(const std::optional<QString> &raw)
{
    return raw ? avatarPoseFromRaw(*raw).value_or(AvatarPose::idle) : AvatarPose::idle;
}

QString rawValue(AvatarPose pose)
{
    switch (pose) {
    case AvatarPose::idle:
        return QStringLiteral("idle");
    case AvatarPose::eating:
        return QStringLiteral("eating");
    case AvatarPose::lecture:
        return QStringLiteral("lecture");
    case AvatarPose::studying:
        return QStringLiteral("studying");
    case AvatarPose::walking:
        return QStringLiteral("walking");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("idle");
}

std::optional<QString> badgeSymbol(AvatarPose pose)
{
    switch (pose) {
    case AvatarPose::idle:
        return std::nullopt;
    case AvatarPose::eating:
        return QStringLiteral("fork.knife");
    case AvatarPose::lecture:
        return QStringLiteral("graduationcap.fill");
    case AvatarPose::studying:
        return QStringLiteral("book.fill");
    case AvatarPose::walking:
        return QStringLiteral("figure.walk");
    }
    return std::nullopt;
}

} // namespace qvn
