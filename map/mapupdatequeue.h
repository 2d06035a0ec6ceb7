// SPDX-License-Identifier: MIT
#pragma once

#include "map/navfriendinfo.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace qvn {

class AppModel;
class FriendLocationSource;
class Clock;
class MapScene;

/// The update pass of a map back end's hosting item: however many changes ask for it in one
/// event-loop turn (`schedule`), the pass runs once, on the next turn; `flush` runs a pending one
/// now (tests, screenshots). The pass is given the friend lookup: a friend's name, avatar, pose
/// and live state from the app model (when set) and the friend locations given with it (else
/// the model's own), read on `clock`
/// ("Friend" without a model). Main thread; `clock` must outlive this.
class MapUpdateQueue : public QObject
{
    Q_OBJECT

public:
    using FriendInfoFunction = std::function<NavFriendInfo(const QString &userId)>;
    using Pass = std::function<void(FriendInfoFunction friendInfo)>;

    MapUpdateQueue(Clock &clock, Pass pass, QObject *parent);

    /// Schedules a pass on every change both back ends draw: own position, follow, guidance,
    /// the units, route, markers and buildings revisions and the camera command.
    void watch(const MapScene &scene);
    void schedule();
    void flush();
    /// Names and avatars from `model`; fixes (pose, live) from `friends`, or from the model's
    /// friend locations when null, so the markers agree with the screen that shares them.
    void setAppModel(AppModel *model, FriendLocationSource *friends = nullptr);
    [[nodiscard]] NavFriendInfo friendInfo(const QString &userId) const;

private:
    void run();

    Clock &m_clock;
    Pass m_pass;
    QPointer<AppModel> m_appModel;
    QPointer<FriendLocationSource> m_friends;
    bool m_queued = false;
};

} // namespace qvn
