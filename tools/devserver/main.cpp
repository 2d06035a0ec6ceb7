// SPDX-License-Identifier: MIT
// quorvane-devserver: the app's REST API on 127.0.0.1 with seeded demo users.
//   --port N    port to listen on (default 8787; 0 picks a free one)
//   --admin     serve /__dev/faults, /__dev/reset, /__dev/echo, … (tests and demos) to requests
//               that carry the secret printed at the start in the header X-QVN-Dev-Admin
//   --announce-every S   publish a demo bundle announcement on the "bundles" channel every S s
//   --lunch-bots S  every S s the other members of today's open lunch sessions swipe and finish
//   --occupancy-every S  every S s one room's occupancy changes and its building's channel hears it
//   --auth-mode M   what "/api/auth/mode" answers: password (default) or both (password and portal)
//   --invite-for U  makes an invite of user U (a username) at the start and prints its link as
//                   "QVN_DEVSERVER_INVITE=<link>" (the demo shows it to the camera)
// Prints "QVN_DEVSERVER_PORT=<port>" on stdout once it listens, with --admin the admin secret
// (new at each start) as "QVN_DEVSERVER_ADMIN_SECRET=<hex>", then the portal's provider and
// direct-route ports as "QVN_DEVSERVER_PROVIDER_PORT=" and "QVN_DEVSERVER_DIRECT_PORT=".
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devvenuefiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-devserver"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local development server of the Quorvane REST API"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port (0: any free port)."),
        QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption adminOption(
        QStringLiteral("admin"), QStringLiteral("Serve the /__dev/ test endpoints."));
    parser.addOption(portOption);
    parser.addOption(adminOption);
    const QCommandLineOption announceOption(QStringLiteral("announce-every"),
        QStringLiteral("Publish a demo message on \"bundles\" every S seconds."), QStringLiteral("seconds"));
    parser.addOption(announceOption);
    const QCommandLineOption botsOption(QStringLiteral("lunch-bots"),
        QStringLiteral("Every S seconds the other members of open lunch sessions swipe and finish."),
        QStringLiteral("seconds"));
    parser.addOption(botsOption);
    const QCommandLineOption occupancyOption(QStringLiteral("occupancy-every"),
        QStringLiteral("Every S seconds one room's occupancy changes, published on its building's channel."),
        QStringLiteral("seconds"));
    parser.addOption(occupancyOption);
    const QCommandLineOption authModeOption(QStringLiteral("auth-mode"),
        QStringLiteral("The sign-in ways offered: password or both (password and the portal)."),
        QStringLiteral("mode"), QStringLiteral("password"));
    parser.addOption(authModeOption);
    const QCommandLineOption inviteOption(QStringLiteral("invite-for"),
        QStringLiteral("Make an invite of this user at the start and print its link."),
        QStringLiteral("username"));
    parser.addOption(inviteOption);
    parser.process(app);
    const QString authMode = parser.value(authModeOption);
    if (authMode != u"password" && authMode != u"both") {
        std::fprintf(stderr, "quorvane-devserver: --auth-mode wants password or both\n");
        return 2;
    }

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "quorvane-devserver: bad port\n");
        return 2;
    }
    qvn::dev::DevServer server(qvn::dev::DevServer::Options { parser.isSet(adminOption) });
    {
        // The sample campus's menu when it has one; the built-in menu otherwise.
        QMutexLocker lock(&server.state().mutex);
        if (server.state().lunch.useMenuFrom(qvn::dev::DevVenueFiles::defaultRoot()))
            server.state().reset(); // seeded again: past lunches at the campus's canteens
        if (authMode == u"both")
            server.state().authMode = qvn::dev::DevAuthMode::both;
    }
    QString inviteLink;
    if (parser.isSet(inviteOption)) {
        QMutexLocker lock(&server.state().mutex);
        const std::optional<QString> userId = server.state().userIdByName(parser.value(inviteOption));
        if (!userId) {
            std::fprintf(stderr, "quorvane-devserver: --invite-for names no user\n");
            return 2;
        }
        const QJsonObject invite = server.state().makeInvite(*userId);
        inviteLink = invite.value(QStringLiteral("url"))
                         .toString(QStringLiteral("quorvane://invite?code=")
                             + invite.value(QStringLiteral("code")).toString());
    }
    const quint16 listening = server.listenLocal(quint16(port));
    if (listening == 0) {
        std::fprintf(stderr, "quorvane-devserver: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    QTimer announcer;
    int sequence = 0;
    if (parser.isSet(announceOption)) {
        const int seconds = parser.value(announceOption).toInt();
        if (seconds <= 0) {
            std::fprintf(stderr, "quorvane-devserver: bad --announce-every\n");
            return 2;
        }
        QObject::connect(&announcer, &QTimer::timeout, &server, [&server, &sequence] {
            const QJsonObject message { { QStringLiteral("kind"), QStringLiteral("demo") },
                { QStringLiteral("sequence"), ++sequence } };
            server.publish(QStringLiteral("bundles"), QJsonDocument(message).toJson(QJsonDocument::Compact));
        });
        announcer.start(seconds * 1000);
    }
    QTimer bots;
    if (parser.isSet(botsOption)) {
        const int seconds = parser.value(botsOption).toInt();
        if (seconds <= 0) {
            std::fprintf(stderr, "quorvane-devserver: bad --lunch-bots\n");
            return 2;
        }
        QObject::connect(&bots, &QTimer::timeout, &server, [&server] { qvn::dev::actLunchBots(server); });
        bots.start(seconds * 1000);
    }
    QTimer occupancy;
    if (parser.isSet(occupancyOption)) {
        const int seconds = parser.value(occupancyOption).toInt();
        if (seconds <= 0) {
            std::fprintf(stderr, "quorvane-devserver: bad --occupancy-every\n");
            return 2;
        }
        QObject::connect(
            &occupancy, &QTimer::timeout, &server, [&server] { qvn::dev::changeOccupancy(server); });
        occupancy.start(seconds * 1000);
    }
    std::printf("QVN_DEVSERVER_PORT=%u\n", unsigned(listening));
    if (!inviteLink.isEmpty())
        std::printf("QVN_DEVSERVER_INVITE=%s\n", inviteLink.toUtf8().constData());
    if (!server.adminSecret().isEmpty())
        std::printf("%s=%s\n", qvn::dev::kAdminSecretVariable, server.adminSecret().constData());
    // The university portal's other two origins: the identity provider and the direct route.
    if (server.portal().start()) {
        std::printf("QVN_DEVSERVER_PROVIDER_PORT=%u\n", unsigned(server.portal().providerPort()));
        std::printf("QVN_DEVSERVER_DIRECT_PORT=%u\n", unsigned(server.portal().directPort()));
    }
    std::fflush(stdout);
    return app.exec();
}
