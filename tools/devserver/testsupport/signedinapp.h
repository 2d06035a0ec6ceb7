// SPDX-License-Identifier: MIT
#pragma once

#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/realtime/realtimeclient.h"
#include "core/realtimehooks.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "tools/devserver/devserverthread.h"

#include <QMutexLocker>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace qvn::testing {

/// Who signs in, the clock's start in seconds and what the app must find at its first look.
struct SignedInAppOptions
{
    QString userId = QStringLiteral("u-ada");
    double clockStart = 1000;
    std::function<void(AppSettings &, dev::DevState &)> prepare;
};

/// One user signed in on a private dev server, as the model tests need it: the server on its
/// own thread, settings in a temporary folder (onboarded), an API client holding the user's
/// token, a real-time client and an app model without platform services, on a manual clock.
/// Nothing is fetched yet. Test fixtures derive from it and reach the members by name.
///
/// `prepare` runs before the app model is made, with the settings and the server's state (its
/// lock held): stored choices and server data the app must find at its first look. Main thread;
/// the keychain store is replaced by an in-memory one for the process.
struct SignedInApp
{
    using Options = SignedInAppOptions;

    explicit SignedInApp(const Options &options = {})
        : clock(options.clockStart)
    {
        setKeychainStore(std::make_shared<MemoryKeychainStore>());
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        settings->setOnboarded(true);
        AppConfig config;
        config.baseURL = server.baseURL();
        api = std::make_unique<APIClient>(config);
        {
            QMutexLocker lock(&server.server().state().mutex);
            api->setToken(server.server().state().issueToken(options.userId));
            if (options.prepare)
                options.prepare(*settings, server.server().state());
        }
        realtime = std::make_unique<RealtimeClient>(realtimeHooks(*api), RealtimeClient::Options {}, clock);
        AppServices services;
        services.fillMissingWithNull();
        app = std::make_unique<AppModel>(*api, *settings, *realtime, feedback, services);
    }

    dev::DevServerThread server;
    QTemporaryDir dir;
    ManualClock clock;
    RecordingFeedback feedback;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<RealtimeClient> realtime;
    std::unique_ptr<AppModel> app;
};

} // namespace qvn::testing
