// SPDX-License-Identifier: MIT
#include "socials/socialsscreen.h"

#include "core/appmodel.h"
#include "core/async.h"
#include "food/foodsessionmodel.h"
#include "food/grouplunchhistory.h"
#include "platform/clock/clock.h"
#include "platform/feedback/feedback.h"
#include "platform/share/linksharing.h"
#include "socials/addfriendmodel.h"
#include "socials/frienddetailmodel.h"
#include "socials/friendslistmodel.h"
#include "socials/friendsoncampusmodel.h"
#include "socials/groupdetailmodel.h"
#include "socials/groupeditormodel.h"
#include "socials/groupstatsmodel.h"
#include "socials/qrscancontroller.h"
#include "socials/socialsharing.h"
#include "socials/socialslistmodel.h"

#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

namespace qvn {

namespace {

// Builds the models behind the socials tab from one installed set of services and ties them
// together. Each screen copies the set when it is made; without an app and a clock it builds
// nothing and ready() stays false, which the entry points that need the models test first. Models
// that last as long as the screen are its children, while page models are made on request and left
// to the QML engine. The groups list is replaced whenever a lunch round returns to the groups
// phase, but the lunch history under it stays, so loaded lunches survive the change.
std::optional<SocialsScreen::Services> &installedServices()
{
    static std::optional<SocialsScreen::Services> services;
    return services;
}

QCoro::Task<void> refreshThen(AppModel *app, std::function<void()> done)
{
    co_await app->refreshSocial();
    done();
}

} // namespace

void SocialsScreen::install(const Services *services)
{
    installedServices() = services ? std::optional(*services) : std::nullopt;
}

const SocialsScreen::Services *SocialsScreen::installed()
{
    return installedServices() ? &*installedServices() : nullptr;
}

SocialsScreen::SocialsScreen(QObject *parent)
    : SocialsScreen(OpensPendingGroup::yes, parent)
{
}

SocialsScreen::SocialsScreen(OpensPendingGroup opensPendingGroup, QObject *parent)
    : QObject(parent)
    , m_listOpensPendingGroup(opensPendingGroup == OpensPendingGroup::yes)
{
    // Returning here leaves m_addFriend null, which is what ready() tests, and m_s at its
    // defaults, so code that checks a single service pointer also does nothing.
    if (!installedServices() || !installedServices()->app || !installedServices()->clock)
        return;
    m_s = *installedServices();

    AddFriendModel::Services page;
    page.app = m_s.app;
    page.clock = m_s.clock;
    page.feedback = m_s.feedback;
    page.urls = m_s.urls;
    page.sharing = m_s.sharing;
    page.campusEmailDomain = m_s.campusEmailDomain;
    m_addFriend = new AddFriendModel(page, this);

    QrScanController::Services scan;
    scan.access = m_s.cameraAccess;
    scan.frames = m_s.cameraFrames;
    scan.feedback = m_s.feedback;
    scan.urls = m_s.urls;
    m_scanner = new QrScanController(scan, this);

    // The page decides when the scanner covers it; the scanner hands the page its codes.
    connect(m_addFriend, &AddFriendModel::showScannerChanged, this,
        [this] { m_scanner->setShowing(m_addFriend->showScanner()); });
    connect(m_scanner, &QrScanController::codeScanned, m_addFriend, &AddFriendModel::handleScannedCode);

    // Made before the friends list, which is handed this pointer.
    m_sharing = new SocialSharing(m_s.vismo, m_s.settings, this);
    FriendsListModel::Services list;
    list.app = m_s.app;
    list.clock = m_s.clock;
    list.positions = m_s.positions;
    list.sharing = m_sharing;
    list.campusBox = m_s.campusBox;
    m_friendsList = new FriendsListModel(list, this);
    connect(m_friendsList, &FriendsListModel::rowsChanged, this, &SocialsScreen::updateFriends);

    FriendsOnCampusModel::Services card;
    card.app = m_s.app;
    card.clock = m_s.clock;
    card.positions = m_s.positions;
    card.campusBox = m_s.campusBox;
    m_onCampus = new FriendsOnCampusModel(card, this);
    // Called once by hand, because rows the list filled in while being built came before the
    // connection above.
    updateFriends();

    // Must exist before rebuildList, which hands it to the groups list; a list made without it
    // would neither prefetch nor show last lunches.
    m_history = new GroupLunchHistory(GroupLunchHistory::DaySource { m_s.clock, {}, {} }, this);
    rebuildList();
}

SocialsScreen::~SocialsScreen()
{
    // Runs in the destructor's body because the children these models borrow, such as the history,
    // are deleted only afterwards, by QObject's destructor. A model the engine has already
    // collected reads as null here, and deleting null does nothing.
    for (const QPointer<QObject> &model : std::as_const(m_handedOut))
        delete model.data();
}

FoodSessionModel *SocialsScreen::lunch() const
{
    return m_lunch;
}

void SocialsScreen::setLunch(FoodSessionModel *lunch)
{
    if (m_lunch == lunch)
        return;
    if (m_lunch)
        disconnect(m_lunch, nullptr, this, nullptr);
    m_lunch = lunch;
    // The flag belongs to the lunch model just replaced; the new one must itself leave the groups
    // phase before a return counts.
    m_lunchAway = false;
    if (m_lunch)
        connect(m_lunch, &FoodSessionModel::phaseChanged, this, &SocialsScreen::lunchPhaseChanged);
    emit lunchChanged();
}

void SocialsScreen::startSolo()
{
    // An empty group id stands for the solo round.
    if (m_lunch)
        m_lunch->startWith(QString());
}

void SocialsScreen::startGroup(const QString &groupId)
{
    // An empty id is refused because startWith would take it for a solo round.
    if (m_lunch && !groupId.isEmpty())
        m_lunch->startWith(groupId);
}

void SocialsScreen::end()
{
    if (m_lunch)
        m_lunch->stopLive();
}

void SocialsScreen::lunchPhaseChanged()
{
    // A lunch can be set on a screen that is not ready, where the history and app used below are
    // null.
    if (!m_lunch || !ready())
        return;
    // Going from groups to the deck, the result and back to groups sets the flag twice but
    // rebuilds once, on the return.
    if (m_lunch->phase() != FoodSessionModel::Phase::groups) {
        m_lunchAway = true;
        return;
    }
    if (!m_lunchAway)
        return;
    m_lunchAway = false;
    // Rebuilt before the reload, so the new list is already connected to the history when the
    // lunches arrive.
    rebuildList();
    // The history never expires on its own: the round's group reloads to the depth it had so
    // its card and page show the lunch just decided.
    if (const std::optional<GroupDTO> &group = m_lunch->group(); group && !group->id.isEmpty()) {
        // A group with no recorded depth, or a depth of 0, loads at 1; one that had reached 3
        // loads at 3 again, so its page does not shrink.
        const int depth = std::max(1, m_history->depth().value(group->id, 1));
        detach(m_history->load(group->id, depth, true, m_s.app->api()), "reloading a group's lunches");
    }
}

void SocialsScreen::rebuildList()
{
    SocialsListModel::Services list;
    list.app = m_s.app;
    list.history = m_history;
    list.clock = m_s.clock;
    list.positions = m_s.positions;
    list.campusBox = m_s.campusBox;
    list.opensPendingGroup = m_listOpensPendingGroup;
    // The old list is deleted only after listChanged, so bindings have moved to the new one and
    // none reads a destroyed object. On the first call it is null.
    SocialsListModel *old = m_list;
    m_list = new SocialsListModel(list, this);
    emit listChanged();
    delete old;
}

void SocialsScreen::setShowAddFriend(bool shown)
{
    if (m_showAddFriend == shown)
        return;
    m_showAddFriend = shown;
    // The page is told before the signal goes out, so whatever reacts to the signal finds it
    // already in its new state.
    if (m_addFriend)
        m_addFriend->setShowing(shown);
    emit showAddFriendChanged();
}

void SocialsScreen::presentAddFriend()
{
    if (!ready())
        return;
    if (m_s.feedback)
        m_s.feedback->impact(ImpactStyle::Light);
    setShowAddFriend(true);
}

void SocialsScreen::refresh()
{
    // A second pull while one is running is dropped, so refreshing covers exactly one load.
    if (!ready() || m_refreshing)
        return;
    setRefreshing(true);
    // The reload may outlast the screen; the guard turns null then and the callback does nothing.
    QPointer<SocialsScreen> self(this);
    detach(refreshThen(m_s.app,
               [self] {
                   if (self)
                       self->setRefreshing(false);
               }),
        "refreshing the socials list");
}

void SocialsScreen::shareLink(const QString &link)
{
    const QUrl url(link);
    // No ready() test is needed: on a screen that is not ready the sharing pointer is null.
    if (m_s.sharing && url.isValid() && !link.isEmpty())
        m_s.sharing->shareLink(url, {}, {});
}

FriendDetailModel *SocialsScreen::friendDetail(const QString &friendId)
{
    if (!ready())
        return nullptr;
    FriendDetailModel::Services page;
    page.app = m_s.app;
    page.clock = m_s.clock;
    page.positions = m_s.positions;
    page.presence = m_s.presence;
    page.sharing = m_sharing;
    page.campusBox = m_s.campusBox;
    auto *model = new FriendDetailModel(page);
    model->setFriendId(friendId);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

void SocialsScreen::updateFriends()
{
    // The section previews the list's first rows, so both always agree.
    constexpr int kPreviewRows = 3;
    const QVariantList preview = m_friendsList->rows().mid(0, kPreviewRows);
    // Compared along with the preview, because a fourth friend can leave the first three rows as
    // they were while the count goes from 3 to 4.
    const int count = m_friendsList->count();
    if (preview == m_friendPreview && count == m_friendCount)
        return;
    m_friendPreview = preview;
    m_friendCount = count;
    emit friendsChanged();
}

void SocialsScreen::setRefreshing(bool refreshing)
{
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    emit refreshingChanged();
}

// ---- a group's page and its editor ----

GroupDetailModel *SocialsScreen::groupDetail(const QString &groupId)
{
    if (!ready())
        return nullptr;
    GroupDetailModel::Services page;
    page.app = m_s.app;
    page.history = m_history;
    page.clock = m_s.clock;
    page.positions = m_s.positions;
    page.currentLocation = m_s.currentLocation;
    page.campusBox = m_s.campusBox;
    auto *model = new GroupDetailModel(page);
    model->setGroupId(groupId);
    handOut(model);
    return model;
}

GroupStatsModel *SocialsScreen::groupStats(const QString &groupId)
{
    if (!ready())
        return nullptr;
    auto *model = new GroupStatsModel(GroupStatsModel::Services { m_s.app, m_history, m_s.presence });
    model->setGroupId(groupId);
    handOut(model);
    return model;
}

GroupEditorModel *SocialsScreen::groupEditor(const QString &target)
{
    if (!ready())
        return nullptr;
    auto *model = new GroupEditorModel(GroupEditorModel::Services { m_s.app, m_s.feedback, m_sharing });
    model->openTarget(target);
    // A friend added from the sheet the editor opens shows ticked in it.
    connect(m_addFriend, &AddFriendModel::userAdded, model, [this, model](const QString &userId) {
        for (const UserDTO &user : m_addFriend->resultUsers())
            if (user.id == userId)
                model->friendAdded(user);
    });
    handOut(model);
    return model;
}

QObject *SocialsScreen::handOut(QObject *model)
{
    // Drops entries whose model is gone, so the list does not grow with every page opened.
    m_handedOut.removeIf([](const QPointer<QObject> &p) { return p.isNull(); });
    m_handedOut.append(model);
    // The engine may collect the model once no page refers to it; the destructor deletes those
    // still alive.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

void SocialsScreen::startGroupLunch(FoodSessionModel *lunch, const QString &groupId)
{
    // Tested before the feedback, so a tap that can start nothing is not felt either. The lunch
    // comes from the caller and need not be m_lunch.
    if (!ready() || !lunch || groupId.isEmpty())
        return;
    if (m_s.feedback)
        m_s.feedback->impact(ImpactStyle::Medium);
    lunch->startWith(groupId);
}

void SocialsScreen::lightTap()
{
    if (m_s.feedback)
        m_s.feedback->impact(ImpactStyle::Light);
}

} // namespace qvn

#include "moc_socialsscreen.cpp"
