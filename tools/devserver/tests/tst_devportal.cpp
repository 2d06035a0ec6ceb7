// SPDX-License-Identifier: MIT
// The stand-in identity provider remembers a login in a cookie of its own: a visit with a
// valid one goes straight back to the API with a code, any other gets the password form.
#include "tools/devserver/devdemoaccount.h"
#include "tools/devserver/devserverthread.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QtTest>

using namespace qvn::dev;

namespace {

/// A browser stand-in: keeps cookies, follows no redirect.
struct Browser
{
    // Its cookie jar lasts from one send() to the next, which is what lets a later visit present
    // the login.
    QNetworkAccessManager network;

    // Sends one request and blocks in a local event loop until it has finished, so the caller gets
    // a reply with status, headers and body ready to read. Without a form it is a GET, with one a
    // POST.
    QNetworkReply *send(const QUrl &url, const QByteArray &form = {})
    {
        QNetworkRequest request(url);
        // Redirects are left alone so the tests can see the 302 and read its Location.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = nullptr;
        // Null, not empty: an empty but non-null form would still be posted.
        if (form.isNull()) {
            reply = network.get(request);
        } else {
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            reply = network.post(request, form);
        }
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply that has already finished will not emit the signal again, and the loop would
        // then wait forever.
        if (!reply->isFinished())
            loop.exec();
        // Deletion waits for an event loop to run again. The caller can read the reply now, but
        // has to do so before the next send().
        reply->deleteLater();
        return reply;
    }
};

// Without an HTTP answer the attribute is invalid and this returns 0, which matches none of the
// expected codes.
int status(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

// The server and the browser are locals of the test function, so no login or cookie carries over
// from one row to the next.
class TestDevPortal : public QObject
{
    Q_OBJECT
private slots:
    void providerRemembersALogin_data()
    {
        QTest::addColumn<QByteArray>("password"); // empty: no login before the visit
        QTest::addColumn<QByteArray>("providerCookie"); // replaces the provider's cookie when set
        QTest::addColumn<int>("expiry"); // 0 none, 1 the portal's cookies, 2 all logins
        QTest::addColumn<bool>("sentBack");
        const QByteArray demo(kDemoPassword);
        QTest::newRow("never signed in") << QByteArray() << QByteArray() << 0 << false;
        QTest::newRow("signed in") << demo << QByteArray() << 0 << true;
        // Differs from the next row in which cookies expire: the provider's own login outlives the
        // portal's cookies and still counts.
        QTest::newRow("portal cookies expired") << demo << QByteArray() << 1 << true;
        QTest::newRow("all logins expired") << demo << QByteArray() << 2 << false;
        QTest::newRow("wrong password") << QByteArray("not-the-password") << QByteArray() << 0 << false;
        // The login succeeds first and its cookie is then overwritten, so the row shows that the
        // cookie's value is checked and not merely its presence.
        QTest::newRow("made-up cookie") << demo << QByteArray("made-up") << 0 << false;
    }
    void providerRemembersALogin()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, providerCookie);
        QFETCH(int, expiry);
        QFETCH(bool, sentBack);
        DevServerThread server;
        DevPortal &portal = server.server().portal();
        bool started = false;
        // start() has to run on the portal's thread. The blocking call waits for it, so the
        // captured local is set before it is read; it would deadlock if the portal lived on this
        // thread.
        QMetaObject::invokeMethod(
            &portal, [&] { started = portal.start(); }, Qt::BlockingQueuedConnection);
        QVERIFY(started);
        const QUrl login(QStringLiteral("http://127.0.0.1:%1/login").arg(portal.providerPort()));
        const QString back = server.baseURL().toString() + QStringLiteral("/auth/return?code=");
        Browser browser;
        if (!password.isEmpty()) {
            QUrlQuery form;
            form.addQueryItem(QStringLiteral("username"), QStringLiteral("ada"));
            form.addQueryItem(QStringLiteral("password"), QString::fromLatin1(password));
            QNetworkReply *posted = browser.send(login, form.toString(QUrl::FullyEncoded).toLatin1());
            const bool accepted = password == kDemoPassword;
            // A refused password is answered with a 200 page, not an error status. A missing
            // Set-Cookie header reads as empty, so the prefix check is then false, as expected.
            QCOMPARE(status(posted), accepted ? 302 : 200);
            QCOMPARE(posted->rawHeader("Set-Cookie").startsWith(DevPortal::kProviderCookieName), accepted);
        }
        if (!providerCookie.isEmpty()) {
            // The cookie jar replaces a cookie when name, domain and path agree, so the path is
            // set explicitly.
            QNetworkCookie forged(DevPortal::kProviderCookieName, providerCookie);
            forged.setPath(QStringLiteral("/"));
            QVERIFY(browser.network.cookieJar()->setCookiesFromUrl({ forged }, login));
        }
        if (expiry == 1)
            portal.expirePortalCookies();
        else if (expiry == 2)
            portal.expireCookies();
        // Read after the login steps, so that pages they caused do not count towards the visit.
        const int formsBefore = portal.passwordForms();
        QNetworkReply *visit = browser.send(login);
        // Status and counter must agree: 302 with no form shown, or 200 with exactly one.
        QCOMPARE(status(visit), sentBack ? 302 : 200);
        QCOMPARE(portal.passwordForms() - formsBefore, sentBack ? 0 : 1);
        if (!sentBack) {
            QVERIFY(visit->readAll().contains("id=\"password\""));
            return;
        }
        // The code of a remembered login signs in at the API like that of a password login.
        const QString location = QString::fromLatin1(visit->rawHeader("Location"));
        QVERIFY2(location.startsWith(back), qPrintable(location));
        // Follows the redirect by hand, which hands the code to the API; the page must then name
        // the user.
        QNetworkReply *returned = browser.send(QUrl(location));
        QCOMPARE(status(returned), 200);
        QVERIFY(returned->readAll().contains("u-ada"));
    }
};

// The blocking call into the portal and the replies need a core application, but no display.
QTEST_GUILESS_MAIN(TestDevPortal)
#include "tst_devportal.moc"
