// SPDX-License-Identifier: MIT
// quorvane: the program's composition root. It creates the long-lived services (settings,
// API client, real-time client, feedback, keychain, the location side, location sharing) and
// the app model, restores the signed-in state, starts the services and, until the app window
// exists, prints what the model holds, what arrives on the real-time "bundles" channel, the
// current position, the campus state, this week's campus presence (the presence log in the data
// folder), and the friends' shared positions and arrival notices.
//
// The server comes from AppConfig (settings override, QVNApiBaseURL, default). Sign-in uses
// the token kept in the keychain, else the account given by the environment variables
// QVN_DEMO_USER and QVN_DEMO_PASSWORD (scripts/run-demo sets them for the dev server's demo
// user), signed in the way the onboarding does; the program has no account of its own built in.
//   --seconds N          quit after N seconds (default: run until interrupted)
//   --replay FILE        sensors from a trace (campusgen's format) instead of the machine's
//   --speed X            trace seconds per real second (default 1)
//   --until-replay-end   quit once the replay has played the whole trace
//   --building CODE      the building positioning starts in (default: the trace's, else the
//                        configured default building, AppConfig::defaultBuildingCode)
//   --nmea FILE          machine sensors: replay NMEA sentences as the location source
//   --share-presence     switch presence sharing on, so the campus state is followed (where the
//                        server has location sharing: share with all friends there)
//
// A replay starts once the program is ready for it: positioning has started (or given up) and
// the real-time "bundles" channel is subscribed. What it shows then depends on the trace alone,
// not on how long start-up took; with --until-replay-end neither does when it ends, however
// slowly a busy machine plays the trace.
#include "core/apiclient.h"
#include "core/apifailure.h"
#include "core/appconfig.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/realtimehooks.h"
#include "core/types/bundleidentifier.h"
#include "core/waitfortask.h"
#include "platform/clock/systemclock.h"
#include "platform/feedback/desktopfeedback.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/secretservicekeychainstore.h"
#include "platform/replay/replayclock.h"
#include "positioning/service/positionprovider.h"
#include "sharing/accountkey.h"
#include "sharing/demofriendlocations.h"
#include "sharing/passwordsignin.h"
#include "sharing/presence/log/presencelog.h"
#include "sharing/service/vismoservice.h"
#include "sharing/stats/campushourstext.h"
#include "sharing/vismokeys.h"
#include "shell/consolenotifications.h"
#include "shell/friendreport.h"
#include "shell/locationreport.h"
#include "shell/locationstack.h"
#include "venue/location/locationservice.h"
#include "venue/location/locationserviceownposition.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <algorithm>

using namespace qvn;

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

/// Makes sure the API client holds a session: the kept token when the server still accepts
/// it, else a sign-in with the demo account. Marks the user onboarded for the demo. A keychain
/// that cannot be read is reported and treated like one without a token.
void ensureSignedIn(APIClient &api, AppSettings &settings, const QProcessEnvironment &environment)
{
    const auto kept = keychainRead(QLatin1String(APIClient::kTokenAccount));
    if (!kept)
        QTextStream(stderr) << "quorvane: " << kept.error() << Qt::endl;
    if (kept && kept.value()) {
        api.setToken(QString::fromUtf8(*kept.value()));
        try {
            waitForTask(api.me());
            return;
        } catch (const QVNAPIError &error) {
            if (!error.isHttp(401))
                throw;
            api.setToken(std::nullopt);
            if (const auto removed = keychainDelete(QLatin1String(APIClient::kTokenAccount)); !removed)
                QTextStream(stderr) << "quorvane: " << removed.error() << Qt::endl;
        }
    }
    const QString user = environment.value(QStringLiteral("QVN_DEMO_USER"));
    const QString password = environment.value(QStringLiteral("QVN_DEMO_PASSWORD"));
    if (user.isEmpty() || password.isEmpty())
        throw std::runtime_error(
            "not signed in: set QVN_DEMO_USER and QVN_DEMO_PASSWORD (see scripts/run-demo)");
    // As the onboarding signs in: derive, this device's identity key, login, then the account
    // key with replace off, so a key the password does not open is kept, never replaced unasked.
    const auto deviceKeys = VismoKeys::shared();
    if (!deviceKeys)
        throw std::runtime_error(deviceKeys.error().toStdString());
    auto signedIn = waitForTask(PasswordSignIn::signIn(
        api, user, password, KeyDerivation::kRounds, deviceKeys.value()->devicePubkeyB64()));
    try {
        (void)waitForTask(
            AccountKey::bootstrap(api, signedIn.answer.userId, std::move(signedIn.encKey), false));
    } catch (const BootstrapError &) {
        QTextStream(stderr) << "quorvane: the sharing key on the server does not open with this password; "
                               "it is kept as it is"
                            << Qt::endl;
    } catch (const std::exception &error) {
        QTextStream(stderr) << "quorvane: the sharing key could not be set up: " << error.what() << Qt::endl;
    }
    settings.setOnboarded(true);
}

void printSocial(const AppModel &app)
{
    if (const auto &me = app.me())
        out() << "Signed in as " << me->displayName.value_or(me->username) << " (@" << me->username << ") at "
              << app.api().config().baseURL.toString() << Qt::endl;
    out() << "Friends (" << app.friends().size() << "):" << Qt::endl;
    for (const UserDTO &user : app.friends())
        out() << "  - " << user.shownName() << " (@" << user.username << ')' << Qt::endl;
    out() << "Groups (" << app.groups().size() << "):" << Qt::endl;
    for (const GroupDTO &group : app.groups()) {
        QStringList names;
        for (const UserDTO &member : app.members(group))
            names.append(member.shownName());
        out() << "  - " << group.name << ": " << names.join(QStringLiteral(", ")) << Qt::endl;
    }
    if (const auto &error = app.socialError())
        out() << "Friends and groups could not be loaded: " << *error << Qt::endl;
}

/// This week's campus hours per day, the streak and the friends seen most, as the profile and
/// social screens will show them.
void printPresence(const AppModel &app, const PresenceLog &presence)
{
    const PresenceStats stats = presence.weekStats();
    out() << "Presence this week: " << formatCampusHours(stats.weekHours) << ", streak " << stats.streakDays
          << (stats.streakDays == 1 ? " day" : " days") << Qt::endl;
    for (const PresenceStats::DayHours &day : stats.perWeekday) {
        out() << "  " << day.label << ' '
              << (day.hours > 0 ? formatCampusHours(day.hours) : QStringLiteral("-")) << Qt::endl;
    }
    for (const PresenceStats::FriendRank &rank : stats.friendRanking) {
        const auto known = std::find_if(app.friends().cbegin(), app.friends().cend(),
            [&rank](const UserDTO &user) { return user.id == rank.userId; });
        const QString name = known != app.friends().cend() ? known->shownName() : rank.userId;
        out() << "  seen with " << name << ": " << formatCampusHours(rank.hours) << Qt::endl;
    }
}

/// Where the friends are now, as the map's friend pins will show them.
void printFriendPositions(const FriendLocationSource &friends, const AppModel &app)
{
    const QHash<QString, FriendLocation> locations = friends.friendLocations();
    for (const UserDTO &user : app.friends()) {
        const auto found = locations.constFind(user.id);
        if (found == locations.cend()) {
            out() << "Friend " << user.shownName() << ": no position" << Qt::endl;
            continue;
        }
        out() << "Friend " << user.shownName() << ": " << QString::number(found->lon, 'f', 6) << ','
              << QString::number(found->lat, 'f', 6) << ' '
              << found->building.value_or(QStringLiteral("outdoors")) << Qt::endl;
    }
}

/// Whether the server shares locations (it answers the sharing query). With --share-presence
/// the demo user shares with all friends there first, so the sharing service starts switched
/// on and keeps campus sharing on.
bool serverHasSharing(APIClient &api, bool shareWithFriends)
{
    try {
        waitForTask(api.sharing());
        if (shareWithFriends) {
            QList<SharingTarget> targets;
            for (const UserDTO &user : waitForTask(api.friends()))
                targets.append(SharingTarget { user.id, std::nullopt });
            if (!targets.isEmpty())
                waitForTask(api.setSharing(targets, true));
        }
        return true;
    } catch (const std::exception &error) {
        QTextStream(stderr) << "quorvane: no location sharing on this server: " << userText(error)
                            << Qt::endl;
        return false;
    }
}

LocationStack::Options locationOptions(const QCommandLineParser &parser)
{
    LocationStack::Options options;
    options.traceFile = parser.value(QStringLiteral("replay"));
    options.replaySpeed = std::max(0.1, parser.value(QStringLiteral("speed")).toDouble());
    options.nmeaFile = parser.value(QStringLiteral("nmea"));
    options.defaultBuilding = parser.value(QStringLiteral("building"));
    const AppConfig &config = AppConfig::current();
    if (options.defaultBuilding.isEmpty() && options.traceFile.isEmpty())
        options.defaultBuilding = config.defaultBuildingCode;
    options.campusLat = config.campusCentre.lat;
    options.campusLon = config.campusCentre.lon;
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption(
        QStringLiteral("seconds"), QStringLiteral("Quit after N seconds."), QStringLiteral("N"));
    parser.addOption(secondsOption);
    parser.addOption(
        { QStringLiteral("replay"), QStringLiteral("Sensors from a trace file."), QStringLiteral("file") });
    parser.addOption({ QStringLiteral("speed"), QStringLiteral("Trace seconds per real second."),
        QStringLiteral("x"), QStringLiteral("1") });
    const QCommandLineOption untilReplayEndOption(QStringLiteral("until-replay-end"),
        QStringLiteral("Quit once the replay has played the whole trace."));
    parser.addOption(untilReplayEndOption);
    parser.addOption({ QStringLiteral("building"), QStringLiteral("Building positioning starts in."),
        QStringLiteral("code") });
    parser.addOption({ QStringLiteral("nmea"), QStringLiteral("NMEA file as the location source."),
        QStringLiteral("file") });
    const QCommandLineOption shareOption(
        QStringLiteral("share-presence"), QStringLiteral("Share presence on campus."));
    parser.addOption(shareOption);
    parser.process(application);
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    // The desktop keychain when a session bus is there; otherwise secrets stay in memory.
    if (environment.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
        setKeychainStore(std::make_shared<SecretServiceKeychainStore>(QString(kBundleIdentifier)));

    AppSettings settings;
    APIClient &api = APIClient::shared();
    try {
        ensureSignedIn(api, settings, environment);
    } catch (const APIFailure &failure) {
        QTextStream(stderr) << "quorvane: " << failure.userText() << Qt::endl;
        return 1;
    } catch (const std::exception &error) {
        QTextStream(stderr) << "quorvane: " << error.what() << Qt::endl;
        return 1;
    }

    RealtimeClient realtime(realtimeHooks(api));
    DesktopFeedback feedback;
    std::unique_ptr<LocationStack> location;
    try {
        location = std::make_unique<LocationStack>(api, settings, realtime, locationOptions(parser));
    } catch (const std::exception &error) {
        QTextStream(stderr) << "quorvane: " << error.what() << Qt::endl;
        return 1;
    }
    reportLocation(*location->service(), location->provider(), out());
    if (parser.isSet(shareOption))
        location->service()->setCampusSharing(true);

    // The presence log samples on the wall clock (a replay's clock would date the samples in
    // the trace's past), and keeps its files in the data folder.
    SystemClock presenceClock;
    LocationServiceOwnPosition ownPosition(*location->service());
    const QString presenceFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                       .filePath(QStringLiteral("Quorvane"));
    const auto presence = std::make_shared<PresenceLog>(PresenceLog::Services {
        presenceClock, ownPosition, presenceFolder, AppConfig::current().campusBoundingBox(), nullptr });

    // Friends on the map: the location-sharing service where the server has it (friends'
    // sealed positions arrive over the relay; it runs on the wall clock, like the presence
    // log); else the demo friends walk the sample campus's friend walks (QVN_CAMPUS_DIR names
    // the campus folder; without it they have no positions).
    AppServices services;
    ConsoleNotifications notices(out());
    std::shared_ptr<DemoFriendLocations> demoFriends;
    const auto keys = VismoKeys::shared();
    if (!keys)
        QTextStream(stderr) << "quorvane: location sharing is off: " << keys.error() << Qt::endl;
    if (keys && serverHasSharing(api, parser.isSet(shareOption))) {
        const auto vismo = std::make_shared<VismoService>(VismoServiceDeps {
            presenceClock, *keys.value(), *keychainStore(), notices, settings, ownPosition });
        services.sharing = vismo;
        services.friendLocations = vismo;
    } else {
        demoFriends = std::make_shared<DemoFriendLocations>(
            presenceClock, environment.value(QStringLiteral("QVN_CAMPUS_DIR")));
        services.friendLocations = demoFriends;
    }
    const std::shared_ptr<FriendLocationSource> friendLocations = services.friendLocations;
    services.location = location->service();
    services.presence = presence;
    AppModel app(api, settings, realtime, feedback, std::move(services));
    if (!app.isOnboarded())
        app.setOnboarded(true);

    QObject::connect(&realtime, &RealtimeClient::isConnectedChanged, &app, [&realtime] {
        out() << "Real-time: " << (realtime.isConnected() ? "connected" : "disconnected") << Qt::endl;
    });
    // The replay waits until positioning has started (or given up) and the "bundles" channel
    // is subscribed; then it plays once.
    bool subscribed = false;
    bool replayStarted = false;
    const auto startReplayWhenReady = [&] {
        const PositionProvider &provider = location->provider();
        const auto kind = provider.status().kind;
        const bool positioningStarted = provider.isScanning() || kind == ProviderStatus::Kind::Failed
            || kind == ProviderStatus::Kind::PermissionDenied;
        if (replayStarted || !subscribed || !positioningStarted)
            return;
        replayStarted = true;
        location->startReplay();
    };
    QObject::connect(&location->provider(), &PositionProvider::statusChanged, &app, startReplayWhenReady);
    realtime.subscribe(
        QStringLiteral("bundles"),
        [](const QByteArray &payload) {
            out() << "Real-time: bundles " << QString::fromUtf8(payload) << Qt::endl;
        },
        [&] {
            out() << "Real-time: subscribed to bundles" << Qt::endl;
            subscribed = true;
            startReplayWhenReady();
        });
    if (parser.isSet(untilReplayEndOption)) {
        if (const auto end = location->replayEnd()) {
            QObject::connect(location->replayClock(), &ReplayClock::advanced, &application,
                [end = *end](double, double to) {
                    if (to >= end)
                        QCoreApplication::quit();
                });
        }
    }

    if (demoFriends)
        demoFriends->watch(app);
    reportFriends(*friendLocations, app, out());
    waitForTask(app.startServices());
    printSocial(app);
    printPresence(app, *presence);
    printFriendPositions(*friendLocations, app);

    if (parser.isSet(secondsOption))
        QTimer::singleShot(parser.value(secondsOption).toInt() * 1000, &application, &QCoreApplication::quit);
    return application.exec();
}
