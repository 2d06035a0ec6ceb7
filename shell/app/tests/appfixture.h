// SPDX-License-Identifier: MIT
#pragma once

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/realtime/realtimeclient.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"

#include <QTemporaryDir>
#include <memory>

namespace qvn {

/// An app model for "u-ada" (signed in and onboarded, or without a session) on a private dev
/// server, settings file and keychain; its services are the null ones.
struct AppFixture
{
    dev::DevServerThread server;
    QTemporaryDir dir;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<RealtimeClient> realtime;
    RecordingFeedback feedback;
    std::unique_ptr<AppModel> app;

    explicit AppFixture(bool signedIn = true)
    {
        setKeychainStore(std::make_shared<MemoryKeychainStore>());
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        settings->setOnboarded(signedIn);
        AppConfig config;
        config.baseURL = server.baseURL();
        api = std::make_unique<APIClient>(config);
        if (signedIn) {
            const QString token = server.server().state().issueToken(QStringLiteral("u-ada"));
            api->setToken(token);
            if (!keychainWriteString(token, QString::fromLatin1(APIClient::kTokenAccount)))
                qFatal("the in-memory keychain refused the token");
        }
        RealtimeClient::Hooks hooks;
        hooks.hasSessionToken = [] { return false; }; // no relay in these tests
        hooks.webSocketUrl = [] { return QUrl(); };
        realtime = std::make_unique<RealtimeClient>(hooks);
        app = std::make_unique<AppModel>(*api, *settings, *realtime, feedback, AppServices());
    }

    /// A field of a user's profile as the server keeps it ("apns_token").
    QString serverProfileText(const QString &userId, const QString &key)
    {
        auto &state = server.server().state();
        QMutexLocker lock(&state.mutex);
        return state.users[userId].profile.value(key).toString();
    }

    bool serverFriends(const QString &a, const QString &b)
    {
        auto &state = server.server().state();
        QMutexLocker lock(&state.mutex);
        return state.friends.value(a).contains(b);
    }

    void addInvite(const QString &code, const QString &userId)
    {
        auto &state = server.server().state();
        QMutexLocker lock(&state.mutex);
        state.invites.insert(code, userId);
    }
};

} // namespace qvn
