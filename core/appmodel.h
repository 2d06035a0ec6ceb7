// SPDX-License-Identifier: MIT
#pragma once

#include "core/appservices.h"
#include "core/apptab.h"
#include "core/realtime/reconnectbackoff.h"
#include "core/types/placerecords.h"
#include "core/types/profilerecords.h"
#include "core/types/routevertical.h"

#include <QCoroTask>
#include <QObject>
#include <exception>
#include <memory>
#include <optional>

namespace qvn {

class APIClient;
class AppSettings;
class Feedback;
class FriendLocationSource;
class PendingInvite;
class RealtimeClient;

/// The app-wide observable model: the signed-in user's state every screen reads, and the
/// owner of the long-lived services (handed in by the program's composition root).
///
/// One per process, main thread only. Creation starts no service: it takes over the token
/// the API client holds, counts as onboarded only with a token and "qvn.onboarded", and
/// restores the cached profile ("qvn.me.cache"). Every setter notifies only on a real change.
/// Session notifications: "qvn.ssoReauth" asks for the re-authentication sheet,
/// "qvn.sessionExpired" signs out locally, "qvn.campusEntered" goes to location sharing.
///
/// The stored session is taken on trust at start, so the window opens without the server; the
/// profile request of `startServices` checks it: a 401 signs out, the portal answering opens
/// the re-authentication sheet, and any other failure makes the app offline (`isOffline`,
/// `offlineNotice`): it goes on with what it saved (cached profile, venue and base map) and
/// checks again with back-off on the `Clock` of `AppServices`, until the server answers.
class AppModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOnboarded READ isOnboarded WRITE setOnboarded NOTIFY isOnboardedChanged)
    Q_PROPERTY(bool needsSSOReauth READ needsSSOReauth WRITE setNeedsSSOReauth NOTIFY needsSSOReauthChanged)
    Q_PROPERTY(qvn::AppTab selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool showProfile READ showProfile WRITE setShowProfile NOTIFY showProfileChanged)
    Q_PROPERTY(bool isLoadingSocial READ isLoadingSocial NOTIFY isLoadingSocialChanged)
    Q_PROPERTY(QString socialErrorText READ socialErrorText NOTIFY socialErrorChanged)
    Q_PROPERTY(QString guidingToText READ guidingToText NOTIFY guidingToChanged)
    Q_PROPERTY(bool isOffline READ isOffline NOTIFY offlineChanged)
    Q_PROPERTY(QString offlineNotice READ offlineNotice NOTIFY offlineChanged)

public:
    /// The first wait before checking an unreachable server again, and the longest; each
    /// failed check doubles it (with jitter, so clients do not come back in lock-step).
    static constexpr int kFirstSessionRetryMs = 5'000;
    static constexpr int kLongestSessionRetryMs = 300'000;

    AppModel(APIClient &api, AppSettings &settings, RealtimeClient &realtime, Feedback &feedback,
        AppServices services, QObject *parent = nullptr);
    ~AppModel() override;

    [[nodiscard]] APIClient &api() const { return m_api; }
    [[nodiscard]] AppSettings &settings() const { return m_settings; }
    [[nodiscard]] RealtimeClient &realtime() const { return m_realtime; }
    [[nodiscard]] LocationControl &location() const { return *m_services.location; }
    [[nodiscard]] SharingControl &vismo() const { return *m_services.sharing; }
    [[nodiscard]] PresenceControl &presence() const { return *m_services.presence; }
    /// Friends' shared positions; never null (the null source until sharing provides one).
    [[nodiscard]] FriendLocationSource &friendLocations() const { return *m_services.friendLocations; }

    // ---- observable state ----

    [[nodiscard]] const std::optional<MeDTO> &me() const { return m_me; }
    [[nodiscard]] const QList<UserDTO> &friends() const { return m_friends; }
    [[nodiscard]] const QList<GroupDTO> &groups() const { return m_groups; }

    [[nodiscard]] bool isOnboarded() const { return m_isOnboarded; }
    void setOnboarded(bool onboarded);
    [[nodiscard]] bool needsSSOReauth() const { return m_needsSSOReauth; }
    void setNeedsSSOReauth(bool needed);
    [[nodiscard]] AppTab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(AppTab tab);
    [[nodiscard]] bool showProfile() const { return m_showProfile; }
    void setShowProfile(bool show);
    [[nodiscard]] const std::optional<QString> &guidingTo() const { return m_guidingTo; }
    void setGuidingTo(const std::optional<QString> &title);
    [[nodiscard]] QString guidingToText() const { return m_guidingTo.value_or(QString()); }
    [[nodiscard]] const std::optional<QString> &socialError() const { return m_socialError; }
    [[nodiscard]] QString socialErrorText() const { return m_socialError.value_or(QString()); }
    [[nodiscard]] bool isLoadingSocial() const { return m_isLoadingSocial; }
    /// The server did not answer the last session check (see the class comment).
    [[nodiscard]] bool isOffline() const { return m_isOffline; }
    /// What the shell tells the user while offline; empty otherwise.
    [[nodiscard]] QString offlineNotice() const;
    [[nodiscard]] const std::optional<QString> &pendingGroupId() const { return m_pendingGroupId; }
    void setPendingGroupId(const std::optional<QString> &groupId);
    [[nodiscard]] const std::optional<Destination> &pendingDestination() const
    {
        return m_pendingDestination;
    }
    void setPendingDestination(const std::optional<Destination> &destination);
    [[nodiscard]] const std::optional<Destination> &pendingFocus() const { return m_pendingFocus; }
    void setPendingFocus(const std::optional<Destination> &destination);
    [[nodiscard]] const std::optional<QString> &pendingInviteCode() const { return m_pendingInviteCode; }
    void setPendingInviteCode(const std::optional<QString> &code);

    // ---- operations ----

    /// Sets `me` and caches it as JSON with the record's own field names ("qvn.me.cache").
    void setMe(const MeDTO &me);
    /// The signed-in user (built from `me`), else the first friend, else the first member of
    /// a group, group by group, with that id.
    [[nodiscard]] std::optional<UserDTO> user(const QString &id) const;
    /// The group's known users in member order; ids that match nobody are left out.
    [[nodiscard]] QList<UserDTO> members(const GroupDTO &group) const;
    /// Stores the route target, closes the profile and selects the navigate tab.
    Q_INVOKABLE void navigate(const qvn::Destination &destination);
    /// Like `navigate`, for a place to show rather than route to.
    void focus(const Destination &destination);

    /// GET "/api/me": stores the answer and adopts its stairs-or-lift choice, unless the local
    /// choice is still unsent: then that one is sent (see `saveRouteVertical`) and kept. The
    /// outcome is the session check of the class comment. Never throws.
    QCoro::Task<void> refreshMe();
    /// While offline: checks the session now (the notice's "Retry") instead of at the next
    /// back-off step, which starts again from the first wait. Does nothing otherwise.
    void retrySession();
    /// Friends and groups at once; both or neither are replaced. Never throws.
    QCoro::Task<void> refreshSocial();
    /// Accepts an invite after onboarding; before it only keeps the code. Never throws. Answers
    /// the acceptance's own outcome: its failure text ("Couldn't accept invite: …", also written
    /// to `socialError`), or none when it was accepted (or kept). The reload that follows a
    /// success may still fail and set `socialError`: that is no failure of the acceptance.
    QCoro::Task<std::optional<QString>> acceptInvite(QString code);
    /// An invite link (the app's scheme or the configured invite address, see
    /// `AppConfig::inviteLinkSources`) becomes the pending invite, which the user must confirm
    /// before anything is accepted; every other URL is ignored.
    void handleDeepLink(const QUrl &url);
    /// The invite a link brought, waiting for the user's answer; lives as long as the model.
    [[nodiscard]] PendingInvite &pendingInvite() const { return *m_pendingInvite; }
    /// PATCH "/api/me" with only the stairs-or-lift choice. Saves go one at a time: a choice
    /// made while one is on its way follows it (only the newest of several), so the account
    /// ends on the last choice whatever order answers would come in. Until the newest choice
    /// is saved it counts as unsent (`AppSettings::routeVerticalUnsent`, kept across runs);
    /// a failure leaves it so, silently, and `refreshMe` sends it again. Never throws; the
    /// task ends with this call's own part (a later choice may still be on its way).
    QCoro::Task<void> saveRouteVertical(RouteVertical vertical);
    /// Starts the services after sign-in (the first call after launch or sign-out also starts
    /// the long-lived ones and then sends the stored push token, "qvn.apnsToken"), then
    /// reloads friends and groups. Never throws.
    QCoro::Task<void> startServices();
    /// Signs out locally (and on the server with `full`), in a fixed order.
    void signOut(bool full);

Q_SIGNALS:
    void meChanged();
    void friendsChanged();
    void groupsChanged();
    void isOnboardedChanged();
    void needsSSOReauthChanged();
    void selectedTabChanged();
    void showProfileChanged();
    void guidingToChanged();
    void socialErrorChanged();
    void isLoadingSocialChanged();
    void offlineChanged();
    void pendingGroupIdChanged();
    void pendingDestinationChanged();
    void pendingFocusChanged();
    void pendingInviteCodeChanged();

private:
    void onNotification(const QString &name);
    QCoro::Task<void> sendStoredPushToken();
    void restoreCachedProfile();
    void setMeValue(const std::optional<MeDTO> &me);
    void setFriends(const QList<UserDTO> &friends);
    void setGroups(const QList<GroupDTO> &groups);
    void setSocialError(const std::optional<QString> &error);
    void setLoadingSocial(bool loading);
    void setOffline(bool offline);
    /// The profile request failed: sign-out and re-authentication are already under way for
    /// their failures; any other makes the app offline and schedules the next check.
    void sessionCheckFailed(const std::exception_ptr &failure);
    void scheduleSessionCheck();
    void cancelSessionCheck();
    /// The check the back-off schedules: the profile, and on success friends and groups.
    QCoro::Task<void> checkSessionAgain();
    [[nodiscard]] UserDTO userFromMe() const;

    APIClient &m_api;
    AppSettings &m_settings;
    RealtimeClient &m_realtime;
    Feedback &m_feedback;
    AppServices m_services;

    std::optional<MeDTO> m_me;
    QList<UserDTO> m_friends;
    QList<GroupDTO> m_groups;
    bool m_isOnboarded = false;
    bool m_needsSSOReauth = false;
    AppTab m_selectedTab = AppTab::navigate;
    bool m_showProfile = false;
    std::optional<QString> m_guidingTo;
    std::optional<QString> m_socialError;
    bool m_isLoadingSocial = false;
    std::optional<QString> m_pendingGroupId;
    std::optional<Destination> m_pendingDestination;
    std::optional<Destination> m_pendingFocus;
    std::optional<QString> m_pendingInviteCode;

    bool m_isOffline = false;
    std::unique_ptr<Clock> m_ownClock; ///< when `AppServices` names no clock
    Clock *m_clock;
    ReconnectBackoff m_sessionBackoff { kFirstSessionRetryMs, kLongestSessionRetryMs };
    Clock::Token m_sessionCheck = 0; ///< the scheduled check, 0 when none

    bool m_savingRouteVertical = false; ///< a stairs-or-lift save is on its way
    std::optional<RouteVertical> m_routeVerticalToSave; ///< the choice to send after it

    bool m_sessionServicesStarted = false; ///< cleared by sign-out
    bool m_motionUploadsStarted = false; ///< once per process
    std::unique_ptr<PendingInvite> m_pendingInvite; ///< last: it watches the model's state
};

} // namespace qvn
