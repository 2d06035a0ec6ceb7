// SPDX-License-Identifier: MIT
#include "tools/screentest/screentestenv.h"

#include "contribute/api/apiclientcontributeapi.h"
#include "contribute/api/sharedcontributeapi.h"
#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/realtime/realtimeclient.h"
#include "core/realtimehooks.h"
#include "platform/replay/replayclock.h"
#include "profile/avatarpins.h"
#include "tools/devserver/devportal.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devvenuefiles.h"
#include "venue/location/locationservice.h"
#include "venue/location/locationstack.h"

#include <QCoreApplication>

namespace qvn::testing {

ScreenTestEnv::ScreenTestEnv()
    : ScreenTestEnv(Options {})
{
}

ScreenTestEnv::ScreenTestEnv(Options options)
    : m_options(std::move(options))
{
    dev::DevVenueFiles::of(m_server.server())->setRoot(campusDir());
    m_settings = std::make_unique<AppSettings>(m_dir.filePath(QStringLiteral("settings.ini")));
    AppConfig config;
    config.baseURL = m_server.baseURL();
    // The portal's stand-in provider listens from the start, as in `make run`, and is the one
    // origin besides the server's that the sign-in browser may show.
    dev::DevPortal &portal = m_server.server().portal();
    bool portalStarted = false;
    QMetaObject::invokeMethod(
        &portal, [&] { portalStarted = portal.start(); }, Qt::BlockingQueuedConnection);
    if (portalStarted)
        config.portalProviderOrigins
            = { QUrl(QStringLiteral("http://127.0.0.1:%1").arg(portal.providerPort())) };
    m_api = std::make_unique<APIClient>(config);
    m_photos = std::make_shared<ProfilePhotoStore>(*m_api, m_clock);
    AvatarPins::install();
    m_realtime = std::make_unique<RealtimeClient>(realtimeHooks(*m_api));
    m_feedback.setScreenReaderRunning(true);

    LocationStack::Options location;
    location.traceFile = campusDir() + QLatin1Char('/') + m_options.trace;
    // As in the app window: once the walk has played, the user stands where it ended.
    location.holdAtEnd = true;
    m_location = std::make_unique<LocationStack>(*m_api, *m_settings, *m_realtime, location);

    signIn();
    AppServices services;
    services.location = m_location->service();
    services.clock = &m_clock;
    services.photos = m_photos;
    m_app = std::make_unique<AppModel>(*m_api, *m_settings, *m_realtime, m_feedback, std::move(services));
    setSharedContributeAPI(std::make_shared<APIClientContributeAPI>(*m_api));
}

ScreenTestEnv::~ScreenTestEnv()
{
    setSharedContributeAPI(nullptr);
    // The model stops the services it started before the stack they run on goes.
    m_app.reset();
    m_location.reset();
}

QString ScreenTestEnv::campusDir()
{
    return qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus");
}

void ScreenTestEnv::signIn()
{
    m_api->setToken(m_server.server().state().issueToken(m_options.userId));
    m_settings->setOnboarded(true);
    if (m_app)
        m_app->setOnboarded(true);
}

void ScreenTestEnv::advance(double seconds)
{
    m_clock.advance(seconds);
    if (ReplayClock *replay = m_location->replayClock())
        replay->advance(seconds);
    QCoreApplication::processEvents();
}

} // namespace qvn::testing
