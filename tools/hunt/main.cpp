// SPDX-License-Identifier: MIT
// qvn-hunt: a beacon hunt without the screen, driven by a script, on a replayed walk.
//
//   qvn-hunt --api URL --user NAME [--password PW] script FILE --trace WALK [--clock virtual]
//
// The hunt runs on the positioning stack of the app (the position provider on the server's
// bundle), with the walk's sensors replayed: its beacon windows, compass, pedometer and GPS.
// FILE holds one JSON array per line (blank lines and lines starting with "#" are skipped):
//   ["start"]  ["stop"]  ["refresh"]
//   ["select", KEY]        hunt the beacon KEY ("target": the walk's target; null: none)
//   ["wait", S]            S seconds of the walk
//   ["place", {"at": "target" | {"lon", "lat", "level", "z"}}]   a placement on the map
//   ["leaderboard", PERIOD]                                      "day", "week" or "all"
// With "--clock virtual" the walk's clock moves only with the script (one window at a time,
// as fast as the server answers); otherwise it runs in real time. After each line one JSON
// line tells the hunt's state; at the end, with QVN_DEVSERVER_ADMIN_SECRET, the dev server's
// count of this session's sightings and placements. A bad line: its number on stderr, exit 2.
// Exit 1 when signing in or starting positioning fails.
#include "contribute/api/apiclientcontributeapi.h"
#include "core/apiclient.h"
#include "core/apifailure.h"
#include "core/appsettings.h"
#include "core/processuntil.h"
#include "core/realtime/realtimeclient.h"
#include "core/types/decimalrounding.h"
#include "core/waitfortask.h"
#include "hunt/beaconcalls.h"
#include "hunt/beaconhuntcontroller.h"
#include "hunt/huntpositionsnapshot.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/replay/replayclock.h"
#include "positioning/service/positionprovider.h"
#include "sharing/passwordsignin.h"
#include "tools/devserver/devadminsecret.h"
#include "tools/devserver/devdemoaccount.h"
#include "venue/location/locationstack.h"
#include "venue/store/venuestore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace qvn;

namespace {

constexpr const char *kUsage = "usage: qvn-hunt --api URL --user NAME [--password PW] script FILE "
                               "--trace WALK [--clock virtual]\n";

int usage(const QString &why)
{
    std::fprintf(stderr, "qvn-hunt: %s\n%s", qPrintable(why), kUsage);
    return 2;
}

void printLine(const QJsonObject &object)
{
    std::fprintf(stdout, "%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

QJsonValue optionalNumber(std::optional<double> value, int decimals)
{
    return value ? QJsonValue(roundToDecimals(*value, decimals)) : QJsonValue(QJsonValue::Null);
}

/// The walk's target as its header names it: the beacon's key and true place.
struct Target
{
    QString key;
    QString levelId;
    double lon = 0;
    double lat = 0;
    std::optional<double> z;
};

std::optional<Target> readTarget(const QString &traceFile)
{
    QFile file(traceFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject t = QJsonDocument::fromJson(file.readLine()).object().value("target").toObject();
    if (!t.value("key").isString() || !t.value("lon").isDouble() || !t.value("lat").isDouble())
        return std::nullopt;
    Target target { t.value("key").toString(), t.value("levelId").toString(), t.value("lon").toDouble(),
        t.value("lat").toDouble(), std::nullopt };
    if (t.value("z").isDouble())
        target.z = t.value("z").toDouble();
    return target;
}

/// The hunt, the stack it runs on and the script's clock.
class HuntRig
{
public:
    HuntRig(APIClient &api, const QString &traceFile, bool virtualClock)
        : m_api(api)
        , m_settings(m_dir.filePath(QStringLiteral("settings.ini")))
        // Never connects: a hunt needs no real-time channel.
        , m_realtime(RealtimeClient::Hooks { [] { return false; }, {}, {} })
        , m_stack(api, m_settings, m_realtime, stackOptions(traceFile))
        , m_virtual(virtualClock)
    {
        m_contribute = std::make_shared<APIClientContributeAPI>(api);
        BeaconHuntController::Services services;
        services.api = m_contribute;
        services.locationManagers = m_stack.locationManagerFactory();
        services.motionSensors = m_stack.motionSensorsFactory();
        services.clock = m_stack.replayClock();
        services.feedback = &m_feedback;
        services.defaultBuildingCode = QStringLiteral("HG");
        services.positionSource = [this] { return huntPositionSnapshot(m_stack.provider()); };
        services.venueStore = [this] { return std::make_unique<VenueStore>(m_api, m_settings); };
        m_hunt = new BeaconHuntController(std::move(services));
    }

    ~HuntRig()
    {
        if (m_hunt) {
            m_hunt->stop();
            m_hunt->release();
            processUntil(
                [this] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return !m_hunt;
                },
                10'000);
        }
    }

    /// Starts positioning on the walk's building; throws what the start throws.
    void startPositioning()
    {
        waitForTask(m_stack.provider().start(QStringLiteral("HG")));
        if (!m_virtual)
            m_stack.startReplay();
    }

    BeaconHuntController &hunt() { return *m_hunt; }
    std::shared_ptr<ContributeAPI> api() const { return m_contribute; }

    /// `seconds` of the walk: window by window on the virtual clock, else in real time.
    void wait(double seconds)
    {
        if (!m_virtual) {
            QEventLoop loop;
            QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
            loop.exec();
            settle();
            return;
        }
        for (double left = seconds; left > 1e-9; left -= 1) {
            m_stack.replayClock()->advance(std::min(1.0, left));
            settle();
        }
    }

    /// Lets the engine, the uploads and the list loads catch up with the clock.
    void settle()
    {
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        processUntil([this] { return !m_hunt->loading() && m_hunt->uploadsRunning() == 0; }, 10'000);
    }

private:
    static LocationStack::Options stackOptions(const QString &traceFile)
    {
        LocationStack::Options options;
        options.defaultBuilding = QStringLiteral("HG");
        options.traceFile = traceFile;
        return options;
    }

    APIClient &m_api;
    QTemporaryDir m_dir;
    AppSettings m_settings;
    RealtimeClient m_realtime;
    LocationStack m_stack;
    RecordingFeedback m_feedback;
    bool m_virtual;
    std::shared_ptr<ContributeAPI> m_contribute;
    QPointer<BeaconHuntController> m_hunt;
};

struct Verdict
{
    bool valid = false;
    QString message;
};

QJsonObject stateLine(const QString &cmd, BeaconHuntController &hunt, const std::optional<Verdict> &verdict)
{
    QJsonObject line { { "cmd", cmd }, { "scanner", hunt.scannerState() },
        { "heard", hunt.heardNow().size() }, { "items", hunt.items().size() }, { "steps", hunt.steps() },
        { "sent", hunt.sightingsSent() }, { "pending", hunt.pending().size() },
        { "session", hunt.sessionId() }, { "running", hunt.running() } };
    if (const auto &p = hunt.position())
        line.insert("position",
            QJsonObject { { "level", p->levelId }, { "x", roundToDecimals(p->x, 1) },
                { "y", roundToDecimals(p->y, 1) }, { "spread", roundToDecimals(p->spreadM, 1) } });
    else
        line.insert("position", QJsonValue::Null);
    const auto &selected = hunt.selected();
    line.insert("selected", selected ? QJsonValue(selected->key) : QJsonValue(QJsonValue::Null));
    if (selected) {
        const BeaconHotCold &signal = hunt.hotCold();
        line.insert("heat", roundToDecimals(signal.heat(), 2));
        line.insert("trend", signal.trendName());
        line.insert("advice", signal.advice(hunt.heading()).text());
        line.insert("peak", optionalNumber(hunt.peakRssi(), 1));
    }
    QJsonArray awards;
    for (const BeaconPointAwardDTO &award : hunt.awards())
        awards.append(award.label());
    line.insert("awards", awards);
    line.insert("message", hunt.message() ? QJsonValue(*hunt.message()) : QJsonValue(QJsonValue::Null));
    line.insert("verdict",
        verdict ? QJsonValue(QJsonObject { { "valid", verdict->valid }, { "message", verdict->message } })
                : QJsonValue(QJsonValue::Null));
    return line;
}

/// A placement on the map at the target's true place or at a given point.
std::optional<BeaconPlacement> placementFrom(
    const QJsonValue &at, BeaconHuntController &hunt, const std::optional<Target> &target, QString *why)
{
    BeaconPlacement placement;
    placement.method = BeaconPlacement::Method::manual;
    placement.sessionId = hunt.sessionId();
    placement.peakRssi = hunt.peakRssi();
    if (at == QJsonValue("target")) {
        if (!target) {
            *why = QStringLiteral("the walk names no target");
            return std::nullopt;
        }
        placement.key = target->key;
        placement.levelId = target->levelId;
        placement.lon = target->lon;
        placement.lat = target->lat;
        placement.z = target->z;
    } else {
        const QJsonObject point = at.toObject();
        if (!point.value("lon").isDouble() || !point.value("lat").isDouble()
            || !point.value("level").isString()) {
            *why = QStringLiteral("place needs {\"at\": \"target\"} or {\"at\": {lon, lat, level, z}}");
            return std::nullopt;
        }
        if (!hunt.selected()) {
            *why = QStringLiteral("place at a point needs a selected beacon");
            return std::nullopt;
        }
        placement.key = hunt.selected()->key;
        placement.levelId = point.value("level").toString();
        placement.lon = point.value("lon").toDouble();
        placement.lat = point.value("lat").toDouble();
        if (point.value("z").isDouble())
            placement.z = point.value("z").toDouble();
    }
    placement.building = levelBuildingCode(placement.levelId);
    return placement;
}

/// Runs one script line; false with `why` for a line that cannot run.
bool runLine(const QJsonArray &line, HuntRig &rig, const std::optional<Target> &target,
    std::optional<Verdict> *verdict, QJsonObject *extra, QString *why)
{
    BeaconHuntController &hunt = rig.hunt();
    const QString cmd = line.at(0).toString();
    if (cmd == u"start") {
        hunt.start();
    } else if (cmd == u"stop") {
        hunt.stop();
    } else if (cmd == u"refresh") {
        waitForTask(hunt.refreshHunt());
    } else if (cmd == u"wait") {
        if (!line.at(1).isDouble() || line.at(1).toDouble() < 0) {
            *why = QStringLiteral("wait needs a number of seconds");
            return false;
        }
        rig.wait(line.at(1).toDouble());
    } else if (cmd == u"select") {
        const QJsonValue which = line.at(1);
        if (which.isNull() || which == QJsonValue("none")) {
            hunt.select(std::nullopt);
        } else {
            const QString key = which == QJsonValue("target") && target ? target->key : which.toString();
            const auto &items = hunt.items();
            const auto found = std::find_if(
                items.begin(), items.end(), [&](const BeaconHuntItemDTO &item) { return item.key == key; });
            if (found == items.end()) {
                *why = QStringLiteral("no beacon ") + key + QStringLiteral(" in the hunt list");
                return false;
            }
            hunt.select(*found);
        }
    } else if (cmd == u"place") {
        const auto placement = placementFrom(line.at(1).toObject().value("at"), hunt, target, why);
        if (!placement)
            return false;
        const auto result = waitForTask(hunt.submitPlacement(*placement));
        *verdict = Verdict { result.valid, result.message };
    } else if (cmd == u"leaderboard") {
        const QString period = line.at(1).toString();
        if (period != u"day" && period != u"week" && period != u"all") {
            *why = QStringLiteral("leaderboard needs day, week or all");
            return false;
        }
        try {
            const BeaconLeaderboardDTO board = waitForTask(beaconLeaderboard(rig.api(), period));
            QJsonArray rows;
            for (const BeaconLeaderRowDTO &row : board.items)
                rows.append(
                    QJsonObject { { "rank", row.rank }, { "id", row.id() }, { "points", row.points } });
            extra->insert("leaderboard", rows);
        } catch (const std::exception &error) {
            extra->insert("leaderboard", userText(error));
        }
    } else {
        *why = QStringLiteral("unknown command ") + cmd;
        return false;
    }
    rig.settle();
    return true;
}

/// The dev server's view of this session (its admin route; the secret from
/// QVN_DEVSERVER_ADMIN_SECRET): the sightings it stored and the placements it received.
void printServerView(APIClient &api, const QString &sessionId)
{
    const auto answer
        = waitForTask(api.rawRequest("GET", QStringLiteral("/__dev/beacons"), std::nullopt, {}));
    if (answer.status != 200) {
        std::fprintf(stderr, "qvn-hunt: the server's view answered %d\n", answer.status);
        return;
    }
    const QJsonObject view = QJsonDocument::fromJson(answer.body).object();
    qsizetype sightings = 0, placements = 0;
    for (const QJsonValue &s : view.value("sightings").toArray())
        sightings += s.toObject().value("session_id").toString() == sessionId;
    for (const QJsonValue &p : view.value("placements").toArray())
        placements += p.toObject().value("session_id").toString() == sessionId;
    printLine({ { "server", QJsonObject { { "sightings", sightings }, { "placements", placements } } } });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qvn-hunt"));
    const QStringList args = QCoreApplication::arguments().mid(1);
    QString base, user, script, trace, clock;
    QString password = qEnvironmentVariable("QVN_DEMO_PASSWORD", QString::fromLatin1(dev::kDemoPassword));
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        QString *slot = arg == u"--api" ? &base
            : arg == u"--user"          ? &user
            : arg == u"--password"      ? &password
            : arg == u"script"          ? &script
            : arg == u"--trace"         ? &trace
            : arg == u"--clock"         ? &clock
                                        : nullptr;
        if (!slot)
            return usage(QStringLiteral("unexpected ") + arg);
        if (i + 1 >= args.size())
            return usage(arg + QStringLiteral(" needs a value"));
        *slot = args.at(++i);
    }
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
        return usage(QStringLiteral("--api needs an http or https address"));
    if (user.isEmpty() || script.isEmpty() || trace.isEmpty())
        return usage(QStringLiteral("--user, script FILE and --trace WALK are required"));
    if (!clock.isEmpty() && clock != u"virtual")
        return usage(QStringLiteral("--clock knows only \"virtual\""));
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return usage(QStringLiteral("cannot read ") + script);
    const auto target = readTarget(trace);

    setKeychainStore(std::make_shared<MemoryKeychainStore>()); // the token never leaves memory
    AppConfig config;
    config.baseURL = url;
    APIClient api(config);
    api.setExtraHeader(dev::kAdminSecretHeader, qgetenv(dev::kAdminSecretVariable));
    std::unique_ptr<HuntRig> rig;
    try {
        (void)waitForTask(
            PasswordSignIn::signIn(api, user, password, KeyDerivation::kRounds, QStringLiteral("cHVi")));
        rig = std::make_unique<HuntRig>(api, trace, clock == u"virtual");
        rig->startPositioning();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qvn-hunt: %s\n", qPrintable(userText(error)));
        return 1;
    }

    std::optional<Verdict> verdict;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QByteArray text = file.readLine().trimmed();
        if (text.isEmpty() || text.startsWith('#'))
            continue;
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        QString why = error.error == QJsonParseError::NoError ? QString() : error.errorString();
        if (why.isEmpty() && (!document.isArray() || !document.array().at(0).isString()))
            why = QStringLiteral("not an array starting with a command");
        QJsonObject extra;
        if (why.isEmpty() && runLine(document.array(), *rig, target, &verdict, &extra, &why)) {
            QJsonObject line = stateLine(document.array().at(0).toString(), rig->hunt(), verdict);
            for (auto it = extra.begin(); it != extra.end(); ++it)
                line.insert(it.key(), it.value());
            printLine(line);
            continue;
        }
        std::fprintf(stderr, "qvn-hunt: line %d: %s\n", number, qPrintable(why));
        return 2;
    }
    const QString sessionId = rig->hunt().sessionId();
    rig.reset(); // a running hunt stops and finishes its last upload
    if (qEnvironmentVariableIsSet(dev::kAdminSecretVariable))
        printServerView(api, sessionId);
    return 0;
}
