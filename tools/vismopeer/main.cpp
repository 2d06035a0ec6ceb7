// SPDX-License-Identifier: MIT
// qvn-vismo-peer: a second phone for location sharing. It signs in as a user of the server,
// switches sharing on for the named users, and walks a trace as its own position through the
// app's sharing service: positions are sealed on this machine for each recipient key and go out
// over the server; what arrives for this user is opened here. One JSON line per event:
//
//   {"signed_in":"u-grace","sharing_with":["u-ada"]}
//   {"sent":{"at":…,"lon":…,"lat":…,"building":"HG"|null}}   an upload succeeded; the position
//                                                            is the own one at that moment
//   {"opened":{"user_id":…,"lon":…,"lat":…,"building":…|null,"ts":…}}   a friend's new fix
//   {"notice":{"title":…,"body":…}}                          an arrival notice
//   {"error":…}                                              a failed server call of the service
//
//   qvn-vismo-peer --api URL --user NAME --trace FILE [--share-with NAME,...] [--password P]
//                  [--speed X] [--seconds N]
//
// FILE: a fix trace or a campus walk (guidance/fixtrace.h), walked at X walk seconds per real
// second (default 1) and again from its start when it ends; the walk begins ({"walking":FILE})
// once every user shared with has a key to seal to. NAME,...: usernames among the user's
// friends and group members. Signs in with the user's password as the app does (keys derived
// on this machine; QVN_DEMO_PASSWORD, else the dev server's demo password, unless --password);
// keys and token stay in memory. Runs until stopped or for N seconds. An unreadable
// trace, a failed sign-in or an unknown name: the reason on stderr, exit 1; usage errors exit 2.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/realtimehooks.h"
#include "core/waitfortask.h"
#include "platform/clock/systemclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/notifications/localnotifications.h"
#include "sharing/passwordsignin.h"
#include "sharing/service/vismoservice.h"
#include "sharing/vismokeys.h"
#include "tools/devserver/devdemoaccount.h"
#include "tools/vismopeer/tracewalk.h"
#include "venue/location/testsupport/scriptedownposition.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <variant>

using namespace qvn;

namespace {

/// How often the keys of the users shared with are asked for until each has one, ms.
constexpr int kKeyPollMs = 250;

constexpr const char *kUsage = "usage: qvn-vismo-peer --api URL --user NAME --trace FILE "
                               "[--share-with NAME,...] [--password P] [--speed X] [--seconds N]\n";

int usage(const QString &why)
{
    std::fprintf(stderr, "qvn-vismo-peer: %s\n%s", qPrintable(why), kUsage);
    return 2;
}

int failure(const QString &why)
{
    std::fprintf(stderr, "qvn-vismo-peer: %s\n", qPrintable(why));
    return 1;
}

void printLine(const QJsonObject &object)
{
    std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
    std::fflush(stdout);
}

QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

/// Arrival notices as JSON lines.
class PrintedNotices final : public LocalNotifications
{
public:
    void post(const QString &title, const QString &body) override
    {
        printLine({ { "notice", QJsonObject { { "title", title }, { "body", body } } } });
    }
    QCoro::Task<bool> requestPermission() override { co_return true; }
};

struct Options
{
    QString api;
    QString user;
    QString trace;
    QStringList shareWith;
    QString password = qEnvironmentVariable("QVN_DEMO_PASSWORD", QString::fromLatin1(dev::kDemoPassword));
    double speed = 1;
    std::optional<int> seconds;
};

std::variant<Options, QString> parse(const QStringList &args)
{
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        static const QStringList valued { "--api", "--user", "--trace", "--share-with", "--password",
            "--speed", "--seconds" };
        if (!valued.contains(arg))
            return QStringLiteral("unknown argument ") + arg;
        if (i + 1 >= args.size())
            return arg + QStringLiteral(" needs a value");
        const QString value = args[++i];
        bool ok = true;
        if (arg == u"--api")
            options.api = value;
        else if (arg == u"--user")
            options.user = value;
        else if (arg == u"--trace")
            options.trace = value;
        else if (arg == u"--share-with")
            options.shareWith = value.split(u',', Qt::SkipEmptyParts);
        else if (arg == u"--password")
            options.password = value;
        else if (arg == u"--speed")
            options.speed = value.toDouble(&ok);
        else
            options.seconds = value.toInt(&ok);
        if (!ok || options.speed <= 0 || options.speed > 1000 || (options.seconds && *options.seconds <= 0))
            return arg + QStringLiteral(" needs a positive number");
    }
    if (options.api.isEmpty() || options.user.isEmpty() || options.trace.isEmpty())
        return QStringLiteral("--api, --user and --trace are required");
    const QUrl base(options.api, QUrl::StrictMode);
    if (!base.isValid() || (base.scheme() != u"http" && base.scheme() != u"https") || base.host().isEmpty())
        return QStringLiteral("--api needs an http or https address");
    return options;
}

/// The walk's fixes, or the reason they cannot be read.
std::variant<QList<TraceFix>, QString> readTrace(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path + QStringLiteral(": ") + file.errorString();
    QString error;
    const std::optional<QList<TraceFix>> fixes = FixTrace::parse(file.readAll(), &error);
    if (!fixes)
        return path + QStringLiteral(": ") + error;
    if (fixes->isEmpty())
        return path + QStringLiteral(": no fixes");
    return *fixes;
}

/// The user ids of `names` among the user's friends and group members, or the first name that
/// is neither.
std::variant<QStringList, QString> userIdsOf(const AppModel &app, const QStringList &names)
{
    QStringList ids;
    for (const QString &name : names) {
        std::optional<QString> found;
        for (const UserDTO &user : app.friends())
            if (user.username == name)
                found = user.id;
        for (const GroupDTO &group : app.groups())
            for (const UserDTO &member : group.members)
                if (!found && member.username == name)
                    found = member.id;
        if (!found)
            return name;
        ids.append(*found);
    }
    return ids;
}

/// Whether every one of `userIds` has a key to seal to; a failed query counts as no.
bool allHaveKeys(APIClient &api, const QStringList &userIds)
{
    try {
        for (const QString &id : userIds)
            if (waitForTask(api.deviceKeys(id)).isEmpty())
                return false;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

/// The friends' fixes that are new since `seen`, as JSON lines; `seen` becomes the current map.
void printOpened(const QHash<QString, FriendLocation> &now, QHash<QString, FriendLocation> &seen)
{
    QStringList ids = now.keys();
    ids.sort();
    for (const QString &id : std::as_const(ids)) {
        const FriendLocation &fix = now[id];
        if (seen.value(id) == fix)
            continue;
        printLine({ { "opened",
            QJsonObject { { "user_id", id }, { "lon", fix.lon }, { "lat", fix.lat },
                { "building", orNull(fix.building) },
                { "ts", double(fix.timestamp.toMSecsSinceEpoch()) / 1000.0 } } } });
    }
    seen = now;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const auto parsed = parse(QCoreApplication::arguments());
    if (const auto *why = std::get_if<QString>(&parsed))
        return usage(*why);
    const Options options = std::get<Options>(parsed);
    const auto trace = readTrace(options.trace);
    if (const auto *why = std::get_if<QString>(&trace))
        return failure(*why);

    // Nothing of this phone outlives the run: keychain, token and settings stay in memory or in
    // a folder that goes with the process.
    const auto keychain = std::make_shared<MemoryKeychainStore>();
    setKeychainStore(keychain);
    QTemporaryDir settingsDir;
    AppSettings settings(settingsDir.filePath(QStringLiteral("settings.ini")));
    const VismoKeys keys = VismoKeys::load(*keychain).value();
    AppConfig config;
    config.baseURL = QUrl(options.api);
    APIClient api(config);
    RealtimeClient realtime(realtimeHooks(api));
    RecordingFeedback feedback;
    SystemClock clock;
    PrintedNotices notices;
    testing::ScriptedOwnPosition own;
    const auto vismo
        = std::make_shared<VismoService>(VismoServiceDeps { clock, keys, *keychain, notices, settings, own });
    AppServices services;
    services.sharing = vismo;
    services.friendLocations = vismo;
    AppModel app(api, settings, realtime, feedback, std::move(services));

    QStringList sharedIds;
    try {
        (void)waitForTask(PasswordSignIn::signIn(api, options.user, options.password));
        // The choice goes to the server before the service starts, so the start adopts it.
        waitForTask(app.refreshSocial());
        const auto resolved = userIdsOf(app, options.shareWith);
        if (const auto *unknown = std::get_if<QString>(&resolved))
            return failure(*unknown + QStringLiteral(" is no friend or group member of ") + options.user);
        sharedIds = std::get<QStringList>(resolved);
        if (!sharedIds.isEmpty()) {
            QList<SharingTarget> targets;
            for (const QString &id : std::as_const(sharedIds))
                targets.append(SharingTarget { id, std::nullopt });
            waitForTask(api.setSharing(targets, true));
        }
        waitForTask(app.startServices());
    } catch (const std::exception &error) {
        return failure(userText(error));
    }
    printLine({ { "signed_in", app.me() ? app.me()->id : QString() },
        { "sharing_with", QJsonArray::fromStringList(sharedIds) } });

    QObject::connect(vismo.get(), &VismoService::lastSentAtChanged, &application, [&] {
        const std::optional<MyLocation> position = own.current();
        QJsonObject sent { { "at", double(vismo->lastSentAt().toMSecsSinceEpoch()) / 1000.0 } };
        if (position) {
            sent.insert("lon", position->lon);
            sent.insert("lat", position->lat);
            sent.insert("building", orNull(position->building));
        }
        printLine({ { "sent", sent } });
    });
    QHash<QString, FriendLocation> seen;
    QObject::connect(vismo.get(), &VismoService::friendLocationsChanged, &application,
        [&] { printOpened(vismo->friendLocations(), seen); });
    QObject::connect(vismo.get(), &VismoService::lastErrorChanged, &application, [&] {
        if (!vismo->lastError().isEmpty())
            printLine({ { "error", vismo->lastError() } });
    });

    // The walk starts once everyone it is shared with can open it, so the first upload, and
    // the arrival record it carries, reaches them.
    TraceWalk walk(clock, std::get<QList<TraceFix>>(trace), options.speed, own);
    QTimer keyWait;
    bool walking = false;
    keyWait.setInterval(kKeyPollMs);
    bool asking = false; // the query waits in a nested event loop, where the timer fires too
    const auto startWhenKeyed = [&] {
        if (asking || walking)
            return;
        asking = true;
        walking = allHaveKeys(api, sharedIds);
        asking = false;
        if (!walking)
            return;
        keyWait.stop();
        printLine({ { "walking", options.trace } });
        walk.start();
    };
    QObject::connect(&keyWait, &QTimer::timeout, &application, startWhenKeyed);
    keyWait.start();
    startWhenKeyed();
    if (options.seconds)
        QTimer::singleShot(*options.seconds * 1000, &application, &QCoreApplication::quit);
    const int status = application.exec();
    vismo->stop();
    return status;
}
