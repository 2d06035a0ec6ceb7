// SPDX-License-Identifier: MIT
#pragma once

#include "core/appservices.h"
#include "core/async.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariantMap>

namespace qvn {

class APIClient;
class AppSettings;
class Clock;

/// Sends every finished recording of the captures folder to the server once, gzip-compressed
/// (POST "/api/contribute/motion" with "X-Recording-Id"), and keeps a state per file name for
/// the measuring screen.
///
/// Passes: `uploadPending()` starts one unless one runs. A pass walks the recordings newest
/// first, one request at a time; a file is read and compressed on the thread pool. It skips
/// files already accepted, empty or unreadable files, and a file a recording still has open
/// (the writer's lock), none of which needs a retry. 200 and 201 accept a file for good
/// ("qvn.motion.uploaded", written and synced at once); 404 and 501 make it `Unavailable`,
/// anything else `Waiting`; either failure schedules one new pass 60 s later on the clock,
/// replacing an earlier one. The server keeps a recording once per identifier, so a file sent
/// again after a lost answer is not stored twice.
///
/// Threads: main thread. The API client, settings and clock must outlive the uploader.
class MotionUploader : public QObject, public MotionUploadControl
{
    Q_OBJECT
    /// File name → "uploaded", "waiting", "uploading" or "unavailable", for files touched by a
    /// pass in this process.
    Q_PROPERTY(QVariantMap statuses READ statusTexts NOTIFY statusesChanged)

public:
    enum class Status { Uploaded, Waiting, Uploading, Unavailable };
    Q_ENUM(Status)

    static constexpr const char *kUploadedKey = "qvn.motion.uploaded";
    static constexpr const char *kPath = "/api/contribute/motion";
    static constexpr double kRetryDelayS = 60.0;

    MotionUploader(
        APIClient &api, AppSettings &settings, Clock &clock, QString folder, QObject *parent = nullptr);
    ~MotionUploader() override;

    /// Starts a pass unless one runs.
    void uploadPending();
    /// The start-up pass (the app model calls it once per process).
    void resumePendingUploads() override { uploadPending(); }

    /// `Uploaded` for an accepted file, else this process's state, else `Waiting`.
    [[nodiscard]] Status status(const QString &fileName) const;
    [[nodiscard]] Q_INVOKABLE QString statusText(const QString &fileName) const;
    [[nodiscard]] QHash<QString, Status> statuses() const { return m_statuses; }
    /// Forgets `fileName` entirely (before the user deletes it): a later file of that name is new.
    Q_INVOKABLE void forget(const QString &fileName);

    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] bool retryPending() const { return m_retryPending; }

    [[nodiscard]] static QString statusName(Status status);

signals:
    void statusesChanged();
    /// A pass ended (tests and the command-line tool wait for it).
    void passFinished();

private:
    QCoro::Task<> runPass();
    /// One pass; true when something failed and a retry is due.
    QCoro::Task<bool> uploadPass();
    QCoro::Task<> retryLater(CancelToken token);
    void scheduleRetry();
    void setStatus(const QString &fileName, Status status);
    void saveUploaded();
    [[nodiscard]] QVariantMap statusTexts() const;

    APIClient &m_api;
    AppSettings &m_settings;
    Clock &m_clock;
    QString m_folder;
    QHash<QString, Status> m_statuses;
    QSet<QString> m_uploaded;
    bool m_running = false;
    bool m_retryPending = false;
    CancelToken m_retry;
};

} // namespace qvn
