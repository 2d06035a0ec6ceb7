// SPDX-License-Identifier: MIT
// The sign-in browser's leash: which addresses its top frame may open, which posting origin
// may hand over a session, what the configured providers add, and what the sheet's bar shows.
#include "core/appconfig.h"
#include "shell/signin/portalnavigation.h"
#include "shell/signin/portalorigins.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qvn;

namespace {

// Plain http, so it is accepted as a base only because its host is the loopback address; the "API
// over http elsewhere" rows show the same scheme refused on another host.
const QUrl kDevBase(QStringLiteral("http://127.0.0.1:8787"));
const QUrl kPortalBase(QStringLiteral("https://api.example"));
// One provider of each kind: https, http on the loopback, and http elsewhere. The third is
// configured on purpose and still has to be refused, so being in the list is not enough.
const QList<QUrl> kProviders { QUrl(QStringLiteral("https://login.example")),
    QUrl(QStringLiteral("http://127.0.0.1:9000")), QUrl(QStringLiteral("http://idp.example")) };

} // namespace

// Each slot runs once per row of its _data partner, and each row builds its own PortalOrigins or
// PortalNavigation, so no row depends on another. Navigation and posting are checked apart because
// their rules differ: a provider's page may be opened but may not hand over a session.
class TestPortalOrigins : public QObject
{
    Q_OBJECT
private slots:
    // Scheme, host and port have to match together. The refused rows mostly change one of the
    // three against an allowed address, so a failing row points at the part that was compared too
    // loosely.
    void navigation_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("API page") << kPortalBase << "https://api.example/auth/session?client=ios" << true;
        // Has to equal kPortalBase although the text differs: host names ignore case, and 443 is
        // what https implies when no port is written.
        QTest::newRow("API host in capitals, default port")
            << kPortalBase << "https://API.example:443/x" << true;
        QTest::newRow("provider") << kPortalBase << "https://login.example/sso?x=1" << true;
        QTest::newRow("loopback provider over http") << kPortalBase << "http://127.0.0.1:9000/login" << true;
        QTest::newRow("http provider elsewhere, configured")
            << kPortalBase << "http://idp.example/login" << false;
        QTest::newRow("another host") << kPortalBase << "https://elsewhere.example/" << false;
        // This address starts with the full text of the base URL, so a comparison by string prefix
        // would let it through; the host has to be compared whole.
        QTest::newRow("look-alike host") << kPortalBase << "https://api.example.evil/" << false;
        QTest::newRow("a subdomain") << kPortalBase << "https://www.login.example/" << false;
        // Everything before the @ is user information, so the host here is evil.example even
        // though the text begins like the API's address.
        QTest::newRow("user name before another host")
            << kPortalBase << "https://api.example@evil.example/" << false;
        QTest::newRow("API host, other port") << kPortalBase << "https://api.example:8443/" << false;
        QTest::newRow("API host over http") << kPortalBase << "http://api.example/" << false;
        QTest::newRow("provider's host, other port") << kPortalBase << "http://127.0.0.1:9001/login" << false;
        QTest::newRow("localhost for 127.0.0.1") << kPortalBase << "http://localhost:9000/login" << false;
        QTest::newRow("data") << kPortalBase << "data:text/html,<p>hi" << false;
        QTest::newRow("javascript") << kPortalBase << "javascript:alert(1)" << false;
        QTest::newRow("blank") << kPortalBase << "about:blank" << false;
        QTest::newRow("file") << kPortalBase << "file:///etc/passwd" << false;
        QTest::newRow("empty") << kPortalBase << QString() << false;
        QTest::newRow("dev server over http on the loopback")
            << kDevBase << "http://127.0.0.1:8787/auth/return" << true;
        QTest::newRow("IPv6 loopback")
            << QUrl("http://[::1]:8787") << "http://[::1]:8787/auth/session" << true;
        // The base is held to the same scheme rule as the providers: with http off the loopback
        // even its own pages are refused.
        QTest::newRow("API over http elsewhere: nothing")
            << QUrl("http://api.example") << "http://api.example/auth/session" << false;
    }
    void navigation()
    {
        QFETCH(QUrl, base);
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(PortalOrigins(base, kProviders).allowsNavigation(QUrl(url)), allowed);
    }

    // The origin arrives as text in the form a browser writes it: scheme, host and a port only if
    // it is not the default. The check is therefore stricter than the one for navigation and takes
    // no other spelling.
    void messageOrigin_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("API origin") << kPortalBase << "https://api.example" << true;
        QTest::newRow("dev server") << kDevBase << "http://127.0.0.1:8787" << true;
        // An origin has no path, so the base's /qvn must be dropped before the comparison or no
        // message would ever match.
        QTest::newRow("base with a path") << QUrl("https://api.example/qvn") << "https://api.example" << true;
        QTest::newRow("IPv6 loopback") << QUrl("http://[::1]:8787") << "http://[::1]:8787" << true;
        // Allowed as a navigation target in the table above, yet refused here: only the API's own
        // origin may post the session.
        QTest::newRow("a configured provider") << kPortalBase << "https://login.example" << false;
        QTest::newRow("another port") << kDevBase << "http://127.0.0.1:9000" << false;
        QTest::newRow("with a path") << kPortalBase << "https://api.example/" << false;
        // Navigation accepts :443 on this host, but a browser leaves the default port out of an
        // origin, so this text is not one it would send for the API.
        QTest::newRow("default port written out") << kPortalBase << "https://api.example:443" << false;
        // Browsers send the word null as the origin of pages that have none of their own, such as
        // data URLs or sandboxed frames.
        QTest::newRow("opaque origin") << kPortalBase << "null" << false;
        QTest::newRow("empty") << kPortalBase << QString() << false;
        QTest::newRow("API over http elsewhere")
            << QUrl("http://api.example") << "http://api.example" << false;
    }
    void messageOrigin()
    {
        QFETCH(QUrl, base);
        QFETCH(QString, origin);
        QFETCH(bool, accepted);
        QCOMPARE(PortalOrigins(base, kProviders).acceptsMessageFrom(origin), accepted);
    }

    void configuredProviders_data()
    {
        QTest::addColumn<QString>("text"); // a null text: the key is absent
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<int>("warnings");
        QTest::newRow("absent: the API only") << QString() << QStringList { "https://api.example" } << 0;
        // Shows the normal form of the list: the API comes first, then the providers in configured
        // order, with IDP.example put in lower case, its trailing slash dropped and port 8443
        // kept.
        QTest::newRow("two, comma and space")
            << "https://login.example, https://IDP.example:8443/"
            << QStringList { "https://api.example", "https://login.example", "https://idp.example:8443" }
            << 0;
        QTest::newRow("the API's own, once")
            << "https://api.example" << QStringList { "https://api.example" } << 0;
        // An entry must be a bare http or https origin. Each of the three breaks that in its own
        // way, is dropped with one warning, and leaves the API's origin in place.
        QTest::newRow("a path, a query, not http")
            << "https://login.example/sso https://a.example/?x ftp://b.example"
            << QStringList { "https://api.example" } << 3;
        // No warning is expected because the entry itself is well formed; it is allowed() that
        // leaves it out.
        QTest::newRow("http off the loopback is read but never shown")
            << "http://login.example" << QStringList { "https://api.example" } << 0;
    }
    void configuredProviders()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, allowed);
        QFETCH(int, warnings);
        QHash<QString, QString> keys { { AppConfig::kApiBaseURLKey, kPortalBase.toString() } };
        // The test is for null and not for empty, so a row can leave the key out altogether, which
        // differs from configuring an empty text.
        if (!text.isNull())
            keys.insert(AppConfig::kPortalProviderOriginsKey, text);
        // Must come before make(), which logs while it reads the entries. Each call swallows one
        // matching message, and Qt fails the test if an announced message never arrives, so the
        // count is checked too.
        for (int i = 0; i < warnings; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QVNPortalProviderOrigins entry"));
        const AppConfig config = AppConfig::make(QString(), keys);
        QCOMPARE(PortalOrigins(config.baseURL, config.portalProviderOrigins).allowed(), allowed);
    }

    void bar_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("secure");
        // The host text leaves out path and query, so the code in the address does not appear in
        // the bar.
        QTest::newRow("https") << "https://Login.example/sso?code=secret"
                               << "login.example" << true;
        QTest::newRow("https, own port") << "https://login.example:8443/"
                                         << "login.example:8443" << true;
        // Allowed to open, but still not shown as secure: that follows the scheme, not the
        // loopback exception.
        QTest::newRow("http on the loopback") << "http://127.0.0.1:8787/auth/session"
                                              << "127.0.0.1:8787" << false;
        QTest::newRow("nothing yet") << QString() << QString() << false;
    }
    void bar()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(bool, secure);
        PortalNavigation navigation;
        QSignalSpy changed(&navigation, &PortalNavigation::currentUrlChanged);
        navigation.setCurrentUrl(QUrl(url));
        navigation.setCurrentUrl(QUrl(url));
        // The same address is set twice and may signal only once. An empty address equals the
        // starting state, so that row expects no signal at all.
        QCOMPARE(changed.size(), url.isEmpty() ? 0 : 1);
        QCOMPARE(navigation.hostText(), host);
        QCOMPARE(navigation.secure(), secure);
    }

    void refusalsUntilAnAllowedNavigation()
    {
        PortalNavigation navigation;
        navigation.setPageUrl(QUrl("https://api.example/auth/session?client=ios"));
        // The allowed set is built from two setters, the page's address and the provider origins;
        // the navigations below need both.
        navigation.setProviderOrigins({ "https://login.example" });
        QSignalSpy refusal(&navigation, &PortalNavigation::refusalChanged);
        QVERIFY(navigation.requestNavigation(QUrl("https://login.example/sso")));
        // There was no refusal to clear, so an allowed navigation must not signal a change.
        QCOMPARE(refusal.size(), 0);
        QVERIFY(!navigation.requestNavigation(QUrl("https://elsewhere.example/phish?code=1")));
        // The text names the host alone; the path and the code in the query stay out of it.
        QCOMPARE(navigation.refusal(), "elsewhere.example is not part of the sign-in, so it was not opened.");
        QVERIFY(!navigation.requestNavigation(QUrl("data:text/html,x")));
        // A data URL has no host to name, so the general wording is used.
        QCOMPARE(navigation.refusal(), "The sign-in page tried to leave the sign-in. It was stopped.");
        // The address belongs to a provider that may be opened in the top frame, but a new window
        // is refused whatever it points to.
        navigation.refuseWindow(QUrl("https://login.example/help"));
        QCOMPARE(navigation.refusal(), "The sign-in page cannot open other windows.");
        // Three refusals with three different texts make three signals; the allowed navigation
        // below clears the text and makes the fourth.
        QCOMPARE(refusal.size(), 3);
        QVERIFY(navigation.requestNavigation(QUrl("https://api.example/auth/return")));
        QCOMPARE(navigation.refusal(), QString());
        QCOMPARE(refusal.size(), 4);
        // Without a page, nothing is allowed.
        PortalNavigation blank;
        QVERIFY(!blank.requestNavigation(QUrl("https://api.example/")));
    }
};

QTEST_GUILESS_MAIN(TestPortalOrigins)
#include "tst_portalorigins.moc"
