// SPDX-License-Identifier: MIT
// qvn-walk: a contribution walk without the screen, driven by a script.
//
//   qvn-walk --api URL --user NAME [--password PW] [--trace TRACE] [--ar synthetic] script FILE
//
// FILE holds one JSON array per line (blank lines and lines starting with "#" are skipped):
//   ["plan", {"level", "minutes", "ar", "stepFree", "floor", "to"}]   plan a guided walk
//   ["start"]  ["tap"]  ["skip"]  ["undo"]                            the walk and its stops
//   ["walk", M]            the pedometer (and the camera) move on M metres at 1.2 m/s
//   ["plate", TEXT, CONF]  a door plate read now (CONF optional)
//   ["blocked", REASON, NOTE]   a blocked passage ("locked_door", …; NOTE optional)
//   ["adopt", {"mission", "reroute", "about"}]   a mission from the tour feedback
//   ["free", LEVEL]  ["tapAt", LON, LAT]  ["undoFree"]                the free scan
//   ["finish", STATUS]  ["reset"]  ["wait", S]
// The walk runs on a clock of its own that the script moves, so a script runs as fast as the
// server answers. With --trace the sensors are a replay of that sensor trace (a campus
// generator walk), made by the location stack as the app makes them, and the clock is the
// replay's: "walk" M then plays the trace until its pedometer has counted M metres more (or
// the trace ends), and the camera follows the counted steps. After each line one JSON line
// tells the controller's state; at the end the dev server's view of every session (its admin
// route; the secret from QVN_DEVSERVER_ADMIN_SECRET): the streams of each chunk with their
// record counts and the finish body. A bad line: its number on stderr, exit 2 (also for a
// trace that cannot be read). Exit 1 when signing in fails.
#include "contribute/api/apiclientcontributeapi.h"
#include "contribute/ar/arassisttracker.h"
#include "contribute/upload/chunkuploader.h"
#include "contribute/walk/contributecontroller.h"
#include "contribute/walk/routewalkarscene.h"
#include "core/apiclient.h"
#include "core/apifailure.h"
#include "core/appsettings.h"
#include "core/processuntil.h"
#include "core/realtime/realtimeclient.h"
#include "core/waitfortask.h"
#include "platform/ar/syntheticarsession.h"
#include "platform/ar/unsupportedarsession.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/replay/replayclock.h"
#include "platform/textrecognition/fixturetextrecognizer.h"
#include "positioning/service/sensorrecorder.h"
#include "sharing/passwordsignin.h"
#include "tools/devserver/devadminsecret.h"
#include "tools/devserver/devdemoaccount.h"
#include "venue/location/locationstack.h"
#include "venue/location/testsupport/fakelocationmanager.h"
#include "venue/location/testsupport/scriptedmotionsensors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <cstdio>

using namespace qvn;

namespace {

constexpr const char *kUsage
    = "usage: qvn-walk --api URL --user NAME [--password PW] [--trace TRACE] [--ar synthetic] script FILE\n";
constexpr double kPace = 1.2; // metres a second
constexpr double kSlice = 0.25; // seconds of clock per step of the script
// A trace's pedometer counts in bursts of a metre or so, which the camera would take for a
// tracking jump; the camera catches up with the counted steps at most this fast (m/s).
constexpr double kCameraPace = 2.0;

int usage(const QString &why)
{
    std::fprintf(stderr, "qvn-walk: %s\n%s", qPrintable(why), kUsage);
    return 2;
}

void printLine(const QJsonObject &object)
{
    std::fprintf(stdout, "%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

QString phaseName(ContributeController::Phase phase)
{
    return QString::fromLatin1(QMetaEnum::fromType<ContributeController::Phase>().valueToKey(int(phase)));
}

/// The location stack over a trace, with a real-time client that never connects (the walk
/// needs only its sensors and clock). Throws std::runtime_error for a trace it cannot read.
class TraceSensors
{
public:
    TraceSensors(APIClient &api, const QString &traceFile)
        : m_settings(m_dir.filePath(QStringLiteral("settings.ini")))
        , m_realtime(noRelay())
        , m_stack(api, m_settings, m_realtime, options(traceFile))
    {
    }

    LocationStack &stack() { return m_stack; }
    ReplayClock &clock() { return *m_stack.replayClock(); }

private:
    static LocationStack::Options options(const QString &traceFile)
    {
        LocationStack::Options options;
        options.traceFile = traceFile;
        return options;
    }

    static RealtimeClient::Hooks noRelay()
    {
        RealtimeClient::Hooks hooks;
        hooks.hasSessionToken = [] { return false; };
        hooks.fetchConnectionToken = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        hooks.webSocketUrl = [] { return QUrl(); };
        return hooks;
    }

    QTemporaryDir m_dir;
    AppSettings m_settings;
    RealtimeClient m_realtime;
    LocationStack m_stack;
};

/// Everything a walk needs, on a clock the script moves: a manual one with a scripted
/// pedometer, or a trace's replay clock and sensors.
class WalkRig
{
public:
    WalkRig(std::shared_ptr<ContributeAPI> api, bool camera, TraceSensors *trace)
        : m_trace(trace)
        , m_clock(trace ? static_cast<Clock &>(trace->clock()) : m_manual)
        , m_settings(m_dir.filePath(QStringLiteral("settings.ini")))
        , m_uploader(m_clock, m_dir.filePath(QStringLiteral("upload")))
        , m_scene(m_clock)
    {
        ContributeController::Deps deps;
        deps.api = std::move(api);
        if (trace)
            deps.makeRecorder = trace->stack().sensorRecorderFactory();
        else
            deps.makeRecorder = [this] {
                auto sensors = [this] {
                    auto made = std::make_unique<qvn::testing::ScriptedMotionSensors>(m_manual);
                    m_motion = made.get();
                    return std::unique_ptr<MotionSensors>(std::move(made));
                };
                auto locations
                    = [] { return std::unique_ptr<LocationManager>(new qvn::testing::FakeLocationManager); };
                return std::make_unique<SensorRecorder>(locations, sensors);
            };
        deps.makeArSession = [this, camera]() -> std::unique_ptr<ArSession> {
            if (camera)
                return m_scene.makeSession();
            return std::make_unique<UnsupportedArSession>();
        };
        deps.recognizer = std::make_shared<FixtureTextRecognizer>(QList<RecognizedLine> {});
        deps.uploader = &m_uploader;
        deps.feedback = &m_feedback;
        deps.clock = &m_clock;
        deps.settings = &m_settings;
        deps.defaultBuilding = QStringLiteral("HG");
        m_controller = std::make_unique<ContributeController>(std::move(deps));
    }

    ContributeController &controller() { return *m_controller; }
    [[nodiscard]] double now() const { return m_clock.now(); }
    ChunkUploader &uploader() { return m_uploader; }

    /// Moves the clock on in slices, walking `metres` spread over them (a trace walks as its
    /// pedometer says instead).
    void advance(double seconds, double metres = 0)
    {
        const int slices = std::max(1, int(std::ceil(seconds / kSlice)));
        for (int k = 0; k < slices; ++k)
            step(seconds / slices, metres / slices);
    }

    /// Walks `metres`: the scripted pedometer at the script's pace, or the trace played until
    /// its pedometer has counted that much more or it has ended.
    void walk(double metres)
    {
        if (!m_trace) {
            advance(std::max(kSlice, metres / kPace), metres);
            return;
        }
        const double target = m_controller->recorder().stats().distanceM + metres;
        const double end = m_trace->stack().replayEnd().value_or(now());
        do
            step(kSlice, 0);
        while (m_controller->recorder().stats().distanceM < target && now() < end);
    }

    /// Lets the camera's queue and the event loop catch up.
    void turn()
    {
        m_controller->ar().drainQueue();
        QCoreApplication::processEvents();
        processUntil([this] { return !m_uploader.busy(); }, 5000);
        // The camera follows the mission it walks.
        if (m_controller->mission() && m_controller->missionId() != m_sceneMission) {
            m_sceneMission = m_controller->missionId();
            m_scene.setRoute(*m_controller->mission());
        }
    }

    /// Until `done`, moving the clock on by half a second when nothing happens; at most `limit` s.
    void settle(const std::function<bool()> &done, double limit)
    {
        for (double waited = 0; !done() && waited < limit; waited += 0.5) {
            processUntil(done, 500);
            if (!done())
                advance(0.5);
        }
    }

private:
    void step(double seconds, double metres)
    {
        if (m_trace) {
            m_trace->clock().advance(seconds);
            m_walked = std::min(m_controller->recorder().stats().distanceM, m_walked + kCameraPace * seconds);
        } else {
            m_walked += metres;
            if (m_motion && metres != 0)
                m_motion->walk(metres);
            m_manual.advance(seconds);
        }
        m_scene.setWalked(m_walked);
        turn();
    }

    TraceSensors *m_trace;
    ManualClock m_manual { std::floor(double(QDateTime::currentMSecsSinceEpoch()) / 1000) };
    Clock &m_clock;
    QTemporaryDir m_dir;
    AppSettings m_settings;
    RecordingFeedback m_feedback;
    ChunkUploader m_uploader;
    RouteWalkArScene m_scene;
    qvn::testing::ScriptedMotionSensors *m_motion = nullptr;
    std::unique_ptr<ContributeController> m_controller;
    double m_walked = 0;
    QString m_sceneMission;
};

QJsonObject stateLine(const QString &cmd, WalkRig &rig)
{
    ContributeController &c = rig.controller();
    QJsonObject line { { "cmd", cmd }, { "phase", phaseName(c.phase()) }, { "nextIndex", c.nextIndex() },
        { "tapped", c.tappedCount() }, { "skipped", c.skippedCount() }, { "reports", c.reportsCount() },
        { "distanceSinceAnchor", std::round(c.distanceSinceAnchor() * 100) / 100 },
        { "suggestsArrival", c.suggestsArrival() }, { "seemsLost", c.seemsLost() },
        { "alignmentAnchors", c.alignmentAnchors() }, { "seq", c.seq() },
        { "toStop", std::round(walkprogress::remainingToStop(c.progressInput()) * 100) / 100 },
        { "walked", std::round(c.recorder().stats().distanceM * 100) / 100 },
        { "pendingChunks", waitForTask(rig.uploader().status()) } };
    if (c.message())
        line.insert("message", *c.message());
    if (c.sessionId())
        line.insert("sessionId", *c.sessionId());
    if (c.hasMission())
        line.insert("mission", c.missionId());
    if (const ContributeCheckpoint *stop = c.currentCheckpoint())
        line.insert("stop", stop->stopAt.value_or(stop->label));
    if (c.summary())
        line.insert("summary", c.summaryHeadline());
    if (c.summaryNote())
        line.insert("note", *c.summaryNote());
    return line;
}

/// Runs one script line; false with `why` for a line that cannot run.
bool runLine(const QJsonArray &line, WalkRig &rig, QString *why)
{
    ContributeController &c = rig.controller();
    const QString cmd = line.at(0).toString();
    const auto number = [&](int i) { return line.at(i).toDouble(); };
    const auto needs = [&](int count, bool isNumber) {
        if (line.size() <= count || (isNumber && !line.at(count).isDouble())) {
            *why = cmd + QStringLiteral(" needs ")
                + (isNumber ? QStringLiteral("a number") : QStringLiteral("a value"));
            return false;
        }
        return true;
    };
    if (cmd == u"plan") {
        const QJsonObject o = line.at(1).toObject();
        c.setMinutes(o.value("minutes").toInt(c.minutes()));
        c.setArEnabled(o.value("ar").toBool(c.arEnabled()));
        c.setStepFree(o.value("stepFree").toBool(c.stepFree()));
        c.setFloorChoice(o.value("floor").toString(c.floorChoice()));
        if (o.contains("to"))
            c.setFloorTo(o.value("to").isString() ? std::optional(o.value("to").toString()) : std::nullopt);
        const QString level = o.value("level").toString();
        waitForTask(c.planWalk(level.isEmpty() ? std::nullopt : std::optional(level)));
    } else if (cmd == u"start") {
        c.startWalk();
    } else if (cmd == u"walk") {
        if (!needs(1, true))
            return false;
        rig.walk(number(1));
    } else if (cmd == u"tap") {
        c.confirmCheckpoint();
    } else if (cmd == u"skip") {
        c.skipCheckpoint();
    } else if (cmd == u"undo") {
        c.undoLastCheckpoint();
    } else if (cmd == u"plate") {
        if (!needs(1, false))
            return false;
        PlateOCR::Reading reading;
        reading.room = line.at(1).toString();
        if (line.at(2).isDouble())
            reading.confidence = number(2);
        c.handlePlate(reading, rig.now());
    } else if (cmd == u"blocked") {
        const auto reason = ContributeController::blockReasonFromRaw(line.at(1).toString());
        if (!reason) {
            *why = QStringLiteral("unknown reason ") + line.at(1).toString();
            return false;
        }
        waitForTask(c.reportBlocked(*reason, line.at(2).toString()));
    } else if (cmd == u"adopt") {
        const QJsonObject o = line.at(1).toObject();
        const auto json = CJSON::parse(QJsonDocument(o.value("mission").toObject()).toJson());
        const auto mission = json ? ContributeMission::fromJson(*json) : std::nullopt;
        if (!mission) {
            *why = QStringLiteral("adopt needs a usable mission");
            return false;
        }
        c.adoptMission(*mission, o.value("reroute").toBool(), o.value("about").toString(c.missionId()));
    } else if (cmd == u"free") {
        if (!needs(1, false))
            return false;
        c.startFreeScan(line.at(1).toString());
    } else if (cmd == u"tapAt") {
        if (!needs(2, true) || !needs(1, true))
            return false;
        c.tapFreePosition(number(1), number(2));
    } else if (cmd == u"undoFree") {
        c.undoFreeTap();
    } else if (cmd == u"finish") {
        c.finish(line.at(1).toString(QStringLiteral("completed")));
    } else if (cmd == u"reset") {
        c.reset();
    } else if (cmd == u"wait") {
        if (!needs(1, true))
            return false;
        rig.advance(std::max(0.0, number(1)));
    } else {
        *why = QStringLiteral("unknown command ") + cmd;
        return false;
    }
    rig.turn();
    if (c.phase() == ContributeController::Phase::finishing) // the summary, within its limit
        rig.settle([&c] { return c.phase() != ContributeController::Phase::finishing; },
            ContributeController::kFinishWait + 1);
    return true;
}

/// The dev server's view: per session its chunks' streams with record counts, and its finishes.
void printServerView(APIClient &api)
{
    const auto answer
        = waitForTask(api.rawRequest("GET", QStringLiteral("/__dev/contribute"), std::nullopt, {}));
    if (answer.status != 200) {
        std::fprintf(stderr, "qvn-walk: the server's view answered %d\n", answer.status);
        return;
    }
    const QJsonObject sessions = QJsonDocument::fromJson(answer.body).object().value("sessions").toObject();
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
        const QJsonObject session = it.value().toObject();
        const QJsonObject chunks = session.value("chunks").toObject();
        QJsonObject view;
        for (auto chunk = chunks.begin(); chunk != chunks.end(); ++chunk) {
            QJsonObject streams;
            const QJsonObject body = chunk.value().toObject();
            for (auto member = body.begin(); member != body.end(); ++member) {
                if (member.value().isArray())
                    streams.insert(member.key(), member.value().toArray().size());
                else if (member.key() != u"session_id" && member.key() != u"seq")
                    streams.insert(member.key(), QStringLiteral("object"));
            }
            view.insert(chunk.key(), streams);
        }
        printLine({ { "session", it.key() }, { "chunks", view }, { "finishes", session.value("finishes") } });
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qvn-walk"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QVN_VERSION));
    QStringList args = QCoreApplication::arguments().mid(1);
    QString base, user, ar, trace, script;
    QString password = qEnvironmentVariable("QVN_DEMO_PASSWORD", QString::fromLatin1(dev::kDemoPassword));
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const bool valued = arg == u"--api" || arg == u"--user" || arg == u"--password" || arg == u"--ar"
            || arg == u"--trace" || arg == u"script";
        if (!valued)
            return usage(QStringLiteral("unexpected ") + arg);
        if (i + 1 >= args.size())
            return usage(arg + QStringLiteral(" needs a value"));
        const QString value = args.at(++i);
        (arg == u"--api"               ? base
                : arg == u"--user"     ? user
                : arg == u"--password" ? password
                : arg == u"--ar"       ? ar
                : arg == u"--trace"    ? trace
                                       : script)
            = value;
    }
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
        return usage(QStringLiteral("--api needs an http or https address"));
    if (user.isEmpty() || script.isEmpty())
        return usage(QStringLiteral("--user and script FILE are required"));
    if (!ar.isEmpty() && ar != u"synthetic")
        return usage(QStringLiteral("--ar knows only \"synthetic\""));
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return usage(QStringLiteral("cannot read ") + script);

    setKeychainStore(std::make_shared<MemoryKeychainStore>()); // the token never leaves memory
    AppConfig config;
    config.baseURL = url;
    APIClient api(config);
    api.setExtraHeader(dev::kAdminSecretHeader, qgetenv(dev::kAdminSecretVariable));
    try {
        (void)waitForTask(
            PasswordSignIn::signIn(api, user, password, KeyDerivation::kRounds, QStringLiteral("cHVi")));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qvn-walk: cannot sign in: %s\n", qPrintable(userText(error)));
        return 1;
    }

    std::unique_ptr<TraceSensors> sensors;
    if (!trace.isEmpty()) {
        try {
            sensors = std::make_unique<TraceSensors>(api, trace);
        } catch (const std::runtime_error &error) {
            return usage(QString::fromStdString(error.what()));
        }
    }
    WalkRig rig(std::make_shared<APIClientContributeAPI>(api), ar == u"synthetic", sensors.get());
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
        if (why.isEmpty() && runLine(document.array(), rig, &why)) {
            printLine(stateLine(document.array().at(0).toString(), rig));
            continue;
        }
        std::fprintf(stderr, "qvn-walk: line %d: %s\n", number, qPrintable(why));
        return 2;
    }
    rig.settle([&rig] { return !rig.uploader().busy(); }, 30);
    printServerView(api);
    return 0;
}
