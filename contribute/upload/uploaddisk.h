// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <optional>
#include <vector>

namespace qvn {

/// The chunk uploader's disk: every write, read, listing and removal runs on one worker
/// thread, one job at a time in the order asked, so the caller's thread never waits on the
/// disk and a file written before another lands before it. Results come back as futures.
/// Destroying the disk waits for the jobs already asked for.
class UploadDisk
{
public:
    enum class Op { write, read, list, remove };
    /// Test hook, called on the worker thread before each job on `path`: an error text makes
    /// the job fail with it as the system would.
    using Faults = std::function<std::optional<QString>(Op op, const QString &path)>;

    struct Read
    {
        enum class Outcome { ok, missing, failed };
        Outcome outcome = Outcome::missing;
        QByteArray bytes;
        QString error;
    };

    /// One entry of the root: its name and its "manifest.json" (none when it cannot be read).
    struct Entry
    {
        QString name;
        std::optional<QByteArray> manifest;
    };

    UploadDisk();
    ~UploadDisk();
    UploadDisk(const UploadDisk &) = delete;
    UploadDisk &operator=(const UploadDisk &) = delete;

    void setFaults(Faults faults);

    /// Creates the file's folder with its parents and replaces the file atomically
    /// (QSaveFile). The error text, or none on success.
    QFuture<std::optional<QString>> write(const QString &path, const QByteArray &bytes);
    /// The whole file; `missing` when there is no such file.
    QFuture<Read> read(const QString &path);
    /// The folders of `root` with their manifests; empty when `root` cannot be listed.
    QFuture<std::vector<Entry>> list(const QString &root);
    /// Removes files (missing ones are fine) and, when `folder` is given, that folder with
    /// everything in it. Errors are ignored.
    QFuture<void> remove(const QStringList &files, const QString &folder = {});

private:
    template <typename T, typename Job> QFuture<T> run(Job job);

    QThreadPool m_pool;
    Faults m_faults;
};

} // namespace qvn
