// SPDX-License-Identifier: MIT
#include "platform/systemsearch/memorysystemsearchindex.h"

namespace qvn {

// Holds the entries in a list and guards it, the call counters and the scripted state with one
// mutex, which every method takes. The two changing calls count themselves, edit the list under
// the lock and run the completion after releasing it, so a completion may call back into the
// index. Unavailability is only reported: indexItems and deleteDomain work the same when it is
// set.
bool MemorySystemSearchIndex::isIndexingAvailable() const
{
    QMutexLocker lock(&m_mutex);
    return m_available;
}

void MemorySystemSearchIndex::deleteDomain(const QString &domain, Completion done)
{
    {
        QMutexLocker lock(&m_mutex);
        ++m_deleteCalls;
        m_items.removeIf([&domain](const SystemSearchItem &item) { return item.domainIdentifier == domain; });
    }
    if (done)
        done(std::nullopt);
}

void MemorySystemSearchIndex::indexItems(const QList<SystemSearchItem> &items, Completion done)
{
    std::optional<QString> error;
    {
        QMutexLocker lock(&m_mutex);
        ++m_indexCalls;
        error = m_indexError;
        // A scripted error leaves the list untouched, though the call is already counted, and it
        // stays set until setIndexError clears it.
        if (!error) {
            for (const SystemSearchItem &item : items) {
                // Removing inside the loop lets the last of several incoming items with one
                // identifier win.
                m_items.removeIf([&item](const SystemSearchItem &old) {
                    return old.uniqueIdentifier == item.uniqueIdentifier;
                });
                m_items.append(item);
            }
        }
    }
    if (done)
        done(error);
}

QList<SystemSearchItem> MemorySystemSearchIndex::items() const
{
    QMutexLocker lock(&m_mutex);
    return m_items;
}

void MemorySystemSearchIndex::setAvailable(bool available)
{
    QMutexLocker lock(&m_mutex);
    m_available = available;
}

void MemorySystemSearchIndex::setIndexError(const std::optional<QString> &error)
{
    QMutexLocker lock(&m_mutex);
    m_indexError = error;
}

int MemorySystemSearchIndex::indexCalls() const
{
    QMutexLocker lock(&m_mutex);
    return m_indexCalls;
}

int MemorySystemSearchIndex::deleteCalls() const
{
    QMutexLocker lock(&m_mutex);
    return m_deleteCalls;
}

} // namespace qvn
