// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/api/contributeapi.h"
#include "core/async.h"
#include "hunt/engine/beaconhuntrecords.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace qvn {

/// The beacon leaderboard screen's model: the chosen period ("day", "week" first, "all"), the
/// last leaderboard received, the text of the last failed load and whether a load runs, turned
/// into what the screen's four sections show.
///
/// A load runs on `reload()` and whenever `period` changes. Loads may overlap (a pull while a
/// period change runs); only the latest one writes, so a slow answer for a period the user has
/// left changes nothing, its `loading` included. A failure keeps the rows of the last answer
/// (possibly of another period) under the error text. Server texts reach the screen as plain
/// strings for plain-text labels.
///
/// Main thread. Holds `api` for its life; a load in flight keeps it too, and an answer that
/// arrives after the model is gone touches nothing.
class BeaconLeaderboardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the hunt screen.")
    Q_PROPERTY(QString period READ period WRITE setPeriod NOTIFY periodChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    /// Placeholders while the first answer is awaited; the empty text once an answer has no rows.
    Q_PROPERTY(bool showPlaceholders READ showPlaceholders NOTIFY contentChanged)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY contentChanged)
    /// One map per row: id, rank ("🥇" or "4"), medal, number ("1"), name ("fox (you)"), stats,
    /// points, isMe.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY contentChanged)
    /// The "You" section: empty without the user's standing; else rank ("#3" or "–"), points
    /// ("12 points"), today ("12 of 10 today" or ""), bar (whether it shows), barValue, barTotal.
    Q_PROPERTY(QVariantMap me READ me NOTIFY contentChanged)
    /// The rules card: four maps of label, symbol, points ("+5"); empty without rules.
    Q_PROPERTY(QVariantList rules READ rules NOTIFY contentChanged)
    Q_PROPERTY(QString capText READ capText NOTIFY contentChanged)

public:
    explicit BeaconLeaderboardModel(std::shared_ptr<ContributeAPI> api, QObject *parent = nullptr);

    [[nodiscard]] QString period() const { return m_period; }
    /// Another of "day", "week", "all" starts a load; any other word is ignored.
    void setPeriod(const QString &period);
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool showPlaceholders() const { return m_loading && !m_data; }
    [[nodiscard]] bool showEmpty() const { return m_data && m_data->items.isEmpty(); }
    [[nodiscard]] QVariantList rows() const { return m_rows; }
    [[nodiscard]] QVariantMap me() const { return m_me; }
    [[nodiscard]] QVariantList rules() const { return m_rules; }
    [[nodiscard]] QString capText() const { return m_capText; }

    /// Loads the current period (the screen's showing and pull to refresh).
    Q_INVOKABLE void reload();
    /// The same, for callers that wait for the answer.
    QCoro::Task<> load();

signals:
    void periodChanged();
    void loadingChanged();
    void errorChanged();
    void contentChanged();

private:
    void setLoading(bool loading);
    void setError(const QString &error);
    void rebuild();

    std::shared_ptr<ContributeAPI> m_api;
    QString m_period = QStringLiteral("week");
    std::optional<BeaconLeaderboardDTO> m_data;
    QString m_error;
    bool m_loading = false;
    LatestOnly m_latest;
    QVariantList m_rows;
    QVariantMap m_me;
    QVariantList m_rules;
    QString m_capText;
    bool m_firstAnswer = true;
};

/// A row's rank cell: "🥇", "🥈", "🥉" for 1–3, else the number as sent (also below 1).
[[nodiscard]] QString leaderRankText(qint64 rank);
/// A row's name: alias, else username, else "Someone"; then " (you)" for the user's row.
[[nodiscard]] QString leaderName(const BeaconLeaderRowDTO &row);
/// "2 placed · 1 confirmed · 0 first heard" (absent counts as 0).
[[nodiscard]] QString leaderStats(const BeaconLeaderRowDTO &row);
/// The "You" row as the model's `me` map; empty without a standing.
[[nodiscard]] QVariantMap leaderMe(const std::optional<BeaconLeaderMeDTO> &me);
/// The four rule rows with the server's values, else 1, 5, 10 and 20; empty without rules.
[[nodiscard]] QVariantList leaderRules(const std::optional<BeaconRulesDTO> &rules);
/// The daily-cap footnote; empty without rules or without a cap.
[[nodiscard]] QString leaderCapText(const std::optional<BeaconRulesDTO> &rules);

} // namespace qvn
