// SPDX-License-Identifier: MIT
#pragma once

// Small conversions the socials models share: the clock's time as a date, an avatar as the
// value QML reads.

#include "core/types/jsoncodec.h"
#include "core/types/profilerecords.h"
#include "platform/clock/clock.h"

#include <QDateTime>
#include <QVariant>
#include <cmath>
#include <optional>

namespace qvn {

/// The clock's current time (seconds since 1970) as a UTC date, to the millisecond.
[[nodiscard]] inline QDateTime clockNow(const Clock &clock)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(clock.now() * 1000)), Qt::UTC);
}

/// An avatar as the map QML reads, or an invalid value when there is none.
[[nodiscard]] inline QVariant avatarValue(const std::optional<AvatarDTO> &avatar)
{
    return avatar ? encodeJson(*avatar).toObject().toVariantMap() : QVariant();
}

} // namespace qvn
