// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/campusbox.h"
#include "core/types/lunchrecords.h"
#include "core/types/profilerecords.h"
#include "socials/rules/grouppresence.h"
#include "venue/location/mylocation.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace qvn {

class AppModel;
class Clock;
class FriendLocationSource;
class GroupLunchHistory;

/// The blocks of one group's page below its header: where the group agreed to eat today
/// (followed live), who of the group is around, and its past lunches with the crew's verdict.
///
/// While `showing`, two things run: the group's history is loaded to 20 lunches (unless it is
/// already), and today's lunch is followed: the first of the group's lunches dated with the
/// server's day (Europe/Zurich) at the clock's now. Following it loads its session with the own
/// position of that moment, then listens on the lunch's relay channel; each message asks for one
/// more load. Loads never overlap, and messages that arrive during a load ask for one load
/// after it, however many they are: the last load starts after the last message, so it sees
/// what the messages announced. A load that fails clears `today`; the next good one brings it
/// back. When today's lunch changes, or the page stops showing, the follow ends: its handler
/// is removed and an answer still on its way is dropped.
///
/// Threads: main thread. Ownership: the services are borrowed (`app`, `history` and `clock`
/// required) and outlive it. Properties notify only on a real change.
class GroupDetailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the socials screen")
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupChanged)
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(QString todayLunchId READ todayLunchIdText NOTIFY todayLunchIdChanged)
    /// "Where you're eating": only with a decided, named destination.
    Q_PROPERTY(bool hasDestination READ hasDestination NOTIFY todayChanged)
    Q_PROPERTY(QString destinationName READ destinationName NOTIFY todayChanged)
    /// The canteen's opening hours; empty: no pill.
    Q_PROPERTY(QString destinationHours READ destinationHours NOTIFY todayChanged)
    /// "Ann and You are already there"; empty: no line.
    Q_PROPERTY(QString namesNearText READ namesNearText NOTIFY presenceChanged)
    /// "Who's near lunch?": only for two distinct members or more.
    Q_PROPERTY(bool hasPresence READ hasPresence NOTIFY presenceChanged)
    Q_PROPERTY(int hereCount READ hereCount NOTIFY presenceChanged)
    /// "2 of 3 here" or "Nobody here right now".
    Q_PROPERTY(QString hereText READ hereText NOTIFY presenceChanged)
    /// Who is where, or the sentence for nobody sharing.
    Q_PROPERTY(QString presenceText READ presenceText NOTIFY presenceChanged)
    /// "This crew lands on …"; empty: none.
    Q_PROPERTY(QString verdict READ verdict NOTIFY pastLunchesChanged)
    /// At most five rows: objects with "canteenName", "dayLabel", "voters" (objects with "id",
    /// "name", "avatar", "photoUrl"), "voteText", "resultLabel" and "dividerAbove".
    Q_PROPERTY(QVariantList pastLunches READ pastLunches NOTIFY pastLunchesChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    /// The header of the group as the app knows it now (else as it was opened): its name,
    /// "3 members · You, Grace", the first six faces (objects with "id", "name", "avatar",
    /// "photoUrl") and the "+N" of the members beyond them (0: no disc).
    Q_PROPERTY(QString groupName READ groupName NOTIFY headerChanged)
    Q_PROPERTY(QString memberSummary READ memberSummary NOTIFY headerChanged)
    Q_PROPERTY(QVariantList stripMembers READ stripMembers NOTIFY headerChanged)
    Q_PROPERTY(int stripOverflow READ stripOverflow NOTIFY headerChanged)

public:
    struct Services
    {
        AppModel *app = nullptr;
        GroupLunchHistory *history = nullptr;
        Clock *clock = nullptr;
        FriendLocationSource *positions = nullptr; ///< none: nobody shares a position
        /// The own position (the program passes LocationService::current); none: unknown.
        std::function<std::optional<MyLocation>()> currentLocation;
        std::optional<CampusBox> campusBox;
    };

    /// Lunches asked of the history for the page.
    static constexpr int kHistoryDepth = 20;

    explicit GroupDetailModel(const Services &services, QObject *parent = nullptr);
    ~GroupDetailModel() override;

    [[nodiscard]] QString groupId() const { return m_group.id; }
    /// Takes the group of that id from the app's groups (only the id when it is not there).
    void setGroupId(const QString &id);
    /// The group as the page was opened with it.
    void setGroup(const GroupDTO &group);
    /// The app's group of this id, else the one the page was opened with.
    [[nodiscard]] GroupDTO currentGroup() const;

    [[nodiscard]] bool showing() const { return m_showing; }
    void setShowing(bool showing);

    [[nodiscard]] const std::optional<QString> &todayLunchId() const { return m_todayLunchId; }
    [[nodiscard]] QString todayLunchIdText() const { return m_todayLunchId.value_or(QString()); }
    [[nodiscard]] const std::optional<FoodSessionSnapshot> &today() const { return m_today; }
    [[nodiscard]] bool hasDestination() const;
    [[nodiscard]] QString destinationName() const;
    [[nodiscard]] QString destinationHours() const;
    [[nodiscard]] QString namesNearText() const { return m_namesNear; }
    [[nodiscard]] bool hasPresence() const { return m_presence.has_value(); }
    [[nodiscard]] int hereCount() const { return m_presence ? m_presence->here : 0; }
    [[nodiscard]] QString hereText() const;
    [[nodiscard]] QString presenceText() const;
    [[nodiscard]] QString verdict() const { return m_verdict; }
    [[nodiscard]] QVariantList pastLunches() const { return m_pastLunches; }
    [[nodiscard]] bool refreshing() const { return m_refreshing; }
    [[nodiscard]] QString groupName() const { return m_header.name; }
    [[nodiscard]] QString memberSummary() const { return m_header.summary; }
    [[nodiscard]] QVariantList stripMembers() const { return m_header.faces; }
    [[nodiscard]] int stripOverflow() const { return m_header.overflow; }

    /// Hands today's destination to the navigate tab.
    Q_INVOKABLE void guideMeThere();
    /// Pull to refresh: friends and groups, then the history forced to 20; `refreshing` until
    /// both have finished. Ignored while one runs.
    Q_INVOKABLE void refresh();
    /// Works out who is where again (the own position moved, time passed).
    Q_INVOKABLE void updatePresence();

signals:
    void groupChanged();
    void showingChanged();
    void todayLunchIdChanged();
    void todayChanged();
    void presenceChanged();
    void pastLunchesChanged();
    void refreshingChanged();
    void headerChanged();
    /// The relay confirmed the channel of today's lunch: messages on it reach the page now.
    void followListening();
    /// A load of today's lunch ended and its outcome is shown (a load whose follow ended
    /// emits nothing).
    void todayLoaded();

private:
    /// One follow of today's lunch; a new one for each lunch id and each showing.
    struct Follow
    {
        quint64 generation = 0;
        QString lunchId;
        QString channel;
        std::optional<QUuid> token; ///< set once the first load has finished
        bool loading = false;
        bool again = false; ///< a message came during the load
    };

    void onHistoryChanged();
    void updateTodayLunchId();
    void restartFollow();
    void stopFollow();
    void onMessage(quint64 generation);
    void load(quint64 generation);
    QCoro::Task<void> runLoad(quint64 generation);
    void applyLoad(quint64 generation, std::optional<FoodSessionSnapshot> snapshot);
    void listen(quint64 generation);
    void setToday(std::optional<FoodSessionSnapshot> today);
    void updatePastLunches();
    void setRefreshing(bool refreshing);
    [[nodiscard]] GroupPresence::Inputs presenceInputs() const;
    [[nodiscard]] std::optional<FoodDestinationDTO> destination() const;

    Services m_s;
    QPointer<AppModel> m_app;
    GroupDTO m_group;
    bool m_showing = false;
    std::optional<QString> m_todayLunchId;
    std::optional<FoodSessionSnapshot> m_today;
    Follow m_follow;
    quint64 m_generations = 0;
    std::optional<GroupPresence> m_presence;
    QString m_namesNear;
    QString m_verdict;
    struct Header
    {
        QString name;
        QString summary;
        QVariantList faces;
        int overflow = 0;
        friend bool operator==(const Header &, const Header &) = default;
    };
    Header m_header;
    void updateHeader();
    QVariantList m_pastLunches;
    bool m_refreshing = false;
};

} // namespace qvn
