// SPDX-License-Identifier: MIT
// The sign-in browser's sandbox: on unless a setting turns it off; as root without one the
// browser stays closed; turning it off tells the engine and warns.
#include "shell/signin/browsersandbox.h"

#include <QtTest>

using namespace qvn;

// Checks the sandbox choice at two levels. The table feeds the decision a root flag and a made-up
// environment, so the root rows give the same answer whoever runs the test. The second test goes
// through the real process environment, because there the outcome must reach the engine as a
// variable. It sets and clears those variables itself, and that order matters, since what one call
// leaves behind is input to the next.
class TestBrowserSandbox : public QObject
{
    Q_OBJECT
private slots:
    void decide_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<QStringList>("environment"); // NAME=value
        QTest::addColumn<BrowserSandbox::State>("state");
        using S = BrowserSandbox::State;
        QTest::newRow("a user") << false << QStringList {} << S::On;
        QTest::newRow("root: closed, never off by itself") << true << QStringList {} << S::Unavailable;
        QTest::newRow("root, the setting")
            << true << QStringList { "QVN_BROWSER_NO_SANDBOX=1" } << S::OffByRequest;
        QTest::newRow("a user, the setting")
            << false << QStringList { "QVN_BROWSER_NO_SANDBOX=1" } << S::OffByRequest;
        // Being present is not enough: a value of 0 or an empty one leaves root at Unavailable,
        // just as with no setting.
        QTest::newRow("root, the setting at 0")
            << true << QStringList { "QVN_BROWSER_NO_SANDBOX=0" } << S::Unavailable;
        QTest::newRow("root, the setting empty")
            << true << QStringList { "QVN_BROWSER_NO_SANDBOX=" } << S::Unavailable;
        QTest::newRow("root, the engine's own variable")
            << true << QStringList { "QTWEBENGINE_DISABLE_SANDBOX=1" } << S::OffByRequest;
        QTest::newRow("root, the engine's flag")
            << true << QStringList { "QTWEBENGINE_CHROMIUM_FLAGS=--foo --no-sandbox" } << S::OffByRequest;
        // The flag must match as a whole word. A plain substring search would find --no-sandbox
        // inside --no-sandboxes and turn the sandbox off.
        QTest::newRow("root, another engine flag")
            << true << QStringList { "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandboxes" } << S::Unavailable;
    }
    void decide()
    {
        QFETCH(bool, root);
        QFETCH(QStringList, environment);
        QFETCH(BrowserSandbox::State, state);
        QProcessEnvironment env;
        // Splits at the first '=' only, so a value may hold more of them; "NAME=" becomes a
        // variable that is present but empty.
        for (const QString &entry : environment)
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        QCOMPARE(BrowserSandbox::decide(root, env), state);
    }

    void theSettingTellsTheEngineAndWarns()
    {
        // Values inherited from the caller would count as requests too and spoil the second half.
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qputenv(BrowserSandbox::kOffVariable, "1");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("WITHOUT its sandbox"));
        QCOMPARE(BrowserSandbox::apply(), BrowserSandbox::State::OffByRequest);
        QVERIFY(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
        // The first apply() set this one, and it counts as a request by itself, so both must go
        // before the second call.
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qunsetenv(BrowserSandbox::kOffVariable);
        // Without it the engine is left alone, whoever runs this.
        const BrowserSandbox::State state = BrowserSandbox::apply();
        // Not compared with On, because a run as root gives Unavailable here.
        QVERIFY(state != BrowserSandbox::State::OffByRequest);
        QVERIFY(!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    }
};

QTEST_GUILESS_MAIN(TestBrowserSandbox)
#include "tst_browsersandbox.moc"
