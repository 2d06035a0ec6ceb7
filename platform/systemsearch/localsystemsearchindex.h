// SPDX-License-Identifier: MIT
#pragma once

#include "platform/systemsearch/systemsearchindex.h"

#include <QMutex>

namespace qvn {

/// The system search index on Linux desktops: a JSON file the app keeps in its data folder
/// (no desktop search service is assumed). Every change rewrites the file atomically, so a
/// crash leaves the previous or the new contents, never a mix. A file that does not read as
/// the expected JSON counts as empty.
///
/// Threads: any; calls are serialised by a mutex and complete before they return.
class LocalSystemSearchIndex final : public SystemSearchIndex
{
public:
    /// The index in `filePath`; the folder is created on the first write.
    explicit LocalSystemSearchIndex(QString filePath);
    /// "<data folder>/systemsearch.json".
    [[nodiscard]] static QString defaultFilePath();

    bool isIndexingAvailable() const override { return true; }
    void deleteDomain(const QString &domain, Completion done) override;
    void indexItems(const QList<SystemSearchItem> &items, Completion done) override;
    QList<SystemSearchItem> items() const override;

private:
    [[nodiscard]] QList<SystemSearchItem> readLocked() const;
    [[nodiscard]] std::optional<QString> writeLocked(const QList<SystemSearchItem> &items) const;

    QString m_filePath;
    mutable QMutex m_mutex;
};

} // namespace qvn
