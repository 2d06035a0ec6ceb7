// SPDX-License-Identifier: MIT
// Sessions of a recording: blocked passages and detours, the chunk flush loop, closing a
// session, the finish and the upload that brings the summary.
#include "contribute/ar/arassisttracker.h"
#include "contribute/upload/chunkuploader.h"
#include "contribute/walk/contributecontroller.h"
#include "contribute/walk/detouranswer.h"
#include "core/failuretext.h"
#include "platform/feedback/feedback.h"
#include "positioning/localframe.h"
#include "positioning/service/sensorrecorder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace qvn {

// Carries a recording session from its first chunk to its upload, including blocked passages on
// the way. A blocked passage can close the session and begin another on a detour, while finish()
// closes the last one and waits for its summary. Both go through closeSession(), which empties the
// buffer into a ClosedSession that an upload coroutine then owns. The flush loop and
// closeSession() share m_seq, the number of the next chunk in m_sessionId. After a co_await, a
// coroutine tests its cancel token and QPointer before it touches the controller again.
QString ContributeController::summaryNoteFor(const UploadFinishResult &result)
{
    const qint64 n = result.pendingChunks;
    if (n <= 0)
        return QStringLiteral("Your walk is saved and will be processed shortly.");
    // One pending chunk with the error "offline" reads "Uploading 1 part of your walk in the
    // background (offline)."; three without an error read "3 parts" with no brackets.
    return QStringLiteral(
        "Uploading %1 part%2 of your walk in the background%3. It will retry automatically.")
        .arg(n)
        .arg(n == 1 ? QString() : QStringLiteral("s"))
        .arg(result.lastError ? QStringLiteral(" (") + *result.lastError + u')' : QString());
}

// ---- blocked passages ----

QCoro::Task<> ContributeController::reportBlocked(BlockReason reason, QString note)
{
    // Records the report locally, asks the server for a detour and, if none comes, plans a new
    // walk from the present position.
    if (!m_mission || m_phase != Phase::recording)
        co_return;
    setRerouting(true);
    // Copied, because m_mission may be replaced while the coroutine is suspended.
    const ContributeMission mission = *m_mission;
    // A detour belongs to the session it was asked for; another walk may record by the time
    // the server answers.
    const std::optional<QString> reporting = m_sessionId;
    const RoutePoint at = positionEstimate();
    const LocalFrame campus = LocalFrame::campusDefault();
    const double lon0 = mission.originLon.value_or(campus.originLon);
    const double lat0 = mission.originLat.value_or(campus.originLat);
    // Flat-earth conversion from map metres to degrees; a degree of longitude shrinks with the
    // cosine of the latitude. At latitude 60, 55.66 m east is 55.66 / (0.5 * 111320) = 0.001
    // degrees.
    const double lon = lon0 + at.x / (std::cos(lat0 * M_PI / 180) * 111320);
    const double lat = lat0 + at.y / 110574;
    const double t = stamp();
    // Used only before the first co_await; afterwards the mission, and so the current stop, may be
    // another.
    const ContributeCheckpoint *stop = currentCheckpoint();
    const std::optional<QString> edge = stop ? stop->edgeId : std::nullopt;
    const QString raw = blockReasonRaw(reason);
    const double x = SensorRecorder::roundTo(at.x, 2);
    const double y = SensorRecorder::roundTo(at.y, 2);

    // Written before the request goes out, so the report stays in the recording even if the server
    // cannot be reached. A stop index of -1 means there was no current stop.
    m_recorder->buffer().append("reports",
        nlohmann::json::array({ t, raw.toStdString(), mission.levelId.toStdString(), x, y,
            edge ? nlohmann::json(edge->toStdString()) : nlohmann::json(nullptr), note.toStdString(),
            stop ? stop->i : -1 }));
    m_recorder->event(QStringLiteral("blocked"), raw);
    setReportsCount(m_reportsCount + 1);

    QJsonObject report { { QStringLiteral("session_id"), reporting ? QJsonValue(*reporting) : QJsonValue() },
        { QStringLiteral("mission_id"), mission.id },
        { QStringLiteral("edge_id"), edge ? QJsonValue(*edge) : QJsonValue() },
        { QStringLiteral("lon"), lon }, { QStringLiteral("lat"), lat },
        { QStringLiteral("level_id"), mission.levelId }, { QStringLiteral("x"), x },
        { QStringLiteral("y"), y }, { QStringLiteral("reason"), raw }, { QStringLiteral("note"), note },
        { QStringLiteral("t"), t } };
    if (stop)
        report.insert(QStringLiteral("checkpoint"), stop->i);

    QPointer self(this);
    const CancelToken alive = m_alive;
    const std::shared_ptr<ContributeAPI> api = m_deps.api;
    // Tests cancellation and self before reading members. The phase alone is not enough, since a
    // later walk may be recording too; the session id tells them apart.
    const auto stillOurs = [&] {
        return !alive.isCancelled() && self && m_phase == Phase::recording && m_sessionId == reporting;
    };
    std::optional<ContributeMission> detour;
    try {
        detour = detourMission(co_await api->reportBlocked(report));
    } catch (const std::exception &error) {
        if (alive.isCancelled() || !self)
            co_return;
        // A failed report does not end the attempt: detour stays empty and the planning below
        // still runs.
        setMessage(QStringLiteral("Report not sent yet (") + failureText(error, QStringLiteral("no answer"))
            + QStringLiteral("). It is saved with your walk."));
    }
    if (alive.isCancelled() || !self)
        co_return;
    if (detour) {
        if (stillOurs())
            applyReroute(*detour);
        setRerouting(false);
        co_return;
    }

    ContributeAPI::PlanRequest request;
    request.levelOverride = mission.levelId;
    request.position = PositionSnapshot { mission.levelId, at.x, at.y, lon, lat, 5 };
    // Asks for half of the chosen time, so 10 becomes 5; 3 or less becomes 2.
    request.minutes = m_minutes > 3 ? m_minutes / 2 : 2;
    request.ar = m_ar->running();
    request.stepFree = m_stepFree;
    std::optional<ContributeMission> planned;
    try {
        planned = (co_await api->planMission(request)).mission;
    } catch (const std::exception &) {
        // A failed request is treated like an answer without a mission: the walker is told that
        // there is no other route.
        planned.reset();
    }
    if (alive.isCancelled() || !self)
        co_return;
    if (stillOurs()) {
        if (planned)
            applyReroute(*planned);
        else
            setMessage(QStringLiteral(
                "No other route from here. You can finish now — everything you walked still counts."));
    }
    setRerouting(false);
}

void ContributeController::applyReroute(const ContributeMission &mission)
{
    // The event must enter the buffer before closeSession() drains it, or it would land in the
    // next session. The old session must also close before setMission(), because its finish body
    // takes mission_id from m_mission. The recorder keeps running, unlike in finish().
    m_recorder->event(QStringLiteral("reroute"), mission.id);
    if (auto closed = closeSession(QStringLiteral("rerouted")))
        detach(uploadReroutedSession(std::move(*closed)), "upload a rerouted session");
    setMission(mission);
    beginSession(mission);
    setMessage(QStringLiteral("New route: %1 m. Continue from here.")
                   .arg(roundedWhole(mission.route.length()).value_or(0)));
}

void ContributeController::adoptMission(
    const ContributeMission &mission, bool reroute, const QString &askedAbout)
{
    // The answer counts only while the mission it was asked about is still the current one.
    if (!m_mission || m_mission->id != askedAbout)
        return;
    if (reroute) {
        if (m_phase == Phase::recording)
            applyReroute(mission);
        return;
    }
    if (m_mission->id != mission.id)
        return;
    setMission(mission);
    // A refreshed mission may have fewer stops: index 7 with 5 stops becomes 4, and with no stops
    // it becomes 0.
    setNextIndex(std::min(m_nextIndex, std::max<qint64>(0, qint64(mission.checkpoints.size()) - 1)));
}

// ---- flushing ----

void ContributeController::restartFlushLoop()
{
    // The running loop holds a copy of the old token and ends on this cancel. The new loop needs a
    // fresh token, or it would stop at once.
    m_flushToken.cancel();
    m_flushToken = CancelToken();
    detach(flushLoop(m_flushToken), "flush recorded chunks");
}

void ContributeController::stopFlushLoop()
{
    m_flushToken.cancel();
}

QCoro::Task<> ContributeController::flushLoop(CancelToken token)
{
    QPointer self(this);
    Clock &clock = *m_deps.clock;
    while (!token.isCancelled()) {
        co_await sleep(clock, kFlushInterval, token);
        // The token first: a destructor's cancel resumes this while the object still stands.
        if (token.isCancelled() || !self)
            co_return;
        // Without an open session the loop idles on and looks again after the next interval.
        if (!m_sessionId)
            continue;
        // The number advances only when a chunk was drained, so an empty interval leaves no gap in
        // the numbering.
        if (auto chunk = m_recorder->buffer().drainChunk(*m_sessionId, m_seq)) {
            m_deps.uploader->append(*m_sessionId, m_seq, *chunk);
            ++m_seq;
        }
    }
}

// ---- closing and finishing ----

std::optional<ContributeController::ClosedSession> ContributeController::closeSession(const QString &status)
{
    // A second call finds no session id and returns nothing, so a session is closed once.
    if (!m_sessionId)
        return std::nullopt;
    // The end event and the finish record go in before the drain, so that the last chunk carries
    // them.
    m_recorder->event(QStringLiteral("mission_end"), status);
    m_recorder->buffer().set(
        "finish", nlohmann::json { { "status", status.toStdString() }, { "taps", m_taps } });
    ClosedSession closed;
    closed.sessionId = *m_sessionId;
    closed.chunkNumber = m_seq;
    // With m_seq at 4 and data left, the last chunk is number 4 and the count 5; with nothing left
    // the count stays 4.
    closed.lastChunk = m_recorder->buffer().drainChunk(*m_sessionId, m_seq);
    if (closed.lastChunk)
        ++m_seq;
    closed.chunkCount = m_seq;
    const nlohmann::json body { { "status", status.toStdString() }, { "taps", m_taps },
        { "chunk_count", m_seq },
        { "mission_id",
            m_mission && !m_freeLevelId ? nlohmann::json(m_mission->id.toStdString())
                                        : nlohmann::json(nullptr) } };
    // The replace handler substitutes invalid UTF-8, on which dump() would otherwise throw.
    closed.finishBody
        = QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    m_sessionId.reset();
    return closed;
}

void ContributeController::finish(const QString &status)
{
    if (m_phase != Phase::recording)
        return;
    auto closed = closeSession(status);
    if (!closed)
        return;
    // The session is closed by now, so what the following calls stop or reset no longer affects
    // its last chunk.
    stopFlushLoop();
    m_ar->stop();
    setArViewOn(false);
    m_aligner.reset();
    m_pendingAnchor.reset();
    m_recorder->stop();
    m_deps.feedback->setIdleTimerDisabled(false);
    // Set before the upload starts: a QCoro task runs at once up to its first suspension, and its
    // own change to Phase::finished has to come later than this one.
    setPhase(Phase::finishing);
    detach(uploadFinishedSession(std::move(*closed), m_generation), "upload a finished walk");
}

QCoro::Task<> ContributeController::uploadFinishedSession(ClosedSession closed, quint64 generation)
{
    QPointer self(this);
    const CancelToken alive = m_alive;
    ChunkUploader &uploader = *m_deps.uploader;
    // The last chunk is queued before finish() is called with a count that includes it.
    if (closed.lastChunk)
        uploader.append(closed.sessionId, closed.chunkNumber, *closed.lastChunk);
    const UploadFinishResult result
        = co_await uploader.finish(closed.sessionId, closed.finishBody, closed.chunkCount, kFinishWait);
    // A newer walk owns the screen by now: this one's end changes nothing of it.
    if (alive.isCancelled() || !self || generation != m_generation)
        co_return;
    // The summary or note is in place before the phase changes, so whoever reacts to
    // Phase::finished can read it.
    if (result.summary)
        setSummary(ContributeSummary::fromJson(*result.summary));
    else
        setSummaryNote(summaryNoteFor(result));
    setPhase(Phase::finished);

    const std::shared_ptr<ContributeAPI> api = m_deps.api;
    try {
        std::vector<LeaderboardEntry> rows = co_await api->leaderboard();
        // The generation is not compared here, because the leaderboard does not belong to one
        // walk.
        if (alive.isCancelled() || !self)
            co_return;
        if (rows != m_leaderboard) {
            m_leaderboard = std::move(rows);
            emit leaderboardChanged();
        }
    } catch (const std::exception &) {
        // The board keeps its rows; it is only a bonus on the summary.
    }
}

QCoro::Task<> ContributeController::uploadReroutedSession(ClosedSession closed)
{
    // Works from its own ClosedSession and does not touch the controller after the co_await, so it
    // needs no check there; the result is not shown to the walker.
    ChunkUploader &uploader = *m_deps.uploader;
    if (closed.lastChunk)
        uploader.append(closed.sessionId, closed.chunkNumber, *closed.lastChunk);
    co_await uploader.finish(closed.sessionId, closed.finishBody, closed.chunkCount, kRerouteFinishWait);
}

} // namespace qvn
