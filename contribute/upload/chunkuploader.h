// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/api/contributeapi.h"
#include "contribute/records/cjson.h"
#include "contribute/records/uploadmanifest.h"
#include "contribute/upload/uploaddisk.h"
#include "core/async.h"
#include "platform/clock/clock.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPromise>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace qvn {

/// What `ChunkUploader::finish` found: the server's summary once the session is finished
/// there, else the chunks still pending and the last failure.
struct UploadFinishResult
{
    std::optional<CJSON> summary; ///< null when the server's answer was not kept
    qint64 pendingChunks = 0;
    std::optional<QString> lastError;
};

/// Gets recorded walks to the contribution server whatever the network does. Every chunk is
/// written to disk (root/<session>/chunk-<n>.json.gz) before any attempt to send it, and one
/// manifest per session (root/<session>/manifest.json, see UploadManifest) records what the
/// server holds. One upload pass at a time walks the unfinished sessions, oldest first:
/// session request, missing chunks, finish. A transport failure or a server error ends the
/// pass and retries after 2, 4, 8, 16, 32, 60, 60, … seconds of the injected clock; a pass that
/// reaches its end brings the delay back to 2 s. A session the server refuses for good (a 4xx
/// other than 408, 409, 429) ends only its own turn, so later walks still upload. State
/// survives restarts: the manifests are reloaded, finished sessions removed 7 days after
/// their creation.
///
/// No chunk is lost or claimed: a chunk whose write failed stays in memory, is written again
/// before the next pass and is sent from memory meanwhile; an unreadable file is retried next
/// pass; only a number below the chunk count that has no file at all (never written before the
/// app ended) is given up, kept in the manifest as lost and reported with the finish as
/// "lost_chunks".
///
/// Threads: a main-thread object. Calls take effect in the order made (a session's `begin`
/// before its first `append`, its last `append` before `finish`); none waits on the disk:
/// writes, reads and listings run on one serial worker thread (UploadDisk), and a chunk's
/// bytes land before the manifest that counts them. `clock` must outlive the uploader.
class ChunkUploader : public QObject
{
    Q_OBJECT
public:
    static constexpr double kFirstBackoff = 2; ///< seconds
    static constexpr double kMaxBackoff = 60; ///< seconds
    static constexpr double kFinishRound = 1.5; ///< seconds between a finish's passes
    static constexpr double kKeepFinished = 604800; ///< seconds a finished session stays on disk
    /// Chunks sent between two manifest saves within a pass (the turn's end saves as well). A
    /// write per chunk would make each chunk's disk read wait behind it; after a crash at most
    /// this many chunks go out again, which the server takes as held already.
    static constexpr int kSentPerSave = 50;

    /// `root` empty: defaultRoot(). Creates no folder.
    explicit ChunkUploader(Clock &clock, QString root = {}, QObject *parent = nullptr);
    ~ChunkUploader() override;

    /// The process's uploader on the system clock and the default root, made on first use.
    [[nodiscard]] static ChunkUploader &shared();
    /// The application-data folder + "Quorvane/contribute" (the temporary folder when the
    /// platform names none).
    [[nodiscard]] static QString defaultRoot();

    [[nodiscard]] const QString &root() const { return m_root; }
    /// Test hook: disk failures to simulate (see UploadDisk::Faults).
    void setDiskFaults(UploadDisk::Faults faults) { m_disk.setFaults(std::move(faults)); }

    /// Uses `api` from now on (replacing an earlier one), loads the manifests once and starts
    /// a pass unless one runs.
    void start(std::shared_ptr<ContributeAPI> api);
    /// Registers a session (or updates its walk, level and meta object bytes) and saves it.
    void begin(const QString &sessionId, const std::optional<QString> &missionId,
        const std::optional<QString> &levelId, const std::optional<QByteArray> &meta);
    /// Hands over chunk `seq` (counted from 0) of a session: written to disk, then sent by a
    /// pass. A write that fails is kept in memory and noted as "disk: …" in `lastError`.
    void append(const QString &sessionId, qint64 seq, const QByteArray &data);
    /// Marks the session finished with its finish body (JSON object bytes) and the number of
    /// chunks it produced, then runs passes (at most one every 1.5 s) until the server has
    /// finished it or `timeoutSeconds` have passed, whichever comes first: it answers as soon
    /// as any pass (also one already under way) has finished the session, and at the deadline
    /// even while a pass still waits on the server. Uploading goes on in the background either
    /// way.
    QCoro::Task<UploadFinishResult> finish(
        QString sessionId, QByteArray body, qint64 expectedChunks, double timeoutSeconds);
    /// Chunks still to upload over every session the server has not finished.
    QCoro::Task<qint64> status();

    /// A copy of a session's manifest as held in memory; none when unknown (or not loaded).
    [[nodiscard]] std::optional<UploadManifest> manifest(const QString &sessionId) const;
    /// The delay before the next scheduled retry.
    [[nodiscard]] double backoff() const { return m_backoff; }
    /// Whether a retry is scheduled.
    [[nodiscard]] bool retryScheduled() const { return m_retryToken != 0; }
    /// Whether a pass runs, the manifests are loading or a disk job of this uploader is in
    /// flight.
    [[nodiscard]] bool busy() const { return m_passRunning || m_loading || m_diskJobs > 0; }

    /// Runs one pass and waits for it (returns at once while another runs).
    QCoro::Task<> runPass();

signals:
    /// A pass ended (at its end or at a failure).
    void passEnded();
    /// `busy()` became false.
    void settled();

private:
    struct SessionState
    {
        UploadManifest manifest;
        /// Chunks whose bytes are not (yet) known to be on disk: written again before each
        /// pass and sent from here meanwhile.
        std::map<qint64, QByteArray> unwritten;
        std::set<qint64> writing; ///< chunk writes asked for and not yet answered
        bool manifestWriting = false; ///< a manifest write is queued and not yet answered
        bool manifestStale = false; ///< changed since that write was queued
    };

    void whenLoaded(std::function<void()> op);
    void load();
    void applyLoaded(const std::vector<UploadDisk::Entry> &entries);
    SessionState &sessionFor(const QString &sessionId);
    void save(const QString &sessionId);
    void writeChunk(const QString &sessionId, qint64 seq, const QByteArray &data);
    void startPass();
    void scheduleRetry();
    void deleteChunks(const QString &sessionId);
    void diskJobDone();
    [[nodiscard]] QString folder(const QString &sessionId) const;
    [[nodiscard]] QString chunkPath(const QString &sessionId, qint64 seq) const;
    [[nodiscard]] QString manifestPath(const QString &sessionId) const;
    [[nodiscard]] UploadFinishResult pendingResult(const QString &sessionId) const;

    /// Waits until a pass ends or `seconds` of the clock have passed; false once the uploader
    /// is being destroyed (nothing of it may be touched then).
    QCoro::Task<bool> untilPassEndsOr(double seconds);

    enum class Turn { next, stop };
    QCoro::Task<Turn> uploadSession(QString sessionId, std::shared_ptr<ContributeAPI> api);
    template <typename T> void track(QFuture<T> future, std::function<void(const T &)> done);
    void track(QFuture<void> future);

    Clock &m_clock;
    const QString m_root;
    UploadDisk m_disk;
    std::shared_ptr<ContributeAPI> m_api;
    std::map<QString, SessionState> m_sessions;
    bool m_loaded = false;
    QPromise<void> m_loadedPromise; ///< finished once the manifests are loaded
    QFuture<void> m_loadedFuture;
    bool m_loading = false;
    std::vector<std::function<void()>> m_afterLoad;
    QFuture<std::vector<UploadDisk::Entry>> m_listing;
    bool m_passRunning = false;
    bool m_passAgain = false; ///< work arrived during a pass: run another after it
    Clock::Token m_retryToken = 0;
    double m_backoff = kFirstBackoff;
    int m_diskJobs = 0;
    CancelToken m_cancel;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qvn
