// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/placerecords.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace qvn {

class APIClient;
class Clock;

/// One canteen's menu for the day chosen among the next menu days (`canteenMenuDays`): the
/// chips, the dishes of the shown day as plain row values, and whether that day is loading,
/// empty or failed. One request per day ("/api/food/dishes?date="), filtered to `canteenId` in
/// the answer's order; every answer is kept for as long as the model lives (an empty one too,
/// so a day without a menu is never asked for again).
///
/// Loads run per day: choosing another day while one loads starts that day's load at once, and
/// the earlier one still fills its own day when it ends; it neither fails nor blocks anything.
/// A failed day shows `failed` until it is chosen again, which retries it. The cache key is the
/// requested date text itself, so an answer is always filed under the day it was asked for. A
/// new `canteenId` drops the cache; answers still in flight for the old one are ignored.
///
/// The API client and the clock come from the installed `FoodScreenServices` (its app model's
/// client; no app: nothing loads; no clock: the system clock); "today" is the clock's date in
/// the local time zone. Properties notify only on a real change. Main thread only.
class CanteenMenuModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString canteenId READ canteenId WRITE setCanteenId NOTIFY canteenIdChanged)
    Q_PROPERTY(QVariantList days READ days NOTIFY daysChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY daysChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QVariantList dishes READ dishes NOTIFY dishesChanged)

public:
    explicit CanteenMenuModel(QObject *parent = nullptr);
    /// With its own client and clock (none: nothing loads; the system clock); both must outlive it.
    CanteenMenuModel(APIClient *api, Clock *clock, QObject *parent = nullptr);
    ~CanteenMenuModel() override;

    [[nodiscard]] QString canteenId() const { return m_canteenId; }
    /// A new canteen: today again, the cache dropped, today's menu asked for.
    void setCanteenId(const QString &id);

    /// The chips, in order: maps of label ("Today", "Tomorrow", else "Wed 12" in the user's
    /// locale), date ("yyyy-MM-dd", the request's date) and selected.
    [[nodiscard]] QVariantList days() const { return m_days; }
    [[nodiscard]] int selectedIndex() const { return m_selectedIndex; }
    /// "loading", "dishes", "empty" or "failed": what shows for the selected day.
    [[nodiscard]] QString state() const { return m_state; }
    [[nodiscard]] bool loading() const { return m_state == QLatin1String("loading"); }
    [[nodiscard]] bool failed() const { return m_state == QLatin1String("failed"); }
    /// The selected day's dishes as maps: id, name, description, price ("CHF 6.50" or ""), diet
    /// ("Vegan", "Vegetarian" or ""), dietSymbol, allergens ("Allergens: a, b" or ""),
    /// imageUrl (resolved, or ""), symbol (the placeholder's) and photoLabel.
    [[nodiscard]] QVariantList dishes() const { return m_dishRows; }

    /// Shows the day of chip `index` (its menu loads when not cached; a failed one retries).
    /// The selected chip or an index out of range changes nothing.
    Q_INVOKABLE void select(int index);
    /// Recomputes the chips from the clock (the view calls it when shown, so "Today" moves on
    /// after midnight while the chosen date stays).
    Q_INVOKABLE void refreshDays();

Q_SIGNALS:
    void canteenIdChanged();
    void daysChanged();
    void stateChanged();
    void dishesChanged();

private:
    [[nodiscard]] QDate today() const;
    [[nodiscard]] QString keyOf(QDate day) const;
    void loadShownDay();
    void load(const QString &key);
    void show();
    [[nodiscard]] QVariantMap rowOf(const DishDTO &dish) const;

    /// Lives exactly as long as the model: a load holding a weak copy knows whether it may
    /// still write.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    QPointer<APIClient> m_api;
    Clock *m_clock = nullptr;
    std::unique_ptr<Clock> m_ownClock;

    QString m_canteenId;
    quint64 m_generation = 0; ///< counts the canteens shown; an older load's answer is dropped
    QDate m_day; ///< the shown day; invalid until a canteen is set
    QHash<QString, QList<DishDTO>> m_cache; ///< by requested date text
    QSet<QString> m_inFlight;
    QSet<QString> m_failedDays;

    QVariantList m_days;
    int m_selectedIndex = -1;
    QString m_state = QStringLiteral("loading");
    QVariantList m_dishRows;
};

} // namespace qvn
