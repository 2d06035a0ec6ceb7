// SPDX-License-Identifier: MIT
// The program's start-up order, seen from outside: `quorvane` runs against the dev server on
// 127.0.0.1 (offscreen, the demo account) and reports its steps on "qvn.shell.startup": the
// platform layers, the session and the location side come before the app model, the theme store after it,
// the window last; the window's first frame comes before the services, which start only when the
// tab shell appears behind the splash.
#include "tools/devserver/devdemoaccount.h"
#include "tools/devserver/devserverthread.h"

#include <QDeadlineTimer>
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
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
            QStringLiteral("qvn.shell.startup.info=true\nqvn.shell.frames.info=true"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.start(
            qEnvironmentVariable("QVN_QUORVANE"), { QStringLiteral("--seconds"), QStringLiteral("120") });

        // The steps as they come, until the services start (or the program ends).
        QStringList steps;
        QString errors;
        QByteArray pending;
        QDeadlineTimer deadline(120000);
        while (!steps.contains(QStringLiteral("services")) && !deadline.hasExpired()
            && program.state() != QProcess::NotRunning) {
            program.waitForReadyRead(1000);
            pending += program.readAllStandardError();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(pending.left(end));
                pending.remove(0, end + 1);
                errors += line + QLatin1Char('\n');
                for (const QString &category :
                    { QStringLiteral("qvn.shell.startup: "), QStringLiteral("qvn.shell.frames: ") }) {
                    if (line.startsWith(category))
                        steps.append(line.mid(category.size()));
                }
            }
        }
        program.kill();
        program.waitForFinished();

        // The window's first frame shows the splash alone: the root view, and with it the tab
        // shell that starts the services, is built behind it.
        const QStringList expected { QStringLiteral("application"), QStringLiteral("platform layers"),
            QStringLiteral("session"), QStringLiteral("location stack"), QStringLiteral("app model"),
            QStringLiteral("theme store"), QStringLiteral("window"), QStringLiteral("first frame"),
            QStringLiteral("services") };
        QVERIFY2(steps == expected,
            qPrintable(steps.join(QStringLiteral(", ")) + QLatin1Char('\n') + errors.right(2000)));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
