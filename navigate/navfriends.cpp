// SPDX-License-Identifier: MIT
#include "navigate/navfriends.h"

#include "core/friendlocationsource.h"
#include "map/mapscene.h"
#include "navigate/navigatemodel.h"
#include "platform/clock/clock.h"

#include <QTimeZone>
#include <algorithm>

namespace qvn {

// Filters shared positions by their age on the model's clock and orders them by user id; the
// framing uses the same selection, so it leaves out friends too old to show.
QList<FriendLocation> NavFriends::visibleFriends() const
{
    if (!m.app() || !m.friendSource())
        return {};
    // The clock counts seconds and Qt wants milliseconds: 12.5 becomes 12500. One reading serves
    // all friends, so they are judged at the same moment.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(m.clock().now() * 1000), Qt::UTC);
    QList<FriendLocation> visible;
    const QHash<QString, FriendLocation> all = m.friendSource()->friendLocations();
    for (const FriendLocation &location : all) {
        if (friendFixVisible(location.timestamp, now))
            visible.append(location);
    }
    std::sort(visible.begin(), visible.end(),
        [](const FriendLocation &a, const FriendLocation &b) { return a.userId < b.userId; });
    return visible;
}

void NavFriends::frameVisibleFriends()
{
    const QList<FriendLocation> friends = visibleFriends();
    if (friends.isEmpty())
        return;
    QList<NavLonLat> points;
    for (const FriendLocation &f : friends)
        points.append(NavLonLat { f.lon, f.lat });
    // Added after the empty check, so the own position alone never moves the camera.
    if (const auto here = m.currentPosition())
        points.append(NavLonLat { here->lon, here->lat });
    m.scene().fitCamera(points);
}

} // namespace qvn
