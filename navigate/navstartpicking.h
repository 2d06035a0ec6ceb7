// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "core/types/placerecords.h"
#include "venue/location/mylocation.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace qvn {

class NavigateModel;

/// Where a route starts: the own position when one is there within a short wait, else the
/// user picks the own position (once it exists), the map centre or a search hit. Part of
/// `NavigateModel`, which owns it; main thread.
///
/// Only the latest `routeTo` goes on: a newer one or a `clearRoute` ends an older wait with
/// neither a route request nor picking, so an older destination can never win and a cleared
/// route stays cleared. The wait sleeps on the model's clock in 0.15 s steps.
class NavStartPicking
{
public:
    explicit NavStartPicking(NavigateModel &model)
        : m(model)
    {
    }
    ~NavStartPicking() { m_lifetime.cancel(); }
    NavStartPicking(const NavStartPicking &) = delete;
    NavStartPicking &operator=(const NavStartPicking &) = delete;

    void routeTo(const Destination &destination);
    /// The own position now, or within `timeoutS` seconds of the model's clock; none without
    /// an app model, without permission, on cancel or when a newer wait took over.
    QCoro::Task<std::optional<MyLocation>> waitForPosition(double timeoutS);
    void useMyLocationAsStart();
    void useMapCentreAsStart();
    void changeStart();
    /// The shown route the other way round: its start becomes the destination (title = start
    /// label, start level, start point) and the route is planned to it from the old destination
    /// (its title and level as start label and level). The old destination's point, else the
    /// route's last point (a destination named by its title or room code carries none).
    void swapStartAndDestination();
    /// Ends every older `routeTo` wait (newer `routeTo`, `clearRoute`).
    void supersede();

    /// The start label of an own position: "Your location (GPS)" or "Your position".
    [[nodiscard]] static QString positionLabel(const MyLocation &position);

    static constexpr double kPositionWaitS = 2.5;
    static constexpr double kPollS = 0.15;
    static constexpr const char *kMapCentre = "Map centre";

    [[nodiscard]] bool positionWaitCancelled() const { return m_positionWaitCancelled; }
    /// Ends the wait for a position at its next step.
    void cancelPositionWait() { m_positionWaitCancelled = true; }

private:
    QCoro::Task<> routeToAfterWait(Destination destination, LatestOnly::Ticket ticket);
    void requestFrom(const Destination &destination, const MyLocation &position);

    NavigateModel &m;
    LatestOnly m_routeTo;
    LatestOnly m_wait;
    CancelToken m_lifetime;
    bool m_positionWaitCancelled = false;
};

} // namespace qvn
