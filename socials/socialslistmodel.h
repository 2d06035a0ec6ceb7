// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/campusbox.h"
#include "core/types/profilerecords.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

class AppModel;
class Clock;
class FriendLocationSource;
class GroupLunchHistory;

/// One showing of the socials list: made when the list is built (the tab's first showing, and
/// each time a lunch round returns to the list) and destroyed with it, so its four state fields
/// start afresh every time: no group open, no editor, no solo ids, no add-friend sheet.
///
/// - `visibleGroups`: the app's groups in the server's order without the solo groups (`soloIds`
///   and the user's own "Just me"), one per id (`visibleGroups` of the group card rules).
/// - At construction the solo ids load (`APIClient::groups`); success or failure, the pending
///   group is then looked up (`openPendingGroup`), and again at every change of the app's
///   pending group id and, once the solo ids have loaded, of the visible groups (a group picked
///   while the groups still load opens when they arrive). A pending group that is visible opens
///   (`openGroupId`) and the pending id is cleared; one that is not stays pending.
/// - The latest lunch of every visible group is prefetched into the tab's history, keyed by the
///   visible ids joined with "," (`prefetchKey`): at construction and at each change of the key.
/// - `cards`: one map per visible group (`groupCards` of the card rules: id, title, memberLine,
///   memberCount, onCampus or null, lastLunch or null, accessibility), worked out again when the
///   groups, friends, positions or the history change.
///
/// Threads: main thread. Ownership: the services are borrowed and outlive it; a solo-id load
/// still running when it goes is dropped. Properties notify only on a real change.
class SocialsListModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the socials screen")
    Q_PROPERTY(QStringList visibleGroupIds READ visibleGroupIds NOTIFY visibleGroupsChanged)
    Q_PROPERTY(QString prefetchKey READ prefetchKey NOTIFY visibleGroupsChanged)
    /// The group whose page is pushed; "" at the list's root.
    Q_PROPERTY(QString openGroupId READ openGroupId WRITE setOpenGroupId NOTIFY openGroupIdChanged)
    /// The group editor: "" closed, "new", or the id of the group edited.
    Q_PROPERTY(QString editorTarget READ editorTarget WRITE setEditorTarget NOTIFY editorTargetChanged)
    Q_PROPERTY(bool showAddFriend READ showAddFriend WRITE setShowAddFriend NOTIFY showAddFriendChanged)
    Q_PROPERTY(bool soloIdsLoaded READ soloIdsLoaded NOTIFY soloIdsLoadedChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)

public:
    struct Services
    {
        AppModel *app = nullptr; ///< required
        GroupLunchHistory *history = nullptr; ///< none: no prefetch and no last-lunch lines
        Clock *clock = nullptr; ///< "now" of the on-campus counts; none: no counts
        FriendLocationSource *positions = nullptr; ///< none: no on-campus counts
        std::optional<CampusBox> campusBox;
        /// False for a list nobody sees (a console report): it leaves the pending group alone.
        bool opensPendingGroup = true;
    };

    explicit SocialsListModel(const Services &services, QObject *parent = nullptr);
    ~SocialsListModel() override;

    [[nodiscard]] const QList<GroupDTO> &visibleGroups() const { return m_visible; }
    [[nodiscard]] QStringList visibleGroupIds() const;
    [[nodiscard]] QString prefetchKey() const { return visibleGroupIds().join(u','); }
    [[nodiscard]] const QSet<QString> &soloIds() const { return m_soloIds; }
    [[nodiscard]] bool soloIdsLoaded() const { return m_soloIdsLoaded; }
    [[nodiscard]] QString openGroupId() const { return m_openGroupId; }
    void setOpenGroupId(const QString &id);
    [[nodiscard]] QString editorTarget() const { return m_editorTarget; }
    void setEditorTarget(const QString &target);
    [[nodiscard]] bool showAddFriend() const { return m_showAddFriend; }
    void setShowAddFriend(bool shown);
    /// How many prefetch runs started (each a call of the history's prefetch).
    [[nodiscard]] int prefetchRuns() const { return m_prefetchRuns; }
    [[nodiscard]] QVariantList cards() const { return m_cards; }

    /// Opens the app's pending group when it is visible (clearing the pending id); else nothing.
    Q_INVOKABLE void openPendingGroup();

signals:
    void visibleGroupsChanged();
    void openGroupIdChanged();
    void editorTargetChanged();
    void showAddFriendChanged();
    void soloIdsLoadedChanged();
    void cardsChanged();

private:
    void loadSoloIds();
    void updateVisible();
    void prefetch();
    void updateCards();

    Services m_s;
    QPointer<AppModel> m_app;
    QList<GroupDTO> m_visible;
    QSet<QString> m_soloIds;
    bool m_soloIdsLoaded = false;
    QString m_openGroupId;
    QString m_editorTarget;
    bool m_showAddFriend = false;
    int m_prefetchRuns = 0;
    QVariantList m_cards;
};

} // namespace qvn
