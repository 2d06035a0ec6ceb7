// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "navigate/navreport.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <limits>

namespace qvn {

class NavigateModel;

/// Route problem reports and avoided spots for the navigate model: the report sheet and its
/// spot picking on the route line, sending a report, and the route edges to avoid (the server's
/// blocked and own lists plus the spots avoided on this device after a report), with the
/// re-plan around a spot the server now avoids for the user. A send while one is on its way
/// sends nothing. Part of `NavigateModel`, which owns it; main thread.
class NavReporting
{
public:
    explicit NavReporting(NavigateModel &model)
        : m(model)
    {
    }

    void openSheet();
    void startSpotPick();
    void startAvoidSpotPick();
    void cancelPick();
    /// One tap during guidance: the spot where the user is on the route, else pick it.
    void problemHere();
    /// A tap while picking a spot on a shown route; always used.
    bool pickTap(NavLonLat point);
    [[nodiscard]] bool canSend() const;
    QCoro::Task<bool> send();
    void reset();

    /// Fetches the server's lists when forced or stale; one fetch at a time.
    QCoro::Task<> refreshAvoidEdges(bool force);
    /// Plans the shown route again after the server started avoiding a reported spot.
    QCoro::Task<> rerouteAroundReportedSpot(NavReportPhase phase);

    /// How near a tap must be to the route line to pick a spot, metres.
    static constexpr double kPickToleranceM = 25;
    /// How near the user's place on the route must be to a walkable piece, metres.
    static constexpr double kHereToleranceM = 10;
    static constexpr const char *kCampus = "tavrin";

    [[nodiscard]] const QSet<QString> &avoidEdges() const { return m_avoidEdges; }
    [[nodiscard]] double avoidFetchedAt() const { return m_avoidFetchedAt; }
    [[nodiscard]] double avoidRefreshS() const { return m_avoidRefreshS; }
    [[nodiscard]] bool avoidLoading() const { return m_avoidLoading; }
    [[nodiscard]] const QSet<QString> &avoidLocal() const { return m_avoidLocal; }

private:
    NavigateModel &m;
    QSet<QString> m_avoidEdges;
    double m_avoidFetchedAt = -std::numeric_limits<double>::infinity();
    double m_avoidRefreshS = 60;
    bool m_avoidLoading = false;
    QSet<QString> m_avoidLocal;
};

} // namespace qvn
