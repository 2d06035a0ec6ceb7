// SPDX-License-Identifier: MIT
// The direct route's settings and reachability, and the hosts it may lie on.
#include "core/appsettings.h"
#include "shell/signin/ssodirectroute.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace qvn;

namespace {

// Checks which direct-route URLs an SSODirectRoute stores, gives back and offers for use. The
// tests write a URL, through `storeDirectRoute` or straight into the settings, and compare the raw
// setting with the route's answers. Members are built in the order directory, settings, route and
// destroyed in reverse, since the route works on the settings and the settings on a file in the
// directory.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<SSODirectRoute> route;

    explicit Fixture(const QUrl &base = QUrl("https://api.example"))
    {
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        route = std::make_unique<SSODirectRoute>(*settings, config(base));
    }
    /// `base` with the deployment's sibling hosts "direct.example" and "d.example".
    [[nodiscard]] static AppConfig config(const QUrl &base)
    {
        AppConfig made;
        made.baseURL = base;
        made.directRouteHosts = QStringList { QStringLiteral("direct.example"), QStringLiteral("d.example") };
        return made;
    }
    // Reads the setting itself, past the route's checks; a missing key gives an invalid QVariant.
    [[nodiscard]] QVariant stored() const
    {
        return settings->value(QLatin1String(AppSettings::kSsoDirectBaseURL));
    }
};

} // namespace

class TestSSODirectRoute : public QObject
{
    Q_OBJECT
private slots:
    // An invalid `given` stands for no URL at all, unlike the empty string of the row "empty"; an
    // invalid `stored` means the key must be gone afterwards.
    void store_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QVariant>("stored");
        const QUrl https("https://api.example");
        const QUrl http("http://127.0.0.1:8787");
        QTest::newRow("trailing slash dropped")
            << https << QVariant("https://direct.example/") << QVariant("https://direct.example");
        // Trailing slashes all go, not just one: "/api-direct//" becomes "/api-direct", and the
        // path itself survives.
        QTest::newRow("path kept") << https << QVariant("https://d.example/api-direct//")
                                   << QVariant("https://d.example/api-direct");
        QTest::newRow("slash alone") << https << QVariant("/") << QVariant();
        QTest::newRow("empty") << https << QVariant("") << QVariant();
        QTest::newRow("none") << https << QVariant() << QVariant();
        // The token goes there: never to another scheme, never down from https to http.
        QTest::newRow("http under an https base") << https << QVariant("http://direct.example") << QVariant();
        // The ports differ, 8787 in the base and 9001 here, yet the URL is kept: the host alone is
        // compared.
        QTest::newRow("http under an http base")
            << http << QVariant("http://127.0.0.1:9001") << QVariant("http://127.0.0.1:9001");
        QTest::newRow("script URL") << http << QVariant("javascript:alert(1)") << QVariant();
        QTest::newRow("file URL") << http << QVariant("file:///etc/passwd") << QVariant();
        QTest::newRow("no host") << https << QVariant("https://") << QVariant();
        // The host d.example is an allowed one, so the user info alone is what gets this URL
        // refused.
        QTest::newRow("credentials in the URL")
            << https << QVariant("https://user:pw@d.example") << QVariant();
        // Only to the hosts the app was configured to trust.
        QTest::newRow("base host") << https << QVariant("https://api.example:8443")
                                   << QVariant("https://api.example:8443");
        QTest::newRow("foreign host") << https << QVariant("https://evil.example") << QVariant();
        // Hosts must match exactly: d.example being listed does not admit names below it.
        QTest::newRow("sibling's subdomain") << https << QVariant("https://x.d.example") << QVariant();
        QTest::newRow("foreign host over http") << http << QVariant("http://10.0.0.7:8787") << QVariant();
    }
    void store()
    {
        QFETCH(QUrl, base);
        QFETCH(QVariant, given);
        QFETCH(QVariant, stored);
        Fixture f(base);
        // An older route is in place first, so an empty result proves that a refused URL also
        // clears what was stored, not just that nothing was written.
        f.settings->setValue(
            QLatin1String(AppSettings::kSsoDirectBaseURL), QStringLiteral("https://old.example"));
        f.route->storeDirectRoute(given.isValid() ? std::optional<QString>(given.toString()) : std::nullopt);
        // Storing marks the portal session active even when the URL itself is refused.
        QVERIFY(f.settings->ssoActive());
        QCOMPARE(f.stored(), stored);
        QCOMPARE(f.route->ssoDirectBaseURL().has_value(), stored.isValid());
    }

    void nothingWhileNoPortalSession()
    {
        Fixture f;
        f.settings->setValue(
            QLatin1String(AppSettings::kSsoDirectBaseURL), QStringLiteral("https://d.example"));
        QVERIFY(!f.route->ssoDirectBaseURL());
        f.settings->setSsoActive(true);
        // No `reload` in between: the getter follows the settings as they are now.
        QCOMPARE(f.route->ssoDirectBaseURL(), QUrl("https://d.example"));
        // A URL put into the settings by hand is still held to the rule.
        f.settings->setValue(
            QLatin1String(AppSettings::kSsoDirectBaseURL), QStringLiteral("http://d.example"));
        QVERIFY(!f.route->ssoDirectBaseURL());
    }

    void storedForeignRouteDroppedAtStart_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("stays");
        QTest::newRow("sibling host") << "https://d.example" << true;
        QTest::newRow("foreign host") << "https://evil.example" << false;
        QTest::newRow("downgraded to http") << "http://d.example" << false;
    }
    // Builds its own settings instead of using Fixture, whose route is constructed before a test
    // can write anything; here the URL must be there when the constructor runs.
    void storedForeignRouteDroppedAtStart()
    {
        QFETCH(QString, kept);
        QFETCH(bool, stays);
        QTemporaryDir dir;
        AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
        settings.setSsoActive(true);
        settings.setValue(QLatin1String(AppSettings::kSsoDirectBaseURL), kept);
        // Must be announced before the route is made. QtTest fails the test if an announced
        // message never comes, so this also asserts the warning, and it may not be announced for
        // the row that stays.
        if (!stays)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stored direct route to .* dropped"));
        SSODirectRoute route(settings, Fixture::config(QUrl("https://api.example")));
        QCOMPARE(settings.contains(QLatin1String(AppSettings::kSsoDirectBaseURL)), stays);
        QCOMPARE(route.ssoDirectBaseURL().has_value(), stays);
        route.setReachability(SSODirectRoute::Reachability::Reachable);
        QCOMPARE(route.usableBaseURL().has_value(), stays);
    }

    void usableOnlyWhileReachable()
    {
        Fixture f;
        f.route->storeDirectRoute(QStringLiteral("https://d.example"));
        QCOMPARE(f.route->reachability(), SSODirectRoute::Reachability::Unknown);
        QVERIFY(!f.route->usableBaseURL());
        f.route->setReachability(SSODirectRoute::Reachability::Reachable);
        QCOMPARE(f.route->usableBaseURL(), QUrl("https://d.example"));
        f.route->markUnreachable();
        QVERIFY(!f.route->usableBaseURL());
        // Reachable again, so that the return to Unknown below can come from `reload` alone.
        f.route->setReachability(SSODirectRoute::Reachability::Reachable);
        // Sign-out removed the settings: the route goes with them, its state unknown again.
        f.settings->remove(QLatin1String(AppSettings::kSsoActive));
        f.route->reload();
        QCOMPARE(f.route->reachability(), SSODirectRoute::Reachability::Unknown);
        // The URL key was left in the settings, so it is the missing session that withholds the
        // route here, not its reachability.
        f.route->setReachability(SSODirectRoute::Reachability::Reachable);
        QVERIFY(!f.route->usableBaseURL());
    }
};

QTEST_GUILESS_MAIN(TestSSODirectRoute)
#include "tst_ssodirectroute.moc"
