// SPDX-License-Identifier: MIT
#include "map/mapupdatequeue.h"

#include "core/appmodel.h"
#include "core/friendlocationsource.h"
#include "map/mapscene.h"
#include "map/navfrienddetails.h"
#include "platform/clock/clock.h"

#include <QDateTime>
#include <QTimer>

namespace qvn {

// Merges bursts of scene changes into one pass. Signals connected by watch call schedule, which
// sets m_queued and starts a zero timer; the timer or flush then enters run, which clears the flag
// and calls the pass with a lookup bound to friendInfo.
MapUpdateQueue::MapUpdateQueue(Clock &clock, Pass pass, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_pass(std::move(pass))
{
}

void MapUpdateQueue::watch(const MapScene &scene)
{
    // The braced list needs one common type, so a signal with other parameters needs its own
    // connect.
    for (auto signal : { &MapScene::meChanged, &MapScene::followChanged, &MapScene::guidingChanged,
             &MapScene::unitsRevisionChanged, &MapScene::routeRevisionChanged,
             &MapScene::markersRevisionChanged, &MapScene::buildingShapesRevisionChanged,
             &MapScene::cameraChanged })
        connect(&scene, signal, this, &MapUpdateQueue::schedule);
}

void MapUpdateQueue::schedule()
{
    if (m_queued)
        return;
    m_queued = true;
    QTimer::singleShot(0, this, &MapUpdateQueue::run);
}

void MapUpdateQueue::flush()
{
    if (m_queued)
        run();
}

void MapUpdateQueue::run()
{
    if (!m_queued)
        return;
    // Cleared before the pass, so a change the pass itself causes queues another one. After a
    // flush, the timer still pending finds the flag false and does nothing.
    m_queued = false;
    // The pass may keep the lookup longer than this queue lives; the guarded pointer then yields
    // the unknown friend.
    QPointer<MapUpdateQueue> self(this);
    m_pass([self](const QString &userId) {
        return self ? self->friendInfo(userId) : NavFriendDetails::unknown();
    });
}

void MapUpdateQueue::setAppModel(AppModel *model, FriendLocationSource *friends)
{
    m_appModel = model;
    m_friends = friends;
}

NavFriendInfo MapUpdateQueue::friendInfo(const QString &userId) const
{
    FriendLocationSource *source = m_friends ? m_friends.get()
        : m_appModel                         ? &m_appModel->friendLocations()
                                             : nullptr;
    if (!source)
        return NavFriendDetails::unknown();
    // Held in a local because the iterator below points into it.
    const QHash<QString, FriendLocation> fixes = source->friendLocations();
    const auto fix = fixes.constFind(userId);
    return NavFriendDetails::details(m_appModel ? m_appModel->user(userId) : std::nullopt,
        fix == fixes.constEnd() ? std::nullopt : std::optional(*fix),
        QDateTime::fromMSecsSinceEpoch(qint64(m_clock.now() * 1000), Qt::UTC));
}

} // namespace qvn

#include "moc_mapupdatequeue.cpp"
