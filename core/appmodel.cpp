// SPDX-License-Identifier: MIT
#include "core/appmodel.h"

#include "core/apiclient.h"
#include "core/apifailure.h"
#include "core/appsettings.h"
#include "core/async.h"
#include "core/failuretext.h"
#include "core/logging.h"
#include "core/notificationcenter.h"
#include "core/pendinginvite.h"
#include "core/realtime/realtimeclient.h"
#include "core/types/invitecode.h"
#include "core/types/jsoncodec.h"
#include "platform/clock/systemclock.h"
#include "platform/feedback/feedback.h"
#include "platform/keychain/keychainstore.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>
#include <utility>

namespace qvn {

// Keeps the signed-in user's state and carries a session from start to sign-out. Construction
// restores what settings hold without asking the server; startServices then checks the session,
// starts the services and loads friends and groups, and signOut takes this down again. Server
// calls are coroutines: after a wait they check that the model still exists before touching it,
// then write state through setters that emit the change signals. A profile request that fails for
// want of a server leads through sessionCheckFailed to a timed check, which runs refreshMe again
// until one succeeds or the token is gone.
AppModel::AppModel(APIClient &api, AppSettings &settings, RealtimeClient &realtime, Feedback &feedback,
    AppServices services, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_settings(settings)
    , m_realtime(realtime)
    , m_feedback(feedback)
    , m_services(std::move(services))
    , m_ownClock(m_services.clock ? nullptr : std::make_unique<SystemClock>())
    , m_clock(m_services.clock ? m_services.clock : m_ownClock.get())
{
    // Later code dereferences the service pointers without a null check, so the gaps are filled
    // before anything here can call a service.
    m_services.fillMissingWithNull(&m_settings);
    m_isOnboarded = m_api.token().has_value() && m_settings.onboarded();
    restoreCachedProfile();
    // Built after the onboarded flag and the cached profile are in place, because it receives the
    // model itself and watches its state.
    m_pendingInvite = std::make_unique<PendingInvite>(*this);
    connect(&NotificationCenter::instance(), &NotificationCenter::posted, this, &AppModel::onNotification);
}

AppModel::~AppModel()
{
    cancelSessionCheck(); // the clock may outlive us: nothing of ours may stay on it
}

void AppModel::restoreCachedProfile()
{
    // Runs in the constructor and writes m_me directly, so no meChanged is emitted for the
    // restored profile. With no cache, or one that fails to decode, m_me stays empty until
    // refreshMe stores an answer.
    const QByteArray cached = m_settings.meCache();
    if (cached.isEmpty())
        return;
    try {
        m_me = decodeJsonBytes<MeDTO>(cached);
    } catch (const std::exception &) {
        qCWarning(lcCore) << "ignoring an unreadable cached profile";
    }
}

void AppModel::onNotification(const QString &name)
{
    // Other names are ignored. An expired session signs out with false, which skips the logout
    // request for a session the server has already refused.
    if (name == QLatin1String(NotificationCenter::kSsoReauth))
        setNeedsSSOReauth(true);
    else if (name == QLatin1String(NotificationCenter::kSessionExpired))
        signOut(false);
    else if (name == QLatin1String(NotificationCenter::kCampusEntered))
        m_services.sharing->campusEntered();
}

// ---- setters: notify only on a real change ----

void AppModel::setOnboarded(bool onboarded)
{
    if (m_isOnboarded == onboarded)
        return;
    // The setters store first and emit second, so a directly connected slot already reads the new
    // value. This one changes memory only; the stored onboarded flag is not written here.
    m_isOnboarded = onboarded;
    Q_EMIT isOnboardedChanged();
}

void AppModel::setNeedsSSOReauth(bool needed)
{
    if (m_needsSSOReauth == needed)
        return;
    m_needsSSOReauth = needed;
    Q_EMIT needsSSOReauthChanged();
}

void AppModel::setSelectedTab(AppTab tab)
{
    if (m_selectedTab == tab)
        return;
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged();
}

void AppModel::setShowProfile(bool show)
{
    if (m_showProfile == show)
        return;
    m_showProfile = show;
    Q_EMIT showProfileChanged();
}

void AppModel::setGuidingTo(const std::optional<QString> &title)
{
    if (m_guidingTo == title)
        return;
    m_guidingTo = title;
    Q_EMIT guidingToChanged();
}

void AppModel::setPendingGroupId(const std::optional<QString> &groupId)
{
    if (m_pendingGroupId == groupId)
        return;
    m_pendingGroupId = groupId;
    Q_EMIT pendingGroupIdChanged();
}

void AppModel::setPendingDestination(const std::optional<Destination> &destination)
{
    if (m_pendingDestination == destination)
        return;
    m_pendingDestination = destination;
    Q_EMIT pendingDestinationChanged();
}

void AppModel::setPendingFocus(const std::optional<Destination> &destination)
{
    if (m_pendingFocus == destination)
        return;
    m_pendingFocus = destination;
    Q_EMIT pendingFocusChanged();
}

void AppModel::setPendingInviteCode(const std::optional<QString> &code)
{
    if (m_pendingInviteCode == code)
        return;
    m_pendingInviteCode = code;
    Q_EMIT pendingInviteCodeChanged();
}

void AppModel::setMeValue(const std::optional<MeDTO> &me)
{
    // Leaves the cache alone, unlike setMe. signOut uses this one to empty the profile and removes
    // the cached copy itself.
    if (m_me == me)
        return;
    m_me = me;
    Q_EMIT meChanged();
}

void AppModel::setFriends(const QList<UserDTO> &friends)
{
    if (m_friends == friends)
        return;
    m_friends = friends;
    Q_EMIT friendsChanged();
}

void AppModel::setGroups(const QList<GroupDTO> &groups)
{
    if (m_groups == groups)
        return;
    m_groups = groups;
    Q_EMIT groupsChanged();
}

void AppModel::setSocialError(const std::optional<QString> &error)
{
    if (m_socialError == error)
        return;
    m_socialError = error;
    Q_EMIT socialErrorChanged();
}

void AppModel::setLoadingSocial(bool loading)
{
    if (m_isLoadingSocial == loading)
        return;
    m_isLoadingSocial = loading;
    Q_EMIT isLoadingSocialChanged();
}

void AppModel::setOffline(bool offline)
{
    if (m_isOffline == offline)
        return;
    m_isOffline = offline;
    Q_EMIT offlineChanged();
}

QString AppModel::offlineNotice() const
{
    if (!m_isOffline)
        return {};
    return QStringLiteral("Offline: the server can't be reached. Showing saved data; trying again.");
}

// ---- lookups ----

void AppModel::setMe(const MeDTO &me)
{
    // The cache is rewritten even when the profile is equal and no signal goes out.
    setMeValue(me);
    m_settings.setMeCache(encodeJsonBytes(me, JsonKeyStyle::FieldNames));
}

UserDTO AppModel::userFromMe() const
{
    // Needs m_me to be set; callers test that first. Just these four fields are filled, the rest
    // of the record keeps its defaults.
    UserDTO user;
    user.id = m_me->id;
    user.username = m_me->username;
    user.displayName = m_me->displayName;
    user.avatar = m_me->avatar;
    return user;
}

std::optional<UserDTO> AppModel::user(const QString &id) const
{
    // The own profile comes first, so a copy of the user inside a group cannot hide newer data
    // from m_me.
    if (m_me && m_me->id == id)
        return userFromMe();
    for (const UserDTO &friendUser : m_friends) {
        if (friendUser.id == id)
            return friendUser;
    }
    for (const GroupDTO &group : m_groups) {
        for (const UserDTO &member : group.members) {
            if (member.id == id)
                return member;
        }
    }
    return std::nullopt;
}

QList<UserDTO> AppModel::members(const GroupDTO &group) const
{
    QList<UserDTO> result;
    // The result can be shorter than the id list, so positions in the two do not correspond. With
    // ids a, b, c, where a is the signed-in user, b a friend and c unknown, it holds a and b.
    for (const QString &id : group.effectiveMemberIds()) {
        if (m_me && m_me->id == id) {
            result.append(userFromMe());
            continue;
        }
        const auto friendIt = std::find_if(
            m_friends.cbegin(), m_friends.cend(), [&](const UserDTO &u) { return u.id == id; });
        if (friendIt != m_friends.cend()) {
            result.append(*friendIt);
            continue;
        }
        // The group's own records are the fallback for members who are not friends.
        const auto memberIt = std::find_if(
            group.members.cbegin(), group.members.cend(), [&](const UserDTO &u) { return u.id == id; });
        if (memberIt != group.members.cend())
            result.append(*memberIt);
    }
    return result;
}

void AppModel::navigate(const Destination &destination)
{
    // The target is stored before the tab changes, so whoever reacts to the tab signal can already
    // read it. A target equal to the one still stored emits no pendingDestinationChanged.
    setPendingDestination(destination);
    setShowProfile(false);
    setSelectedTab(AppTab::navigate);
}

void AppModel::focus(const Destination &destination)
{
    setPendingFocus(destination);
    setShowProfile(false);
    setSelectedTab(AppTab::navigate);
}

// ---- server calls ----

QCoro::Task<void> AppModel::refreshMe()
{
    // The model can be destroyed while the request is out. The guard lives in the coroutine frame,
    // so it can be tested after the wait without touching a member.
    QPointer<AppModel> self(this);
    std::optional<MeDTO> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_api.me();
    } catch (...) {
        // The exception is kept rather than handled here, so that success and failure both pass
        // the check for a living model first.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        sessionCheckFailed(failure);
        co_return;
    }
    // Any answer ends the offline state completely: the waiting check is dropped, and the next
    // outage starts again from the first wait.
    cancelSessionCheck();
    m_sessionBackoff.reset();
    setOffline(false);
    if (m_settings.routeVerticalUnsent()) {
        // The account holds an older choice than this phone: the phone's wins and is sent.
        answer->routeVertical = m_settings.routeVerticalText();
        setMe(*answer);
        // Not awaited, so refreshMe ends without waiting for the save. The early return also skips
        // the adoption below.
        detach(saveRouteVertical(m_settings.routeVertical()), "unsent stairs-or-lift choice");
        co_return;
    }
    setMe(*answer);
    const auto vertical = routeVerticalFromText(answer->routeVertical.value_or(QString()));
    // A missing or unrecognised choice in the answer leaves the local setting as it is.
    if (vertical && *vertical != m_settings.routeVertical())
        m_settings.setRouteVertical(*vertical);
}

void AppModel::sessionCheckFailed(const std::exception_ptr &failure)
{
    // Rethrowing sorts the failure by type. The first matching handler wins, so the general ones
    // must stay last. Handlers that return leave the offline flag unchanged; the others fall
    // through to the end, where the app goes offline.
    try {
        std::rethrow_exception(failure);
    } catch (const PortalLoginRequired &) {
        // The portal wants a new sign-in: the re-authentication sheet asks for it (the client
        // has posted "qvn.ssoReauth" already while a token is held).
        if (m_api.token())
            setNeedsSSOReauth(true);
        return;
    } catch (const QVNAPIError &error) {
        // A refused session has signed out already ("qvn.sessionExpired").
        if (error.isHttp(401))
            return;
        qCInfo(lcCore) << "the session could not be checked:" << error.userText();
    } catch (const TransportError &error) {
        // A cancelled request says nothing about the server, so it neither marks the app offline
        // nor plans another check.
        if (error.isCancellation())
            return;
        qCInfo(lcCore) << "the session could not be checked:" << error.detail();
    } catch (const std::exception &error) {
        qCInfo(lcCore) << "the session could not be checked:" << userText(error);
    } catch (...) {
        qCInfo(lcCore) << "the session could not be checked";
    }
    // The user may have signed out while the request was out; without a token there is no session
    // left to check.
    if (!m_api.token())
        return;
    setOffline(true);
    scheduleSessionCheck();
}

void AppModel::scheduleSessionCheck()
{
    // At most one check is planned at a time; a second call replaces the first.
    cancelSessionCheck();
    // The back-off counts in milliseconds and the clock in seconds: a delay of 5000 becomes 5.0.
    // The random number supplies the jitter.
    const double seconds
        = m_sessionBackoff.nextDelayMs(QRandomGenerator::global()->generateDouble()) / 1000.0;
    m_sessionCheck = m_clock->callAfter(seconds, [this] {
        // The timer has fired, so its token is spent. Clearing it first keeps cancelSessionCheck,
        // which refreshMe calls on success, from cancelling it again.
        m_sessionCheck = 0;
        detach(checkSessionAgain(), "checking the session again");
    });
}

void AppModel::cancelSessionCheck()
{
    if (m_sessionCheck != 0)
        m_clock->cancel(std::exchange(m_sessionCheck, 0));
}

void AppModel::retrySession()
{
    if (!m_isOffline)
        return;
    // Without this the planned check would still run beside the one started here.
    cancelSessionCheck();
    m_sessionBackoff.reset();
    detach(checkSessionAgain(), "checking the session again");
}

QCoro::Task<void> AppModel::checkSessionAgain()
{
    QPointer<AppModel> self(this);
    co_await refreshMe();
    // refreshMe reports no result, so the outcome is read from the model: still offline means the
    // check failed, no token means the session ended.
    if (!self || m_isOffline || !m_api.token())
        co_return;
    // The server is back: what the start-up could not load comes now.
    m_services.presence->setOwner(m_me ? std::optional<QString>(m_me->id) : std::nullopt);
    co_await refreshSocial();
}

QCoro::Task<void> AppModel::refreshSocial()
{
    QPointer<AppModel> self(this);
    setLoadingSocial(true);
    // Both requests go out before either is awaited, so they run at the same time.
    auto friendsTask = m_api.friends();
    auto groupsTask = m_api.groupList();
    std::optional<QList<UserDTO>> friends;
    std::optional<QList<GroupDTO>> groups;
    std::exception_ptr failure;
    try {
        friends = co_await std::move(friendsTask);
    } catch (...) {
        // A failure here does not skip the wait for the groups, so both requests have finished
        // before the outcome is judged.
        failure = std::current_exception();
    }
    try {
        groups = co_await std::move(groupsTask);
    } catch (...) {
        // The first real failure wins, and a cancellation gives way to a later failure. If friends
        // were cancelled and groups failed with a server error, the server error is the one shown.
        if (!failure || isCancellationError(failure))
            failure = std::current_exception();
    }
    if (!self)
        co_return;
    // No failure means both optionals hold a value, so they can be dereferenced. A cancellation
    // changes neither the lists nor the error text.
    if (!failure) {
        setFriends(*friends);
        setGroups(*groups);
        setSocialError(std::nullopt);
    } else if (!isCancellationError(failure)) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            setSocialError(
                failureText(error, tr("Couldn't load your friends and groups. Try again in a moment.")));
        }
    }
    setLoadingSocial(false);
}

QCoro::Task<std::optional<QString>> AppModel::acceptInvite(QString code)
{
    if (!m_isOnboarded) {
        // The empty answer here means "no failure", not "accepted": no request has been sent.
        setPendingInviteCode(code);
        co_return std::nullopt;
    }
    QPointer<AppModel> self(this);
    std::optional<QString> failure;
    try {
        co_await m_api.acceptInvite(code);
    } catch (const std::exception &error) {
        failure = tr("Couldn't accept invite: %1").arg(failureText(error, tr("Try again in a moment.")));
    }
    // The failure text lives in the coroutine frame, so the caller still gets it when the model is
    // gone.
    if (!self)
        co_return failure;
    if (failure) {
        setSocialError(*failure);
        co_return failure;
    }
    m_feedback.notify(NotificationType::Success);
    // No member is touched after this wait, so no further check for a living model is needed.
    co_await refreshSocial();
    co_return std::nullopt;
}

void AppModel::handleDeepLink(const QUrl &url)
{
    // Only the app's own links and the configured invite address carry invites: a link from
    // anywhere else could otherwise make friends on the user's behalf.
    const std::optional<QString> code = inviteCodeFromLink(url, m_api.config().inviteLinkSources());
    if (!code) {
        // Logs just the scheme and host, which leaves the link's path and query out of the log.
        qCDebug(lcCore) << "ignoring a link that is no invite:" << url.scheme() << url.host();
        return;
    }
    m_pendingInvite->offer(*code);
}

QCoro::Task<void> AppModel::saveRouteVertical(RouteVertical vertical)
{
    // Marked before the request goes out, so a choice stays unsent if the program ends before the
    // answer.
    m_settings.setRouteVerticalUnsent(true);
    // A single slot, overwritten by newer choices. If A is being sent when B and then C are
    // chosen, the running loop sends A and then C; B is never sent.
    m_routeVerticalToSave = vertical;
    if (m_savingRouteVertical)
        co_return; // the save on its way sends this choice after its own answer
    m_savingRouteVertical = true;
    QPointer<AppModel> self(this);
    bool saved = false;
    while (m_routeVerticalToSave) {
        MePatch patch;
        // The slot is emptied before the wait, so a value found in it afterwards is a choice made
        // in the meantime.
        patch.routeVertical = routeVerticalText(*std::exchange(m_routeVerticalToSave, std::nullopt));
        // Only the last request decides. If A is saved and C then fails, this is false at the end
        // and the choice stays unsent.
        saved = false;
        try {
            co_await m_api.updateMe(patch);
            saved = true;
        } catch (const std::exception &) {
            // Nothing to tell the user: the choice is stored here and stays unsent.
        }
        if (!self)
            co_return;
    }
    m_savingRouteVertical = false;
    if (saved)
        m_settings.setRouteVerticalUnsent(false);
}

QCoro::Task<void> AppModel::startServices()
{
    QPointer<AppModel> self(this);
    // Completed before the profile request; a failure here does not stop the start.
    if (m_settings.ssoActive()) {
        try {
            co_await m_services.portal->refreshDirectRouteReachability(m_api);
        } catch (const std::exception &) {
        }
        if (!self)
            co_return;
    }
    co_await refreshMe();
    // Being offline does not end the start: the token is still held, so the services run with the
    // cached profile.
    if (!self || !m_api.token())
        co_return; // the server refused the session, which signed out
    m_services.presence->setOwner(m_me ? std::optional<QString>(m_me->id) : std::nullopt);
    const bool firstSinceSignIn = !m_sessionServicesStarted;
    if (firstSinceSignIn) {
        // Set before the next wait, so a second call that arrives while this one is suspended does
        // not start the services twice.
        m_sessionServicesStarted = true;
        m_services.location->startUpdates();
        // Unlike the flag above, this one survives sign-out, so a later sign-in in the same
        // process does not resume the uploads again.
        if (!m_motionUploadsStarted) {
            m_motionUploadsStarted = true;
            m_services.motionUploads->resumePendingUploads();
        }
        m_realtime.connect();
        m_services.presence->start(*this);
        m_services.sharing->start(*this);
    }
    if (firstSinceSignIn) {
        co_await sendStoredPushToken();
        if (!self)
            co_return;
    }
    co_await refreshSocial();
}

QCoro::Task<void> AppModel::sendStoredPushToken()
{
    // The platform hands the token over whether or not anyone is signed in, and a token that
    // came before the sign-in failed to upload: each sign-in sends the stored one once.
    MePatch patch;
    patch.apnsToken = m_settings.apnsToken();
    if (patch.apnsToken->isEmpty())
        co_return;
    try {
        co_await m_api.updateMe(std::move(patch));
    } catch (const std::exception &) {
        // Nothing reads the answer; the next sign-in sends the token again.
    }
}

void AppModel::signOut(bool full)
{
    if (full) {
        // Sent without waiting: the local sign-out must not depend on the server.
        [](APIClient &api) -> QCoro::Task<void> {
            // The client is passed as a parameter, not captured: captures belong to the temporary
            // lambda, which is gone before the answer comes. The call is made before the token is
            // cleared below.
            try {
                co_await api.logout();
            } catch (const std::exception &) {
            }
        }(m_api);
    }
    m_api.setToken(std::nullopt);
    if (const auto removed = keychainDelete(QString::fromLatin1(APIClient::kTokenAccount)); !removed)
        qCWarning(lcCore) << "the session token could not be removed from the keychain:" << removed.error();
    m_services.portal->clearCookies(m_api.config().baseURL.host(), full);
    m_settings.remove(QLatin1String(AppSettings::kSsoActive));
    m_settings.remove(QLatin1String(AppSettings::kSsoDirectBaseURL));
    m_services.portal->resetDirectRouteReachability();
    setNeedsSSOReauth(false);
    // A check still waiting on the clock would otherwise run for the session that has just ended.
    cancelSessionCheck();
    m_sessionBackoff.reset();
    setOffline(false);
    m_settings.remove(QLatin1String(AppSettings::kOnboarded));
    m_settings.remove(QLatin1String(AppSettings::kMeCache));
    m_settings.setRouteVerticalUnsent(false); // the next account starts from its own choice
    // Empties the slot of a save still on its way, so its loop ends without sending a choice left
    // from this account.
    m_routeVerticalToSave.reset();
    m_sessionServicesStarted = false;
    m_services.photos->reset();
    m_services.sharing->stop();
    m_services.presence->cancelSampling();
    // Sampling is stopped first and the owner cleared afterwards, so the save runs with no
    // sampling under way and the owner still set.
    m_services.presence->save();
    m_services.presence->setOwner(std::nullopt);
    m_realtime.disconnect();
    m_services.location->stopUpdates();
    setMeValue(std::nullopt);
    setFriends({});
    setGroups({});
    // Comes last, so slots on isOnboardedChanged find the profile, friends and groups already
    // empty and the services stopped.
    setOnboarded(false);
}

} // namespace qvn

#include "moc_appmodel.cpp"
