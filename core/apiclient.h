// SPDX-License-Identifier: MIT
#pragma once

#include "core/appconfig.h"
#include "core/directroute.h"
#include "core/portalloginrequired.h"
#include "core/qvnapierror.h"
#include "core/transporterror.h"
#include "core/types/authrecords.h"
#include "core/types/foodrecords.h"
#include "core/types/itemsorarray.h"
#include "core/types/lunchrecords.h"
#include "core/types/navlonlat.h"
#include "core/types/placerecords.h"
#include "core/types/profilerecords.h"
#include "core/types/routerecords.h"
#include "core/types/sharingrecords.h"
#include "core/types/timetablerecords.h"
#include "platform/clock/clock.h"

#include <QCoroTask>
#include <QMap>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <functional>
#include <memory>

namespace qvn {

/// The HTTPS JSON client of the REST API. One shared instance per process (`shared()`), used
/// on the main thread. The token is guarded by a lock and may be read from any thread.
/// A request that has no answer `kTimeoutSeconds` after it was sent is aborted as a time-out;
/// that time runs on the `Clock` given at construction (which must outlive the client), else
/// on a system clock of the client's own, so tests step it instead of waiting.
/// Destroying a client cancels the calls it still runs: they end in a `TransportError`
/// (cancellation) inside the destructor, so no coroutine is left waiting on them.
///
/// Every call is a coroutine. Failures are thrown: `QVNAPIError` (bad URL, status outside
/// 200–299, undecodable answer), `PortalLoginRequired` (the portal answered instead of the
/// API), `TransportError` (no HTTP answer, time-out, cancellation). A failure never comes back
/// as success.
///
/// Headers: "Accept: application/json" on API calls, "Content-Type: application/json" with
/// JSON bodies, and the authorisation rule: "Authorization" = the gateway Basic value when
/// configured; with a token (on authenticated calls) "X-QVN-Token" = the token and, only
/// without the Basic value, "Authorization" = "Bearer " + token; the headers of
/// `setExtraHeader` go with them. Credentials go only to the configured base URL's (or the
/// direct route's) scheme, host and port; redirects are never followed, so they cannot carry
/// credentials elsewhere (a redirect counts as the portal).
///
/// Answer bodies are capped while they arrive (`maxAnswerBytes`, 16 MB unless set; a call may
/// give its own cap): a larger answer, declared or counted, is stopped and thrown as
/// `QVNAPIError::tooLarge`, and nothing of it is returned.
class APIClient : public QObject
{
    Q_OBJECT
public:
    /// Keychain account of the session token.
    static constexpr const char *kTokenAccount = "qvn.auth.token";
    /// Request time-out in seconds of the client's clock.
    static constexpr double kTimeoutSeconds = 60;
    /// Default cap of an answer body: far above any JSON answer of the API.
    static constexpr qint64 kMaxAnswerBytes = 16 * 1024 * 1024;

    /// A sent request's answer.
    struct Response
    {
        QByteArray body;
        int status = 0; ///< HTTP status, 0 when the answer was not HTTP
        QList<QNetworkReply::RawHeaderPair> headers;
    };

    /// What the sign-in layer plugs in (all optional).
    struct Hooks
    {
        std::shared_ptr<DirectRoute> directRoute; ///< none: every request goes to the base URL
        /// Asked after an answer that set cookies, for a request to the base URL's host, while
        /// a portal session is in use (`ssoActive`).
        std::function<void(const QString &host)> saveCookies;
        /// Asked once when the hooks are installed while a portal session is in use: put the
        /// stored portal cookies for the base URL's host back.
        std::function<void(const QString &host)> restoreCookies;
        std::function<bool()> ssoActive;
    };

    explicit APIClient(AppConfig config, QObject *parent = nullptr);
    /// Times requests out on `clock`, which must outlive the client.
    APIClient(AppConfig config, Clock &clock, QObject *parent = nullptr);
    ~APIClient() override;

    /// The process's client, created on first use from `AppConfig::current()`.
    [[nodiscard]] static APIClient &shared();

    [[nodiscard]] const AppConfig &config() const { return m_config; }
    void setHooks(Hooks hooks);
    /// The cap of answer bodies in bytes, for calls that give none of their own.
    void setMaxAnswerBytes(qint64 maxBytes) { m_maxAnswerBytes = maxBytes; }
    [[nodiscard]] qint64 maxAnswerBytes() const { return m_maxAnswerBytes; }

    [[nodiscard]] std::optional<QString> token() const;
    void setToken(const std::optional<QString> &token);
    /// A header sent from now on with every request that may carry credentials (the rule in
    /// the class comment), signed in or not: for example a development server's admin
    /// secret. An empty value stops it. Any thread.
    void setExtraHeader(const QByteArray &name, const QByteArray &value);

    [[nodiscard]] QNetworkAccessManager &network() { return m_network; }

    // ---- building requests ----

    /// An "http://"/"https://" path is the URL itself; any other path is appended to the current
    /// base URL (the direct route while usable) with a "/" in front when missing. Query items
    /// follow any the URL has, in ascending key order, fully percent-encoded ("+" too).
    /// Throws QVNAPIError::badURL when no URL results.
    [[nodiscard]] QUrl makeURL(const QString &path, const QMap<QString, QString> &query = {}) const;
    /// Sets the authorisation headers (see the class comment) when the URL may get credentials.
    void authorize(QNetworkRequest &request, bool authed) const;
    /// Whether `request` carried the session token the client holds now.
    [[nodiscard]] bool sentWithHeldToken(const QNetworkRequest &request) const;
    /// A request with the time-out, "Accept: application/json" and authorisation.
    [[nodiscard]] QNetworkRequest makeRequest(const QUrl &url, bool authed = true) const;

    // ---- sending ----

    /// Sends a prepared request and checks the answer (see the class comment). A transport
    /// failure on the direct route marks it unreachable and retries once via the base URL.
    /// A 401 while a token is held posts "qvn.sessionExpired" unless the path starts with
    /// "/api/auth/"; a portal answer posts "qvn.ssoReauth" while a token is held.
    /// `maxBytes` caps the answer body instead of `maxAnswerBytes()`.
    QCoro::Task<Response> perform(QNetworkRequest request, QByteArray method = "GET", QByteArray body = {},
        std::optional<qint64> maxBytes = std::nullopt);

    /// Authenticated GET, body bytes out. `maxBytes` caps the body instead of
    /// `maxAnswerBytes()` (for files that may be larger than API answers).
    QCoro::Task<QByteArray> getData(
        QString path, QMap<QString, QString> query = {}, std::optional<qint64> maxBytes = std::nullopt);
    /// Authenticated GET decoded as T.
    template <typename T> QCoro::Task<T> getJSON(QString path, QMap<QString, QString> query = {});
    /// A request without body; the answer body out.
    QCoro::Task<QByteArray> send(QByteArray method, QString path);
    /// A JSON body (snake_case keys, absent optionals left out); the answer body out.
    template <typename Body>
    QCoro::Task<QByteArray> sendJSON(QByteArray method, QString path, Body body, bool authed = true);
    /// Multipart upload of one file part; boundary "qvn-" + upper-case UUID.
    QCoro::Task<QByteArray> uploadMultipart(
        QString path, QString field, QString fileName, QString mimeType, QByteArray data);
    /// The contribution interface's request: authenticated, extra headers replace same-named
    /// ones, no status check, no portal check, no failover. Answer bytes and status (0 when
    /// not HTTP); transport and URL failures are thrown.
    QCoro::Task<Response> rawRequest(QByteArray method, QString path, std::optional<QByteArray> body,
        QMap<QByteArray, QByteArray> headers);

    /// Decodes an answer body as T; a mismatch is QVNAPIError::decoding.
    template <typename T> [[nodiscard]] static T decodeAnswer(const QByteArray &body);

    // ---- endpoints ----

    /// POST "/api/auth/login"; stores the token in the client and the keychain. A keychain that
    /// fails is logged and does not fail the sign-in: the session then lasts for this run only.
    QCoro::Task<RegisterResponse> login(QString username, QString authKey, QString devicePubkeyB64);
    /// GET "api/auth/mode" under the configured base URL (never the direct route), without
    /// credentials, through `perform`: the portal answering instead gives
    /// AuthModeDTO::portalOnlyRecord(); an answer that does not read as AuthModeDTO throws
    /// QVNAPIError::decoding("AuthModeDTO"); other failures pass unchanged.
    QCoro::Task<AuthModeDTO> fetchAuthMode();
    /// POST "/api/auth/logout".
    QCoro::Task<void> logout();
    QCoro::Task<MeDTO> me();
    /// PATCH "/api/me"; the answer when it decodes with a non-empty id, else nothing.
    QCoro::Task<std::optional<MeDTO>> updateMe(MePatch patch);
    /// POST "/api/me/photo"; the stored photo's address ("photo_url", else "url").
    QCoro::Task<QString> uploadProfilePhoto(QByteArray jpeg);
    QCoro::Task<void> deleteProfilePhoto();
    QCoro::Task<QList<UserDTO>> friends();
    /// GET "/api/groups": the user's groups.
    QCoro::Task<QList<GroupDTO>> groupList();
    QCoro::Task<QList<UserDTO>> searchUsers(QString text);
    QCoro::Task<void> addFriend(QString userId);
    QCoro::Task<void> removeFriend(QString userId);
    QCoro::Task<InviteDTO> createInvite();
    /// GET "/api/friends/invites/{code}": who sent the invite (the code as one path segment).
    QCoro::Task<InviteLookupDTO> lookupInvite(QString code);
    QCoro::Task<void> acceptInvite(QString code);
    QCoro::Task<GroupDTO> createGroup(QString name, QList<QString> memberIds);
    QCoro::Task<void> updateGroup(QString groupId, GroupBody body);
    QCoro::Task<void> deleteGroup(QString groupId);
    /// POST "/api/groups/{id}/members" with {"user_id"}: adds one member (the id as one segment).
    QCoro::Task<void> addGroupMember(QString groupId, QString userId);
    /// GET "/api/search" with "q" and, when both are given, "lat" and "lon".
    QCoro::Task<QList<SearchHitDTO>> search(
        QString text, std::optional<double> lat = std::nullopt, std::optional<double> lon = std::nullopt);
    QCoro::Task<RouteDTO> route(RouteRequestBody body);
    QCoro::Task<RouteReportResponse> reportRoute(RouteReportBody body);
    QCoro::Task<QList<DishDTO>> dishes(QDateTime date);
    QCoro::Task<ManifestDTO> manifest();
    QCoro::Task<SharingDTO> sharing();
    QCoro::Task<void> setSharing(QList<SharingTarget> targets, bool enabled);
    QCoro::Task<QList<InboxItemDTO>> inbox();
    QCoro::Task<void> postBlobs(QList<BlobItem> items);
    QCoro::Task<QList<DeviceKeyDTO>> deviceKeys(QString userId);
    QCoro::Task<void> putDeviceKey(DeviceKeyBody body);
    /// GET "/api/keys/account"; nothing when the server answers 404.
    QCoro::Task<std::optional<AccountKeyDTO>> accountKey();
    QCoro::Task<void> putAccountKey(AccountKeyBody body);
    QCoro::Task<QList<CourseDTO>> myCourses();
    QCoro::Task<QList<CourseDTO>> searchCourses(QString text);
    QCoro::Task<void> removeCourse(QString number);
    QCoro::Task<QList<ScheduleEventDTO>> schedule(QDateTime from, QDateTime to);

    // Group lunch. Session ids go into the path through pathSegment (an empty, "." or ".." id
    // throws QVNAPIError::badURL before anything is sent). Answers that fail to read throw
    // QVNAPIError::decoding naming the type that failed.

    /// GET "/api/food/canteens?campus=tavrin": canteens and their opening data.
    QCoro::Task<FoodCanteensAnswer> foodCanteens();
    /// GET "/api/food/dishes" (today's): dishes and their compatibility for the user.
    QCoro::Task<FoodDishesAnswer> foodDishes();
    /// GET "/api/groups": the ids of the user's solo groups.
    QCoro::Task<QSet<QString>> groups();
    /// POST "/api/food/sessions" with the group (none: a solo lunch); the raw answer, read
    /// with decodeSnapshot.
    QCoro::Task<QByteArray> startFoodSession(std::optional<QString> groupId);
    /// GET "/api/food/sessions/{id}", with "lat" and "lon" ("%.5f", "." as separator whatever
    /// the locale) when a position is given.
    QCoro::Task<FoodSessionSnapshot> foodSession(QString id, std::optional<NavLonLat> near = std::nullopt);
    /// POST ".../{id}/done", ".../restart", ".../new-round" without a body: the new snapshot.
    QCoro::Task<FoodSessionSnapshot> markDone(QString sessionId);
    QCoro::Task<FoodSessionSnapshot> restartSession(QString sessionId);
    QCoro::Task<FoodSessionSnapshot> newRound(QString sessionId);
    QCoro::Task<void> swipe(QString sessionId, QString dishId, bool like);
    /// POST ".../{id}/swipes/batch": every dish as a "no", in order, keeping the swipes the
    /// server already has (an empty list still sends its body).
    QCoro::Task<void> swipeBatch(QString sessionId, QList<QString> dishIds);
    QCoro::Task<void> setDestination(QString sessionId, QString canteenId);
    QCoro::Task<void> decide(QString sessionId);
    /// GET "/api/food/sessions?group_id=…&limit=…", the limit clamped to 1…50: past lunches in
    /// server order.
    QCoro::Task<QList<FoodLunchDTO>> lunchHistory(QString groupId, int limit);
    /// A session answer read twice (FoodSessionDTO, then FoodSessionExtras); either reading
    /// failing throws QVNAPIError::decoding.
    [[nodiscard]] static FoodSessionSnapshot decodeSnapshot(const QByteArray &body);

    /// A path segment with every character but the unreserved ones percent-encoded, so an
    /// identifier can never add path segments or a query. Throws QVNAPIError::badURL for an
    /// empty text (it would name the collection) and for "." and ".." (dot segments, which
    /// URLs resolve away; an encoded dot is decoded again by every URL parser, so no escaping
    /// keeps them one segment).
    [[nodiscard]] static QString pathSegment(const QString &text);

    [[nodiscard]] static std::optional<QDateTime> parseServerDate(QStringView text);
    [[nodiscard]] static QString dayString(const QDateTime &date);

private:
    QCoro::Task<QByteArray> get(
        QString path, QMap<QString, QString> query, bool acceptJson, std::optional<qint64> maxBytes);
    QCoro::Task<Response> performOnce(QNetworkRequest request, QByteArray method, QByteArray body,
        bool checkAnswer, std::optional<qint64> maxBytes);
    [[nodiscard]] std::optional<QUrl> directBaseURL() const;
    [[nodiscard]] bool isPortalAnswer(int status, const QNetworkReply &reply) const;

    AppConfig m_config;
    QNetworkAccessManager m_network;
    Hooks m_hooks;
    std::unique_ptr<Clock> m_ownClock; ///< when none was given
    Clock *m_clock;
    qint64 m_maxAnswerBytes = kMaxAnswerBytes;
    mutable QMutex m_lock; ///< guards m_token and m_extraHeaders
    std::optional<QString> m_token;
    QMap<QByteArray, QByteArray> m_extraHeaders;
};

template <typename T> T APIClient::decodeAnswer(const QByteArray &body)
{
    try {
        return decodeJsonBytes<T>(body);
    } catch (const JsonDecodeError &error) {
        throw QVNAPIError::decoding(error.message());
    }
}

template <typename T> QCoro::Task<T> APIClient::getJSON(QString path, QMap<QString, QString> query)
{
    const QByteArray body = co_await get(path, query, true, std::nullopt);
    co_return decodeAnswer<T>(body);
}

template <typename Body>
QCoro::Task<QByteArray> APIClient::sendJSON(QByteArray method, QString path, Body body, bool authed)
{
    QNetworkRequest request = makeRequest(makeURL(path), authed);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const Response response = co_await perform(request, method, encodeJsonBytes(body));
    co_return response.body;
}

/// True exactly for QVNAPIError::http with status 409 (the answer to a stale or repeated change).
[[nodiscard]] bool isConflictError(const std::exception &error);
[[nodiscard]] bool isConflictError(const std::exception_ptr &error);

} // namespace qvn
