// SPDX-License-Identifier: MIT
// The direct route's settings and reachability.
#include "core/appsettings.h"
#include "shell/signin/ssodirectroute.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace qvn;

namespace {

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<SSODirectRoute> route;

    explicit Fixture(const QUrl &base = QUrl("https://api.example"))
    {
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        route = std::make_unique<SSODirectRoute>(*settings, base);
    }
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
    void store_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QVariant>("stored");
        const QUrl https("https://api.example");
        const QUrl http("http://127.0.0.1:8787");
        QTest::newRow("trailing slash dropped")
            << https << QVariant("https://direct.example/") << QVariant("https://direct.example");
        QTest::newRow("path kept") << https << QVariant("https://d.example/api-direct//")
                                   << QVariant("https://d.example/api-direct");
        QTest::newRow("slash alone") << https << QVariant("/") << QVariant();
        QTest::newRow("empty") << https << QVariant("") << QVariant();
        QTest::newRow("none") << https << QVariant() << QVariant();
        // The token goes there: never to another scheme, never down from https to http.
        QTest::newRow("http under an https base") << https << QVariant("http://direct.example") << QVariant();
        QTest::newRow("http under an http base")
            << http << QVariant("http://127.0.0.1:9001") << QVariant("http://127.0.0.1:9001");
        QTest::newRow("script URL") << http << QVariant("javascript:alert(1)") << QVariant();
        QTest::newRow("file URL") << http << QVariant("file:///etc/passwd") << QVariant();
        QTest::newRow("no host") << https << QVariant("https://") << QVariant();
        QTest::newRow("credentials in the URL")
            << https << QVariant("https://user:pw@d.example") << QVariant();
    }
    void store()
    {
        QFETCH(QUrl, base);
        QFETCH(QVariant, given);
        QFETCH(QVariant, stored);
        Fixture f(base);
        f.settings->setValue(
            QLatin1String(AppSettings::kSsoDirectBaseURL), QStringLiteral("https://old.example"));
        f.route->storeDirectRoute(given.isValid() ? std::optional<QString>(given.toString()) : std::nullopt);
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
        QCOMPARE(f.route->ssoDirectBaseURL(), QUrl("https://d.example"));
        // A URL put into the settings by hand is still held to the rule.
        f.settings->setValue(
            QLatin1String(AppSettings::kSsoDirectBaseURL), QStringLiteral("http://d.example"));
        QVERIFY(!f.route->ssoDirectBaseURL());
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
        f.route->setReachability(SSODirectRoute::Reachability::Reachable);
        // Sign-out removed the settings: the route goes with them, its state unknown again.
        f.settings->remove(QLatin1String(AppSettings::kSsoActive));
        f.route->reload();
        QCOMPARE(f.route->reachability(), SSODirectRoute::Reachability::Unknown);
        f.route->setReachability(SSODirectRoute::Reachability::Reachable);
        QVERIFY(!f.route->usableBaseURL());
    }
};

QTEST_GUILESS_MAIN(TestSSODirectRoute)
#include "tst_ssodirectroute.moc"
