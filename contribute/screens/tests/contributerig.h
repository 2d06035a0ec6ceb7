// SPDX-License-Identifier: MIT
#pragma once

// The entry screen's services on a replay clock and replayed sensors, with a contribution
// server in memory that answers what a test scripts and can hold an answer back until told.

#include "contribute/api/sharedcontributeapi.h"
#include "contribute/screens/contributescreen.h"
#include "contribute/upload/chunkuploader.h"
#include "core/appsettings.h"
#include "platform/ar/unsupportedarsession.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/replay/replayclock.h"
#include "platform/replay/sensorreplay.h"
#include "platform/systemsettings/recordingsystemsettings.h"
#include "positioning/service/sensorrecorder.h"

#include <QTemporaryDir>
#include <algorithm>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace qvn::test {

// Runs a contribution screen against replayed time and sensors and an in-memory server. The server
// writes down each request, parks it if its path matches the hold prefix, then answers from the
// test's script. The rig owns the fakes, registers its server as the shared interface while it
// lives, and hands screens raw pointers to its members, so it has to outlive whatever uses them. A
// test sets the script, flags and holds, makes a screen, then reads the log or releases held
// requests.
class ScriptedContributeAPI : public ContributeAPI
{
public:
    /// The answer to one request; absent: 200 with "{}".
    std::function<Answer(const QByteArray &method, const QString &path)> serve;
    /// Requests whose path starts with this wait for `release()`.
    QString holdPrefix;
    QStringList log; ///< "POST /api/v2/missions/plan", … in order
    // Parallel to `log`: entry i is the body of request i, empty when the request had none.
    QList<QByteArray> bodies;
    // Lags behind `log` by the requests still held: three sent with one held gives 3 log entries
    // and 2 answered.
    int answered = 0;

    QCoro::Task<Answer> rawRequest(
        QByteArray method, QString path, std::optional<QByteArray> body, Headers) override
    {
        // Logged before any wait, so `count()` also sees requests that are still held.
        log.append(QString::fromLatin1(method) + u' ' + path);
        bodies.append(body.value_or(QByteArray()));
        // An empty prefix has to be ruled out first, since every path starts with the empty string
        // and all requests would wait.
        if (!holdPrefix.isEmpty() && path.startsWith(holdPrefix))
            co_await Held { this };
        // The script runs after the wait, so a held request gets the answer that `serve` gives at
        // release time.
        Answer answer = serve ? serve(method, path) : Answer { QByteArray("{}"), 200 };
        ++answered;
        co_return answer;
    }

    /// Lets the held requests answer.
    void release()
    {
        // The list is emptied before resuming: a resumed request may send another that is held,
        // which would otherwise grow the vector under this loop. Such a new one waits for the next
        // `release()`.
        for (std::coroutine_handle<> request : std::exchange(m_held, {}))
            request.resume();
    }
    [[nodiscard]] int count(const QString &prefix) const
    {
        // The prefix covers the method too, as in "POST /api".
        return int(std::count_if(
            log.cbegin(), log.cend(), [&](const QString &line) { return line.startsWith(prefix); }));
    }

private:
    struct Held
    {
        ScriptedContributeAPI *api;
        [[nodiscard]] bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> request) { api->m_held.push_back(request); }
        void await_resume() const noexcept { }
    };
    std::vector<std::coroutine_handle<>> m_held;
};

/// A camera that tracks the world where the test says so; it delivers nothing.
class FlagArSession : public UnsupportedArSession
{
public:
    FlagArSession(bool tracking, bool depth)
        : m_tracking(tracking)
        , m_depth(depth)
    {
    }
    [[nodiscard]] bool isWorldTrackingSupported() const override { return m_tracking; }
    [[nodiscard]] bool supportsSceneDepth() const override { return m_depth; }

private:
    bool m_tracking;
    bool m_depth;
};

struct ContributeRig
{
    // Declared first because `settings` and `uploader` build their paths from it; likewise `clock`
    // precedes `replay` and `uploader`, which use it.
    QTemporaryDir dir;
    ReplayClock clock { 1.7e9 };
    SensorReplay replay { SensorTrace {}, &clock };
    AppSettings settings { dir.filePath(QStringLiteral("settings.ini")) };
    RecordingFeedback feedback;
    ChunkUploader uploader { clock, dir.filePath(QStringLiteral("upload")) };
    std::shared_ptr<BluetoothPowerState> bluetooth = std::make_shared<BluetoothPowerState>();
    RecordingSystemSettings systemSettings;
    std::shared_ptr<ScriptedContributeAPI> api = std::make_shared<ScriptedContributeAPI>();
    bool worldTracking = true;
    bool sceneDepth = true;

    ContributeRig() { setSharedContributeAPI(api); }
    ~ContributeRig() { setSharedContributeAPI(nullptr); }

    ContributeScreen::Services services()
    {
        ContributeScreen::Services s;
        s.settings = &settings;
        s.feedback = &feedback;
        s.clock = &clock;
        s.makeRecorder = [this] {
            return std::make_unique<SensorRecorder>(
                replay.locationManagerFactory(), replay.motionSensorsFactory(), bluetooth);
        };
        // The flags are read when a session is made, so a test can still change them after
        // `services()` returns.
        s.makeArSession = [this] { return std::make_unique<FlagArSession>(worldTracking, sceneDepth); };
        s.uploader = &uploader;
        s.systemSettings = &systemSettings;
        s.baseURL = QUrl(QStringLiteral("http://127.0.0.1:9"));
        s.defaultBuilding = QStringLiteral("HG");
        s.campusBuildingCodes = { QStringLiteral("HG") };
        s.freeScanLevels = { QStringLiteral("QHV.HG.D"), QStringLiteral("QHV.HG.E") };
        s.defaultFreeLevel = QStringLiteral("QHV.HG.E");
        return s;
    }

    std::unique_ptr<ContributeScreen> makeScreen()
    {
        const ContributeScreen::Services s = services();
        // `s` is a local, so the screen is constructed between the two calls and the pointer is
        // withdrawn before `s` goes away.
        ContributeScreen::install(&s);
        auto screen = std::make_unique<ContributeScreen>();
        ContributeScreen::install(nullptr);
        return screen;
    }
};

/// A plan answer of one walk on the HG ground floor.
inline QByteArray missionJson(const QString &id)
{
    // Two legs, 5 along x and then 7 along y. The id is inserted unescaped, so it must not contain
    // quotes or backslashes.
    return QStringLiteral(R"({"mission": {"id": "%1", "level_id": "QHV.HG.E",
        "checkpoints": [{"x": 1, "y": 2}, {"x": 6, "y": 2}, {"x": 6, "y": 9}]}})")
        .arg(id)
        .toUtf8();
}

} // namespace qvn::test
