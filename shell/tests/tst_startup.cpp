// SPDX-License-Identifier: MIT
// The program's start-up order, seen from outside: `quorvane` runs against the dev server on
// 127.0.0.1 (offscreen, the demo account) and reports its steps on "qvn.shell.startup": the
// platform layers, the session and the location side come before the app model, the theme store after it,
// the window last, and the services start only when the window's tab shell appears.
#include "tools/devserver/devdemoaccount.h"
#include "tools/devserver/devserverthread.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void order()
    {
        qvn::dev::DevServerThread server;
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("QVNApiBaseURL"), server.baseURL().toString());
        environment.insert(QStringLiteral("QVN_DEMO_USER"), QStringLiteral("ada"));
        environment.insert(QStringLiteral("QVN_DEMO_PASSWORD"), QString::fromLatin1(qvn::dev::kDemoPassword));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qvn.shell.startup.info=true"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(
            qEnvironmentVariable("QVN_QUORVANE"), { QStringLiteral("--seconds"), QStringLiteral("0") });
        QVERIFY2(program.waitForFinished(120000), "quorvane did not end");
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(program.exitCode() == 0, qPrintable(errors.right(2000)));

        QStringList steps;
        const QString prefix = QStringLiteral("qvn.shell.startup: ");
        for (const QString &line : errors.split(QLatin1Char('\n'))) {
            if (line.startsWith(prefix))
                steps.append(line.mid(prefix.size()));
        }
        const QStringList expected { QStringLiteral("application"), QStringLiteral("platform layers"),
            QStringLiteral("session"), QStringLiteral("location stack"), QStringLiteral("app model"),
            QStringLiteral("theme store"), QStringLiteral("window"), QStringLiteral("services") };
        QCOMPARE(steps, expected);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
