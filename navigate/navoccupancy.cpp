// SPDX-License-Identifier: MIT
#include "navigate/navoccupancy.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/async.h"
#include "core/realtime/realtimeclient.h"
#include "core/types/itemsorarray.h"
#include "navigate/navigatemodel.h"

#include <QPointer>

namespace qvn {

// Loads occupancy records per building, merges them into the model and reloads when the building's
// real-time channel reports a change. A message goes to messageFor, which starts a load or marks
// the running one for a repeat. Each load takes a sequence number, so answers may arrive in any
// order. Destruction removes the channel handler.
NavOccupancy::~NavOccupancy()
{
    unsubscribe();
}

QCoro::Task<> NavOccupancy::load(QString building)
{
    QPointer<NavigateModel> self(&m);
    QPointer<AppModel> app = m.app();
    if (!app)
        co_return;
    BuildingLoads &loads = m_loads[building];
    const quint64 sequence = ++loads.started;
    ++loads.running;
    std::optional<QList<OccupancyDTO>> records;
    try {
        const QMap<QString, QString> query { { QStringLiteral("building"), building } };
        records = (co_await app->api().getJSON<ItemsOrArray<OccupancyDTO>>(
                       QStringLiteral("/api/occupancy"), query))
                      .items;
    } catch (const std::exception &) {
        // Silent: the map keeps what it showed.
    }
    if (!self)
        co_return;
    // Looked up again because other loads may have added entries during the wait, which can move
    // the hash's contents and invalidate the earlier reference.
    BuildingLoads &after = m_loads[building];
    --after.running;
    // If loads 1 and 2 overlap and 2 answers first, `applied` becomes 2 and answer 1 is dropped. A
    // failed load leaves `applied` as it was.
    if (records && sequence > after.applied) {
        after.applied = sequence;
        // Merges into a copy of the whole map, so rooms absent from this answer keep their earlier
        // record.
        QHash<QString, OccupancyDTO> merged = m.occupancy();
        for (const OccupancyDTO &record : std::as_const(*records))
            merged.insert(record.roomId, record);
        m.setOccupancy(merged);
        if (m.mode() == NavMode::study)
            m.refreshUnitShapes();
    }
    if (after.running == 0 && after.dirty) {
        // Cleared before the reload starts, so a message arriving during that reload can ask for
        // another.
        after.dirty = false;
        detach(load(building), "occupancy reload");
    }
}

void NavOccupancy::messageFor(const QString &building)
{
    BuildingLoads &loads = m_loads[building];
    if (loads.running > 0) {
        loads.dirty = true;
        return;
    }
    detach(load(building), "occupancy reload");
}

void NavOccupancy::subscribe(const QString &building)
{
    const QString channel = QStringLiteral("occupancy:") + building;
    if (m_occupancyChannel == channel || !m.app())
        return;
    // Must run before the channel name is overwritten, since removing the old handler needs the
    // old name together with its token.
    unsubscribe();
    QPointer<NavigateModel> self(&m);
    m_occupancyChannel = channel;
    // This object lives as long as the model that owns it, so the model's guard covers both.
    m_occupancyChannelToken
        = m.app()->realtime().subscribe(channel, [self, this, building](const QByteArray &) {
              if (self)
                  messageFor(building);
          });
}

void NavOccupancy::unsubscribe()
{
    if (m_occupancyChannelToken && m_occupancyChannel && m.app())
        m.app()->realtime().removeHandler(*m_occupancyChannel, *m_occupancyChannelToken);
    m_occupancyChannelToken.reset();
}

std::optional<OccupancyDTO> NavOccupancy::forFeature(const NavFeature &feature) const
{
    // Records are keyed by roomId, which is tried against the feature's id first and then against
    // its code.
    if (const auto it = m.occupancy().constFind(feature.id); it != m.occupancy().cend())
        return *it;
    if (feature.code) {
        if (const auto it = m.occupancy().constFind(*feature.code); it != m.occupancy().cend())
            return *it;
    }
    return std::nullopt;
}

} // namespace qvn
