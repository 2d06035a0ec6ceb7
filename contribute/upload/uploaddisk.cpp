// SPDX-License-Identifier: MIT
#include "contribute/upload/uploaddisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>

namespace qvn {

namespace {

// Jobs ask this one question before they touch a path, and carry on as usual when no hook is set.
// Each public method packs its arguments and a copy of the hook into a job, run() queues it on the
// single worker, and the future completes when the job has ended. The worker therefore shares no
// members with the caller, and the pool's one thread gives the order that callers can build on.
std::optional<QString> fault(const UploadDisk::Faults &faults, UploadDisk::Op op, const QString &path)
{
    return faults ? faults(op, path) : std::nullopt;
}

} // namespace

UploadDisk::UploadDisk()
{
    // One thread, kept alive while idle: jobs run one at a time in the order asked.
    m_pool.setMaxThreadCount(1);
    // A negative timeout means that the idle thread does not expire.
    m_pool.setExpiryTimeout(-1);
}

UploadDisk::~UploadDisk()
{
    // Queued jobs still run here, so a write asked for just before destruction reaches the disk;
    // the destroying thread blocks meanwhile.
    m_pool.waitForDone();
}

void UploadDisk::setFaults(Faults faults)
{
    // Jobs copy the hook when they are asked for, so a change here affects later calls only and
    // needs no lock.
    m_faults = std::move(faults);
}

template <typename T, typename Job> QFuture<T> UploadDisk::run(Job job)
{
    // A QPromise can only be moved; sharing it keeps the lambda copyable and lets the promise
    // outlive this call.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    m_pool.start([promise, job = std::move(job)]() mutable {
        if constexpr (std::is_void_v<T>) {
            job();
        } else {
            promise->addResult(job());
        }
        promise->finish();
    });
    return future;
}

QFuture<std::optional<QString>> UploadDisk::write(const QString &path, const QByteArray &bytes)
{
    return run<std::optional<QString>>([path, bytes, faults = m_faults]() -> std::optional<QString> {
        if (auto error = fault(faults, Op::write, path))
            return error;
        const QFileInfo info(path);
        if (!QDir().mkpath(info.absolutePath()))
            return QStringLiteral("cannot create the folder ") + info.absolutePath();
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return file.errorString();
        // A short write counts as a failure. Without a commit QSaveFile drops its temporary file,
        // so the old file stays as it was.
        if (file.write(bytes) != bytes.size() || !file.commit())
            return file.errorString();
        return std::nullopt;
    });
}

QFuture<UploadDisk::Read> UploadDisk::read(const QString &path)
{
    return run<Read>([path, faults = m_faults] {
        Read result;
        if (auto error = fault(faults, Op::read, path)) {
            result.outcome = Read::Outcome::failed;
            result.error = *error;
            return result;
        }
        QFile file(path);
        // Returns the default outcome, `missing`, so that a file that is not there is told apart
        // from one that cannot be opened.
        if (!file.exists())
            return result;
        if (!file.open(QIODevice::ReadOnly)) {
            result.outcome = Read::Outcome::failed;
            result.error = file.errorString();
            return result;
        }
        result.bytes = file.readAll();
        // readAll() has no error result of its own, so the file's error state is checked. The
        // bytes may be partial then; look at the outcome first.
        if (file.error() != QFileDevice::NoError) {
            result.outcome = Read::Outcome::failed;
            result.error = file.errorString();
            return result;
        }
        result.outcome = Read::Outcome::ok;
        return result;
    });
}

QFuture<std::vector<UploadDisk::Entry>> UploadDisk::list(const QString &root)
{
    return run<std::vector<Entry>>([root, faults = m_faults] {
        std::vector<Entry> entries;
        if (fault(faults, Op::list, root))
            return entries;
        const QDir dir(root);
        for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            QFile file(dir.filePath(name) + QStringLiteral("/manifest.json"));
            Entry entry { name, std::nullopt };
            // A folder without a readable manifest is still listed, with none, so the caller
            // learns that it exists.
            if (file.open(QIODevice::ReadOnly))
                entry.manifest = file.readAll();
            entries.push_back(std::move(entry));
        }
        return entries;
    });
}

QFuture<void> UploadDisk::remove(const QStringList &files, const QString &folder)
{
    return run<void>([files, folder, faults = m_faults] {
        for (const QString &path : files) {
            if (!fault(faults, Op::remove, path))
                QFile::remove(path);
        }
        // The empty check matters: QDir takes an empty path as the current directory, which
        // removeRecursively() would then delete.
        if (!folder.isEmpty() && !fault(faults, Op::remove, folder))
            QDir(folder).removeRecursively();
    });
}

} // namespace qvn
