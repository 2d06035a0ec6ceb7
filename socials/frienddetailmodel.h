// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/campusbox.h"
#include "core/types/profilerecords.h"
#include "socials/rules/frienddetailrules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

class AppModel;
class Clock;
class FriendLocationSource;
class PresenceLog;
class SocialSharing;

/// One friend's page: who the friend is, where they are as far as they share it, their week on
/// campus worked out on this phone, the groups together, the share switch, and the removal.
///
/// The friend is a copy taken when `friendId` is set (from the app's friends), so the page keeps
/// its name while a removal reloads the lists. Everything else follows its sources as they
/// change: positions, the week statistics, groups, sharing. While `showing`, the age texts count
/// on a 1 s tick of the clock; the fresh/stale decision is renewed with them.
///
/// Removal: DELETE of the friend, then sharing with them goes off (the safe side, whatever the
/// answer) and friends and groups reload. Success emits `removed` (the page closes); a failure
/// leaves the page open with `removeError` "Couldn't remove <name>: <why>".
///
/// Threads: main thread. Ownership: the services are borrowed (only `app` and `clock` are
/// required) and outlive it. Properties notify only on a real change.
class FriendDetailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the socials screen")
    Q_PROPERTY(QString friendId READ friendId WRITE setFriendId NOTIFY friendChanged)
    Q_PROPERTY(QString shownName READ shownName NOTIFY friendChanged)
    Q_PROPERTY(QString handle READ handle NOTIFY friendChanged)
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    /// "none", "fresh" or "stale".
    Q_PROPERTY(QString locationState READ locationState NOTIFY locationChanged)
    Q_PROPERTY(QString placeText READ placeText NOTIFY locationChanged)
    Q_PROPERTY(QString ageText READ ageText NOTIFY locationChanged)
    /// The avatar's pose as its raw text ("idle", "eating", …).
    Q_PROPERTY(QString pose READ pose NOTIFY locationChanged)
    Q_PROPERTY(bool shared READ shared NOTIFY sharingChanged)
    Q_PROPERTY(bool sharingEnabled READ sharingEnabled NOTIFY sharingChanged)
    Q_PROPERTY(bool chart READ chart NOTIFY statsChanged)
    /// The chart's days in the week bars' row form (`weekbars::dayRow`): the user's own days
    /// with the friend's hours, as many as the shorter list.
    Q_PROPERTY(QVariantList chartDays READ chartDays NOTIFY statsChanged)
    Q_PROPERTY(QString weekTotal READ weekTotal NOTIFY statsChanged)
    Q_PROPERTY(QString usualBuilding READ usualBuilding NOTIFY statsChanged)
    Q_PROPERTY(QString longestDay READ longestDay NOTIFY statsChanged)
    Q_PROPERTY(QString groups READ groups NOTIFY statsChanged)
    Q_PROPERTY(bool removing READ removing NOTIFY removingChanged)
    Q_PROPERTY(QString removeError READ removeError NOTIFY removeErrorChanged)

public:
    struct Services
    {
        AppModel *app = nullptr;
        Clock *clock = nullptr;
        FriendLocationSource *positions = nullptr; ///< none: nobody shares a position
        PresenceLog *presence = nullptr; ///< none: no figures
        SocialSharing *sharing = nullptr; ///< none: the switch reads off
        std::optional<CampusBox> campusBox;
    };

    explicit FriendDetailModel(const Services &services, QObject *parent = nullptr);
    ~FriendDetailModel() override;

    [[nodiscard]] QString friendId() const { return m_friend.id; }
    /// Takes the friend of that id from the app's friends (only the id when it is not there).
    void setFriendId(const QString &id);
    [[nodiscard]] QString shownName() const;
    [[nodiscard]] QString handle() const { return u'@' + m_friend.username; }
    [[nodiscard]] bool showing() const { return m_showing; }
    void setShowing(bool showing);

    [[nodiscard]] QString locationState() const;
    [[nodiscard]] QString placeText() const { return m_location.place; }
    [[nodiscard]] QString ageText() const { return m_location.age; }
    [[nodiscard]] QString pose() const { return m_pose; }
    [[nodiscard]] bool shared() const;
    [[nodiscard]] bool sharingEnabled() const;
    [[nodiscard]] bool chart() const { return m_stats.chart; }
    [[nodiscard]] QVariantList chartDays() const;
    [[nodiscard]] QString weekTotal() const { return m_stats.weekTotal; }
    [[nodiscard]] QString usualBuilding() const { return m_stats.usualBuilding; }
    [[nodiscard]] QString longestDay() const { return m_stats.longestDay; }
    [[nodiscard]] QString groups() const { return m_stats.groups; }
    [[nodiscard]] bool removing() const { return m_removing; }
    [[nodiscard]] QString removeError() const { return m_removeError; }

    /// A day's bar height in points for the week bars: the stub until `grown`, then its hours
    /// against the chart's fullest day.
    Q_INVOKABLE double barHeight(double hours, bool grown) const;

    /// The share switch; ignored while sharing is off.
    Q_INVOKABLE void setShared(bool on);
    /// Removes the friend (see the class comment); ignored while a removal runs.
    Q_INVOKABLE void remove();

signals:
    void friendChanged();
    void showingChanged();
    void locationChanged();
    void sharingChanged();
    void statsChanged();
    void removingChanged();
    void removeErrorChanged();
    /// The friend is removed: the page closes.
    void removed();

private:
    void updateLocation();
    void updateStats();
    void tick();
    void setRemoving(bool removing);
    void setRemoveError(const QString &error);

    Services m_s;
    QPointer<AppModel> m_app;
    UserDTO m_friend;
    bool m_showing = false;
    FriendLocationRows m_location;
    QString m_pose = QStringLiteral("idle");
    FriendStatsRows m_stats;
    bool m_removing = false;
    QString m_removeError;
    quint64 m_tick = 0; ///< the clock's token of the next tick; 0: none
};

} // namespace qvn
