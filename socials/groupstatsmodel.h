// SPDX-License-Identifier: MIT
#pragma once

#include "socials/rules/groupstatsview.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class AppModel;
class GroupLunchHistory;
class PresenceLog;

/// The group page's statistics section: the group's figures (`GroupStats::compute` over its
/// decided lunches, this week's presence statistics and the user's id) as the section shows
/// them (`groupStatsView`). Worked out again whenever the history, the presence log or the
/// app's user, friends or groups change; nothing is cached beyond the last result.
///
/// `bars` and `streakWeek` are the days in the week bars' row form (`weekbars::dayRow`:
/// "key", "label", "shortLabel", "hours", "hasHours", "readout", "a11yLabel"), which the
/// profile's bar chart and streak row read; `barHeight` gives the chart its heights against
/// the group's fullest day. `tiles` are objects with "value", "label" and "symbol";
/// `leaderboard` objects with "place", "userId", "label", "hours", "first", "avatar" and
/// "photoUrl". `streakText` is the plain stand-in line ("3-day streak"), `streakRowText` and
/// `streakA11yValue` what the profile's streak row shows and reads out.
///
/// Threads: main thread. Ownership: the services are borrowed (`app` and `history` required)
/// and outlive it. Properties notify only on a real change.
class GroupStatsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the socials screen")
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY changed)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(int streakDays READ streakDays NOTIFY changed)
    Q_PROPERTY(QString streakText READ streakText NOTIFY changed)
    Q_PROPERTY(QString streakRowText READ streakRowText NOTIFY changed)
    Q_PROPERTY(QString streakA11yValue READ streakA11yValue NOTIFY changed)
    Q_PROPERTY(QVariantList streakWeek READ streakWeek NOTIFY changed)
    Q_PROPERTY(QVariantList leaderboard READ leaderboard NOTIFY changed)

public:
    struct Services
    {
        AppModel *app = nullptr;
        GroupLunchHistory *history = nullptr;
        PresenceLog *presence = nullptr; ///< none: no presence figures
    };

    explicit GroupStatsModel(const Services &services, QObject *parent = nullptr);

    [[nodiscard]] QString groupId() const { return m_groupId; }
    void setGroupId(const QString &id);

    [[nodiscard]] const GroupStatsView &view() const { return m_view; }
    [[nodiscard]] bool shown() const { return m_view.shown; }
    [[nodiscard]] QVariantList bars() const;
    [[nodiscard]] QVariantList tiles() const;
    [[nodiscard]] int streakDays() const { return m_view.streakDays; }
    [[nodiscard]] QString streakText() const { return streakLine(m_view.streakDays); }
    [[nodiscard]] QString streakRowText() const;
    [[nodiscard]] QString streakA11yValue() const;
    [[nodiscard]] QVariantList streakWeek() const;
    [[nodiscard]] QVariantList leaderboard() const;

    /// A week bar's height in points: the stub until `grown`, then `hours` against the group's
    /// fullest day (`weekbars::height`).
    Q_INVOKABLE double barHeight(double hours, bool grown) const;

    /// Works the figures out again (the sources' signals call it).
    void update();

signals:
    void groupIdChanged();
    void changed();

private:
    Services m_s;
    QPointer<AppModel> m_app;
    QString m_groupId;
    GroupStatsView m_view;
};

} // namespace qvn
