// SPDX-License-Identifier: MIT
// qvn-nav-script [--api URL] [--clock virtual|real] [--scene-out DIR] SCRIPT
//
// Drives the navigate model with a script of JSON-line commands (format in navscript.h) and
// prints one JSON line of model and scene state after each command. Without --api it starts an
// in-process dev server on $QVN_CAMPUS_DIR or $QVN_BUILD_DIR/campus. It signs in as the dev
// server's demo user ("ada", password $QVN_DEMO_PASSWORD or the dev server's demo password). --scene-out
// writes the scene snapshot after each command as DIR/step-<line>.json. The campus folder ($QVN_CAMPUS_DIR or
// $QVN_BUILD_DIR/campus, also with --api) holds the demo friends' walks and "campusTrace"s.
// "occupancyPublish" uses the dev server's admin routes: with --api, the secret a server started with --admin
// prints, read from $QVN_DEVSERVER_ADMIN_SECRET. Exit codes: 0 done; 1 the server cannot be reached or
// refuses the sign-in (reason on stderr); 2 usage, or a bad line or unknown command (its number on stderr).
#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/processuntil.h"
#include "navigate/navigatemodel.h"
#include "platform/clock/manualclock.h"
#include "platform/clock/systemclock.h"
#include "sharing/passwordsignin.h"
#include "tools/devserver/devdemoaccount.h"
#include "tools/devserver/devserverthread.h"
#include "tools/navscript/navscript.h"
#include "venue/store/venuestore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cstdio>
#include <memory>

using namespace qvn;

namespace {

int usage(const QString &text)
{
    std::fprintf(stderr,
        "qvn-nav-script: %s\nusage: qvn-nav-script [--api URL] [--clock virtual|real] [--scene-out DIR] "
        "SCRIPT\n",
        qPrintable(text));
    return 2;
}

int badLine(int line, const QString &text)
{
    std::fprintf(stderr, "qvn-nav-script: line %d: %s\n", line, qPrintable(text));
    return 2;
}

int runScript(NavScript &runner, QFile &script, const QString &sceneOut);

QCoro::Task<QString> signIn(APIClient &api, QString password)
{
    try {
        co_await PasswordSignIn::signIn(api, QStringLiteral("ada"), password);
    } catch (const std::exception &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qvn-nav-script"));
    QCommandLineParser parser;
    parser.addOption(
        { QStringLiteral("api"), QStringLiteral("The server's base URL."), QStringLiteral("url") });
    parser.addOption(
        { QStringLiteral("clock"), QStringLiteral("virtual (default) or real."), QStringLiteral("kind") });
    parser.addOption({ QStringLiteral("scene-out"), QStringLiteral("Folder for scene snapshots."),
        QStringLiteral("dir") });
    parser.addPositionalArgument(QStringLiteral("script"), QStringLiteral("The JSON-lines script."));
    if (!parser.parse(app.arguments()))
        return usage(parser.errorText());
    if (parser.positionalArguments().size() != 1)
        return usage(QStringLiteral("one script file is needed"));
    const QString clockKind = parser.value(QStringLiteral("clock"));
    if (!clockKind.isEmpty() && clockKind != u"virtual" && clockKind != u"real")
        return usage(QStringLiteral("--clock is virtual or real"));
    const bool virtualClock = clockKind != u"real";
    QFile script(parser.positionalArguments().first());
    if (!script.open(QIODevice::ReadOnly))
        return usage(QStringLiteral("cannot read ") + script.fileName());
    const QString sceneOut = parser.value(QStringLiteral("scene-out"));
    if (!sceneOut.isEmpty() && !QDir().mkpath(sceneOut))
        return usage(QStringLiteral("cannot make ") + sceneOut);

    std::unique_ptr<dev::DevServerThread> server;
    AppConfig config;
    if (parser.isSet(QStringLiteral("api"))) {
        config.baseURL = QUrl(parser.value(QStringLiteral("api")));
    } else {
        server = std::make_unique<dev::DevServerThread>();
        config.baseURL = server->baseURL();
    }
    APIClient api(config);
    if (server)
        server->grantAdmin(api);
    else
        api.setExtraHeader(dev::kAdminSecretHeader, qgetenv(dev::kAdminSecretVariable));
    const QString password = QProcessEnvironment::systemEnvironment().value(
        QStringLiteral("QVN_DEMO_PASSWORD"), QString::fromLatin1(dev::kDemoPassword));
    const QString refused = QCoro::waitFor(signIn(api, password));
    if (!refused.isEmpty()) {
        std::fprintf(stderr, "qvn-nav-script: sign-in failed: %s\n", qPrintable(refused));
        return 1;
    }

    QTemporaryDir cache;
    ManualClock manual(double(QDateTime::currentMSecsSinceEpoch()) / 1000);
    SystemClock system;
    Clock &clock = virtualClock ? static_cast<Clock &>(manual) : static_cast<Clock &>(system);
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    NavScript::Folders folders;
    folders.cache = cache.path();
    folders.script = QFileInfo(script.fileName()).absolutePath();
    folders.campus = env.contains(QStringLiteral("QVN_CAMPUS_DIR"))
        ? env.value(QStringLiteral("QVN_CAMPUS_DIR"))
        : env.value(QStringLiteral("QVN_BUILD_DIR")) + QStringLiteral("/campus");
    NavScript runner(api, clock, virtualClock, folders);

    const int code = runScript(runner, script, sceneOut);
    // Let the loads still running (the walk graph) end before the client goes away.
    processUntil(
        [&runner] {
            return !runner.model().venue().isLoading()
                && QThreadPool::globalInstance()->activeThreadCount() == 0;
        },
        10000);
    return code;
}

namespace {

int runScript(NavScript &runner, QFile &script, const QString &sceneOut)
{
    int lineNumber = 0;
    while (!script.atEnd()) {
        ++lineNumber;
        const QByteArray line = script.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
        if (!doc.isObject())
            return badLine(lineNumber, QStringLiteral("not a JSON object"));
        const QJsonObject command = doc.object();
        if (!command.value(QStringLiteral("cmd")).isString())
            return badLine(lineNumber, QStringLiteral("no \"cmd\""));
        QString error;
        if (!runner.run(command, &error))
            return badLine(lineNumber, error);
        for (const QJsonObject &guide : runner.takeGuideLines()) {
            const QJsonObject step { { QStringLiteral("line"), lineNumber },
                { QStringLiteral("cmd"), command.value(QStringLiteral("cmd")) },
                { QStringLiteral("guide"), guide } };
            std::printf("%s\n", QJsonDocument(step).toJson(QJsonDocument::Compact).constData());
        }
        QJsonObject out { { QStringLiteral("line"), lineNumber },
            { QStringLiteral("cmd"), command.value(QStringLiteral("cmd")) } };
        const QJsonObject state = runner.state();
        for (auto it = state.begin(); it != state.end(); ++it)
            out.insert(it.key(), it.value());
        std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
        if (!sceneOut.isEmpty()) {
            QSaveFile file(QDir(sceneOut).filePath(QStringLiteral("step-%1.json").arg(lineNumber)));
            if (!file.open(QIODevice::WriteOnly) || file.write(runner.sceneSnapshot()) < 0 || !file.commit())
                return usage(QStringLiteral("cannot write to ") + sceneOut);
        }
    }
    return 0;
}
} // namespace
