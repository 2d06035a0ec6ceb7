// SPDX-License-Identifier: MIT
#include "motion/motionuploader.h"

#include "core/apiclient.h"
#include "core/appsettings.h"
#include "motion/motioncaptures.h"
#include "positioning/gzip.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <sys/file.h>

namespace qvn {

namespace {

/// A recording read for sending, or why it is left alone this pass.
struct PreparedFile
{
    // Stays false in a default-constructed result, so each early `return {}` in prepare() means
    // "skip this file".
    bool send = false;
    QByteArray body; ///< gzip member of the whole file
};

/// Thread pool: reads and compresses one file, unless it is empty, unreadable or still being
/// recorded (its writer holds an exclusive lock on it).
PreparedFile prepare(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The non-blocking request fails at once while a writer holds its exclusive lock, instead of
    // tying up a pool thread. When granted, the shared lock lasts until `file` is closed on
    // return, so it covers the whole read.
    if (::flock(file.handle(), LOCK_SH | LOCK_NB) != 0)
        return {};
    const QByteArray bytes = file.readAll();
    // readAll() can return the part read before an error, so the error check keeps a cut-off
    // recording from being sent as a whole one.
    if (bytes.isEmpty() || file.error() != QFileDevice::NoError)
        return {};
    return { true, Gzip::compress(bytes) };
}

} // namespace

MotionUploader::MotionUploader(
    APIClient &api, AppSettings &settings, Clock &clock, QString folder, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_settings(settings)
    , m_clock(clock)
    , m_folder(std::move(folder))
{
    const QStringList uploaded = m_settings.value(QString::fromLatin1(kUploadedKey)).toStringList();
    m_uploaded = QSet<QString>(uploaded.begin(), uploaded.end());
}

MotionUploader::~MotionUploader()
{
    m_retry.cancel();
}

void MotionUploader::uploadPending()
{
    // A call during a pass is dropped, not queued: a recording finished after the pass listed the
    // folder waits for a later pass.
    if (m_running)
        return;
    m_running = true;
    detach(runPass(), "motion upload pass");
}

// The uploader may be destroyed while the pass is suspended, so `self` is checked before a member
// is touched. The retry is scheduled before `passFinished`, so a listener already sees
// `retryPending()`; `m_running` is cleared first too, so it may start a new pass directly.
QCoro::Task<> MotionUploader::runPass()
{
    QPointer<MotionUploader> self(this);
    const bool failed = co_await uploadPass();
    if (!self)
        co_return;
    if (failed)
        scheduleRetry();
    m_running = false;
    emit passFinished();
}

QCoro::Task<bool> MotionUploader::uploadPass()
{
    QPointer<MotionUploader> self(this);
    bool failed = false;
    const QStringList files = MotionCaptures::listRecordings(m_folder);
    for (const QString &path : files) {
        const QString name = QFileInfo(path).fileName();
        if (m_uploaded.contains(name))
            continue;
        // Only the path goes to the pool thread; `prepare` is a free function and touches no
        // member of the uploader.
        const PreparedFile prepared = co_await QtConcurrent::run(prepare, path);
        if (!self)
            co_return false;
        // The accepted set is checked again because it can change while the file is being
        // compressed.
        if (!prepared.send || m_uploaded.contains(name))
            continue;
        setStatus(name, Status::Uploading);
        const QString id = MotionCaptures::recordingId(m_settings, name);
        QMap<QByteArray, QByteArray> headers;
        headers.insert(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-ndjson"));
        headers.insert(QByteArrayLiteral("Content-Encoding"), QByteArrayLiteral("gzip"));
        headers.insert(QByteArrayLiteral("X-Recording-Id"), id.toUtf8());
        int status = 0;
        try {
            const APIClient::Response answer
                = co_await m_api.rawRequest("POST", QString::fromLatin1(kPath), prepared.body, headers);
            status = answer.status;
        } catch (const std::exception &) {
            status = 0; // a transport failure: like an answer that says nothing
        }
        if (!self)
            co_return false;
        // The name joins the accepted set before the status signal goes out, so a slot calling
        // status() gets the final answer.
        if (status == 200 || status == 201) {
            m_uploaded.insert(name);
            setStatus(name, Status::Uploaded);
            saveUploaded();
        } else {
            // A 404 gives `Unavailable`, while a 500 or a transport failure (0) gives `Waiting`.
            // Neither ends the loop: the remaining files still get their attempt in this pass.
            setStatus(name, (status == 404 || status == 501) ? Status::Unavailable : Status::Waiting);
            failed = true;
        }
    }
    co_return failed;
}

void MotionUploader::scheduleRetry()
{
    // Cancelling ends the wait of an earlier retry; the new token keeps that cancellation from
    // reaching the retry started below.
    m_retry.cancel();
    m_retry = CancelToken();
    m_retryPending = true;
    detach(retryLater(m_retry), "motion upload retry");
}

QCoro::Task<> MotionUploader::retryLater(CancelToken token)
{
    QPointer<MotionUploader> self(this);
    // A cancelled sleep returns here without clearing `m_retryPending`, which by then may belong
    // to the retry that replaced this one.
    if (!co_await sleep(m_clock, kRetryDelayS, token) || !self)
        co_return;
    m_retryPending = false;
    uploadPending();
}

MotionUploader::Status MotionUploader::status(const QString &fileName) const
{
    // The accepted set comes first because files accepted in an earlier process have no entry in
    // `m_statuses`.
    if (m_uploaded.contains(fileName))
        return Status::Uploaded;
    return m_statuses.value(fileName, Status::Waiting);
}

QString MotionUploader::statusText(const QString &fileName) const
{
    return statusName(status(fileName));
}

void MotionUploader::forget(const QString &fileName)
{
    m_uploaded.remove(fileName);
    if (m_statuses.remove(fileName))
        emit statusesChanged();
    saveUploaded();
}

QString MotionUploader::statusName(Status status)
{
    switch (status) {
    case Status::Uploaded:
        return QStringLiteral("uploaded");
    case Status::Waiting:
        return QStringLiteral("waiting");
    case Status::Uploading:
        return QStringLiteral("uploading");
    case Status::Unavailable:
        return QStringLiteral("unavailable");
    }
    return QStringLiteral("waiting");
}

void MotionUploader::setStatus(const QString &fileName, Status status)
{
    const auto it = m_statuses.constFind(fileName);
    // An unchanged state emits nothing, which spares listeners a needless refresh.
    if (it != m_statuses.constEnd() && *it == status)
        return;
    m_statuses.insert(fileName, status);
    emit statusesChanged();
}

void MotionUploader::saveUploaded()
{
    QStringList names(m_uploaded.begin(), m_uploaded.end());
    // QSet has no fixed iteration order; sorting makes equal sets produce the same stored list.
    names.sort();
    m_settings.setValue(QString::fromLatin1(kUploadedKey), names);
    // A crash right after an accepted upload must not send the file again.
    m_settings.sync();
}

QVariantMap MotionUploader::statusTexts() const
{
    QVariantMap texts;
    for (auto it = m_statuses.cbegin(); it != m_statuses.cend(); ++it)
        texts.insert(it.key(), statusName(it.value()));
    return texts;
}

} // namespace qvn

#include "moc_motionuploader.cpp"
