// SPDX-License-Identifier: MIT
// quorvane: the program's composition root. In this order it sets up the application (shared
// OpenGL contexts, the Basic controls style), hands a link over to an instance already running,
// creates the platform layers (keychain, feedback with screen-reader announcements,
// notifications, the application delegate), signs in when it can, assembles
// the location side, the app model and the theme store, and only then loads the window. The
// window's first frame shows the launch splash; the root view is built behind it, and its tab
// shell starts the app's services; the console shows what `make run` checks (profile, friends,
// groups, real-time, positions, campus state, presence).
//
// The server comes from AppConfig (settings override, QVNApiBaseURL, default); sign-in uses the
// token kept in the keychain, else QVN_DEMO_USER and QVN_DEMO_PASSWORD (scripts/run-demo
// without a display), signed in the way the onboarding does; without either the window starts
// at the onboarding. The location-sharing service is always there: the app model starts it at
// every sign-in (also one made on screen) and stops it at sign-out, and friends' positions come
// from it, unless --demo-friends asks for the walking demo friends (against a server on this
// machine only: a real server's friends are shown only as they share).
//   quorvane [URL]       a link to open ("quorvane://invite?code=…"); a running instance takes it
//   --search-item ID     a system-search item to show (handed over like a link)
//   --screenshot FILE    writes the window to FILE (PNG) once it has drawn, then every 2 s
//   --seconds N          quit after N seconds (default: run until the window closes)
//   --replay FILE        sensors from a trace (campusgen's format) instead of the machine's
//   --speed X            trace seconds per real second (default 1)
//   --until-replay-end   quit once the replay has played the whole trace
//   --building CODE      the building positioning starts in (default: the trace's, else the
//                        configured default building, AppConfig::defaultBuildingCode)
//   --nmea FILE          machine sensors: replay NMEA sentences as the location source
//   --share-presence     switch sharing on, so the campus state is followed
//   --demo-friends       the friends walk the sample campus's friend walks (QVN_CAMPUS_DIR)
//                        instead of showing what they share; a server on this machine only
//
// A replay starts once positioning has started (or given up) and the real-time "bundles"
// channel is subscribed, so what it shows depends on the trace alone.
#include "contribute/api/apiclientcontributeapi.h"
#include "contribute/api/fallbackcontributeheaders.h"
#include "contribute/api/sharedcontributeapi.h"
#include "contribute/screens/contributeenvironmentholder.h"
#include "contribute/screens/contributemapview.h"
#include "contribute/screens/contributescreen.h"
#include "contribute/screens/freescanmodel.h"
#include "contribute/screens/missionscreenmodel.h"
#include "contribute/upload/chunkuploader.h"
#include "contribute/walk/routewalkarscene.h"
#include "core/apiclient.h"
#include "core/apifailure.h"
#include "core/appconfig.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/appversion.h"
#include "core/async.h"
#include "core/realtimehooks.h"
#include "core/types/bundleidentifier.h"
#include "core/types/englishtexts.h"
#include "core/waitfortask.h"
#include "food/foodscreenservices.h"
#include "hunt/beaconhuntscreen.h"
#include "hunt/huntpositionsnapshot.h"
#include "motion/motioncaptures.h"
#include "motion/motioncapturescreen.h"
#include "motion/motionuploader.h"
#include "navigate/navigatescreen.h"
#include "navigate/roomphotostore.h"
#include "platform/announcements/atspifeedback.h"
#include "platform/appentry/singleinstance.h"
#include "platform/ar/arframelog.h"
#include "platform/ar/replayarsession.h"
#include "platform/ar/unsupportedarsession.h"
#include "platform/camera/cameraaccess.h"
#include "platform/camera/multimediacameraframes.h"
#include "platform/camera/replaycameraframes.h"
#include "platform/clock/systemclock.h"
#include "platform/filepicker/quickfilepicker.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/secretservicekeychainstore.h"
#include "platform/location/locationmanager.h"
#include "platform/notifications/dbusnotifications.h"
#include "platform/replay/replayclock.h"
#include "platform/share/desktopfilesharing.h"
#include "platform/share/desktoplinksharing.h"
#include "platform/share/desktopurlopener.h"
#include "platform/speech/unavailablespeechrecognition.h"
#include "platform/systemsettings/desktopsystemsettings.h"
#include "platform/textrecognition/tesseracttextrecognizer.h"
#include "positioning/localframe.h"
#include "positioning/service/positionprovider.h"
#include "positioning/service/sensorrecorder.h"
#include "profile/avatarpins.h"
#include "profile/profilephotostore.h"
#include "profile/profilescreen.h"
#include "sharing/demofriendlocations.h"
#include "sharing/presence/log/presencelog.h"
#include "sharing/service/vismoservice.h"
#include "sharing/vismokeys.h"
#include "shell/app/appdelegate.h"
#include "shell/app/appentryhandler.h"
#include "shell/consolenotifications.h"
#include "shell/demoreport.h"
#include "shell/demowalk.h"
#include "shell/friendreport.h"
#include "shell/locationreport.h"
#include "shell/onboarding/onboardingscreens.h"
#include "shell/scene/shellapp.h"
#include "shell/scene/shellqmlmodules.h"
#include "shell/scene/windowscreenshots.h"
#include "shell/signin/portalbrowserpath.h"
#include "shell/signin/portalscreens.h"
#include "shell/signin/portalsession.h"
#include "shell/socialsreport.h"
#include "socials/socialsscreen.h"
#include "timetable/schedulescreen.h"
#include "ui/kitfeedback.h"
#include "ui/qmlservices.h"
#include "ui/systemprefs.h"
#include "ui/themestore.h"
#include "venue/location/locationservice.h"
#include "venue/location/locationserviceownposition.h"
#include "venue/location/locationstack.h"
#include "venue/store/venuestore.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <memory>

using namespace qvn;

namespace {

// One line per start-up step, in order (QT_LOGGING_RULES="qvn.shell.startup.info=true"); the
// start-up test reads them.
Q_LOGGING_CATEGORY(lcStartup, "qvn.shell.startup", QtWarningMsg)
// "first frame" once the window's first frame is on screen (QT_LOGGING_RULES=
// "qvn.shell.frames.info=true"); the start-up benchmark reads it.
Q_LOGGING_CATEGORY(lcFrames, "qvn.shell.frames", QtWarningMsg)

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

int fail(const QString &why)
{
    QTextStream(stderr) << "quorvane: " << why << Qt::endl;
    return 1;
}

void addOptions(QCommandLineParser &parser)
{
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("url"), QStringLiteral("A link to open."), QStringLiteral("[url]"));
    parser.addOptions({
        { QStringLiteral("search-item"), QStringLiteral("A system-search item to show."),
            QStringLiteral("id") },
        { QStringLiteral("screenshot"), QStringLiteral("Write the window to a PNG file every 2 s."),
            QStringLiteral("file") },
        { QStringLiteral("seconds"), QStringLiteral("Quit after N seconds."), QStringLiteral("N") },
        { QStringLiteral("replay"), QStringLiteral("Sensors from a trace file."), QStringLiteral("file") },
        { QStringLiteral("speed"), QStringLiteral("Trace seconds per real second."), QStringLiteral("x"),
            QStringLiteral("1") },
        { QStringLiteral("until-replay-end"),
            QStringLiteral("Quit once the replay has played the whole trace.") },
        { QStringLiteral("building"), QStringLiteral("Building positioning starts in."),
            QStringLiteral("code") },
        { QStringLiteral("nmea"), QStringLiteral("NMEA file as the location source."),
            QStringLiteral("file") },
        { QStringLiteral("share-presence"), QStringLiteral("Share presence on campus.") },
        { QStringLiteral("demo-friends"),
            QStringLiteral("Friends walk the sample campus (a server on this machine only).") },
        { QStringLiteral("ar"),
            QStringLiteral("Camera world tracking for walks: synthetic (a camera that walks each planned "
                           "walk as far as the steps count). Without it a desktop has none."),
            QStringLiteral("kind") },
        { QStringLiteral("camera-replay"),
            QStringLiteral("The scanner's camera replays the PNG pictures of a folder."),
            QStringLiteral("dir") },
        { QStringLiteral("ar-scene"),
            QStringLiteral("The hunt's camera placement replays a camera walk (a qvn-ar-scene log)."),
            QStringLiteral("file") },
        { QStringLiteral("open"),
            QStringLiteral(
                "Open one screen alone: motion (the lift and stairs measuring), hunt (the "
                "beacon hunt pushed on the \"Improve accuracy\" entry), hunt-camera (the hunt with "
                "its first beacon's camera placement open), contribute (the "
                "\"Improve accuracy\" entry, where the free scan starts), walk (the entry "
                "with the provider's position, so a guided walk is planned where you are)."),
            QStringLiteral("screen") },
        { QStringLiteral("show"),
            QStringLiteral("What to show at start: profile (the profile sheet), socials (the socials "
                           "tab) or group:ID (that group's page on the socials tab, as a group picked "
                           "in the navigate search opens, once the services' first run loaded the "
                           "groups)."),
            QStringLiteral("what") },
        { QStringLiteral("demo-walk"),
            QStringLiteral("With --open walk and --screenshot: walk the guided walk's way in by itself "
                           "(consent, \"Find a walk near me\", the briefing, \"Start walk\"), each stage "
                           "written beside the screenshot. For runs without a display.") },
        { QStringLiteral("portal-sign-in"),
            QStringLiteral(
                "A signed-out start opens the portal's sign-in sheet when the server offers it.") },
    });
}

LocationStack::Options locationOptions(const QCommandLineParser &parser)
{
    LocationStack::Options options;
    options.traceFile = parser.value(QStringLiteral("replay"));
    options.replaySpeed = std::max(0.1, parser.value(QStringLiteral("speed")).toDouble());
    // Once the walk has played, the user stands where it ended: the position stays fresh, so
    // Locate after the walk shows the dot rather than "Position lost".
    options.holdAtEnd = true;
    // The replay stands in for the phone on a desktop, whose location is never approximate:
    // the walk screens' sensor check must not ask for precise location the machine cannot give.
    options.replayPreciseLocation = true;
    options.nmeaFile = parser.value(QStringLiteral("nmea"));
    options.defaultBuilding = parser.value(QStringLiteral("building"));
    const AppConfig &config = AppConfig::current();
    if (options.defaultBuilding.isEmpty() && options.traceFile.isEmpty())
        options.defaultBuilding = config.defaultBuildingCode;
    options.campusLat = config.campusCentre.lat;
    options.campusLon = config.campusCentre.lon;
    return options;
}

/// The replay waits until positioning has started (or given up) and the "bundles" channel is
/// subscribed; then it plays once. With `quitAtEnd` the program ends with the trace.
void startReplayWhenReady(LocationStack &location, RealtimeClient &realtime, QObject *context, bool quitAtEnd)
{
    struct Gate
    {
        bool subscribed = false;
        bool started = false;
    };
    const auto gate = std::make_shared<Gate>();
    const auto tryStart = [&location, gate] {
        const PositionProvider &provider = location.provider();
        const auto kind = provider.status().kind;
        const bool positioningStarted = provider.isScanning() || kind == ProviderStatus::Kind::Failed
            || kind == ProviderStatus::Kind::PermissionDenied;
        if (gate->started || !gate->subscribed || !positioningStarted)
            return;
        gate->started = true;
        location.startReplay();
    };
    QObject::connect(&location.provider(), &PositionProvider::statusChanged, context, tryStart);
    // Only listens: the connection opens when the tab shell starts the services, after the
    // window's first frame, not for this report.
    const QString channel = QStringLiteral("bundles");
    realtime.addHandler(
        channel, QUuid::createUuid(),
        [](const QByteArray &payload) {
            out() << "Real-time: bundles " << QString::fromUtf8(payload) << Qt::endl;
        },
        [gate, tryStart] {
            out() << "Real-time: subscribed to bundles" << Qt::endl;
            gate->subscribed = true;
            tryStart();
        });
    realtime.subscribeChannel(channel);
    const auto end = location.replayEnd();
    if (quitAtEnd && end) {
        QObject::connect(
            location.replayClock(), &ReplayClock::advanced, context, [end = *end](double, double to) {
                if (to >= end)
                    QCoreApplication::quit();
            });
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The sign-in web view (loaded later, on demand) shares the window's OpenGL contexts. Its
    // sandbox stays on: only QVN_BROWSER_NO_SANDBOX=1 turns it off (BrowserSandbox, settled
    // when the sheet first opens).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane"));
    QCoreApplication::setApplicationVersion(AppVersion::shortVersion());
    // Counted texts of the screens pick their English plural form ("1 seat", "2 seats").
    EnglishTexts englishTexts;
    QCoreApplication::installTranslator(&englishTexts);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    qCInfo(lcStartup) << "application";
    QCommandLineParser parser;
    addOptions(parser);
    parser.process(application);
    const QString arKind = parser.value(QStringLiteral("ar"));
    if (!arKind.isEmpty() && arKind != u"synthetic")
        return fail(QStringLiteral("--ar knows only \"synthetic\""));

    // ---- One instance per user: a later launch hands its link over and ends.
    const EntryRequest launchRequest = EntryRequest::fromCommandLine(
        parser.positionalArguments(), parser.value(QStringLiteral("search-item")));
    SingleInstance instance;
    switch (instance.start(launchRequest)) {
    case SingleInstance::Role::HandedOver:
        return 0;
    case SingleInstance::Role::Failed:
        QTextStream(stderr) << "quorvane: " << instance.errorString() << Qt::endl;
        break;
    case SingleInstance::Role::Primary:
        break;
    }

    // ---- Platform layers.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        setKeychainStore(std::make_shared<SecretServiceKeychainStore>(QString(kBundleIdentifier)));
    AtSpiFeedback feedback;
    KitFeedback::install(&feedback);
    DBusNotifications notifications;
    AppSettings settings;
    APIClient &api = APIClient::shared();
    // Contribution and AR coordinates are measured from the configured campus origin.
    LocalFrame::setCampusDefault(
        AppConfig::current().campusOrigin.lon, AppConfig::current().campusOrigin.lat);
    // The portal session: its cookies (in memory and the keychain) and the direct route go on
    // the client before its first request.
    SystemClock portalClock;
    const auto portal = std::make_shared<PortalSession>(
        PortalSession::Services { &settings, keychainStore(), &portalClock, nullptr, {}, {} });
    portal->install(api);
    const auto adoptPortalSession = [portal, &api](SSOSessionDTO session, std::optional<AuthModeDTO> mode) {
        return portal->adoptSSOSession(std::move(session), std::move(mode), api);
    };
    AppDelegate delegate(settings, api, notifications);
    delegate.registerLaunchHandlers();
    qCInfo(lcStartup) << "platform layers";

    // ---- Session: the kept token or the demo account; without either the window starts at the
    // onboarding, which signs in on screen. The kept token is not checked here: the app model
    // checks it behind the window, which opens (offline if need be) without the server.
    try {
        ensureSignedIn(api, settings);
    } catch (const APIFailure &failure) {
        return fail(failure.userText());
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
    qCInfo(lcStartup) << "session";

    // ---- Location side.
    RealtimeClient realtime(realtimeHooks(api));
    std::unique_ptr<LocationStack> location;
    try {
        location = std::make_unique<LocationStack>(api, settings, realtime, locationOptions(parser));
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
    qCInfo(lcStartup) << "location stack";
    reportLocation(*location->service(), location->provider(), out());
    if (parser.isSet(QStringLiteral("share-presence")))
        location->service()->setCampusSharing(true);

    // The presence log samples on the wall clock (a replay's clock would date the samples in the
    // trace's past) and keeps its files in the data folder.
    SystemClock presenceClock;
    LocationServiceOwnPosition ownPosition(*location->service());
    const QString presenceFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                       .filePath(QStringLiteral("Quorvane"));
    const auto presence = std::make_shared<PresenceLog>(PresenceLog::Services {
        presenceClock, ownPosition, presenceFolder, AppConfig::current().campusBoundingBox(), nullptr });
    // Location sharing, whoever signs in and however (friends' sealed positions arrive over the
    // relay; it runs on the wall clock, like the presence log). Friends on the map come from it,
    // unless the demo friends are asked for: they walk the sample campus's friend walks
    // (QVN_CAMPUS_DIR names the folder).
    AppServices services;
    ConsoleNotifications notices(out());
    std::shared_ptr<DemoFriendLocations> demoFriends;
    const auto keys = VismoKeys::shared();
    VismoService *vismoService = nullptr;
    if (keys) {
        const auto vismo = std::make_shared<VismoService>(VismoServiceDeps {
            presenceClock, *keys.value(), *keychainStore(), notices, settings, ownPosition });
        if (parser.isSet(QStringLiteral("share-presence")))
            vismo->setSharingEnabled(true);
        services.sharing = vismo;
        services.friendLocations = vismo;
        vismoService = vismo.get();
    } else {
        QTextStream(stderr) << "quorvane: location sharing is off: " << keys.error() << Qt::endl;
    }
    if (DemoFriendLocations::wanted(parser.isSet(QStringLiteral("demo-friends")), api.config().baseURL)) {
        demoFriends
            = std::make_shared<DemoFriendLocations>(presenceClock, qEnvironmentVariable("QVN_CAMPUS_DIR"));
        services.friendLocations = demoFriends;
    }
    const std::shared_ptr<FriendLocationSource> friendLocations = services.friendLocations;

    // ---- App model, then the theme store.
    services.location = location->service();
    services.presence = presence;
    services.portal = portal;
    // Lift and stairs recordings left from earlier runs go up once the user is signed in.
    const auto motionUploader
        = std::make_shared<MotionUploader>(api, settings, presenceClock, MotionCaptures::capturesFolder());
    services.motionUploads = motionUploader;
    // Friends' photos for every avatar view, and the drawn friend pins of the map.
    const auto photos = std::make_shared<ProfilePhotoStore>(api, presenceClock);
    services.photos = photos;
    AvatarPins::install();
    AppModel app(api, settings, realtime, feedback, std::move(services));
    setSharedContributeAPI(std::make_shared<APIClientContributeAPI>(api));
    qCInfo(lcStartup) << "app model";
    ThemeStore::shared();
    qCInfo(lcStartup) << "theme store";
    if (demoFriends)
        demoFriends->watch(app);
    reportFriends(*friendLocations, app, out());

    // ---- What opened the app: this launch's request, and those later launches hand over.
    AppEntryHandler entry(app);
    QObject::connect(&instance, &AppEntry::requested, &app,
        [&entry](const EntryRequest &request) { entry.handle(request); });
    entry.handle(launchRequest);

    // ---- Console report beside the window.
    QObject::connect(&realtime, &RealtimeClient::isConnectedChanged, &app, [&realtime] {
        out() << "Real-time: " << (realtime.isConnected() ? "connected" : "disconnected") << Qt::endl;
    });
    startReplayWhenReady(*location, realtime, &app, parser.isSet(QStringLiteral("until-replay-end")));
    ShellApp shell(app);
    QObject::connect(&shell, &ShellApp::servicesRunsChanged, &app, [] { qCInfo(lcStartup) << "services"; });
    QObject::connect(&shell, &ShellApp::servicesRunFinished, &app, [&app, &presence, &friendLocations] {
        printSocial(app, out());
        printPresence(app, *presence, out());
        printFriendPositions(*friendLocations, app, out());
    });
    // The week's figures once more as the program ends: the friends' phones shared positions
    // meanwhile, and their sightings count now. Just after a week begins the report above may
    // rightly show none (the profile's older sightings lie in the last week).
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &app, [&app, &presence] {
        out() << "At the end of the run:" << Qt::endl;
        printPresence(app, *presence, out());
    });

    // ---- The desktop's file chooser, for the avatar's photo and the timetable's files.
    QPointer<QQuickWindow> appWindow;
    QuickFilePicker filePicker([&appWindow] { return appWindow.data(); });
    // Against the sample campus the chooser opens beside its calendars and screenshots.
    if (const QString campus = qEnvironmentVariable("QVN_CAMPUS_DIR");
        !campus.isEmpty() && QDir(campus + QStringLiteral("/timetable")).exists())
        filePicker.setStartFolder(QUrl::fromLocalFile(campus + QStringLiteral("/timetable")));

    // ---- Sign-in screens: their models derive keys at the full round count off the GUI
    // thread; the opt-ins ask for notifications through the delegate and for the location
    // permission through the foreground location manager.
    OnboardingModel::Services onboarding;
    onboarding.app = &app;
    onboarding.feedback = &feedback;
    onboarding.requestNotificationPermission
        = [&delegate] { detach(delegate.requestNotificationPermission(), "notification permission"); };
    onboarding.location = &location->manager();
    onboarding.adoptPortalSession = adoptPortalSession;
    onboarding.opensPortal = parser.isSet(QStringLiteral("portal-sign-in"));
    onboarding.photos = photos.get();
    onboarding.filePicker = &filePicker;
    OnboardingScreens signInScreens(std::move(onboarding));
    PortalScreens portalScreens(app, adoptPortalSession);

    // ---- What the navigate screen works with: its waits on the location stack's clock, no
    // dictation on this platform, its own venue store.
    UnavailableSpeechRecognition speech;
    NavigateScreen::Services navigate;
    navigate.app = &app;
    navigate.location = location->service().get();
    navigate.feedback = &feedback;
    // The own position's age (and so "Position lost") is measured on the clock its fixes are
    // stamped on: a replay's clock runs in the trace's past, so the wall clock would find every
    // replayed fix months old the moment Locate is tapped.
    navigate.clock = &location->clock();
    navigate.friends = friendLocations.get();
    navigate.speech = &speech;
    navigate.applicationState = &location->applicationState();
    navigate.venue = [&api, &settings] { return std::make_unique<VenueStore>(api, settings); };
    navigate.tileBaseURL = AppConfig::current().tileBaseURL;
    // Room photos come straight from the university's service, on a network of the store's own.
    RoomPhotoStore roomPhotos(AppConfig::current().roomInfoBaseURL, presenceClock);
    navigate.roomPhotos = &roomPhotos;

    // ---- What the schedule tab works with: the same clock and foreground state.
    ScheduleScreen::Services schedule;
    schedule.app = &app;
    schedule.clock = &presenceClock;
    schedule.feedback = &feedback;
    schedule.applicationState = &location->applicationState();
    // Files (calendars, screenshots, photos) come through the desktop's chooser; screenshots
    // are read here with Tesseract.
    schedule.imports.filePicker = &filePicker;
    schedule.imports.recognizer = std::make_shared<TesseractTextRecognizer>();
    schedule.imports.venueStore = [&api, &settings] { return std::make_unique<VenueStore>(api, settings); };

    // ---- What the lunch screens work with: the kit's feedback, the wall clock, the position.
    FoodScreenServices food;
    food.app = &app;
    food.model.feedback = &feedback;
    food.model.clock = &presenceClock;
    food.model.currentLocation = [service = location->service()] { return service->current(); };
    FoodScreenServices::install(&food);

    // ---- What the socials tab works with: no camera permission to ask for on a desktop, the
    // camera replayed from a folder when asked (else the machine's own, which is opened only
    // while the scanner shows), the desktop's mail hand-off and the app's own share sheet.
    DesktopCameraAccess cameraAccess;
    std::unique_ptr<CameraFrames> cameraFrames;
    if (parser.isSet(QStringLiteral("camera-replay")))
        cameraFrames = std::make_unique<ReplayCameraFrames>(
            parser.value(QStringLiteral("camera-replay")), presenceClock);
    else
        cameraFrames = std::make_unique<MultimediaCameraFrames>();
    DesktopUrlOpener urlOpener;
    DesktopLinkSharing linkSharing(&urlOpener);
    SocialsScreen::Services socials;
    socials.app = &app;
    socials.feedback = &feedback;
    socials.clock = &presenceClock;
    socials.campusBox = AppConfig::current().campusBoundingBox();
    socials.cameraAccess = &cameraAccess;
    socials.cameraFrames = cameraFrames.get();
    socials.urls = &urlOpener;
    socials.sharing = &linkSharing;
    socials.shareSheet = &linkSharing;
    socials.campusEmailDomain = AppConfig::current().campusEmailDomain;
    socials.sportsClubName = AppConfig::current().sportsClubName;
    // Who sees the user (none without the sharing service: the stored choices show, off), the
    // friends' positions the map shows too, and the week's figures of the presence log.
    socials.vismo = vismoService;
    socials.settings = &settings;
    socials.positions = friendLocations.get();
    socials.presence = presence.get();
    socials.currentLocation = [service = location->service()] { return service->current(); };
    SocialsScreen::install(&socials);
    // The socials tab's card, friends list and the pages of the friends on campus as console
    // lines after each run of the services and as the program ends, from a screen of its own.
    // It never opens a group picked elsewhere: that is the tab's list's to open.
    SocialsScreen socialsLines(SocialsScreen::OpensPendingGroup::no);
    QObject::connect(&shell, &ShellApp::servicesRunFinished, &socialsLines,
        [&socialsLines] { printSocialsTab(socialsLines, out()); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &socialsLines,
        [&socialsLines] { printSocialsTab(socialsLines, out()); });
    // ---- What the lift and stairs measuring works with: the stack's sensors (a replay's when
    // one runs, whose clock then times the ride), the fused position, the upload queue.
    DesktopFileSharing fileSharing;
    MotionCaptureScreen::Services motion;
    motion.recorder.motionSensors = location->motionSensorsFactory();
    motion.recorder.locationManagers = location->locationManagerFactory();
    motion.recorder.clock = navigate.clock;
    motion.recorder.feedback = &feedback;
    motion.recorder.settings = &settings;
    motion.recorder.folder = MotionCaptures::capturesFolder();
    motion.fused = [provider = &location->provider()] { return provider->fused(); };
    motion.uploader = motionUploader.get();
    motion.venue = [&api, &settings] { return std::make_unique<VenueStore>(api, settings); };
    motion.applicationState = &location->applicationState();
    motion.sharing = &fileSharing;
    motion.defaultBuildingCode = AppConfig::current().defaultBuildingCode;
    // ---- What "Improve accuracy" works with: the stack's sensors for the sensor check and the
    // walks, no camera on a desktop (with --ar synthetic a camera that walks each planned walk),
    // the process's chunk uploader, the desktop's settings app.
    std::unique_ptr<RouteWalkArScene> arScene;
    if (arKind == u"synthetic")
        arScene = std::make_unique<RouteWalkArScene>(*navigate.clock);
    DesktopSystemSettings systemSettings;
    ContributeScreen::Services contribute;
    contribute.app = &app;
    contribute.settings = &settings;
    contribute.feedback = &feedback;
    contribute.clock = navigate.clock;
    contribute.makeRecorder
        = [locations = location->locationManagerFactory(), sensors = location->motionSensorsFactory()] {
              return std::make_unique<SensorRecorder>(locations, sensors);
          };
    contribute.makeArSession = [scene = arScene.get()]() -> std::unique_ptr<ArSession> {
        if (scene)
            return scene->makeSession();
        return std::make_unique<UnsupportedArSession>();
    };
    if (arScene)
        contribute.controllerMade = [scene = arScene.get()](ContributeController &c) { scene->follow(c); };
    contribute.recognizer = schedule.imports.recognizer;
    contribute.uploader = &ChunkUploader::shared();
    contribute.systemSettings = &systemSettings;
    contribute.baseURL = AppConfig::current().baseURL;
    contribute.fallbackHeaders
        = [config = AppConfig::current()] { return fallbackContributeHeaders(config); };
    contribute.defaultBuilding = AppConfig::current().defaultBuildingCode;
    contribute.campusBuildingCodes = AppConfig::current().campusBuildingCodes;
    contribute.freeScanLevels = AppConfig::current().freeScanLevels;
    contribute.defaultFreeLevel = AppConfig::current().defaultFreeLevel;
    ContributeScreen::install(&contribute);
    // The walk map of the walk screens: the system's Reduce Motion, the stack's compass, taps
    // waiting for a second one on the walks' clock; the free scan's rooms from a venue store of
    // its own, as the guided walk's.
    ContributeMapView::Services contributeMap;
    contributeMap.prefs = SystemPrefs::shared();
    contributeMap.headings = location->locationManagerFactory();
    contributeMap.clock = contribute.clock;
    FreeScanModel::Services freeScan;
    freeScan.makeVenueStore = navigate.venue;
    MissionScreenModel::Services mission;
    mission.makeVenueStore = navigate.venue;
    // ---- The beacon hunt behind the entry's row: the same sensors, clock and venue maker.
    BeaconHuntScreen::Services hunt;
    hunt.locationManagers = location->locationManagerFactory();
    hunt.motionSensors = location->motionSensorsFactory();
    hunt.clock = navigate.clock;
    hunt.feedback = &feedback;
    hunt.defaultBuildingCode = AppConfig::current().defaultBuildingCode;
    hunt.venueStore = navigate.venue;
    hunt.tileBaseURL = AppConfig::current().tileBaseURL;
    // The camera placement: a desktop's camera has no world tracking, so the hunt's card
    // offers the map only, unless a recorded camera walk stands in for the camera.
    hunt.makeArSession = contribute.makeArSession;
    if (parser.isSet(QStringLiteral("ar-scene"))) {
        QString why;
        if (auto walk = ArFrameLog::read(parser.value(QStringLiteral("ar-scene")), &why)) {
            // Each camera placement plays the walk from its start, in real time.
            hunt.makeArSession = [walk = std::move(*walk), &presenceClock] {
                return std::make_unique<ReplayArSession>(presenceClock, walk);
            };
        } else {
            qCWarning(lcStartup) << "camera walk not read:" << why;
        }
    }
    hunt.recognizer = contribute.recognizer;
    hunt.campusBuildingCodes = AppConfig::current().campusBuildingCodes;
    // ---- What the profile sheet works with: the sharing service (absent when its keys are),
    // the location service for the background permission, the wall clock.
    ProfileScreen::Services profileServices;
    profileServices.app = &app;
    profileServices.vismo = vismoService;
    profileServices.location = location->service().get();
    profileServices.presence = presence.get();
    profileServices.feedback = &feedback;
    profileServices.clock = &presenceClock;
    FoodPrefsModel foodPrefs({ &app, &presenceClock, &feedback });
    profileServices.food = &foodPrefs;
    profileServices.photos = photos.get();
    profileServices.filePicker = &filePicker;
    profileServices.requestNotificationPermission
        = [&delegate] { detach(delegate.requestNotificationPermission(), "notification permission"); };
    ProfileScreen::install(&profileServices);

    // Opened before the window loads, so its first frame (and a headless picture) shows it.
    const QString show = parser.value(QStringLiteral("show"));
    if (show == u"profile")
        app.setShowProfile(true);
    else if (show == u"socials")
        app.setSelectedTab(AppTab::socials);
    else if (show.startsWith(u"group:")) {
        const QString groupId = show.mid(6);
        auto opened = std::make_shared<bool>(false);
        QObject::connect(&shell, &ShellApp::servicesRunningChanged, &shell, [&shell, &app, groupId, opened] {
            if (*opened || shell.servicesRunning() > 0)
                return;
            *opened = true;
            app.setPendingGroupId(groupId);
            app.setSelectedTab(AppTab::socials);
        });
    }

    // ---- The window.
    qCInfo(lcStartup) << "window";
    QQmlApplicationEngine engine;
    addPortalBrowserImportPath(engine);
    ProfilePhotoStore::attach(engine, photos.get());
    QmlServices::put(engine, &shell);
    QmlServices::put(engine, &navigate);
    QmlServices::put(engine, &schedule);
    QmlServices::put(engine, &motion);
    QmlServices::put(engine, &hunt);
    QmlServices::put(engine, &contributeMap);
    QmlServices::put(engine, &freeScan);
    QmlServices::put(engine, &mission);
    // The hunt alone: the entry screen with the hunt pushed, handed the program's server
    // interface and the provider's position, as the profile's opener will hand them.
    ContributeEnvironmentHolder huntOpener;
    huntOpener.setEnvironment({ sharedContributeAPI(),
        [provider = &location->provider()] { return huntPositionSnapshot(*provider); } });
    // "hunt-camera": the same, the first beacon's camera placement opened once the list has
    // come, for a window nobody taps (a demo without a display).
    const bool huntCamera = parser.value(QStringLiteral("open")) == u"hunt-camera";
    const bool openHunt = parser.value(QStringLiteral("open")) == u"hunt" || huntCamera;
    // The entry alone with the same environment: "Find a walk near me" plans from the
    // provider's position (on a desktop, the replayed walk's).
    const bool openWalk = parser.value(QStringLiteral("open")) == u"walk";
    if (openHunt || openWalk)
        engine.rootContext()->setContextProperty(QStringLiteral("huntOpener"), &huntOpener);
    if (parser.value(QStringLiteral("open")) == u"motion")
        engine.loadData(QByteArrayLiteral("import QtQuick\nimport Quorvane.Motion\n"
                                          "Window { width: 390; height: 844; visible: true\n"
                                          "    MotionCaptureView { anchors.fill: parent } }\n"));
    else if (parser.value(QStringLiteral("open")) == u"contribute")
        engine.loadData(QByteArrayLiteral("import QtQuick\nimport Quorvane.Contribute\n"
                                          "Window { width: 390; height: 844; visible: true\n"
                                          "    ImproveAccuracyEntryView { anchors.fill: parent } }\n"));
    else if (openWalk)
        engine.loadData(QByteArrayLiteral("import QtQuick\nimport Quorvane.Contribute\n"
                                          "Window { width: 390; height: 844; visible: true\n"
                                          "    ImproveAccuracyEntryView { anchors.fill: parent; "
                                          "environment: huntOpener } }\n"));
    else if (huntCamera)
        engine.loadData(QByteArrayLiteral(
            "import QtQuick\nimport Quorvane.Contribute\nimport Quorvane.Hunt\n"
            "Window { width: 390; height: 844; visible: true\n"
            "    ImproveAccuracyEntryView { id: entry; anchors.fill: parent; environment: huntOpener\n"
            "        Component.onCompleted: entry.push(hunt) }\n"
            "    Component { id: hunt; BeaconHuntView { id: page; screen: huntOpener\n"
            "        Connections { target: page.hunt ? page.hunt.items : null\n"
            "            function onCountChanged() { if (!page.showCamera && page.hunt.items.count > 0) {\n"
            "                page.hunt.items.select(0); page.showCamera = true } } } } } }\n"));
    else if (openHunt)
        engine.loadData(QByteArrayLiteral(
            "import QtQuick\nimport Quorvane.Contribute\nimport Quorvane.Hunt\n"
            "Window { width: 390; height: 844; visible: true\n"
            "    ImproveAccuracyEntryView { id: entry; anchors.fill: parent; environment: huntOpener\n"
            "        Component.onCompleted: entry.push(hunt) }\n"
            "    Component { id: hunt; BeaconHuntView { screen: huntOpener } } }\n"));
    else
        engine.loadData(QByteArrayLiteral("import Quorvane.Shell\nAppWindow {}\n"));
    // The tab shell starts the services when it appears; the measuring screen alone has none,
    // so they start here: without them positioning never scans and the replayed ride never plays.
    if (parser.value(QStringLiteral("open")) == u"motion"
        || parser.value(QStringLiteral("open")) == u"contribute" || openHunt || openWalk)
        shell.startServices();
    auto *window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return fail(QStringLiteral("the window could not be loaded"));
    appWindow = window;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [] { qCInfo(lcFrames) << "first frame"; },
        Qt::SingleShotConnection);
    std::unique_ptr<WindowScreenshots> screenshots;
    if (parser.isSet(QStringLiteral("screenshot")))
        screenshots = std::make_unique<WindowScreenshots>(window, parser.value(QStringLiteral("screenshot")));

    std::unique_ptr<DemoWalk> demoWalk;
    if (openWalk && parser.isSet(QStringLiteral("demo-walk")))
        demoWalk = std::make_unique<DemoWalk>(window, parser.value(QStringLiteral("screenshot")));

    if (parser.isSet(QStringLiteral("seconds")))
        QTimer::singleShot(
            parser.value(QStringLiteral("seconds")).toInt() * 1000, &application, &QCoreApplication::quit);
    return application.exec();
}
