// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/campusbox.h"
#include "venue/location/mylocation.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace qvn {

class AddFriendModel;
class AppModel;
class AppSettings;
class CameraAccess;
class CameraFrames;
class Clock;
class Feedback;
class FriendDetailModel;
class FriendLocationSource;
class FriendsListModel;
class FoodSessionModel;
class FriendsOnCampusModel;
class GroupDetailModel;
class GroupEditorModel;
class GroupLunchHistory;
class GroupStatsModel;
class SocialsListModel;
class LinkSharing;
class PresenceLog;
class QrScanController;
class SocialSharing;
class UrlOpener;
class VismoService;

/// The socials tab's controller, made by `SocialsView` with no arguments: the list's pull to
/// refresh, the add-a-friend sheet (its page model lives as long as the screen and starts afresh
/// on every showing) and the scanner it covers itself with, whose codes go to the page.
///
/// What it works with comes from `install` (the program, qvn-shot or a screen test calls it
/// before any QML loads); without installed services the screen is not `ready` and does
/// nothing. Time: the installed clock only. Main thread only. Every property notifies only on
/// a real change.
class SocialsScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready CONSTANT)
    Q_PROPERTY(bool showAddFriend READ showAddFriend WRITE setShowAddFriend NOTIFY showAddFriendChanged)
    Q_PROPERTY(qvn::AddFriendModel *addFriend READ addFriend CONSTANT)
    Q_PROPERTY(qvn::QrScanController *scanner READ scanner CONSTANT)
    /// The app's own share sheet where the system has none (a `DesktopLinkSharing`), or null.
    Q_PROPERTY(QObject *shareSheet READ shareSheet CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    /// Who sees the user's position: the share switches of the friends' rows and pages.
    Q_PROPERTY(qvn::SocialSharing *sharing READ sharing CONSTANT)
    // The meta-object needs the whole types of the properties and invokables it names.
    Q_MOC_INCLUDE("socials/socialsharing.h")
    Q_MOC_INCLUDE("socials/frienddetailmodel.h")
    Q_MOC_INCLUDE("socials/friendslistmodel.h")
    Q_MOC_INCLUDE("socials/friendsoncampusmodel.h")
    Q_MOC_INCLUDE("socials/groupdetailmodel.h")
    Q_MOC_INCLUDE("socials/groupstatsmodel.h")
    Q_MOC_INCLUDE("socials/groupeditormodel.h")
    Q_MOC_INCLUDE("food/foodsessionmodel.h")
    /// The friends section's first three rows: the first rows of `friendsList`.
    Q_PROPERTY(QVariantList friendPreview READ friendPreview NOTIFY friendsChanged)
    /// How many friends there are (one per id).
    Q_PROPERTY(int friendCount READ friendCount NOTIFY friendsChanged)
    /// All friends with their share switches and the removal: the friends list's model.
    Q_PROPERTY(qvn::FriendsListModel *friendsList READ friendsList CONSTANT)
    /// The friends-on-campus card.
    Q_PROPERTY(qvn::FriendsOnCampusModel *onCampus READ onCampus CONSTANT)

public:
    /// What the screen works with; none of it owned, all of it outliving every screen made
    /// while it is installed. `app` and `clock` are required.
    struct Services
    {
        AppModel *app = nullptr;
        Feedback *feedback = nullptr;
        Clock *clock = nullptr;
        std::optional<CampusBox> campusBox; ///< where "On campus" ends; none: no "Away from campus"
        CameraAccess *cameraAccess = nullptr; ///< none: the camera may always be used
        CameraFrames *cameraFrames = nullptr; ///< none: no camera
        UrlOpener *urls = nullptr; ///< the mail app and the settings page
        LinkSharing *sharing = nullptr; ///< the share sheet
        QObject *shareSheet = nullptr; ///< the app's own share sheet, when `sharing` is one
        QString campusEmailDomain; ///< lower case, without "@"
        VismoService *vismo = nullptr; ///< none: sharing reads off (the stored choices shown)
        AppSettings *settings = nullptr; ///< where the stored choices are read without `vismo`
        FriendLocationSource *positions = nullptr; ///< friends' shared positions; none: nobody's
        PresenceLog *presence = nullptr; ///< the week's figures; none: no figures
        /// The own position at the moment it is asked (a group page's lunch and presence).
        std::function<std::optional<MyLocation>()> currentLocation;
        QString sportsClubName; ///< the campus's sports association, a group-picture keyword
    };

    /// The services every later screen uses (copied); null removes them. A screen keeps what it
    /// found when it was made.
    static void install(const Services *services);
    /// What is installed now, or null.
    [[nodiscard]] static const Services *installed();

    /// Whether the screen's groups list opens the group another tab asks for
    /// (`AppModel::pendingGroupId`): only the tab's own screen may, or a screen nobody sees
    /// would take the pick and the tab would never show it.
    enum class OpensPendingGroup { yes, no };

    explicit SocialsScreen(QObject *parent = nullptr);
    explicit SocialsScreen(OpensPendingGroup opensPendingGroup, QObject *parent = nullptr);
    ~SocialsScreen() override;

    [[nodiscard]] bool ready() const { return m_addFriend != nullptr; }
    [[nodiscard]] bool showAddFriend() const { return m_showAddFriend; }
    void setShowAddFriend(bool shown);
    [[nodiscard]] AddFriendModel *addFriend() const { return m_addFriend; }
    [[nodiscard]] QrScanController *scanner() const { return m_scanner; }
    [[nodiscard]] QObject *shareSheet() const { return m_s.shareSheet; }
    [[nodiscard]] bool refreshing() const { return m_refreshing; }
    [[nodiscard]] SocialSharing *sharing() const { return m_sharing; }
    [[nodiscard]] QVariantList friendPreview() const { return m_friendPreview; }
    [[nodiscard]] int friendCount() const { return m_friendCount; }
    [[nodiscard]] FriendsListModel *friendsList() const { return m_friendsList; }
    [[nodiscard]] FriendsOnCampusModel *onCampus() const { return m_onCampus; }

    /// "Add friend": a light tap, then the sheet opens.
    Q_INVOKABLE void presentAddFriend();
    /// A pull on the list: reloads friends and groups; `refreshing` until that returns.
    Q_INVOKABLE void refresh();
    /// Offers `link` on its own (no subject or message) in the share sheet.
    Q_INVOKABLE void shareLink(const QString &link);
    /// A new page model for the friend of `friendId`, owned by the caller (QML: collected with
    /// the page that holds it); null when the screen is not ready.
    Q_INVOKABLE qvn::FriendDetailModel *friendDetail(const QString &friendId);

    // ---- a group's page and its editor ----
    /// A new model of the group page's blocks for `groupId`, owned by the caller (QML: collected
    /// with the page); null when the screen is not ready.
    Q_INVOKABLE qvn::GroupDetailModel *groupDetail(const QString &groupId);
    /// A new model of the group page's statistics for `groupId`, owned like `groupDetail`'s.
    Q_INVOKABLE qvn::GroupStatsModel *groupStats(const QString &groupId);
    /// A new group editor for one opening of the sheet: "new" or a group's id. Friends added
    /// from the add-a-friend sheet meanwhile show ticked in it. Owned like `groupDetail`'s.
    Q_INVOKABLE qvn::GroupEditorModel *groupEditor(const QString &target);
    /// "Start swiping" on a group's page: a medium tap, then `lunch` starts the group's round
    /// (a second tap while one starts is ignored there).
    Q_INVOKABLE void startGroupLunch(qvn::FoodSessionModel *lunch, const QString &groupId);
    /// A light tap: the page's pencil opening the editor.
    Q_INVOKABLE void lightTap();

    // ---- the groups list and the tab's lunch ----
    // The tab's past lunches (days on the installed clock) live as long as the screen; the
    // list's state (`SocialsListModel`) is made afresh each time the list is built: at the
    // first showing and each time a lunch round comes back to the list, when that round's
    // group's history is also reloaded (forced, to the depth it had) so its card and page show
    // the lunch just decided.
    Q_PROPERTY(qvn::SocialsListModel *list READ list NOTIFY listChanged)
    /// The tab root's one lunch model (borrowed; the root sets it and outlives the screen).
    Q_PROPERTY(qvn::FoodSessionModel *lunch READ lunch WRITE setLunch NOTIFY lunchChanged)
    Q_PROPERTY(QString sportsClubName READ sportsClubName CONSTANT)
    Q_MOC_INCLUDE("socials/socialslistmodel.h")
    Q_MOC_INCLUDE("food/foodsessionmodel.h")

public:
    [[nodiscard]] SocialsListModel *list() const { return m_list; }
    [[nodiscard]] FoodSessionModel *lunch() const;
    void setLunch(FoodSessionModel *lunch);
    [[nodiscard]] GroupLunchHistory *history() const { return m_history; }
    [[nodiscard]] QString sportsClubName() const { return m_s.sportsClubName; }
    /// "Just me": a solo round (a second tap while one starts is ignored by the lunch model).
    Q_INVOKABLE void startSolo();
    /// A round of the group of `groupId`.
    Q_INVOKABLE void startGroup(const QString &groupId);
    /// The tab root goes: the lunch's live updates stop.
    Q_INVOKABLE void end();

signals:
    void listChanged();
    void lunchChanged();
    void showAddFriendChanged();
    void refreshingChanged();
    void friendsChanged();

private:
    void rebuildList();
    void lunchPhaseChanged();
    GroupLunchHistory *m_history = nullptr; ///< the tab's past lunches: the cards' and the pages'
    SocialsListModel *m_list = nullptr;
    bool m_listOpensPendingGroup = true;
    QPointer<FoodSessionModel> m_lunch;
    bool m_lunchAway = false; ///< the lunch showed the deck or the result since the list was built

    void setRefreshing(bool refreshing);
    void updateFriends();

    Services m_s;
    AddFriendModel *m_addFriend = nullptr;
    QrScanController *m_scanner = nullptr;
    SocialSharing *m_sharing = nullptr;
    FriendsListModel *m_friendsList = nullptr;
    FriendsOnCampusModel *m_onCampus = nullptr;
    QVariantList m_friendPreview;
    int m_friendCount = 0;
    bool m_showAddFriend = false;
    bool m_refreshing = false;

    /// The page models handed out: they borrow the history and the sharing, so they end with
    /// the screen even while a page still holds them.
    QObject *handOut(QObject *model);
    QList<QPointer<QObject>> m_handedOut;
};

} // namespace qvn
