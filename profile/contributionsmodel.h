// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "profile/stats/engine/contributionstats.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>
#include <optional>

namespace qvn {

class AppModel;

/// The profile's "Your contributions" figures: the user's recorded walks, their metres usable
/// for positioning, and their beacon-hunt points and place. Each time the section comes into
/// view (`appear`) both answers are asked for at once — the walks through the API client's
/// checked GET, the all-time leaderboard through its raw request, where a status outside
/// 200–299 is a failure — and the walks are awaited first. One answer is enough for figures
/// (the other side counts as nothing); neither sets `failed`. Figures once loaded are never
/// cleared and win over a later failure. A load still running when the section goes
/// (`disappear`) is dropped: its answers change nothing.
///
/// Made by the profile screen with the app model (not owned). Every property notifies only on
/// a real change, through `changed`. Main thread only.
class ContributionsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the profile screen")
    Q_PROPERTY(bool hasFigures READ hasFigures NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    /// Neither figures nor a failure yet.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString walksText READ walksText NOTIFY changed)
    /// "walk" for one, else "walks".
    Q_PROPERTY(QString walksLabel READ walksLabel NOTIFY changed)
    Q_PROPERTY(QString metresText READ metresText NOTIFY changed)
    Q_PROPERTY(QString pointsText READ pointsText NOTIFY changed)
    /// "#3", or "–" without a place.
    Q_PROPERTY(QString rankText READ rankText NOTIFY changed)

public:
    explicit ContributionsModel(AppModel &app, QObject *parent = nullptr);

    [[nodiscard]] bool hasFigures() const { return m_stats.has_value(); }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] bool loading() const { return !m_stats && !m_failed; }
    [[nodiscard]] const std::optional<ContributionStats> &stats() const { return m_stats; }
    [[nodiscard]] QString walksText() const;
    [[nodiscard]] QString walksLabel() const;
    [[nodiscard]] QString metresText() const;
    [[nodiscard]] QString pointsText() const;
    [[nodiscard]] QString rankText() const;

    /// The section came into view: a new load starts (one that still runs is dropped).
    Q_INVOKABLE void appear();
    /// The section left the view: a running load is dropped.
    Q_INVOKABLE void disappear();
    /// A load is running.
    [[nodiscard]] bool isLoading() const { return m_running > 0; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> load(quint64 generation);
    QCoro::Task<std::optional<QList<QJsonObject>>> fetchWalks();
    QCoro::Task<std::optional<BeaconLeaderboardDTO>> fetchLeaderboard();

    QPointer<AppModel> m_app;
    std::optional<ContributionStats> m_stats;
    bool m_failed = false;
    quint64 m_generation = 0; ///< the load whose answers count; a newer one or leaving drops older ones
    int m_running = 0;
};

} // namespace qvn
