// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/placerecords.h"
#include "venue/store/navfeature.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QUuid>
#include <optional>

namespace qvn {

class NavigateModel;

/// Room occupancy for the navigate tab: records loaded per building over REST and merged into
/// the model's `occupancy` (entries of other buildings stay), kept fresh for the building of the
/// last study list through its real-time channel ("occupancy:<code>"). A message only says that
/// something changed: it starts a load, and messages arriving during a load of that building
/// cause exactly one more load after it. Of answers for one building, one older than an answer
/// already applied is dropped. Part of `NavigateModel`, which owns it; main thread.
class NavOccupancy
{
public:
    explicit NavOccupancy(NavigateModel &model)
        : m(model)
    {
    }
    ~NavOccupancy();
    NavOccupancy(const NavOccupancy &) = delete;
    NavOccupancy &operator=(const NavOccupancy &) = delete;

    /// GET "/api/occupancy?building=<code>" and merge; failures are silent. In study mode the
    /// room tints are redrawn.
    QCoro::Task<> load(QString building);
    /// Subscribes the building's channel, replacing the previous building's handler; the same
    /// building again changes nothing.
    void subscribe(const QString &building);
    /// The record under the feature's id, else under its room code.
    [[nodiscard]] std::optional<OccupancyDTO> forFeature(const NavFeature &feature) const;

    [[nodiscard]] const std::optional<QUuid> &occupancyChannelToken() const
    {
        return m_occupancyChannelToken;
    }
    [[nodiscard]] const std::optional<QString> &occupancyChannel() const { return m_occupancyChannel; }

private:
    struct BuildingLoads
    {
        int running = 0; ///< loads of this building under way
        bool dirty = false; ///< a message came during a load
        quint64 started = 0; ///< sequence of the newest load started
        quint64 applied = 0; ///< sequence of the newest answer merged
    };

    void messageFor(const QString &building);
    void unsubscribe();

    NavigateModel &m;
    QHash<QString, BuildingLoads> m_loads;
    std::optional<QUuid> m_occupancyChannelToken;
    std::optional<QString> m_occupancyChannel;
};

} // namespace qvn
