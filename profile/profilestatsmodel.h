// SPDX-License-Identifier: MIT
#pragma once

#include "profile/stats/engine/ringgeometry.h"
#include "sharing/presence/presencestats.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration>

namespace qvn {

class AppModel;
class PresenceLog;

/// The profile's "Stats" section: this week's presence as the rings, bars, streak, most visited
/// places, longest day and friends who stayed longest show it. Recomputed from the presence
/// log's `weekStats` when it changes and narrowed to current friends when the friend list
/// changes; nothing is sent or stored.
///
/// Lists are QML-ready maps:
///  - `rings`: kind ("hours", "streak"), title, value, goal, decimals, suffix, a11yValue,
///    detail, progress (value / goal; may exceed 1 for a second lap);
///  - `days`: key (the ISO date), label ("Mon"), shortLabel ("Mo"), hours, hasHours, readout
///    ("Mon · 2 h"), a11yLabel ("Mon: 2 h");
///  - `ranking`: at most five friends, place (1–5), userId, name ("Friend" when unknown),
///    hoursText, avatar (JSON or null), photoUrl.
/// `hasRanking` false hides the whole block. Texts are in the locale given at construction.
///
/// Made by the profile screen; the log and app model are not owned (a null log gives an empty
/// week). Every property notifies only on a real change, through `changed`. Main thread only.
class ProfileStatsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the profile screen")
    Q_PROPERTY(QVariantList rings READ rings NOTIFY changed)
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(double barScale READ barScale NOTIFY changed)
    Q_PROPERTY(int streakDays READ streakDays NOTIFY changed)
    Q_PROPERTY(QString streakText READ streakText NOTIFY changed)
    Q_PROPERTY(QString streakA11yValue READ streakA11yValue NOTIFY changed)
    /// The building's name, or "—".
    Q_PROPERTY(QString mostVisitedBuilding READ mostVisitedBuilding NOTIFY changed)
    /// Empty: the row is left out.
    Q_PROPERTY(QString mostVisitedRoom READ mostVisitedRoom NOTIFY changed)
    Q_PROPERTY(QString longestDayText READ longestDayText NOTIFY changed)
    Q_PROPERTY(QVariantList ranking READ ranking NOTIFY changed)
    Q_PROPERTY(bool hasRanking READ hasRanking NOTIFY changed)

public:
    ProfileStatsModel(
        AppModel &app, PresenceLog *log, const QLocale &locale = QLocale(), QObject *parent = nullptr);

    [[nodiscard]] QVariantList rings() const { return m_rings; }
    [[nodiscard]] QVariantList days() const { return m_days; }
    [[nodiscard]] double barScale() const { return m_barScale; }
    [[nodiscard]] int streakDays() const { return m_week.streakDays; }
    [[nodiscard]] QString streakText() const;
    [[nodiscard]] QString streakA11yValue() const;
    [[nodiscard]] QString mostVisitedBuilding() const;
    [[nodiscard]] QString mostVisitedRoom() const { return m_week.mostVisitedRoom.value_or(QString()); }
    [[nodiscard]] QString longestDayText() const;
    [[nodiscard]] QVariantList ranking() const { return m_ranking; }
    [[nodiscard]] bool hasRanking() const { return !m_ranking.isEmpty(); }

    /// Shows `week` (the log's statistics normally arrive by themselves).
    void showWeek(const PresenceStats &week);

    /// A bar's height in points: the stub before the bars have grown.
    [[nodiscard]] Q_INVOKABLE double barHeight(double hours, bool grown) const;
    /// The selected ring after a tap at (dx, dy) points from the cluster's centre; -1 is none.
    [[nodiscard]] Q_INVOKABLE int selectionAfterTap(double dx, double dy, int selected) const;
    /// The outer diameter of ring `index` in points.
    [[nodiscard]] Q_INVOKABLE double ringDiameter(int index) const { return m_geometry.ringDiameter(index); }

    /// The rings' sizes in points (the section's: 136, 16, 3).
    [[nodiscard]] const RingGeometry &geometry() const { return m_geometry; }

Q_SIGNALS:
    void changed();

private:
    void refresh();
    void rebuild();
    [[nodiscard]] QVariantList rankingRows() const;

    QPointer<AppModel> m_app;
    QPointer<PresenceLog> m_log;
    QLocale m_locale;
    RingGeometry m_geometry;
    PresenceStats m_week;
    PresenceStats m_shownWeek; ///< the week of the last `changed`
    bool m_built = false;
    QVariantList m_rings;
    QVariantList m_days;
    double m_barScale = 1;
    QVariantList m_ranking;
};

} // namespace qvn
