// SPDX-License-Identifier: MIT
#include "contribute/upload/chunkuploader.h"

#include "contribute/api/contributeapierror.h"
#include "contribute/records/cjsonbox.h"
#include "core/qvnapierror.h"
#include "platform/clock/systemclock.h"

#include <QCoroFuture>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <algorithm>

namespace qvn {

namespace {

/// The stored bytes as a JSON object; anything else (none, not JSON, not an object) is {}.
QJsonObject objectOf(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    return document.isObject() ? document.object() : QJsonObject();
}

/// A refusal that the next pass would meet again: only this session's turn ends.
bool refusedForGood(const std::exception &error)
{
    if (const auto *api = dynamic_cast<const ContributeAPIError *>(&error))
        return api->isClientError();
    if (const auto *client = dynamic_cast<const QVNAPIError *>(&error))
        return client->kind() == QVNAPIError::Kind::badURL;
    return false;
}

} // namespace

ChunkUploader::ChunkUploader(Clock &clock, QString root, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_root(root.isEmpty() ? defaultRoot() : std::move(root))
{
    m_loadedPromise.start();
    m_loadedFuture = m_loadedPromise.future();
}

ChunkUploader::~ChunkUploader()
{
    // Coroutines still waiting (on the server, the disk or a finish round) see this and end
    // without touching the uploader.
    *m_alive = false;
    if (m_retryToken)
        m_clock.cancel(m_retryToken);
    m_cancel.cancel();
    // Calls made while the manifests were loading have returned to their callers: their
    // chunks and manifests still go to disk (the disk's destructor waits for the writes).
    if (m_loading) {
        m_listing.waitForFinished();
        applyLoaded(m_listing.result());
    }
    // Changes still waiting for a manifest write of their own go to disk as well.
    for (const auto &[id, session] : m_sessions) {
        if (session.manifestStale)
            (void)m_disk.write(manifestPath(id), session.manifest.encode());
    }
    if (!m_loaded)
        m_loadedPromise.finish();
}

ChunkUploader &ChunkUploader::shared()
{
    // Never destroyed: its disk thread would otherwise outlive the application object.
    static auto *clock = new SystemClock;
    static auto *uploader = new ChunkUploader(*clock);
    return *uploader;
}

QString ChunkUploader::defaultRoot()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/Quorvane/contribute");
}

QString ChunkUploader::folder(const QString &sessionId) const
{
    return m_root + u'/' + sessionId;
}

QString ChunkUploader::manifestPath(const QString &sessionId) const
{
    return folder(sessionId) + QStringLiteral("/manifest.json");
}

QString ChunkUploader::chunkPath(const QString &sessionId, qint64 seq) const
{
    return folder(sessionId) + QStringLiteral("/chunk-") + QString::number(seq) + QStringLiteral(".json.gz");
}

// ---- disk jobs ----

template <typename T> void ChunkUploader::track(QFuture<T> future, std::function<void(const T &)> done)
{
    ++m_diskJobs;
    future.then(this, [this, done = std::move(done)](const T &value) {
        done(value);
        diskJobDone();
    });
}

void ChunkUploader::track(QFuture<void> future)
{
    ++m_diskJobs;
    future.then(this, [this] { diskJobDone(); });
}

void ChunkUploader::diskJobDone()
{
    --m_diskJobs;
    if (!busy())
        emit settled();
}

void ChunkUploader::save(const QString &sessionId)
{
    const auto found = m_sessions.find(sessionId);
    if (found == m_sessions.end())
        return;
    // One manifest write per session at a time: changes made meanwhile go out together in the
    // next one, queued when it lands. Writing each change (every chunk sent) made every disk
    // read of a pass wait behind a synced manifest write. Whatever the next write counts was
    // queued on the serial disk before it, so chunk bytes still land first.
    if (found->second.manifestWriting) {
        found->second.manifestStale = true;
        return;
    }
    found->second.manifestWriting = true;
    // A failed save is left alone: memory keeps the state, the file its previous content.
    track<std::optional<QString>>(m_disk.write(manifestPath(sessionId), found->second.manifest.encode()),
        [this, sessionId](const std::optional<QString> &) {
            const auto session = m_sessions.find(sessionId);
            if (session == m_sessions.end())
                return;
            session->second.manifestWriting = false;
            if (std::exchange(session->second.manifestStale, false))
                save(sessionId);
        });
}

void ChunkUploader::writeChunk(const QString &sessionId, qint64 seq, const QByteArray &data)
{
    SessionState &session = m_sessions[sessionId];
    session.writing.insert(seq);
    track<std::optional<QString>>(m_disk.write(chunkPath(sessionId, seq), data),
        [this, sessionId, seq, data](const std::optional<QString> &error) {
            const auto found = m_sessions.find(sessionId);
            if (found == m_sessions.end())
                return;
            SessionState &state = found->second;
            state.writing.erase(seq);
            if (!error) {
                // Only these bytes are on disk: a newer copy handed over meanwhile stays.
                if (const auto kept = state.unwritten.find(seq);
                    kept != state.unwritten.end() && kept->second == data)
                    state.unwritten.erase(kept);
                return;
            }
            state.manifest.lastError = QStringLiteral("disk: ") + *error;
            save(sessionId);
        });
}

void ChunkUploader::deleteChunks(const QString &sessionId)
{
    const auto found = m_sessions.find(sessionId);
    if (found == m_sessions.end())
        return;
    QStringList files;
    const qint64 wanted = found->second.manifest.wantedChunks();
    for (qint64 n = 0; n < wanted; ++n)
        files.append(chunkPath(sessionId, n));
    found->second.unwritten.clear();
    track(m_disk.remove(files));
}

// ---- loading ----

void ChunkUploader::whenLoaded(std::function<void()> op)
{
    if (m_loaded) {
        op();
        return;
    }
    m_afterLoad.push_back(std::move(op));
    load();
}

void ChunkUploader::load()
{
    if (m_loaded || m_loading)
        return;
    m_loading = true;
    m_listing = m_disk.list(m_root);
    track<std::vector<UploadDisk::Entry>>(
        m_listing, [this](const std::vector<UploadDisk::Entry> &entries) { applyLoaded(entries); });
}

void ChunkUploader::applyLoaded(const std::vector<UploadDisk::Entry> &entries)
{
    if (m_loaded)
        return;
    const double now = m_clock.now();
    for (const UploadDisk::Entry &entry : entries) {
        auto manifest = entry.manifest ? UploadManifest::decode(*entry.manifest) : std::nullopt;
        if (!manifest)
            continue; // left on disk as it is
        // The walk controller that promised more chunks is gone: finish with what is on disk.
        manifest->expectedChunks.reset();
        if (manifest->finishedOnServer && now - manifest->createdAt > kKeepFinished) {
            track(m_disk.remove({}, folder(entry.name)));
            continue;
        }
        m_sessions[entry.name].manifest = std::move(*manifest);
    }
    m_loaded = true;
    m_loading = false;
    m_loadedPromise.finish();
    const auto queued = std::exchange(m_afterLoad, {});
    for (const auto &op : queued)
        op();
}

// ---- the calls ----

ChunkUploader::SessionState &ChunkUploader::sessionFor(const QString &sessionId)
{
    auto found = m_sessions.find(sessionId);
    if (found == m_sessions.end()) {
        found = m_sessions.emplace(sessionId, SessionState {}).first;
        found->second.manifest.id = sessionId;
        found->second.manifest.createdAt = m_clock.now();
    }
    return found->second;
}

void ChunkUploader::start(std::shared_ptr<ContributeAPI> api)
{
    m_api = std::move(api);
    whenLoaded([this] { startPass(); });
}

void ChunkUploader::begin(const QString &sessionId, const std::optional<QString> &missionId,
    const std::optional<QString> &levelId, const std::optional<QByteArray> &meta)
{
    whenLoaded([this, sessionId, missionId, levelId, meta] {
        UploadManifest &manifest = sessionFor(sessionId).manifest;
        manifest.missionId = missionId;
        manifest.levelId = levelId;
        manifest.meta = meta;
        save(sessionId);
        startPass();
    });
}

void ChunkUploader::append(const QString &sessionId, qint64 seq, const QByteArray &data)
{
    if (seq < 0 || seq >= UploadManifest::kMaxChunks)
        return;
    whenLoaded([this, sessionId, seq, data] {
        SessionState &session = sessionFor(sessionId);
        // Counted now and kept in memory until its write is known to have landed; the
        // manifest that counts it is queued after the chunk's own write.
        session.unwritten[seq] = data;
        session.manifest.chunkCount = std::max(session.manifest.chunkCount, seq + 1);
        writeChunk(sessionId, seq, data);
        save(sessionId);
        startPass();
    });
}

QCoro::Task<UploadFinishResult> ChunkUploader::finish(
    QString sessionId, QByteArray body, qint64 expectedChunks, double timeoutSeconds)
{
    const auto alive = m_alive;
    whenLoaded([this, sessionId, body, expectedChunks] {
        UploadManifest &manifest = sessionFor(sessionId).manifest;
        manifest.finished = true;
        manifest.finishBody = body;
        manifest.expectedChunks = expectedChunks;
        save(sessionId);
    });
    if (!m_loaded) {
        co_await QFuture<void>(m_loadedFuture);
        if (!*alive)
            co_return {};
    }
    const double deadline = m_clock.now() + timeoutSeconds;
    m_backoff = kFirstBackoff;
    // Passes start at most every kFinishRound. A pass already under way (started by the last
    // chunk) may finish the session itself: its end is watched, not only the round's, so the
    // summary comes as soon as the server has it. The deadline holds while a pass waits on
    // the server: the finish never waits on a pass past it.
    double nextPass = m_clock.now();
    for (;;) {
        if (const auto found = m_sessions.find(sessionId);
            found != m_sessions.end() && found->second.manifest.finishedOnServer) {
            const auto &summary = found->second.manifest.summary;
            co_return UploadFinishResult {
                (summary ? CJSON::parse(*summary) : std::nullopt).value_or(CJSON()), 0, std::nullopt
            };
        }
        const double now = m_clock.now();
        if (!(now < deadline))
            co_return pendingResult(sessionId);
        if (!m_passRunning && !(now < nextPass)) {
            nextPass = now + kFinishRound;
            startPass();
            continue; // a pass may have ended at once
        }
        const double until = m_passRunning ? deadline : std::min(nextPass, deadline);
        if (!co_await untilPassEndsOr(until - now) || !*alive)
            co_return {};
    }
}

QCoro::Task<bool> ChunkUploader::untilPassEndsOr(double seconds)
{
    const auto alive = m_alive;
    CancelToken wake;
    // Queued: the pass that ends has left runPass before the waiter looks at the sessions.
    const QMetaObject::Connection ended = connect(
        this, &ChunkUploader::passEnded, this, [wake]() mutable { wake.cancel(); }, Qt::QueuedConnection);
    const CancelToken::Callback gone = m_cancel.whenCancelled([wake]() mutable { wake.cancel(); });
    co_await sleep(m_clock, seconds, wake);
    if (!*alive)
        co_return false;
    disconnect(ended);
    m_cancel.forget(gone);
    co_return true;
}

UploadFinishResult ChunkUploader::pendingResult(const QString &sessionId) const
{
    const auto found = m_sessions.find(sessionId);
    if (found == m_sessions.end())
        return {};
    return { std::nullopt, found->second.manifest.pendingChunks(), found->second.manifest.lastError };
}

QCoro::Task<qint64> ChunkUploader::status()
{
    const auto alive = m_alive;
    load();
    if (!m_loaded) {
        co_await QFuture<void>(m_loadedFuture);
        if (!*alive)
            co_return 0;
    }
    qint64 pending = 0;
    for (const auto &[id, session] : m_sessions) {
        if (!session.manifest.finishedOnServer)
            pending += session.manifest.pendingChunks();
    }
    co_return pending;
}

std::optional<UploadManifest> ChunkUploader::manifest(const QString &sessionId) const
{
    const auto found = m_sessions.find(sessionId);
    return found == m_sessions.end() ? std::nullopt : std::optional(found->second.manifest);
}

// ---- passes ----

void ChunkUploader::startPass()
{
    if (!*m_alive)
        return;
    if (m_passRunning) {
        m_passAgain = true;
        return;
    }
    detach(runPass(), "chunk upload pass");
}

void ChunkUploader::scheduleRetry()
{
    if (m_retryToken)
        m_clock.cancel(m_retryToken);
    const double delay = m_backoff;
    m_backoff = std::min(2 * m_backoff, kMaxBackoff);
    const auto alive = m_alive;
    m_retryToken = m_clock.callAfter(delay, [this, alive] {
        if (!*alive)
            return;
        m_retryToken = 0;
        startPass();
    });
}

QCoro::Task<> ChunkUploader::runPass()
{
    if (m_passRunning || !m_api || !m_loaded)
        co_return;
    const auto alive = m_alive;
    const std::shared_ptr<ContributeAPI> api = m_api;
    m_passRunning = true;
    m_passAgain = false;

    // Chunks whose write failed are written again first; the pass sends them from memory.
    for (auto &[id, session] : m_sessions) {
        for (const auto &[seq, bytes] : session.unwritten) {
            if (!session.writing.contains(seq))
                writeChunk(id, seq, bytes);
        }
    }

    std::vector<std::pair<double, QString>> order;
    for (const auto &[id, session] : m_sessions) {
        if (!session.manifest.finishedOnServer)
            order.emplace_back(session.manifest.createdAt, id);
    }
    std::stable_sort(
        order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    for (const auto &[createdAt, id] : order) {
        const Turn turn = co_await uploadSession(id, api);
        if (!*alive)
            co_return;
        if (turn == Turn::stop) {
            scheduleRetry();
            m_passRunning = false;
            emit passEnded();
            if (!busy())
                emit settled();
            co_return;
        }
    }
    m_backoff = kFirstBackoff;
    m_passRunning = false;
    emit passEnded();
    if (m_passAgain)
        startPass();
    else if (!busy())
        emit settled();
}

QCoro::Task<ChunkUploader::Turn> ChunkUploader::uploadSession(QString id, std::shared_ptr<ContributeAPI> api)
{
    const auto alive = m_alive;
    // The manifest is looked up again after every wait: other calls change it meanwhile.
    const auto current = [this, &id]() -> SessionState * {
        const auto found = m_sessions.find(id);
        return found == m_sessions.end() ? nullptr : &found->second;
    };
    std::optional<QString> failure;
    bool forGood = false;
    try {
        if (SessionState *session = current(); session && !session->manifest.createdOnServer) {
            const UploadManifest &m = session->manifest;
            const std::set<qint64> held
                = co_await api->putSession(id, m.missionId, m.levelId, objectOf(m.meta));
            if (!*alive)
                co_return Turn::stop;
            if (SessionState *now = current()) {
                now->manifest.uploaded.insert(held.begin(), held.end());
                now->manifest.createdOnServer = true;
                save(id);
            }
        }
        const SessionState *before = current();
        const qint64 count = before ? before->manifest.chunkCount : 0;
        int unsaved = 0; // chunks sent since the manifest was last saved
        for (qint64 n = 0; n < count; ++n) {
            SessionState *session = current();
            if (!session)
                co_return Turn::next;
            if (session->manifest.uploaded.contains(n) || session->manifest.lostChunks.contains(n))
                continue;
            QByteArray bytes;
            if (const auto kept = session->unwritten.find(n); kept != session->unwritten.end()) {
                bytes = kept->second;
            } else {
                ++m_diskJobs;
                const UploadDisk::Read read
                    = co_await QFuture<UploadDisk::Read>(m_disk.read(chunkPath(id, n)));
                if (!*alive)
                    co_return Turn::stop;
                --m_diskJobs;
                session = current();
                if (!session)
                    co_return Turn::next;
                if (read.outcome == UploadDisk::Read::Outcome::failed) {
                    // Perhaps a passing fault: tried again next pass, never counted as sent.
                    session->manifest.lastError = QStringLiteral("disk: ") + read.error;
                    save(id);
                    co_return Turn::stop;
                }
                if (read.outcome == UploadDisk::Read::Outcome::missing) {
                    if (const auto kept = session->unwritten.find(n); kept != session->unwritten.end()) {
                        bytes = kept->second;
                    } else {
                        // Counted, but its bytes never reached the disk before the app ended.
                        session->manifest.lostChunks.insert(n);
                        save(id);
                        continue;
                    }
                } else {
                    bytes = read.bytes;
                }
            }
            co_await api->putChunk(id, n, bytes);
            if (!*alive)
                co_return Turn::stop;
            if (SessionState *now = current()) {
                now->manifest.uploaded.insert(n);
                now->manifest.lastError.reset();
                if (++unsaved == kSentPerSave) {
                    save(id);
                    unsaved = 0;
                }
            }
        }
        if (unsaved > 0)
            save(id);
        SessionState *session = current();
        if (!session)
            co_return Turn::next;
        const UploadManifest &m = session->manifest;
        if (m.finished && m.finishBody && m.doneChunks() >= m.wantedChunks()) {
            QJsonObject body = objectOf(m.finishBody);
            if (!m.lostChunks.empty()) {
                QJsonArray lost;
                for (const qint64 n : m.lostChunks)
                    lost.append(n);
                body.insert(QStringLiteral("lost_chunks"), lost);
            }
            const CJSON answer = co_await api->finishSession(id, body);
            if (!*alive)
                co_return Turn::stop;
            if (SessionState *now = current()) {
                now->manifest.finishedOnServer = true;
                now->manifest.summary = CJSONBox { answer }.encode();
                now->manifest.lastError.reset();
                save(id);
                deleteChunks(id);
            }
        }
        co_return Turn::next;
    } catch (const std::exception &error) {
        failure = userText(error);
        forGood = refusedForGood(error);
    }
    if (!*alive)
        co_return Turn::stop;
    if (SessionState *session = current()) {
        session->manifest.lastError = failure;
        save(id);
    }
    co_return forGood ? Turn::next : Turn::stop;
}

} // namespace qvn

#include "moc_chunkuploader.cpp"
