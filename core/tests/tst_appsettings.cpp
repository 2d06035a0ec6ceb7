// SPDX-License-Identifier: MIT
#include "core/appconfig.h"
#include "core/appsettings.h"

#include <QtTest>

using namespace qvn;

// Checks the stored settings and the configuration, mostly against real INI files in a temporary
// directory. Qt Test runs init() before every test function and again before every data row, so
// each case starts with no settings file at m_path. The settings tests fill that file in an inner
// scope, or through a temporary object, and then open the path again to see what reached the disk.
// The configuration tests mostly build an AppConfig straight from an override and a key table and
// need no file.
class TestAppSettings : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // emplace() destroys the previous QTemporaryDir first, which deletes its directory, so
        // nothing stored by one case can reach the next.
        m_dir.emplace();
        // Only the path is formed here. The file does not exist until a test writes to it.
        m_path = m_dir->filePath("settings.ini");
    }

    void defaultsWithoutFile()
    {
        const AppSettings settings(m_path);
        QCOMPARE(settings.mapStyle(), AppSettings::MapStyle::olvex);
        QCOMPARE(settings.routingMode(), AppSettings::RoutingMode::onDevice);
        QCOMPARE(settings.stepFree(), false);
        QCOMPARE(settings.routeVertical(), RouteVertical::any);
        QCOMPARE(settings.guideOrientation(), AppSettings::GuideOrientation::northUp);
        // The one bool here whose default is true. A missing key converted straight to bool would
        // give false, so this default has to be supplied explicitly.
        QCOMPARE(settings.notificationsEnabled(), true);
        QCOMPARE(settings.onboarded(), false);
    }

    // Each row stores a raw text under a key and names the property that must reflect it. The junk
    // rows show that an unknown text falls back to the default instead of failing.
    void storedRawValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("property");
        // A QVariant column lets different enums and plain bools share one table. The enum values
        // need fromValue() because QVariant has no implicit constructor for them.
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("apple") << "qvn.mapStyle"
                               << "apple"
                               << "mapStyle" << QVariant::fromValue(AppSettings::MapStyle::apple);
        // The capital letter makes this junk: stored texts match by exact case, so "Apple" yields
        // olvex while "apple" in the row above is accepted.
        QTest::newRow("map junk") << "qvn.mapStyle"
                                  << "Apple"
                                  << "mapStyle" << QVariant::fromValue(AppSettings::MapStyle::olvex);
        QTest::newRow("server") << "qvn.routingMode"
                                << "server"
                                << "routingMode" << QVariant::fromValue(AppSettings::RoutingMode::server);
        QTest::newRow("routing junk")
            << "qvn.routingMode"
            << "cloud"
            << "routingMode" << QVariant::fromValue(AppSettings::RoutingMode::onDevice);
        QTest::newRow("heading up") << "qvn.guideOrientation"
                                    << "headingUp"
                                    << "guideOrientation"
                                    << QVariant::fromValue(AppSettings::GuideOrientation::headingUp);
        QTest::newRow("step free") << "qvn.stepFree"
                                   << "true"
                                   << "stepFree" << QVariant(true);
        QTest::newRow("notifications off") << "qvn.notifications"
                                           << "false"
                                           << "notificationsEnabled" << QVariant(false);
        // Both the default and Qt's own conversion give true here, as QVariant::toBool() treats
        // any text except an empty one, "0" and "false" as true.
        QTest::newRow("notifications not a bool") << "qvn.notifications"
                                                  << "maybe"
                                                  << "notificationsEnabled" << QVariant(true);
    }
    // Reads the value by name through the meta-object, so the names in the table must match the
    // declared properties. An unknown name would return an invalid QVariant and fail the
    // comparison.
    void storedRawValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, raw);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        {
            // Leaving the inner scope destroys this QSettings, which writes its pending change to
            // disk before AppSettings opens the same path.
            QSettings file(m_path, QSettings::IniFormat);
            file.setValue(key, raw);
        }
        const AppSettings settings(m_path);
        QCOMPARE(settings.property(property.toLatin1()), expected);
    }

    // The enum travels through the table as an int and the getter's answer is cast the same way. A
    // text that is neither "stairs" nor "lift" reads as any.
    void routeVerticalFromStore_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("vertical");
        QTest::newRow("stairs") << "stairs" << int(RouteVertical::stairs);
        QTest::newRow("lift") << "lift" << int(RouteVertical::lift);
        QTest::newRow("other") << "escalator" << int(RouteVertical::any);
    }
    void routeVerticalFromStore()
    {
        QFETCH(QString, raw);
        QFETCH(int, vertical);
        // The unnamed QSettings dies at the end of this statement, so the value is already written
        // when the next line opens the file.
        QSettings(m_path, QSettings::IniFormat).setValue("qvn.routeVertical", raw);
        QCOMPARE(int(AppSettings(m_path).routeVertical()), vertical);
    }

    // Drives one live object through changes and repeats while spies count the signals, then
    // checks the raw texts in the file, then loads them into a second object. Storage texts are
    // therefore fixed by this test: renaming one would orphan the settings users already have.
    void settersPersistRawTextsAndNotifyOnlyOnChange()
    {
        {
            AppSettings settings(m_path);
            QSignalSpy mapSpy(&settings, &AppSettings::mapStyleChanged);
            QSignalSpy stepSpy(&settings, &AppSettings::stepFreeChanged);
            QSignalSpy verticalSpy(&settings, &AppSettings::routeVerticalChanged);
            QSignalSpy notifySpy(&settings, &AppSettings::notificationsEnabledChanged);
            // Nothing is stored yet, so "unchanged" is judged against the effective value, here
            // the default, and not against the presence of a key.
            settings.setMapStyle(AppSettings::MapStyle::olvex); // unchanged
            QCOMPARE(mapSpy.count(), 0);
            settings.setMapStyle(AppSettings::MapStyle::apple);
            settings.setMapStyle(AppSettings::MapStyle::apple);
            QCOMPARE(mapSpy.count(), 1);
            settings.setStepFree(true);
            settings.setStepFree(true);
            QCOMPARE(stepSpy.count(), 1);
            settings.setRouteVertical(RouteVertical::lift);
            QCOMPARE(verticalSpy.count(), 1);
            // setProperty() returns true because the property exists and takes a string, not
            // because the value was accepted. The unchanged signal count and the text "lift" below
            // are what show that "escalator" was dropped.
            QVERIFY(settings.setProperty("routeVerticalText", QStringLiteral("escalator"))); // ignored
            QVERIFY(settings.setProperty("routeVerticalText", QStringLiteral("lift"))); // unchanged
            QCOMPARE(verticalSpy.count(), 1);
            QCOMPARE(settings.property("routeVerticalText").toString(), QStringLiteral("lift"));
            settings.setNotificationsEnabled(true); // default, unchanged
            QCOMPARE(notifySpy.count(), 0);
            settings.setRoutingMode(AppSettings::RoutingMode::server);
            settings.setGuideOrientation(AppSettings::GuideOrientation::headingUp);
        }
        // The AppSettings object is gone by now, so this reads what it left in the file, without
        // its parsing or defaults.
        QSettings file(m_path, QSettings::IniFormat);
        QCOMPARE(file.value("qvn.mapStyle").toString(), QStringLiteral("apple"));
        QCOMPARE(file.value("qvn.routingMode").toString(), QStringLiteral("server"));
        QCOMPARE(file.value("qvn.routeVertical").toString(), QStringLiteral("lift"));
        QCOMPARE(file.value("qvn.guideOrientation").toString(), QStringLiteral("headingUp"));
        QCOMPARE(file.value("qvn.stepFree").toString(), QStringLiteral("true"));
        QVERIFY(!file.contains("qvn.notifications")); // nothing written without a change
        const AppSettings again(m_path);
        QCOMPARE(again.mapStyle(), AppSettings::MapStyle::apple);
        QCOMPARE(again.routeVertical(), RouteVertical::lift);
        QCOMPARE(again.stepFree(), true);
    }

    // Values written by one object must be there for the next one on the same path, as after a
    // restart of the app.
    void sessionValues()
    {
        {
            AppSettings settings(m_path);
            settings.setOnboarded(true);
            settings.setSsoActive(true);
            settings.setSsoDirectBaseURL("https://direct.example");
            // The quotes and braces of the JSON have to survive the escaping of the INI format,
            // which the byte comparison below confirms.
            settings.setMeCache("{\"id\":\"u1\"}");
        }
        AppSettings settings(m_path);
        QVERIFY(settings.onboarded());
        QVERIFY(settings.ssoActive());
        QCOMPARE(settings.ssoDirectBaseURL(), QStringLiteral("https://direct.example"));
        QCOMPARE(settings.meCache(), QByteArray("{\"id\":\"u1\"}"));
        // Removal goes by the raw storage key, not the property name. The getter of the same
        // object must answer with the default, false, right away.
        settings.remove("qvn.onboarded");
        QVERIFY(!settings.onboarded());
    }

    // Both files begin with a well-formed line that sets onboarded to true. If any of the file
    // were used, the getter would return true, so a false answer shows that the whole file was
    // rejected.
    void badFileSetAsideAndKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size"); // above the bytes: grown with zeros to this size
        QTest::newRow("truncated in a section name") << QByteArray("qvn.onboarded=true\n[Gen") << qint64(0);
        // One byte above the cap, the smallest size that must be refused.
        QTest::newRow("over the cap") << QByteArray("qvn.onboarded=true\n") << AppSettings::kMaxFileBytes + 1;
    }
    // Plants a bad file, lets AppSettings open the path and save, then checks both results: the
    // new file holds the saved value, and the old content sits beside it under the same name with
    // ".bad" added.
    void badFileSetAsideAndKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        {
            // The scope closes the file and flushes its bytes before AppSettings looks at it.
            QFile file(m_path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            if (size > 0)
                QVERIFY(file.resize(size)); // sparse: no disk is used for the zeros
        }
        {
            AppSettings settings(m_path);
            QVERIFY(!settings.onboarded());
            settings.setSsoActive(true);
            // Forces the save while the object is still alive, so the new file is created at the
            // path the bad one has left.
            settings.sync();
        }
        // The next save wrote a new file; the bad one stays as it was.
        QVERIFY(AppSettings(m_path).ssoActive());
        QFile bad(m_path + ".bad");
        QVERIFY(bad.open(QIODevice::ReadOnly));
        // A size of 0 means the bytes alone. The truncated row expects max(0, 23) = 23 bytes, the
        // other row the cap plus one.
        QCOMPARE(bad.size(), qMax(size, qint64(bytes.size())));
        // Only the leading bytes are compared; for the oversized file the size check above covers
        // the rest.
        QCOMPARE(bad.read(bytes.size()), bytes);
    }

    // ---- configuration ----

    void baseUrlPrecedence_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("base");
        // The trailing slash is dropped from the result, so paths can later be appended with
        // exactly one slash.
        QTest::newRow("override wins") << "https://o.example/"
                                       << "https://c.example"
                                       << "https://o.example";
        // Only the final slash goes. The path "/api" is part of the base and stays.
        QTest::newRow("configured") << ""
                                    << "https://c.example/api/"
                                    << "https://c.example/api";
        // An unusable candidate is passed over silently and the next one gets its turn; it does
        // not lead straight to the default.
        QTest::newRow("bad override skipped") << "ftp://o.example"
                                              << "https://c.example"
                                              << "https://c.example";
        QTest::newRow("default") << ""
                                 << "not a url"
                                 << "http://127.0.0.1:8787";
        // A user name and password inside the URL make it unusable. With nothing configured
        // either, the built-in default is left.
        QTest::newRow("credentials in URL refused") << "https://u:p@o.example"
                                                    << ""
                                                    << "http://127.0.0.1:8787";
    }
    // Candidates are tried in the order override, configured key, default, and the first usable
    // one wins. As the rows show, a usable one has the scheme http or https and no user info.
    void baseUrlPrecedence()
    {
        QFETCH(QString, override);
        QFETCH(QString, configured);
        QFETCH(QString, base);
        const auto config = AppConfig::make(override, { { AppConfig::kApiBaseURLKey, configured } });
        QCOMPARE(config.baseURL.toString(), base);
    }

    // The two sources are merged key by key: the URL comes only from the file, the password only
    // from the environment, and the user name is in both, where the environment's value wins.
    void configKeysEnvironmentWins()
    {
        const QString file = m_dir->filePath("config.ini");
        {
            QSettings ini(file, QSettings::IniFormat);
            ini.setValue("QVNApiBaseURL", "https://file.example");
            ini.setValue("QVNGatewayUser", "fileuser");
        }
        // Starts empty instead of copying the system environment, so variables set on the machine
        // that runs the tests cannot change the outcome.
        QProcessEnvironment environment;
        environment.insert("QVNGatewayUser", "envuser");
        environment.insert("QVNGatewayPassword", "envpw");
        const auto keys = AppConfig::readConfigKeys(file, environment);
        QCOMPARE(keys.value("QVNApiBaseURL"), QStringLiteral("https://file.example"));
        QCOMPARE(keys.value("QVNGatewayUser"), QStringLiteral("envuser"));
        QCOMPARE(keys.value("QVNGatewayPassword"), QStringLiteral("envpw"));
        // A missing file is not an error; with an empty environment the result is simply an empty
        // table.
        QVERIFY(AppConfig::readConfigKeys(m_dir->filePath("missing.ini"), {}).isEmpty());
    }

    void basicAuthorization()
    {
        // The password holds a colon and a non-ASCII letter. Basic authentication splits at the
        // first colon, so a colon in the password is harmless, and the expected text is the Base64
        // of the UTF-8 bytes.
        auto config = AppConfig::make({}, { { "QVNGatewayUser", "gw" }, { "QVNGatewayPassword", "pä:ss" } });
        QCOMPARE(config.basicAuthorization(),
            std::optional<QString>("Basic " + QByteArray("gw:pä:ss").toBase64()));
        // With only the user name left there is no header at all, not one with an empty password.
        config.gatewayPassword.reset();
        QCOMPARE(config.basicAuthorization(), std::nullopt);
    }

    void resolveURL_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::newRow("absolute https") << "https://cdn.example/a.jpg"
                                        << "https://cdn.example/a.jpg";
        QTest::newRow("absolute http") << "http://cdn.example/a.jpg"
                                       << "http://cdn.example/a.jpg";
        // The path is appended to the whole base. Standard URL resolution would replace "/v1" for
        // a text that starts with a slash; here it must be kept.
        QTest::newRow("server path") << "/media/a.jpg"
                                     << "https://api.example/v1/media/a.jpg";
        QTest::newRow("path without slash") << "media/a.jpg"
                                            << "https://api.example/v1/media/a.jpg";
        // Only http and https count as absolute. Other schemes become a path below the server, so
        // the result still points at the configured host.
        QTest::newRow("other scheme is a path") << "ftp://x"
                                                << "https://api.example/v1/ftp://x";
    }
    void resolveURL()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        const auto config = AppConfig::make("https://api.example/v1/", {});
        // A missing result turns into an empty URL and so fails as an ordinary text mismatch
        // instead of throwing.
        QCOMPARE(config.resolveURL(text).value_or(QUrl()).toString(), url);
    }

    // The scheme follows the base, https to wss and http to ws, and the socket path is appended. A
    // URL passed as argument replaces the base completely, so "/v1" does not appear in the second
    // result.
    void realtimeURL()
    {
        const auto config = AppConfig::make("https://api.example/v1", {});
        QCOMPARE(
            config.realtimeURL().toString(), QStringLiteral("wss://api.example/v1/rt/connection/websocket"));
        QCOMPARE(config.realtimeURL(QUrl("http://10.0.0.5:8080")).toString(),
            QStringLiteral("ws://10.0.0.5:8080/rt/connection/websocket"));
    }

    // Credentials may go only to the base URL's origin or to the direct route's. An origin is
    // scheme, host and port together, so a match in two of the three is not enough.
    void credentialOrigins_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("base") << "https://api.example/api/me" << true;
        // 443 is the default port of https, so naming it leaves the origin the same.
        QTest::newRow("base explicit port") << "https://api.example:443/api/me" << true;
        QTest::newRow("base host case") << "https://API.example/x" << true;
        QTest::newRow("direct route") << "http://10.0.0.5:8080/api/me" << true;
        QTest::newRow("other host") << "https://evil.example/api/me" << false;
        // The host must match as a whole; beginning with the right name does not count.
        QTest::newRow("suffix host") << "https://api.example.evil.example/" << false;
        QTest::newRow("http downgrade") << "http://api.example/api/me" << false;
        QTest::newRow("other port") << "https://api.example:8443/api/me" << false;
    }
    void credentialOrigins()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        const auto config = AppConfig::make("https://api.example", {});
        QCOMPARE(config.sendsCredentialsTo(QUrl(url), QUrl("http://10.0.0.5:8080")), allowed);
    }

private:
    // Held in an optional so that init() can replace it for each case. The last directory is
    // deleted together with the test object.
    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
