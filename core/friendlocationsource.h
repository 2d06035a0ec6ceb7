// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/friendlocation.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace qvn {

/// The friends' decrypted positions as location sharing holds them, for the map and the
/// navigation model: `friendLocations` holds each friend's latest fix by user id,
/// `friendDisplay` the same friends at the positions drawn while markers glide towards new
/// fixes. `changed` fires after either map changed. Readers judge freshness with
/// `friendFixAge`. Main thread only; the app model hands it out (`AppModel::friendLocations`).
class FriendLocationSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] virtual QHash<QString, FriendLocation> friendLocations() const = 0;
    [[nodiscard]] virtual QHash<QString, FriendLocation> friendDisplay() const = 0;

Q_SIGNALS:
    void changed();
};

/// No friends, ever: stands in until location sharing provides the real source.
class NullFriendLocationSource final : public FriendLocationSource
{
    Q_OBJECT

public:
    using FriendLocationSource::FriendLocationSource;

    [[nodiscard]] QHash<QString, FriendLocation> friendLocations() const override { return {}; }
    [[nodiscard]] QHash<QString, FriendLocation> friendDisplay() const override { return {}; }
};

} // namespace qvn
