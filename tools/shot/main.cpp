// SPDX-License-Identifier: MIT
// qvn-shot --screen shell|onboarding --out DIR [--state NAME]... [--list]
// qvn-shot --screen shell|onboarding --all DIR     (the same: every state into DIR)
// (--screen map, navigate, schedule, contribute and hunt: see tools/shot/mapshots.h,
// navigateshots.h, scheduleshots.h, contributeshots.h and huntshots.h)
//
// Renders screen states to PNG files (DIR/<screen>-<state>.png, 390×844 at the window's scale)
// on a whole app against the in-process dev server: the sample campus, the demo user, the real
// models (tools/screentest). A screen's states are listed in tools/shot/<screen>.states.json:
//   "name"          the state's name, part of the file name
//   "tab"           the tab shown: "navigate", "socials", "schedule"
//   "appearance"    "light" (default) or "dark"; "parchment": true for the parchment look
//   "reduceMotion"  the system's Reduce Motion
//   "profile"       the profile sheet is open
//   "socialError"   the server fails the friends list, so its error pill shows
//   "splashAt"      the launch splash, that many seconds into its animation (a manual clock
//                   and frame ticker); without it the splash has finished
//   "reauth"        the portal's re-authentication sheet over the tabs, its page in the real
//                   browser at the dev portal's provider form (needs OpenGL: run under Xvfb)
//   "refusal"       with "reauth": the page asked for a window on another host, which the
//                   sheet refused and says so above the page
//   "offline"       the server answers the profile with 503, so the app is offline and shows
//                   its notice (not with "socialError": the server fails one path at a time)
//   "invite"        emmy's invite link opened the app: its confirmation waits for the user
// The sign-in screens' states (screen "onboarding") are described in tools/shot/onboardingshots.h.
// The shell's navigate tab runs with the navigate screen's services, as in the program.
// Needs the sample campus in $QVN_BUILD_DIR/campus (a clear error names a missing one). Exit
// codes: 0 all written; 1 a state could not be drawn or written, or the campus is missing;
// 2 usage (unknown screen or state, no output folder).
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/pendinginvite.h"
#include "core/waitfortask.h"
#include "food/foodscreenservices.h"
#include "hunt/beaconhuntscreen.h"
#include "navigate/navigatescreen.h"
#include "platform/appstate/manualapplicationstate.h"
#include "platform/camera/cameraaccess.h"
#include "platform/clock/manualclock.h"
#include "platform/frameticker/manualframeticker.h"
#include "platform/location/locationmanager.h"
#include "platform/share/desktoplinksharing.h"
#include "platform/share/recordingurlopener.h"
#include "profile/profilephotostore.h"
#include "profile/profilescreen.h"
#include "shell/launch/splashtimeline.h"
#include "shell/onboarding/onboardingscreens.h"
#include "shell/scene/shellapp.h"
#include "shell/scene/shellqmlmodules.h"
#include "shell/signin/portalscreens.h"
#include "shell/signin/portalsession.h"
#include "socials/socialsscreen.h"
#include "timetable/schedulescreen.h"
#include "tools/devserver/devfaults.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/manualfriendfixes.h"
#include "tools/screentest/screentestenv.h"
#include "tools/screentest/signinharness.h"
#include "tools/shot/contributeshots.h"
#include "tools/shot/framethrottle.h"
#include "tools/shot/huntshots.h"
#include "tools/shot/lunchshots.h"
#include "tools/shot/mapshots.h"
#include "tools/shot/motionshots.h"
#include "tools/shot/navigateshots.h"
#include "tools/shot/onboardingshots.h"
#include "tools/shot/profileshots.h"
#include "tools/shot/scheduleshots.h"
#include "tools/shot/shotcampus.h"
#include "tools/shot/shotstderr.h"
#include "tools/shot/shotwait.h"
#include "tools/shot/socialsshots.h"
#include "ui/kitfeedback.h"
#include "ui/qmlservices.h"
#include "ui/systemprefs.h"
#include "ui/themestore.h"
#include "venue/location/locationstack.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QMutexLocker>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <exception>
#include <optional>

using namespace qvn;

#if defined(__SANITIZE_ADDRESS__)
// An ASan build runs the portal's browser engine, which frees some of its own objects through
// a base class of another size: the tool says so itself rather than every caller.
extern "C" const char *__asan_default_options();
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

namespace {

using shot::err;

/// Lets the event loop run until the launch gate has built the root view behind the splash, so
/// the splash's frames start with the content ready, as they do in the program (at most 30 s).
void waitForContent(QQuickWindow *window)
{
    QObject *gate = window->findChild<QObject *>(QStringLiteral("launchGate"));
    if (gate)
        shot::runUntil([gate] { return gate->property("contentReady").toBool(); }, 30000);
}

/// Emmy has an invite out; its link opens the app. The confirmation looks
/// the inviter up on the server before it offers "Add".
void offerEmmysInvite(testing::ScreenTestEnv &env)
{
    const QString code = QStringLiteral("EMMY2345");
    {
        auto &state = env.server().server().state();
        QMutexLocker lock(&state.mutex);
        state.invites.insert(code, QStringLiteral("u-emmy"));
    }
    env.app().handleDeepLink(QUrl(QStringLiteral("quorvane://invite?code=") + code));
    shot::runUntil([&env] { return env.app().pendingInvite().canConfirm(); }, 10000);
}

/// The sign-in sheet refuses a window the page asked for on a host that is not the portal's.
void refuseForeignWindow(QQuickWindow &window)
{
    auto *sheet = window.findChild<QQuickItem *>(QStringLiteral("ssoLoginSheet"));
    auto *navigation = sheet ? sheet->property("navigation").value<QObject *>() : nullptr;
    if (navigation)
        QMetaObject::invokeMethod(
            navigation, "refuseWindow", Q_ARG(QUrl, QUrl(QStringLiteral("https://ads.example.net/offer"))));
}

/// Ada's avatar as the state's "avatar" asks: "photo" (an uploaded picture), "builder" (a
/// drawn figure), else her preset.
void setAvatar(const QString &kind, testing::ScreenTestEnv &env)
{
    QJsonObject record { { "kind", "preset" }, { "preset_id", "ada" } };
    if (kind == u"photo") {
        QImage picture(160, 160, QImage::Format_RGB32);
        QPainter p(&picture);
        QLinearGradient sky(0, 0, 0, 160);
        sky.setColorAt(0, QColor(0x9C, 0xCB, 0xE6));
        sky.setColorAt(1, QColor(0x4F, 0x86, 0xA8));
        p.fillRect(picture.rect(), sky);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2F, 0x5D, 0x7C));
        p.drawEllipse(QPointF(80, 190), 75, 75);
        p.setBrush(QColor(0xE2, 0xB4, 0x8F));
        p.drawEllipse(QPointF(80, 70), 32, 38);
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        record = { { "kind", "photo" }, { "photo_url", waitForTask(env.api().uploadProfilePhoto(bytes)) } };
    } else if (kind == u"builder") {
        record = { { "kind", "builder" },
            { "spec",
                QJsonObject { { "skin", 2 }, { "hair", 5 }, { "hair_color", 2 }, { "outfit", 1 },
                    { "outfit_color", 5 }, { "accessory", 2 } } } };
    }
    dev::DevState &state = env.server().server().state();
    {
        QMutexLocker lock(&state.mutex);
        state.users[QStringLiteral("u-ada")].profile.insert(QStringLiteral("avatar"), record);
    }
    waitForTask(env.app().refreshMe());
}

/// Sets the app and the look up as the state says.
void applyState(const QJsonObject &state, testing::ScreenTestEnv &env, ShellApp &shell)
{
    ThemeStore::shared()->setAppearance(state.value("appearance").toString() == u"dark"
            ? ThemeStore::Appearance::Dark
            : ThemeStore::Appearance::Light);
    ThemeStore::shared()->setMarauder(state.value("parchment").toBool());
    SystemPrefs::shared()->setReduceMotion(state.value("reduceMotion").toBool());
    dev::DevFaults faults;
    if (state.value("socialError").toBool()) {
        faults.errorStatus = 500;
        faults.pathPrefix = QStringLiteral("/api/friends");
    }
    if (state.value("offline").toBool()) {
        faults.errorStatus = 503;
        faults.pathPrefix = QStringLiteral("/api/me");
    }
    env.server().server().setFaults(faults);
    // The profile check decides whether the app is offline, so each state starts from its own.
    waitForTask(env.app().refreshMe());
    if (state.value("invite").toBool())
        offerEmmysInvite(env);
    try {
        waitForTask(env.app().refreshSocial());
    } catch (const std::exception &) {
        // The error pill shows what failed.
    }
    setAvatar(state.value("avatar").toString(), env);
    shell.setSelectedTab(state.value("tab").toString(QStringLiteral("navigate")));
    shell.setShowProfile(state.value("profile").toBool());
    env.app().setNeedsSSOReauth(state.value("reauth").toBool());
}

/// Draws one state into `path`; false when the window did not draw or the file was not written.
/// `navigate`, `schedule`: the tabs' services, for the engine's screens.
bool shoot(const QJsonObject &state, const QString &path, testing::ScreenTestEnv &env, ShellApp &shell,
    NavigateScreen::Services &navigate, ScheduleScreen::Services &schedule)
{
    applyState(state, env, shell);
    ManualClock splashClock(1000);
    ManualFrameTicker frames;
    const bool splash = state.contains("splashAt");
    SplashTimeline::useForNewTimelines(&splashClock, &frames);
    QQmlApplicationEngine engine;
    ProfilePhotoStore::attach(engine, &env.photos());
    QmlServices::put(engine, &shell);
    QmlServices::put(engine, &navigate);
    QmlServices::put(engine, &schedule);
    // No hunt behind the entry's row here: its page stays inert.
    QmlServices::withhold<qvn::BeaconHuntScreen::Services>(engine);
    const bool reauth = state.value("reauth").toBool();
    if (reauth && !shot::preparePortal(env, engine)) {
        SplashTimeline::useForNewTimelines(nullptr, nullptr);
        return false;
    }
    engine.loadData(QByteArrayLiteral("import Quorvane.Shell\nAppWindow {}\n"));
    auto *window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        SplashTimeline::useForNewTimelines(nullptr, nullptr);
        return false;
    }
    waitForContent(window);
    shot::runFor(300); // the first frames and the tab's first load
    // The splash: frames every 1/60 s up to the moment asked for, or past its end.
    const double until = splash ? state.value("splashAt").toDouble() : 3.0;
    for (double t = 0; t <= until + 1e-9; t += 1.0 / 60) {
        frames.fire(1000 + t, 1000 + t + 1.0 / 60);
        splashClock.advance(1.0 / 60);
        QCoreApplication::processEvents();
    }
    shot::runFor(splash ? 100 : 800); // the exit animation and the sheet run on the window's time
    const bool pageShown = !reauth || shot::waitForPortalPage(*window);
    const bool refusal = reauth && state.value("refusal").toBool();
    if (refusal)
        refuseForeignWindow(*window);
    // The page's first paint; with a refusal the pill pushes the page down and it paints anew.
    if (reauth)
        shot::runFor(refusal ? 1200 : 300);
    // A pushed page wholly in view, not halfway in.
    const QImage image = shot::grabSettled(*window);
    SplashTimeline::useForNewTimelines(nullptr, nullptr);
    shell.setShowProfile(false);
    env.app().setNeedsSSOReauth(false);
    env.app().pendingInvite().cancel();
    return pageShown && !image.isNull() && image.save(path, "PNG");
}

int shootStates(
    const QCommandLineParser &parser, const QJsonArray &states, const QStringList &wanted, const QDir &out);

} // namespace

int main(int argc, char **argv)
{
    // Device pixels per point: the scale factor must be set before the application exists.
    // The map screen draws at 2 by default; the shell's states keep the window's own scale.
    std::optional<QByteArray> scale;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--scale") == 0)
            scale = QByteArray(argv[i + 1]);
        if (qstrcmp(argv[i], "--screen") == 0
            && (qstrcmp(argv[i + 1], "map") == 0 || qstrcmp(argv[i + 1], "navigate") == 0
                || qstrcmp(argv[i + 1], "lunch") == 0 || qstrcmp(argv[i + 1], "socials") == 0
                || qstrcmp(argv[i + 1], "motion") == 0 || qstrcmp(argv[i + 1], "contribute") == 0
                || qstrcmp(argv[i + 1], "hunt") == 0)
            && !scale)
            scale = QByteArray("2");
    }
    if (scale) {
        if (!(scale->toDouble() >= 1 && scale->toDouble() <= 4)) {
            QTextStream(stderr) << "qvn-shot: --scale wants 1 to 4" << Qt::endl;
            return 2;
        }
        qputenv("QT_SCALE_FACTOR", *scale);
    }
    // The portal's states run the real browser with its sandbox, as the program does; as root
    // the caller passes QVN_BROWSER_NO_SANDBOX=1 (scripts/run-shots and the tests do).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qvn-shot"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({ { "screen",
                            "The screen whose states are drawn (shell, onboarding, map, navigate, lunch, "
                            "socials, motion, contribute, hunt).",
                            "name", "shell" },
        { "state", "A state to draw (default: all).", "name" },
        { "out", "Folder for the PNG files (map: the PNG file).", "dir" },
        { "list", "Lists the screen's states." },
        { "theme", "map: light, dark, parchment or parchmentNight; navigate: light, dark or parchment.",
            "theme" },
        { "size", "map: the window's size in points (390x844).", "WxH" },
        { "scale", "Device pixels per point (2).", "N" },
        { "all",
            "map, navigate, lunch, socials, motion, contribute, hunt: every state in every theme into DIR.",
            "dir" },
        { "backend", "map: the map back end (system, vector).", "name" },
        { "scene", "map: a scene snapshot to draw instead of a state.", "file" } });
    parser.process(application);
    // Only the grabbed frames are kept; the ones drawn while the tool waits are thrown away. The
    // navigate screen draws every frame: its guidance states walk a route fix by fix, each once
    // the follow camera has come to rest, and the camera smooths the own position frame by frame.
    shot::FrameThrottle throttle(250);
    if (parser.value("screen") != u"navigate")
        application.installEventFilter(&throttle);
    if (parser.value("screen") == u"map")
        return runMapShots(parser);
    if (parser.value("screen") == u"navigate")
        return runNavigateShots(parser);
    if (parser.value("screen") == u"schedule")
        return runScheduleShots(parser);
    if (parser.value("screen") == u"lunch")
        return runLunchShots(parser);
    if (parser.value("screen") == u"socials")
        return runSocialsShots(parser);
    if (parser.value("screen") == u"profile")
        return runProfileShots(parser);
    if (parser.value("screen") == u"motion")
        return runMotionShots(parser);
    if (parser.value("screen") == u"contribute")
        return runContributeShots(parser, throttle);
    if (parser.value("screen") == u"hunt")
        return runHuntShots(parser);

    QFile file(QStringLiteral(":/qvn/shot/%1.states.json").arg(parser.value("screen")));
    if (!file.open(QIODevice::ReadOnly)) {
        err() << "qvn-shot: unknown screen " << parser.value("screen") << Qt::endl;
        return 2;
    }
    const QJsonArray states = QJsonDocument::fromJson(file.readAll()).object().value("states").toArray();
    QStringList wanted = parser.values("state");
    if (parser.isSet("list")) {
        for (const QJsonValue &state : states)
            QTextStream(stdout) << state.toObject().value("name").toString() << Qt::endl;
        return 0;
    }
    for (const QString &name : std::as_const(wanted)) {
        const bool known = std::any_of(states.begin(), states.end(),
            [&name](const QJsonValue &state) { return state.toObject().value("name").toString() == name; });
        if (!known) {
            err() << "qvn-shot: unknown state " << name << Qt::endl;
            return 2;
        }
    }
    // --out DIR and --all DIR name the same folder; never the current one by default.
    const QString outDir = parser.value("out").isEmpty() ? parser.value("all") : parser.value("out");
    if (outDir.isEmpty()) {
        err() << "qvn-shot: the " << parser.value("screen") << " screen wants --out DIR (or --all DIR)"
              << Qt::endl;
        return 2;
    }
    const QDir out(outDir);
    if (!QDir().mkpath(out.path())) {
        err() << "qvn-shot: cannot make " << out.path() << Qt::endl;
        return 1;
    }
    if (const QString missing = shot::missingCampus(); !missing.isEmpty()) {
        err() << "qvn-shot: " << missing << Qt::endl;
        return 1;
    }
    try {
        return shootStates(parser, states, wanted, out);
    } catch (const std::exception &e) {
        err() << "qvn-shot: " << e.what() << Qt::endl;
        return 1;
    }
}

namespace {

int shootStates(
    const QCommandLineParser &parser, const QJsonArray &states, const QStringList &wanted, const QDir &out)
{
    testing::ScreenTestEnv env;
    KitFeedback::install(&env.feedback());
    auto *shell = new ShellApp(env.app(), &env.app());
    // The sign-in screens' models, at the tests' small round count so a state draws at once.
    auto *signin = new testing::SignInHarness(env, &env.app());
    OnboardingModel::Services onboarding;
    onboarding.app = &env.app();
    onboarding.feedback = &env.feedback();
    onboarding.location = &env.location().manager();
    onboarding.rounds = testing::SignInHarness::kRounds;
    onboarding.filePicker = signin->filePicker();
    // The portal's session as the program has it: cookies, direct route and the hand-over.
    auto *portal = new PortalSession(
        PortalSession::Services { &env.settings(), keychainStore(), &env.clock(), nullptr, {}, {} },
        &env.app());
    portal->install(env.api());
    APIClient &api = env.api();
    const auto adopt = [portal, &api](SSOSessionDTO session, std::optional<AuthModeDTO> mode) {
        return portal->adoptSSOSession(std::move(session), std::move(mode), api);
    };
    onboarding.adoptPortalSession = adopt;
    new OnboardingScreens(std::move(onboarding), &env.app());
    new PortalScreens(env.app(), adopt, &env.app());
    // The tabs as the program has them: each screen's services over the same app. The sign-in
    // screens' states leave them out: their last step signs in, and a tab loading its map then
    // would still be waiting on the network when the tool ends.
    const bool signInScreens = parser.value("screen") == u"onboarding";
    ManualApplicationState appState;
    testing::ManualFriendFixes friends(env.clock());
    QTemporaryDir venueCache;
    NavigateScreen::Services navigate = shot::navigateServices(env, appState, friends, venueCache.path());
    // The schedule and socials tabs too, on the environment's clock.
    ScheduleScreen::Services schedule;
    schedule.app = &env.app();
    schedule.clock = &env.clock();
    schedule.feedback = &env.feedback();
    schedule.applicationState = &appState;
    FoodScreenServices food;
    food.app = &env.app();
    food.model.feedback = &env.feedback();
    food.model.clock = &env.clock();
    if (!signInScreens)
        FoodScreenServices::install(&food);
    ScriptedCameraAccess cameraAccess(CameraAccess::Status::Authorized);
    RecordingUrlOpener urls;
    DesktopLinkSharing sharing(&urls);
    SocialsScreen::Services socials;
    socials.app = &env.app();
    socials.clock = &env.clock();
    socials.feedback = &env.feedback();
    socials.cameraAccess = &cameraAccess;
    socials.urls = &urls;
    socials.sharing = &sharing;
    socials.shareSheet = &sharing;
    socials.campusEmailDomain = QStringLiteral("qhv.example");
    if (!signInScreens)
        SocialsScreen::install(&socials);
    ProfileScreen::Services profile;
    profile.app = &env.app();
    profile.location = env.location().service().get();
    profile.feedback = &env.feedback();
    profile.clock = &env.clock();
    FoodPrefsModel foodPrefs({ &env.app(), &env.clock(), &env.feedback() });
    profile.food = &foodPrefs;
    if (!signInScreens)
        ProfileScreen::install(&profile);
    int failed = 0;
    for (const QJsonValue &value : states) {
        const QJsonObject state = value.toObject();
        const QString name = state.value("name").toString();
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        const QString path = out.filePath(parser.value("screen") + u'-' + name + QStringLiteral(".png"));
        const bool drawn = signInScreens ? shot::shootOnboarding(state, path, env, *signin, *shell)
                                         : shoot(state, path, env, *shell, navigate, schedule);
        if (drawn) {
            QTextStream(stdout) << path << Qt::endl;
        } else {
            err() << "qvn-shot: " << name << " was not drawn" << Qt::endl;
            ++failed;
        }
    }
    FoodScreenServices::install(nullptr);
    SocialsScreen::install(nullptr);
    ProfileScreen::install(nullptr);
    return failed == 0 ? 0 : 1;
}

} // namespace
