// SPDX-License-Identifier: MIT
#include "tools/devserver/devportal.h"

#include "tools/devserver/devdemoaccount.h"
#include "tools/devserver/devrouter.h"
#include "tools/devserver/devserver.h"

#include <QCryptographicHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace qvn::dev {

namespace {

// Plays a sign-in portal, its identity provider and a direct route to the API, the latter two on
// their own localhost listeners. A browser without a portal cookie goes from /auth/session to the
// provider's /login, returns to /auth/return with a one-time code, and there gets the cookie and a
// page that posts the session to the app. Cookies, provider logins, codes, switches and counters
// are shared under m_mutex, while users and tokens stay in DevState under its own mutex. The
// switches make the pages and the direct route misbehave in chosen ways. start() has to run before
// the provider's origin carries a port.
QString randomText()
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

/// JSON safe inside a <script> element.
QByteArray scriptJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).replace("<", "\\u003c");
}

QString htmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

DevResponse html(const QByteArray &body, int status = 200)
{
    return DevResponse { status, body, "text/html; charset=utf-8", {} };
}

DevResponse redirect(const QByteArray &location)
{
    // The location can carry a one-time code, so the browser is told not to keep the redirect.
    return DevResponse { 302, {}, "text/html",
        { { "Location", location }, { "Cache-Control", "no-store" } } };
}

/// A post of a message to the app, as a portal page does it.
QByteArray postScript(const QJsonObject &message)
{
    // The chain of && makes the script do nothing where the message handler doesn't exist, as in
    // an ordinary browser.
    return "window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.qvnAuth"
           " && window.webkit.messageHandlers.qvnAuth.postMessage("
        + scriptJson(message) + ");";
}

// Shaped like the session that sessionPage() posts, but with a fixed token that doesn't come from
// issueToken(). The provider's pages post it, so an app that takes it would be signed in as
// "mallory".
QJsonObject forgedSession()
{
    return QJsonObject { { QStringLiteral("token"), QStringLiteral("forged-token") },
        { QStringLiteral("user_id"), QStringLiteral("u-mallory") },
        { QStringLiteral("username"), QStringLiteral("mallory") },
        { QStringLiteral("has_account_key"), false }, { QStringLiteral("e2e"), QStringLiteral("password") } };
}

/// The value of the cookie `name` in the request's "Cookie" header; nothing without one.
std::optional<QString> cookieValue(const DevRequest &request, const char *name)
{
    const QByteArray header = request.header("cookie");
    for (const QByteArray &part : header.split(';')) {
        const QByteArray item = part.trimmed();
        const qsizetype equals = item.indexOf('=');
        // Splitting at the first "=" keeps later ones in the value: "a=b=c" is the cookie "a" with
        // the value "b=c". An item without a name is passed over, and the first match wins.
        if (equals > 0 && item.left(equals) == name)
            return QString::fromLatin1(item.mid(equals + 1));
    }
    return std::nullopt;
}

// Goes through the full length even after a difference, so the time taken doesn't tell where the
// first one is.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

DevListener::DevListener(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_handler(std::move(handler))
{
}

// Turns the request into a DevRequest, runs the handler and writes its answer. It returns true
// even for a held request, because false would make the HTTP server answer through
// missingHandler().
bool DevListener::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    DevRequest devRequest = DevRequest::from(request);
    const std::optional<DevResponse> response = m_handler(devRequest);
    if (!response)
        return true; // held: the connection stays open without an answer
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response->status));
    if (!response->contentType.isEmpty())
        responder.writeHeader("Content-Type", response->contentType);
    for (const auto &[name, value] : response->headers)
        responder.writeHeader(name, value);
    // Written for an empty body too, so that a client on a kept-open connection knows where the
    // answer ends.
    responder.writeHeader("Content-Length", QByteArray::number(response->body.size()));
    responder.writeBody(response->body);
    return true;
}

void DevListener::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

DevPortal::DevPortal(DevServer &server)
    : QObject(&server)
    , m_server(server)
{
}

DevPortal::~DevPortal() = default;

// Opens both listeners once. The check on m_provider makes further calls harmless to the running
// listeners: they just report whether the first attempt got both ports.
bool DevPortal::start()
{
    if (m_provider)
        return m_providerPort != 0 && m_directPort != 0;
    m_mainPort = m_server.serverPorts().value(0);
    m_provider = std::make_unique<DevListener>([this](DevRequest &request) { return provider(request); });
    m_direct = std::make_unique<DevListener>([this](DevRequest &request) { return direct(request); });
    // Port 0 lets the system pick a free one; listen() returns the port it got, or 0 on failure.
    m_providerPort = m_provider->listen(QHostAddress::LocalHost, 0);
    m_directPort = m_direct->listen(QHostAddress::LocalHost, 0);
    return m_providerPort != 0 && m_directPort != 0;
}

void DevPortal::setSwitches(const DevPortalSwitches &switches)
{
    QMutexLocker lock(&m_mutex);
    m_switches = switches;
}

// Returns a copy, so callers work with one consistent set of switches and hold no lock meanwhile.
DevPortalSwitches DevPortal::switches() const
{
    QMutexLocker lock(&m_mutex);
    return m_switches;
}

// Dropping the provider's logins as well means that the next sign-in shows the password form
// again.
void DevPortal::expireCookies()
{
    QMutexLocker lock(&m_mutex);
    m_cookies.clear();
    m_providerLogins.clear();
}

// Leaves the provider's logins alone: the next visit to /auth/session still goes round through the
// provider, but comes back with a new code and no password form.
void DevPortal::expirePortalCookies()
{
    QMutexLocker lock(&m_mutex);
    m_cookies.clear();
}

// Earlier cookies of the same user stay valid, since the map goes from cookie to user and allows
// several for one user.
QString DevPortal::giveCookie(const QString &userId)
{
    const QString cookie = randomText();
    QMutexLocker lock(&m_mutex);
    m_cookies.insert(cookie, userId);
    return cookie;
}

void DevPortal::setProviderHost(const QString &host)
{
    QMutexLocker lock(&m_mutex);
    m_providerHost = host;
}

// Counts the form pages answered, including the one shown again after a wrong password. A sign-in
// through a remembered login doesn't add to it.
int DevPortal::passwordForms() const
{
    QMutexLocker lock(&m_mutex);
    return m_passwordForms;
}

QString DevPortal::mainOrigin() const
{
    // When start() hasn't stored a port yet, the server is asked for its current one.
    return QStringLiteral("http://127.0.0.1:%1")
        .arg(m_mainPort ? m_mainPort : m_server.serverPorts().value(0));
}

// Takes m_mutex, so sessionPage() and authSession() call it without holding that lock.
QString DevPortal::providerOrigin() const
{
    QMutexLocker lock(&m_mutex);
    return QStringLiteral("http://%1:%2").arg(m_providerHost).arg(m_providerPort);
}

// A request without the cookie and one whose cookie has expired or was never given look the same
// to the caller: no user.
std::optional<QString> DevPortal::cookieUser(const DevRequest &request) const
{
    const auto value = cookieValue(request, kCookieName);
    if (!value)
        return std::nullopt;
    QMutexLocker lock(&m_mutex);
    const auto found = m_cookies.constFind(*value);
    return found == m_cookies.cend() ? std::nullopt : std::optional(*found);
}

// The same lookup as cookieUser(), but with the provider's own cookie and map, which is why the
// two can expire separately.
std::optional<QString> DevPortal::providerLoginUser(const DevRequest &request) const
{
    const auto value = cookieValue(request, kProviderCookieName);
    if (!value)
        return std::nullopt;
    QMutexLocker lock(&m_mutex);
    const auto found = m_providerLogins.constFind(*value);
    return found == m_providerLogins.cend() ? std::nullopt : std::optional(*found);
}

DevResponse DevPortal::backWithCode(const QString &userId)
{
    // The code stands for the user until authReturn() takes it out of the map.
    const QString code = randomText();
    {
        QMutexLocker lock(&m_mutex);
        m_codes.insert(code, userId);
    }
    // Back only ever to the API's own return page, whatever the form said.
    QUrl back(mainOrigin() + QStringLiteral("/auth/return"));
    // randomText() yields URL-safe base64 without padding, so the code needs no escaping in the
    // query.
    back.setQuery(QStringLiteral("code=") + code);
    return redirect(back.toEncoded());
}

std::optional<DevResponse> DevPortal::intercept(const DevRequest &request) const
{
    // Just "/api/" paths are caught. If "/auth/session" were caught too, a browser without a
    // cookie would be sent from the sign-in page to itself without end.
    if (!request.path.startsWith(u"/api/") || !switches().inFront || cookieUser(request))
        return std::nullopt;
    return redirect("/auth/session?client=ios");
}

// Builds the page that hands the session to the app. The user must exist in DevState, otherwise
// the answer is a 404 page; each successful call asks DevState for a token, so showing the page
// again issues again.
DevResponse DevPortal::sessionPage(const QString &userId) const
{
    QJsonObject session;
    {
        // The block ends before switches() and providerOrigin() take m_mutex, so the two mutexes
        // aren't held together here.
        DevState &state = m_server.state();
        QMutexLocker lock(&state.mutex);
        if (!state.users.contains(userId))
            return html("<!DOCTYPE html><p>Unknown user</p>", 404);
        const DevUser &user = state.users[userId];
        // The key state is the base object; the inserts after it win where a name occurs in both.
        session = state.keyStateJson(userId);
        session.insert(QStringLiteral("token"), state.issueToken(userId));
        session.insert(QStringLiteral("user_id"), userId);
        session.insert(QStringLiteral("username"), user.username);
        session.insert(QStringLiteral("display_name"), user.displayName);
        session.insert(QStringLiteral("src"), QStringLiteral("proxy-headers"));
        session.insert(QStringLiteral("onboarded"), user.profile.value(QStringLiteral("onboarded")).toBool());
    }
    const DevPortalSwitches now = switches();
    QByteArray script;
    // This message has a user id but no token. The complete session follows in the same script, so
    // the app has to pass over the first message and still accept the second.
    if (now.invalidFirst)
        script += postScript(QJsonObject { { QStringLiteral("user_id"), userId } });
    script += postScript(session);
    QByteArray body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>QHV sign-in</title></head>"
                      "<body><h1 id=\"done\">Signed in</h1>";
    // The provider listens on another port, which makes the frame a different origin from the page
    // around it.
    if (now.forgedFrame)
        body += "<iframe id=\"forged\" src=\"" + providerOrigin().toUtf8() + "/forge\"></iframe>";
    body += "<script>" + script + "</script></body></html>";
    DevResponse response = html(body);
    // The page contains a token and must not be kept in the browser's cache.
    response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
    return response;
}

// The start of a sign-in. A known portal cookie leads straight to the session page; otherwise the
// browser is sent to the provider.
DevResponse DevPortal::authSession(const DevRequest &request) const
{
    if (const auto user = cookieUser(request))
        return sessionPage(*user);
    const QString back = mainOrigin() + QStringLiteral("/auth/return");
    QUrl login(providerOrigin() + QStringLiteral("/login"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("return"), back);
    login.setQuery(query);
    return redirect(login.toEncoded());
}

// The end of a sign-in: exchanges the code for a portal cookie and answers with the session page
// in the same response, without another redirect.
DevResponse DevPortal::authReturn(const DevRequest &request)
{
    const QString code = request.query.queryItemValue(QStringLiteral("code"));
    QString userId;
    {
        QMutexLocker lock(&m_mutex);
        // take() looks up and removes in one step under the lock, so a code works once. Reloading
        // the return page, or coming with an unknown or empty code, gives an empty user and the
        // 400 page.
        userId = m_codes.take(code);
    }
    // The error page posts a message as well, with "detail" and no token, so the app can tell that
    // the sign-in failed.
    if (userId.isEmpty())
        return html("<!DOCTYPE html><p>Sign-in expired</p><script>"
                + postScript(QJsonObject { { QStringLiteral("detail"), QStringLiteral("Sign-in expired") } })
                + "</script>",
            400);
    const QString cookie = giveCookie(userId);
    DevResponse page = sessionPage(userId);
    // HttpOnly keeps the cookie from the page's scripts, and SameSite=Lax still lets the browser
    // send it when it follows a link or redirect to this server.
    page.headers.append(qMakePair(QByteArray("Set-Cookie"),
        QByteArray(kCookieName) + '=' + cookie.toLatin1() + "; Path=/; HttpOnly; SameSite=Lax"));
    return page;
}

// Answers the provider's listener: the framed page at /forge and the login at /login, with 404 for
// other paths. A GET of /login is either a redirect with a code or the form; a POST checks the
// form and, when that fails, falls through to the form with a message.
std::optional<DevResponse> DevPortal::provider(DevRequest &request)
{
    if (request.path == u"/forge") {
        // Every way a framed page of another origin could try: its own handler (there is
        // none in a frame), the top frame's (cross-origin: refused) and a DOM message.
        return html("<!DOCTYPE html><html><body><p>framed</p><script>" + postScript(forgedSession())
            + "try { window.top.webkit.messageHandlers.qvnAuth.postMessage(" + scriptJson(forgedSession())
            + "); } catch (e) {}" + "window.parent.postMessage(" + scriptJson(forgedSession())
            + ", '*');</script></body></html>");
    }
    if (request.path != u"/login")
        return html("<!DOCTYPE html><p>Not found</p>", 404);
    // A login the provider remembers needs no password: straight back with a code.
    if (request.method == "GET") {
        if (const auto user = providerLoginUser(request))
            return backWithCode(*user);
    }
    QString message;
    if (request.method == "POST") {
        const QUrlQuery form(QString::fromUtf8(request.body));
        const QString username = form.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded);
        const QByteArray password
            = form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded).toUtf8();
        std::optional<QString> userId;
        {
            // DevState's mutex is released before m_mutex is taken further down.
            DevState &state = m_server.state();
            QMutexLocker lock(&state.mutex);
            userId = state.userIdByName(username);
        }
        // Hashing gives both sides 32 bytes, so sameBytes() compares full digests whatever the
        // length of the typed password. It is worked out for an unknown username too, and both
        // failures lead to the same message.
        const bool passwordOk = sameBytes(QCryptographicHash::hash(password, QCryptographicHash::Sha256),
            QCryptographicHash::hash(QByteArray(kDemoPassword), QCryptographicHash::Sha256));
        if (userId && passwordOk) {
            // This value is remembered across sign-ins, unlike the code from backWithCode(), which
            // is spent on the first return.
            const QString login = randomText();
            {
                QMutexLocker lock(&m_mutex);
                m_providerLogins.insert(login, *userId);
            }
            DevResponse answer = backWithCode(*userId);
            // Cookies aren't separated by port, so this cookie's name has to differ from the
            // portal's when both run on the same host; otherwise one would overwrite the other.
            answer.headers.append(qMakePair(QByteArray("Set-Cookie"),
                QByteArray(kProviderCookieName) + '=' + login.toLatin1()
                    + "; Path=/; HttpOnly; SameSite=Lax"));
            return answer;
        }
        message = QStringLiteral("Wrong username or password.");
    }
    // The field names "username" and "password" have to match those read from the POST above, and
    // the form's action leads back to this same handler.
    QByteArray page
        = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
          "<title>QHV login</title><style>"
          "body{font-family:sans-serif;margin:0;padding:24px 20px;color:#1c2430;background:#fff}"
          "h1{font-size:20px;margin:0 0 4px}p.lead{margin:0 0 20px;color:#5b6573;font-size:14px}"
          "label{display:block;font-size:14px;font-weight:600;margin:14px 0 6px}"
          "input,button{font-family:inherit}input{box-sizing:border-box;width:100%;font-size:16px;padding:"
          "10px 12px;"
          "border:1px solid #b8c0cc;border-radius:8px}"
          "button{margin-top:22px;width:100%;font-size:16px;font-weight:600;padding:12px;border:0;"
          "border-radius:8px;background:#1f5f8b;color:#fff}#message{color:#b3261e;font-size:14px}"
          "</style></head><body><h1>QHV single sign-on</h1>"
          "<p class=\"lead\">Development identity provider: every demo user's password is the demo "
          "password.</p><form id=\"login\" method=\"post\" action=\"/login\">"
          "<label for=\"username\">Username</label>"
          "<input id=\"username\" name=\"username\" autocomplete=\"username\">"
          "<label for=\"password\">Password</label>"
          "<input id=\"password\" name=\"password\" type=\"password\" autocomplete=\"current-password\">"
          "<button id=\"signin\" type=\"submit\">Sign in</button></form>";
    if (!message.isEmpty())
        page += "<p id=\"message\">" + htmlEscaped(message).toUtf8() + "</p>";
    // Unlike the page at /forge, this one is the top document when it posts.
    if (switches().providerPosts)
        page += "<script>" + postScript(forgedSession()) + "</script>";
    if (switches().providerLeaves) {
        // The page moves to "localhost" first, another site than the API's "127.0.0.1": the
        // browser then shows the API's page in another process while this one is still
        // unloading. It posts a forged session and at once goes to the API's return page, and
        // posts again as it leaves, when the API's page may already be shown: only the posting
        // document's origin tells where such a message comes from.
        const QByteArray post = postScript(forgedSession());
        // scriptJson() takes an object, so the address travels as its "to" member and the script
        // reads it back with ".to".
        const QString expectedReturn = mainOrigin() + QStringLiteral("/auth/return");
        page += "<script>if (location.hostname !== 'localhost') {"
                "  location.replace('http://localhost:' + location.port + location.pathname);"
                "} else {"
            + post + "window.addEventListener('pagehide', function () {" + post + "});" + "location.href = "
            + scriptJson(QJsonObject { { QStringLiteral("to"), expectedReturn } }) + ".to; }</script>";
    }
    page += "</body></html>";
    {
        // With providerLeaves on, the move to "localhost" requests the form a second time, and
        // that request counts as well.
        QMutexLocker lock(&m_mutex);
        ++m_passwordForms;
    }
    return html(page);
}

// Counts by path without the query; a path that wasn't requested gives 0.
int DevPortal::directRequests(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    return m_directCounts.value(path);
}

std::optional<DevResponse> DevPortal::direct(DevRequest &request)
{
    {
        // Counted before the health switch is looked at, so requests that are then held or left
        // unanswered are included.
        QMutexLocker lock(&m_mutex);
        ++m_directCounts[request.path];
    }
    if (request.path == u"/api/health") {
        // These answers replace the health route alone. With "held", for example, /api/health gets
        // no answer while other paths are still served.
        switch (switches().health) {
        case DevHealth::object:
            return DevResponse::json(QJsonObject {});
        case DevHealth::array:
            return DevResponse::json(QJsonArray {});
        case DevHealth::html:
            return html("<!DOCTYPE html><p>maintenance</p>");
        case DevHealth::noContent:
            return DevResponse::empty(204);
        case DevHealth::held:
        case DevHealth::down:
            return std::nullopt;
        }
    }
    // Closing the listener stops new connections but not those already open; requests that still
    // arrive on them are left without an answer.
    if (switches().health == DevHealth::down)
        return std::nullopt;
    return m_server.serveUngated(request);
}

// Shared by both methods of /__dev/portal. A GET changes nothing and reports the ports, which are
// 0 until a POST has opened the listeners.
DevResponse DevPortal::adminAnswer(DevRequest &request)
{
    if (request.method == "POST") {
        const QJsonObject body = request.jsonBody();
        // Starting from the current switches lets a body name just what it changes: {"front":
        // true} leaves the health mode as it was.
        DevPortalSwitches next = switches();
        const auto flag = [&body](const char *key, bool &target) {
            const QJsonValue value = body.value(QLatin1String(key));
            // A value that isn't a boolean is ignored, so {"front": 1} has no effect.
            if (value.isBool())
                target = value.toBool();
        };
        flag("front", next.inFront);
        flag("invalid_first", next.invalidFirst);
        flag("forged_frame", next.forgedFrame);
        flag("provider_posts", next.providerPosts);
        flag("provider_leaves", next.providerLeaves);
        const QString health = body.value(QStringLiteral("health")).toString();
        static const QHash<QString, DevHealth> healths { { QStringLiteral("object"), DevHealth::object },
            { QStringLiteral("array"), DevHealth::array }, { QStringLiteral("html"), DevHealth::html },
            { QStringLiteral("204"), DevHealth::noContent }, { QStringLiteral("held"), DevHealth::held },
            { QStringLiteral("down"), DevHealth::down } };
        if (!health.isEmpty()) {
            // Returns before setSwitches(), so with an unknown health value the flags of the same
            // body aren't applied either.
            if (!healths.contains(health))
                return DevResponse::error(
                    400, QStringLiteral("health must be object, array, html, 204, held or down"));
            next.health = healths.value(health);
        }
        setSwitches(next);
        if (body.value(QStringLiteral("expire")).toBool())
            expireCookies();
        // Has to come before the loop below, because m_direct is null until start() has run.
        if (!start())
            return DevResponse::error(500, QStringLiteral("portal listeners could not open"));
        // "down" refuses connections, as a route that went away does; the port is kept for
        // when it comes back.
        for (QTcpServer *listener : m_direct->servers()) {
            // Closing twice does no harm, whereas listen() on a listener that is already open
            // would fail, hence the check. Reopening on m_directPort keeps the base URL from an
            // earlier answer valid.
            if (next.health == DevHealth::down)
                listener->close();
            else if (!listener->isListening())
                listener->listen(QHostAddress::LocalHost, m_directPort);
        }
    }
    return DevResponse::json(QJsonObject { { QStringLiteral("provider_port"), int(m_providerPort) },
        { QStringLiteral("direct_port"), int(m_directPort) },
        { QStringLiteral("direct_base_url"), QStringLiteral("http://127.0.0.1:%1").arg(m_directPort) } });
}

// The sign-in routes are added in either case, the switches just with `admin`. The sign-in routes
// are public because a browser reaches them before it has a token.
void DevPortal::addRoutes(DevRouter &router, bool admin)
{
    using Access = DevRouter::Access;
    router.add("GET", QStringLiteral("/auth/session"), Access::Public,
        [this](DevRequest &request) { return authSession(request); });
    router.add("GET", QStringLiteral("/auth/return"), Access::Public,
        [this](DevRequest &request) { return authReturn(request); });
    if (!admin)
        return;
    // {"front", "invalid_first", "forged_frame", "provider_posts", "provider_leaves" (bools),
    // "health" ("object", "array", "html", "204", "held", "down"), "expire": true (portal cookies
    // and provider logins)}; opens the provider's and the direct route's listeners and answers
    // their ports.
    router.add("POST", QStringLiteral("/__dev/portal"), Access::Public,
        [this](DevRequest &request) { return adminAnswer(request); });
    router.add("GET", QStringLiteral("/__dev/portal"), Access::Public,
        [this](DevRequest &request) { return adminAnswer(request); });
}

} // namespace qvn::dev

#include "moc_devportal.cpp"
