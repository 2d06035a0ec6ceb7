// SPDX-License-Identifier: MIT
#pragma once

#include "platform/systemsearch/systemsearchindex.h"

#include <QMutex>

namespace qvn {

/// An index in memory for tests: counts the calls, can be made unavailable or failing, and
/// calls the completions at once on the calling thread.
class MemorySystemSearchIndex final : public SystemSearchIndex
{
public:
    bool isIndexingAvailable() const override;
    void deleteDomain(const QString &domain, Completion done) override;
    void indexItems(const QList<SystemSearchItem> &items, Completion done) override;
    QList<SystemSearchItem> items() const override;

    void setAvailable(bool available);
    /// The next `indexItems` calls fail with this text (nothing: they succeed).
    void setIndexError(const std::optional<QString> &error);
    [[nodiscard]] int indexCalls() const;
    [[nodiscard]] int deleteCalls() const;

private:
    mutable QMutex m_mutex;
    QList<SystemSearchItem> m_items;
    bool m_available = true;
    std::optional<QString> m_indexError;
    int m_indexCalls = 0;
    int m_deleteCalls = 0;
};

} // namespace qvn
