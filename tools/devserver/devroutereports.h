// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qvn::dev {

/// The dev server's route problem reports and the spots they avoid.
///
/// A segment report naming an edge of the campus walk graph avoids that edge for its reporter
/// at once ("mine") and counts as one reporter of the edge's flag; once `threshold` distinct
/// users reported an edge, its flag is "active" and the edge is blocked for everyone. Edges
/// listed in `overriddenBlocked` are blocked whatever the reports say (flag state
/// "overridden_blocked"). Edge ids the graph does not know are stored but flag and avoid
/// nothing. Each user may send `dailyLimit` reports per campus day.
/// Not thread-safe: the state's mutex guards it, like the rest of DevState.
class DevRouteReports
{
public:
    struct Settings
    {
        int threshold = 3; ///< distinct reporters that make a flag active
        int dailyLimit = 20; ///< reports per user and campus day
        double refreshS = 60; ///< what "/api/route/avoid" tells clients to wait, seconds
        QSet<QString> overriddenBlocked; ///< edges blocked by hand
    };

    /// The outcome of one report: the status and, for 200, the answer in wire form; a 400
    /// carries its reason in `detail`.
    struct Outcome
    {
        int status = 200;
        QJsonObject answer;
        QString detail;
    };

    Settings settings;

    /// Checks and stores a report body (wire form) from `userId` on `day`. `edgeDistanceM`
    /// gives, for an edge id the walk graph knows, how far that edge lies from the report's spot
    /// (metres; 0 for every edge when the report has no spot), and nothing for an unknown id.
    /// A segment report's primary edge is its known edge nearest the spot (the first of equals):
    /// the piece the user stands on or tapped, not its neighbour on the route.
    Outcome report(const QString &userId, const QJsonObject &body, QDate day,
        const std::function<std::optional<double>(const QString &)> &edgeDistanceM);
    /// GET "/api/route/avoid" for the user: {"blocked", "mine", "refresh_s"}.
    [[nodiscard]] QJsonObject avoid(const QString &userId) const;
    /// Every edge a route for the user must avoid: blocked for everyone and the user's own.
    [[nodiscard]] QSet<QString> avoidedFor(const QString &userId) const;
    /// Stored reports in arrival order, wire form plus "report_id" and "user_id" (for tests).
    [[nodiscard]] const QList<QJsonObject> &reports() const { return m_reports; }

    void reset();

private:
    [[nodiscard]] QString flagState(const QString &edgeId) const;
    [[nodiscard]] QStringList blocked() const;

    QList<QJsonObject> m_reports;
    QHash<QString, QSet<QString>> m_reporters; ///< edge → users who reported it
    QHash<QString, QStringList> m_mine; ///< user → edges avoided for them, first report first
    QHash<QString, int> m_daily; ///< "<user>|<yyyy-MM-dd>" → reports that day
    int m_nextId = 1;
};

/// Why a report body cannot be taken, or nothing when it can. Exposed for the routes' tests.
[[nodiscard]] std::optional<QString> devRouteReportProblem(const QJsonObject &body);

} // namespace qvn::dev
