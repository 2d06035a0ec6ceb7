// SPDX-License-Identifier: MIT
#include "core/apiclient.h"

#include "core/logging.h"
#include "core/notificationcenter.h"
#include "core/types/serverdate.h"
#include "platform/clock/systemclock.h"
#include "platform/keychain/keychainstore.h"
#include "platform/network/replybodycap.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>

namespace qvn {

namespace {

/// Deletes a reply later, whatever way the coroutine leaves.
struct ReplyDeleter
{
    // Deletion is deferred because the awaiting coroutine can be resumed by a call queued on this
    // same reply, and deleting the reply outright would destroy it while it is still delivering
    // that call.
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// Used for the text of failed answers. Bytes that are not valid UTF-8 give an empty string instead
// of text with replacement characters.
QString utf8OrEmpty(const QByteArray &bytes)
{
    // Stateless makes a multi-byte character cut off at the end of the bytes count as an error. A
    // stateful decoder would hold it back for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts lazily, on assignment to a QString. Naming the type here makes the
    // conversion happen before hasError() is read; with auto the check would come too early.
    QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

// Letters, digits, "-", ".", "_" and "~" stay as they are and the rest becomes %XX of its UTF-8
// bytes, so "a b+c" gives "a%20b%2Bc". The result is pure ASCII, which makes the Latin-1
// conversion lossless.
QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Puts exactly one "/" between base and path when the path has at most one in front: a base ending
// in "/v//" with "api/me" gives "/v/api/me". The path is not encoded here, so a query inside it
// survives.
QString joinBase(const QUrl &base, const QString &path)
{
    QString text = base.toString(QUrl::FullyEncoded);
    while (text.endsWith(u'/'))
        text.chop(1);
    return text + (path.startsWith(u'/') ? path : u'/' + path);
}

} // namespace

// m_clock borrows the pointer that m_ownClock owns. This relies on m_ownClock being declared
// before m_clock in the class, as members are initialised in declaration order.
APIClient::APIClient(AppConfig config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_ownClock(std::make_unique<SystemClock>())
    , m_clock(m_ownClock.get())
{
    // With redirects left alone, a 3xx comes back as an ordinary answer, which isPortalAnswer can
    // then recognise.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

APIClient::APIClient(AppConfig config, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_clock(&clock)
{
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

APIClient::~APIClient()
{
    // A request still in flight ends now, as cancelled, so that the coroutine awaiting it
    // resumes and unwinds. It resumes through a call queued on the reply, which the manager's
    // destructor would delete unanswered, leaving the coroutine suspended (and in memory) for
    // good; so the call is delivered here, while the reply is still there. A coroutine that
    // resumes may start another request: it ends the same way.
    QSet<QNetworkReply *> ended;
    // Each pass gathers the replies not ended yet and ends them; the loop stops at the first pass
    // that finds none. More than one pass is needed when a resumed coroutine sends something new.
    for (;;) {
        // Ending one reply resumes a coroutine, which may destroy others in the list, so they are
        // held as QPointer and checked again before use.
        QList<QPointer<QNetworkReply>> open;
        for (QNetworkReply *reply : m_network.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly)) {
            if (!ended.contains(reply))
                open.append(reply);
        }
        if (open.isEmpty())
            break;
        for (const QPointer<QNetworkReply> &reply : std::as_const(open)) {
            if (!reply)
                continue;
            // An aborted reply remains a child of the manager until its deferred deletion runs.
            // Without this record the next pass would find it again and the loop would not end.
            ended.insert(reply.data());
            reply->abort();
            // Only queued calls are delivered, not the deferred deletion, so the reply is still
            // valid while the coroutine unwinds through its last uses of it.
            QCoreApplication::sendPostedEvents(reply.data(), QEvent::MetaCall);
        }
    }
}

APIClient &APIClient::shared()
{
    // The first call creates the client, and with it the network manager, in the calling thread,
    // so it has to come from the main thread. As nothing deletes the instance, the destructor's
    // abort loop does not run for it at exit.
    static APIClient *client = new APIClient(AppConfig::current()); // lives for the process
    return *client;
}

void APIClient::setHooks(Hooks hooks)
{
    m_hooks = std::move(hooks);
    // Runs after the move, so it asks the new hooks. Each std::function is tested before it is
    // called, since calling an empty one throws. Installing hooks again during a portal session
    // restores the cookies again.
    if (m_hooks.restoreCookies && m_hooks.ssoActive && m_hooks.ssoActive())
        m_hooks.restoreCookies(m_config.baseURL.host());
}

std::optional<QString> APIClient::token() const
{
    QMutexLocker lock(&m_lock);
    // Returns a copy made under the lock, so the caller's value stays valid when another thread
    // replaces the token.
    return m_token;
}

void APIClient::setToken(const std::optional<QString> &token)
{
    QMutexLocker lock(&m_lock);
    m_token = token;
}

void APIClient::setExtraHeader(const QByteArray &name, const QByteArray &value)
{
    QMutexLocker lock(&m_lock);
    // Names are map keys compared byte for byte, so stopping a header takes the same spelling,
    // case included, that was used to set it.
    if (value.isEmpty())
        m_extraHeaders.remove(name);
    else
        m_extraHeaders.insert(name, value);
}

std::optional<QUrl> APIClient::directBaseURL() const
{
    // The route is asked anew at each call, so two calls in a row may differ. Code that needs one
    // consistent answer keeps the result, as perform does.
    return m_hooks.directRoute ? m_hooks.directRoute->usableBaseURL() : std::nullopt;
}

QUrl APIClient::makeURL(const QString &path, const QMap<QString, QString> &query) const
{
    QUrl url;
    // The prefix test is case-sensitive. A full URL skips the base altogether, and with it the
    // choice of the direct route.
    if (path.startsWith(u"http://") || path.startsWith(u"https://"))
        url = QUrl(path, QUrl::StrictMode);
    else
        url = QUrl(joinBase(directBaseURL().value_or(m_config.baseURL), path), QUrl::StrictMode);
    // Strict parsing makes malformed text invalid instead of repairing it. The host test also
    // refuses URLs that parse but name no server.
    if (!url.isValid() || url.host().isEmpty())
        throw QVNAPIError::badURL();
    if (!query.isEmpty()) {
        // Starts from the query the path already had: "/a?x=1" with the item b = "2 3" gives
        // "x=1&b=2%203". Keys and values are encoded one by one, so an "&" or "=" inside a value
        // cannot split it.
        QString encoded = url.query(QUrl::FullyEncoded);
        for (auto it = query.cbegin(); it != query.cend(); ++it) {
            if (!encoded.isEmpty())
                encoded += u'&';
            encoded += percentEncoded(it.key()) + u'=' + percentEncoded(it.value());
        }
        url.setQuery(encoded, QUrl::StrictMode);
        if (!url.isValid())
            throw QVNAPIError::badURL();
    }
    return url;
}

// Compares the header the request was built with to the token held at this moment. It is false
// when signed out, when the request went without a token, and when a new sign-in has replaced the
// token since.
bool APIClient::sentWithHeldToken(const QNetworkRequest &request) const
{
    const auto held = token();
    return held && request.rawHeader("X-QVN-Token") == held->toUtf8();
}

void APIClient::authorize(QNetworkRequest &request, bool authed) const
{
    // This gate comes before everything else, so a foreign host gets neither the extra headers nor
    // the Basic value nor the token.
    if (!m_config.sendsCredentialsTo(request.url(), directBaseURL()))
        return;
    {
        // The inner block releases the lock before token() is called below. That method takes the
        // same non-recursive mutex, so holding it any longer would deadlock.
        QMutexLocker lock(&m_lock);
        for (auto it = m_extraHeaders.cbegin(); it != m_extraHeaders.cend(); ++it)
            request.setRawHeader(it.key(), it.value());
    }
    // The Basic value and the token are set after the extra headers, and setRawHeader replaces, so
    // they win over an extra header of the same name.
    const auto basic = m_config.basicAuthorization();
    if (basic)
        request.setRawHeader("Authorization", basic->toUtf8());
    if (!authed)
        return;
    if (const auto held = token()) {
        request.setRawHeader("X-QVN-Token", held->toUtf8());
        // Both schemes would use the one "Authorization" header. When Basic holds it, the token
        // travels in "X-QVN-Token" alone.
        if (!basic)
            request.setRawHeader("Authorization", "Bearer " + held->toUtf8());
    }
}

QNetworkRequest APIClient::makeRequest(const QUrl &url, bool authed) const
{
    QNetworkRequest request(url);
    // Set before authorize, so an extra header named "Accept" can replace it.
    request.setRawHeader("Accept", "application/json");
    authorize(request, authed);
    return request;
}

bool APIClient::isPortalAnswer(int status, const QNetworkReply &reply) const
{
    // The API answers JSON and never redirects. The portal answers a sign-in page or sends
    // the client to one; a server error page (5xx) is left to the status check.
    if (status >= 300 && status < 400)
        return true;
    const QString type = reply.header(QNetworkRequest::ContentTypeHeader).toString().toLower();
    // The prefix match allows for parameters such as "; charset=utf-8". A 200 or 403 with an HTML
    // type counts as the portal, while a 502 with the same type does not.
    return status < 500 && type.startsWith(u"text/html");
}

// Sends once and turns the outcome into a Response or an exception. The checks run in a fixed
// order: time-out, size, missing HTTP status, portal, cookies, status range. The arguments are
// taken by value because the coroutine frame has to keep them across the wait.
QCoro::Task<APIClient::Response> APIClient::performOnce(QNetworkRequest request, QByteArray method,
    QByteArray body, bool checkAnswer, std::optional<qint64> maxBytes)
{
    // The request's own attribute takes precedence over the manager's policy, so it is set here
    // whatever the caller's request carried.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_network.sendCustomRequest(request, method, body));

    // Our own time-out on the injected clock, so that it reads as one and not as a
    // cancellation, and tests step it. The guard takes the call off the clock however the
    // coroutine ends, so it never fires into a finished request.
    bool timedOut = false;
    QNetworkReply *raw = reply.get();
    // The cap is attached before the wait, as it has to count bytes while they arrive. Locals are
    // destroyed in reverse order, so the time-out guard goes first, then the cap, then the reply
    // both of them point to.
    ReplyBodyCap cap(raw, maxBytes.value_or(m_maxAnswerBytes));
    const Clock::Token timeoutCall
        = m_clock->callAfter(kTimeoutSeconds, [pending = QPointer<QNetworkReply>(raw), &timedOut] {
              // A reply may be finished while its coroutine has not resumed yet. Leaving here
              // keeps a complete answer from being reported as a time-out.
              if (!pending || pending->isFinished())
                  return;
              // Raised before abort(), which finishes the reply, so the coroutine sees the flag
              // whenever it resumes. The reference stays valid because the guard below cancels the
              // call before the frame is gone.
              timedOut = true;
              pending->abort();
          });
    const auto dropTimeout = qScopeGuard([clock = m_clock, timeoutCall] { clock->cancel(timeoutCall); });
    co_await qCoro(raw).waitForFinished();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested first, because an aborted reply reports a cancelled operation. Without the flag a
    // time-out would look like a cancellation, which perform does not retry.
    if (timedOut)
        throw TransportError(QNetworkReply::TimeoutError, reply->errorString());
    QByteArray answerBody = cap.takeBody();
    // Tested before the status, so a body cut short at the cap is not handed out under a 200.
    if (cap.exceeded()) {
        qCWarning(lcCore) << "answer larger than" << cap.maxBytes() << "bytes dropped:" << method
                          << request.url().path();
        throw QVNAPIError::tooLarge(cap.maxBytes());
    }
    if (!statusAttribute.isValid()) {
        // No status means no HTTP answer, even if the reply names no error. NoError is replaced so
        // that the exception does not carry a code that reads as success.
        const auto code
            = reply->error() == QNetworkReply::NoError ? QNetworkReply::UnknownNetworkError : reply->error();
        throw TransportError(code, reply->errorString());
    }

    Response response;
    response.status = statusAttribute.toInt();
    response.body = std::move(answerBody);
    response.headers = reply->rawHeaderPairs();
    // The way out for rawRequest: a 302, 401 or 500 is returned as it came, with no cookies saved
    // and no notification posted.
    if (!checkAnswer)
        co_return response;

    // Read after the wait, so it tells whether a token is held when the answer arrives, not when
    // the request was sent.
    const bool signedIn = token().has_value();
    if (isPortalAnswer(response.status, *reply)) {
        // Only the API's own host (or the direct route) sits behind the portal. A page or a
        // redirect from any other host, say a photo address in someone's avatar record, is a
        // plain failure: it must not open the sign-in sheet on a friend's phone.
        if (!m_config.sendsCredentialsTo(request.url(), directBaseURL()))
            throw QVNAPIError::http(response.status, utf8OrEmpty(response.body));
        qCInfo(lcCore) << "portal answered" << method << request.url().path();
        if (signedIn)
            NotificationCenter::instance().post(QLatin1String(NotificationCenter::kSsoReauth));
        throw PortalLoginRequired();
    }
    // Reached only when the answer is not the portal's, and placed before the status check, so
    // cookies that come with a 404 are saved too. An answer from a direct route on another host is
    // passed over.
    if (reply->hasRawHeader("Set-Cookie") && m_hooks.saveCookies && m_hooks.ssoActive && m_hooks.ssoActive()
        && request.url().host().compare(m_config.baseURL.host(), Qt::CaseInsensitive) == 0) {
        m_hooks.saveCookies(m_config.baseURL.host());
    }
    if (response.status < 200 || response.status > 299) {
        // Only a refusal of the session held now ends it: a request sent signed out or with an
        // older token may be answered after a new sign-in.
        if (response.status == 401 && signedIn && sentWithHeldToken(request)
            && !request.url().path().startsWith(u"/api/auth/"))
            NotificationCenter::instance().post(QLatin1String(NotificationCenter::kSessionExpired));
        // Thrown whether or not the notification was posted, so the caller still learns of the
        // refusal itself.
        throw QVNAPIError::http(response.status, utf8OrEmpty(response.body));
    }
    co_return response;
}

QCoro::Task<APIClient::Response> APIClient::perform(
    QNetworkRequest request, QByteArray method, QByteArray body, std::optional<qint64> maxBytes)
{
    // Taken once and kept, because the route's state may change during the wait and the retry must
    // cut off the same prefix that was tested here.
    const auto direct = directBaseURL();
    const bool viaDirect = direct && request.url().toString().startsWith(direct->toString());
    // C++ forbids co_await inside a catch handler, so the handler only notes that a retry is due
    // and the second send follows after it.
    bool retry = false;
    try {
        co_return co_await performOnce(request, method, body, true, maxBytes);
    } catch (const TransportError &error) {
        // A cancellation is passed on, since sending again would revive a call that was ended on
        // purpose. An HTTP status, a portal answer or an oversized body is not a TransportError
        // and skips this handler altogether.
        if (!viaDirect || error.isCancellation())
            throw;
        qCInfo(lcCore) << "direct route failed, retrying through the portal:" << error.detail();
        retry = true;
    }
    Q_ASSERT(retry);
    m_hooks.directRoute->markUnreachable();
    // What follows the direct base, query included: for "/api/me?x=1" below it, exactly that text
    // is joined to the configured base URL. Both sides are fully encoded, so the lengths match.
    QString rest
        = request.url().toString(QUrl::FullyEncoded).mid(direct->toString(QUrl::FullyEncoded).size());
    // The copy keeps the headers, token included, as they were when the request was built. A
    // failure of this second send goes to the caller, so there is at most one retry.
    QNetworkRequest again = request;
    again.setUrl(QUrl(joinBase(m_config.baseURL, rest), QUrl::StrictMode));
    co_return co_await performOnce(again, method, body, true, maxBytes);
}

QCoro::Task<QByteArray> APIClient::get(
    QString path, QMap<QString, QString> query, bool acceptJson, std::optional<qint64> maxBytes)
{
    QNetworkRequest request = makeRequest(makeURL(path, query));
    // A null value takes off the "Accept" that makeRequest set, so a file download does not ask
    // for JSON.
    if (!acceptJson)
        request.setRawHeader("Accept", QByteArray());
    const Response response = co_await perform(request, "GET", {}, maxBytes);
    co_return response.body;
}

QCoro::Task<QByteArray> APIClient::getData(
    QString path, QMap<QString, QString> query, std::optional<qint64> maxBytes)
{
    co_return co_await get(path, query, false, maxBytes);
}

QCoro::Task<QByteArray> APIClient::send(QByteArray method, QString path)
{
    // makeURL runs inside the coroutine, so a bad URL reaches the caller where it awaits the task,
    // like any other failure.
    const Response response = co_await perform(makeRequest(makeURL(path)), method);
    co_return response.body;
}

QCoro::Task<QByteArray> APIClient::uploadMultipart(
    QString path, QString field, QString fileName, QString mimeType, QByteArray data)
{
    // The boundary must not occur in the data, which is not scanned for it; a fresh random UUID
    // makes a clash practically impossible.
    const QByteArray boundary
        = "qvn-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    // Quotes and line breaks in the names would break the part header; the names are ours,
    // but keep the form well-formed whatever they hold.
    const auto quoted = [](QString text) {
        text.remove(u'"').remove(u'\r').remove(u'\n');
        return text.toUtf8();
    };
    QByteArray body;
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + quoted(field) + "\"; filename=\"" + quoted(fileName)
        + "\"\r\n";
    // The empty line ends the part's headers, and the data follows byte for byte with no encoding.
    body += "Content-Type: " + quoted(mimeType) + "\r\n\r\n";
    body += data;
    // The line break in front belongs to the delimiter and not to the file, so the data keeps its
    // exact length. The trailing "--" marks the last part.
    body += "\r\n--" + boundary + "--\r\n";
    QNetworkRequest request = makeRequest(makeURL(path));
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    const Response response = co_await perform(request, "POST", body);
    co_return response.body;
}

QCoro::Task<APIClient::Response> APIClient::rawRequest(
    QByteArray method, QString path, std::optional<QByteArray> body, QMap<QByteArray, QByteArray> headers)
{
    QNetworkRequest request = makeRequest(makeURL(path));
    // Applied after makeRequest, so a caller's header can replace "Accept" and the authorisation
    // headers as well.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
    // Goes past perform, which leaves out the retry over the base URL. An absent body is sent as
    // an empty one.
    co_return co_await performOnce(request, method, body.value_or(QByteArray()), false, std::nullopt);
}

// ---- endpoints ----

QCoro::Task<RegisterResponse> APIClient::login(QString username, QString authKey, QString devicePubkeyB64)
{
    const LoginBody payload { username, authKey, devicePubkeyB64 };
    const QByteArray body = co_await sendJSON("POST", QStringLiteral("/api/auth/login"), payload);
    // Decoded before anything is stored, so an unreadable answer throws and leaves the previous
    // token in place.
    const auto answer = decodeAnswer<RegisterResponse>(body);
    setToken(answer.token);
    if (const auto kept = keychainWriteString(answer.token, QLatin1String(kTokenAccount)); !kept)
        qCWarning(lcCore) << "the session token is held for this run only:" << kept.error();
    co_return answer;
}

QCoro::Task<void> APIClient::logout()
{
    // Only tells the server. The held token and the keychain entry stay as they are, so clearing
    // them is up to the caller.
    co_await send("POST", QStringLiteral("/api/auth/logout"));
}

QCoro::Task<AuthModeDTO> APIClient::fetchAuthMode()
{
    // Building a full URL makes makeURL take it as it is and not consult the direct route. Query
    // and fragment are dropped first, as the appended path would otherwise land inside them.
    QString base = m_config.baseURL.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (!base.endsWith(u'/'))
        base += u'/';
    const QNetworkRequest request = makeRequest(makeURL(base + QStringLiteral("api/auth/mode")), false);
    Response response;
    bool intercepted = false;
    try {
        response = co_await perform(request);
    } catch (const PortalLoginRequired &) {
        intercepted = true;
    }
    if (intercepted)
        co_return AuthModeDTO::portalOnlyRecord();
    try {
        co_return decodeJsonBytes<AuthModeDTO>(response.body);
    } catch (const JsonDecodeError &) {
        // Names the type and not the decoder's message, unlike decodeAnswer.
        throw QVNAPIError::decoding(QStringLiteral("AuthModeDTO"));
    }
}

QCoro::Task<MeDTO> APIClient::me()
{
    co_return co_await getJSON<MeDTO>(QStringLiteral("/api/me"));
}

QCoro::Task<std::optional<MeDTO>> APIClient::updateMe(MePatch patch)
{
    const QByteArray body = co_await sendJSON("PATCH", QStringLiteral("/api/me"), patch);
    // By now the server has accepted the change, so an unreadable answer is not reported as a
    // failure. An empty result means the update went through but gave no usable record; a refusal
    // has already thrown above.
    try {
        auto me = decodeJsonBytes<MeDTO>(body);
        if (me.id.isEmpty())
            co_return std::nullopt;
        co_return me;
    } catch (const JsonDecodeError &) {
        co_return std::nullopt;
    }
}

QCoro::Task<QString> APIClient::uploadProfilePhoto(QByteArray jpeg)
{
    const QByteArray body = co_await uploadMultipart(QStringLiteral("/api/me/photo"), QStringLiteral("file"),
        QStringLiteral("profile.jpg"), QStringLiteral("image/jpeg"), jpeg);
    std::optional<PhotoUploadResponse> answer;
    try {
        answer = decodeJsonBytes<PhotoUploadResponse>(body);
    } catch (const JsonDecodeError &) {
    }
    // An answer that did not decode and one without either address end in the same error, which is
    // why the handler above stays empty.
    if (!answer || (!answer->photoUrl && !answer->url))
        throw QVNAPIError::decoding(QStringLiteral("photo url"));
    co_return answer->photoUrl ? *answer->photoUrl : *answer->url;
}

QCoro::Task<void> APIClient::deleteProfilePhoto()
{
    co_await send("DELETE", QStringLiteral("/api/me/photo"));
}

QCoro::Task<QList<UserDTO>> APIClient::friends()
{
    co_return (co_await getJSON<ItemsOrArray<UserDTO>>(QStringLiteral("/api/friends"))).items;
}

QCoro::Task<QList<GroupDTO>> APIClient::groupList()
{
    co_return (co_await getJSON<ItemsOrArray<GroupDTO>>(QStringLiteral("/api/groups"))).items;
}

QCoro::Task<QList<UserDTO>> APIClient::searchUsers(QString text)
{
    const QMap<QString, QString> query { { QStringLiteral("q"), text } };
    co_return (co_await getJSON<ItemsOrArray<UserDTO>>(QStringLiteral("/api/users/search"), query)).items;
}

QCoro::Task<void> APIClient::addFriend(QString userId)
{
    const FriendBody payload { userId };
    co_await sendJSON("POST", QStringLiteral("/api/friends"), payload);
}

QCoro::Task<void> APIClient::removeFriend(QString userId)
{
    // The id is checked and encoded before the request is built: "a/b" becomes the single segment
    // "a%2Fb".
    co_await send("DELETE", QStringLiteral("/api/friends/") + pathSegment(userId));
}

QCoro::Task<InviteDTO> APIClient::createInvite()
{
    const QByteArray body = co_await send("POST", QStringLiteral("/api/friends/invites"));
    co_return decodeAnswer<InviteDTO>(body);
}

QCoro::Task<InviteLookupDTO> APIClient::lookupInvite(QString code)
{
    co_return co_await getJSON<InviteLookupDTO>(QStringLiteral("/api/friends/invites/") + pathSegment(code));
}

QCoro::Task<void> APIClient::acceptInvite(QString code)
{
    const AcceptInviteBody payload { code };
    co_await sendJSON("POST", QStringLiteral("/api/friends/accept"), payload);
}

QCoro::Task<GroupDTO> APIClient::createGroup(QString name, QList<QString> memberIds)
{
    const GroupBody payload { name, memberIds };
    const QByteArray body = co_await sendJSON("POST", QStringLiteral("/api/groups"), payload);
    co_return decodeAnswer<GroupDTO>(body);
}

QCoro::Task<void> APIClient::updateGroup(QString groupId, GroupBody body)
{
    co_await sendJSON("PATCH", QStringLiteral("/api/groups/") + pathSegment(groupId), body);
}

QCoro::Task<void> APIClient::deleteGroup(QString groupId)
{
    co_await send("DELETE", QStringLiteral("/api/groups/") + pathSegment(groupId));
}

QCoro::Task<void> APIClient::addGroupMember(QString groupId, QString userId)
{
    // The body has the shape of a friend request's: {"user_id": …}.
    const FriendBody payload { userId };
    co_await sendJSON(
        "POST", QStringLiteral("/api/groups/") + pathSegment(groupId) + QStringLiteral("/members"), payload);
}

QCoro::Task<QList<SearchHitDTO>> APIClient::search(
    QString text, std::optional<double> lat, std::optional<double> lon)
{
    QMap<QString, QString> query { { QStringLiteral("q"), text } };
    // A lone coordinate is ignored. Seven decimals are written with "." in any locale, so
    // 60.12345678 goes out as "60.1234568".
    if (lat && lon) {
        query.insert(QStringLiteral("lat"), QString::number(*lat, 'f', 7));
        query.insert(QStringLiteral("lon"), QString::number(*lon, 'f', 7));
    }
    co_return (co_await getJSON<ItemsOrArray<SearchHitDTO>>(QStringLiteral("/api/search"), query)).items;
}

QCoro::Task<RouteDTO> APIClient::route(RouteRequestBody body)
{
    const QByteArray answer = co_await sendJSON("POST", QStringLiteral("/api/route"), body);
    co_return decodeAnswer<RouteDTO>(answer);
}

QCoro::Task<RouteReportResponse> APIClient::reportRoute(RouteReportBody body)
{
    const QByteArray answer = co_await sendJSON("POST", QStringLiteral("/api/route/reports"), body);
    co_return decodeAnswer<RouteReportResponse>(answer);
}

QCoro::Task<QList<DishDTO>> APIClient::dishes(QDateTime date)
{
    const QMap<QString, QString> query { { QStringLiteral("date"), dayString(date) } };
    co_return (co_await getJSON<ItemsOrArray<DishDTO>>(QStringLiteral("/api/food/dishes"), query)).items;
}

QCoro::Task<ManifestDTO> APIClient::manifest()
{
    co_return co_await getJSON<ManifestDTO>(QStringLiteral("/api/bundles/manifest"));
}

QCoro::Task<SharingDTO> APIClient::sharing()
{
    co_return co_await getJSON<SharingDTO>(QStringLiteral("/api/vismo/sharing"));
}

QCoro::Task<void> APIClient::setSharing(QList<SharingTarget> targets, bool enabled)
{
    const SharingUpdateBody payload { targets, enabled };
    co_await sendJSON("PUT", QStringLiteral("/api/vismo/sharing"), payload);
}

QCoro::Task<QList<InboxItemDTO>> APIClient::inbox()
{
    co_return (co_await getJSON<ItemsOrArray<InboxItemDTO>>(QStringLiteral("/api/vismo/inbox"))).items;
}

QCoro::Task<void> APIClient::postBlobs(QList<BlobItem> items)
{
    const BlobsBody payload { items };
    co_await sendJSON("POST", QStringLiteral("/api/vismo/blobs"), payload);
}

QCoro::Task<QList<DeviceKeyDTO>> APIClient::deviceKeys(QString userId)
{
    co_return (co_await getJSON<ItemsOrArray<DeviceKeyDTO>>(
                   QStringLiteral("/api/keys/users/") + pathSegment(userId)))
        .items;
}

QCoro::Task<void> APIClient::putDeviceKey(DeviceKeyBody body)
{
    co_await sendJSON("PUT", QStringLiteral("/api/keys/devices"), body);
}

QCoro::Task<std::optional<AccountKeyDTO>> APIClient::accountKey()
{
    bool missing = false;
    try {
        co_return co_await getJSON<AccountKeyDTO>(QStringLiteral("/api/keys/account"));
    } catch (const QVNAPIError &error) {
        // A 404 means there is no key and becomes an empty result. Other statuses are rethrown, so
        // a server failure is not mistaken for a missing key.
        if (!error.isHttp(404))
            throw;
        missing = true;
    }
    Q_ASSERT(missing);
    co_return std::nullopt;
}

QCoro::Task<void> APIClient::putAccountKey(AccountKeyBody body)
{
    co_await sendJSON("PUT", QStringLiteral("/api/keys/account"), body);
}

QCoro::Task<QList<CourseDTO>> APIClient::myCourses()
{
    co_return (co_await getJSON<ItemsOrArray<CourseDTO>>(QStringLiteral("/api/me/courses"))).items;
}

QCoro::Task<QList<CourseDTO>> APIClient::searchCourses(QString text)
{
    const QMap<QString, QString> query { { QStringLiteral("q"), text } };
    co_return (co_await getJSON<ItemsOrArray<CourseDTO>>(QStringLiteral("/api/courses/search"), query)).items;
}

QCoro::Task<void> APIClient::removeCourse(QString number)
{
    co_await send("DELETE", QStringLiteral("/api/me/courses/") + pathSegment(number));
}

QCoro::Task<QList<ScheduleEventDTO>> APIClient::schedule(QDateTime from, QDateTime to)
{
    const QMap<QString, QString> query { { QStringLiteral("from"), dayString(from) },
        { QStringLiteral("to"), dayString(to) } };
    co_return (co_await getJSON<ItemsOrArray<ScheduleEventDTO>>(QStringLiteral("/api/me/schedule"), query))
        .items;
}

namespace {

QString sessionPath(const QString &sessionId, const char *suffix = "")
{
    // Only the id is encoded. The suffix is appended as it stands, so it must be a literal with
    // its own "/": the id "a b" with "/done" ends in "a%20b/done".
    return QStringLiteral("/api/food/sessions/") + APIClient::pathSegment(sessionId) + QLatin1String(suffix);
}

/// A coordinate as "%.5f" in the C locale: "." separator, no grouping, "-" for negatives.
QString fiveDecimals(double degrees)
{
    return QString::asprintf("%.5f", degrees);
}

// The counterpart of decodeAnswer for readers that are plain functions on a JSON value. Parsing
// sits inside the try as well, so a JsonDecodeError from either step leaves as QVNAPIError.
template <typename T> T decodeAnswerWith(const QByteArray &body, T (*decode)(const QJsonValue &))
{
    try {
        return decode(parseJsonBytes(body));
    } catch (const JsonDecodeError &error) {
        throw QVNAPIError::decoding(error.message());
    }
}

} // namespace

QCoro::Task<FoodCanteensAnswer> APIClient::foodCanteens()
{
    const QMap<QString, QString> query { { QStringLiteral("campus"), QStringLiteral("tavrin") } };
    const QByteArray body = co_await get(QStringLiteral("/api/food/canteens"), query, true, std::nullopt);
    co_return decodeAnswerWith(body, &decodeFoodCanteens);
}

QCoro::Task<FoodDishesAnswer> APIClient::foodDishes()
{
    const QByteArray body = co_await get(QStringLiteral("/api/food/dishes"), {}, true, std::nullopt);
    co_return decodeAnswerWith(body, &decodeFoodDishes);
}

QCoro::Task<QSet<QString>> APIClient::groups()
{
    const QByteArray body = co_await get(QStringLiteral("/api/groups"), {}, true, std::nullopt);
    co_return decodeAnswerWith(body, &decodeSoloGroupIds);
}

QCoro::Task<QByteArray> APIClient::startFoodSession(std::optional<QString> groupId)
{
    const FoodSessionBody payload { groupId };
    co_return co_await sendJSON("POST", QStringLiteral("/api/food/sessions"), payload);
}

QCoro::Task<FoodSessionSnapshot> APIClient::foodSession(QString id, std::optional<NavLonLat> near)
{
    const QString path = sessionPath(id);
    QMap<QString, QString> query;
    // Without a position the query stays empty. Five decimals are steps of about one metre of
    // latitude; 60.123456 is sent as "60.12346".
    if (near) {
        query.insert(QStringLiteral("lon"), fiveDecimals(near->lon));
        query.insert(QStringLiteral("lat"), fiveDecimals(near->lat));
    }
    const QByteArray body = co_await get(path, query, true, std::nullopt);
    co_return decodeSnapshot(body);
}

QCoro::Task<FoodSessionSnapshot> APIClient::markDone(QString sessionId)
{
    const QString path = sessionPath(sessionId, "/done");
    co_return decodeSnapshot(co_await send("POST", path));
}

QCoro::Task<FoodSessionSnapshot> APIClient::restartSession(QString sessionId)
{
    const QString path = sessionPath(sessionId, "/restart");
    co_return decodeSnapshot(co_await send("POST", path));
}

QCoro::Task<FoodSessionSnapshot> APIClient::newRound(QString sessionId)
{
    const QString path = sessionPath(sessionId, "/new-round");
    co_return decodeSnapshot(co_await send("POST", path));
}

QCoro::Task<void> APIClient::swipe(QString sessionId, QString dishId, bool like)
{
    const QString path = sessionPath(sessionId, "/swipes");
    const SwipeBody payload { dishId, like };
    co_await sendJSON("POST", path, payload);
}

QCoro::Task<void> APIClient::swipeBatch(QString sessionId, QList<QString> dishIds)
{
    const QString path = sessionPath(sessionId, "/swipes/batch");
    SwipeBatchBody payload;
    payload.keepExisting = true;
    payload.items.reserve(dishIds.size());
    for (const QString &dishId : dishIds)
        payload.items.append(SwipeBody { dishId, false });
    co_await sendJSON("POST", path, payload);
}

QCoro::Task<void> APIClient::setDestination(QString sessionId, QString canteenId)
{
    const QString path = sessionPath(sessionId, "/destination");
    const DestinationBody payload { canteenId };
    co_await sendJSON("POST", path, payload);
}

QCoro::Task<void> APIClient::decide(QString sessionId)
{
    const QString path = sessionPath(sessionId, "/decide");
    co_await send("POST", path);
}

QCoro::Task<QList<FoodLunchDTO>> APIClient::lunchHistory(QString groupId, int limit)
{
    // Out-of-range limits are corrected, not refused: 0 is sent as 1 and 200 as 50.
    const QMap<QString, QString> query { { QStringLiteral("group_id"), groupId },
        { QStringLiteral("limit"), QString::number(std::clamp(limit, 1, 50)) } };
    const QByteArray body = co_await get(QStringLiteral("/api/food/sessions"), query, true, std::nullopt);
    co_return decodeAnswerWith(body, &decodeFoodLunches);
}

FoodSessionSnapshot APIClient::decodeSnapshot(const QByteArray &body)
{
    return decodeAnswerWith(body, &decodeFoodSessionSnapshot);
}

QString APIClient::pathSegment(const QString &text)
{
    // An empty segment would name the collection instead of one item. "." and ".." are dot
    // segments ("/a/../b" is "/b"); percent-encoding their dots does not help, as URLs decode
    // "%2E" back to "." (it is an unreserved character), so they are refused as well.
    if (text.isEmpty() || text == u"." || text == u"..")
        throw QVNAPIError::badURL();
    // "a/b?c" becomes "a%2Fb%3Fc". Dots are not encoded, so a name like "v1.2" passes unchanged.
    return percentEncoded(text);
}

std::optional<QDateTime> APIClient::parseServerDate(QStringView text)
{
    // The qvn:: prefix is needed: the bare name would find this member first, and it would call
    // itself without end. The same holds for dayString below.
    return qvn::parseServerDate(text);
}

QString APIClient::dayString(const QDateTime &date)
{
    return qvn::dayString(date);
}

bool isConflictError(const std::exception &error)
{
    // The pointer form of dynamic_cast gives null for other exception types, so these answer false
    // instead of throwing.
    const auto *api = dynamic_cast<const QVNAPIError *>(&error);
    return api && api->isHttp(409);
}

bool isConflictError(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so a null one is answered here.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        // Caught by reference, the exception keeps its real type, which the cast in the other
        // overload depends on; a copy would be cut down to std::exception.
        return isConflictError(failure);
    } catch (...) {
        return false;
    }
}

} // namespace qvn

#include "moc_apiclient.cpp"
