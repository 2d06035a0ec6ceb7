// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/campusid.h"

#include <QList>
#include <QString>

namespace qvn {

namespace detail {
inline constexpr auto campusCircleRegionId = campusIdAfter("qvn.campus.");
} // namespace detail

/// Campus presence as a reducer: whether the user shares their presence, which campus regions
/// report "inside", and whether background updates on campus are on. Each event changes the
/// state and returns the platform work to do, in order; the location service carries it out.
/// Pure and deterministic.
class CampusPresence
{
public:
    static constexpr const char *beaconRegionId = "qvn.campus.beacons";
    static constexpr const char *circleRegionId = detail::campusCircleRegionId.data();
    static constexpr const char *regionPrefix = "qvn.campus.";
    static constexpr double circleRadiusM = 400;

    enum class Action {
        MonitorRegions, ///< start monitoring both regions (skipping ones already monitored)
        RequestRegionStates, ///< ask for the beacon region's state, then the circle's
        StopRegions, ///< stop every monitored region whose id starts with "qvn.campus."
        StartCampusUpdates, ///< coarse background location updates on
        PostCampusEntered, ///< post "qvn.campusEntered"
        StartSampling, ///< start the background sampler
        StopSampling, ///< stop the background sampler
        StopCampusUpdates, ///< coarse background location updates off
        StopProvider, ///< stop the positioning provider (the service is not started)
    };
    using Actions = QList<Action>;

    /// What the reducer needs to know of the world at the time of an event.
    struct Context
    {
        bool authorizedAlways = false;
        bool circleMonitoringAvailable = true;
        bool appInBackground = false;
        bool started = false; ///< the location service runs in the foreground role
    };

    [[nodiscard]] bool sharing() const { return m_sharing; }
    [[nodiscard]] bool insideBeacons() const { return m_insideBeacons; }
    [[nodiscard]] bool insideCircle() const { return m_insideCircle; }
    /// Background updates on campus are on.
    [[nodiscard]] bool onCampus() const { return m_onCampus; }

    /// Restores the stored sharing wish without side effects (service creation).
    void restoreSharing(bool enabled) { m_sharing = enabled; }

    /// Sharing switched on or off, or the permission changed.
    Actions setSharing(bool enabled, const Context &context);
    /// A region reported its state; other identifiers change nothing.
    Actions regionState(const QString &identifier, bool inside, const Context &context);

private:
    Actions enter(const Context &context);
    Actions leave(const Context &context);

    bool m_sharing = false;
    bool m_insideBeacons = false;
    bool m_insideCircle = false;
    bool m_onCampus = false;
};

} // namespace qvn
