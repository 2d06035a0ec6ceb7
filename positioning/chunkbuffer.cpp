// SPDX-License-Identifier: MIT
#include "positioning/chunkbuffer.h"

#include "positioning/gzip.h"
#include "positioning/logging.h"

#include <cmath>

namespace qvn {

namespace {

// Gathers records by stream and values by key under one lock, and turns them into compressed JSON
// chunks. `drainChunk` builds on `drainAll`, which swaps both maps out under the lock, so
// counting, writing and compressing work on data no other thread can reach. Draining removes what
// it returns: a chunk the caller loses cannot be fetched again.
uint64_t countNonFinite(const nlohmann::json &value)
{
    // Only floating-point values can be non-finite, and containers are searched to their full
    // depth: [1.5, NaN, {"a": infinity}] counts 2.
    switch (value.type()) {
    case nlohmann::json::value_t::number_float:
        return std::isfinite(value.get_ref<const double &>()) ? 0 : 1;
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object: {
        uint64_t count = 0;
        for (const auto &item : value)
            count += countNonFinite(item);
        return count;
    }
    default:
        return 0;
    }
}

} // namespace

bool ChunkBuffer::enabled() const
{
    std::lock_guard guard(m_lock);
    return m_enabled;
}

void ChunkBuffer::setEnabled(bool enabled)
{
    std::lock_guard guard(m_lock);
    m_enabled = enabled;
}

void ChunkBuffer::append(const std::string &stream, Value record)
{
    std::lock_guard guard(m_lock);
    // The flag is read under the lock that `setEnabled` takes, so after `setEnabled(false)`
    // returns, an append that gets the lock later adds nothing.
    if (m_enabled)
        m_streams[stream].push_back(std::move(record));
}

void ChunkBuffer::set(const std::string &key, Value value)
{
    std::lock_guard guard(m_lock);
    if (m_enabled)
        m_objects[key] = std::move(value);
}

std::map<std::string, ChunkBuffer::Value::array_t> ChunkBuffer::drain()
{
    std::map<std::string, Value::array_t> taken;
    {
        std::lock_guard guard(m_lock);
        // Swapping with an empty map takes constant time, however many records are waiting.
        taken.swap(m_streams);
    }
    std::erase_if(taken, [](const auto &entry) { return entry.second.empty(); });
    return taken;
}

ChunkBuffer::Object ChunkBuffer::drainAll()
{
    std::map<std::string, Value::array_t> streams;
    Object merged;
    {
        // Only the swap happens under the lock; merging runs after writers are free again.
        std::lock_guard guard(m_lock);
        streams.swap(m_streams);
        merged.swap(m_objects);
    }
    for (auto &[name, records] : streams) {
        if (!records.empty())
            merged[name] = Value(std::move(records));
    }
    return merged;
}

bool ChunkBuffer::isEmpty() const
{
    std::lock_guard guard(m_lock);
    if (!m_objects.empty())
        return false;
    for (const auto &entry : m_streams) {
        if (!entry.second.empty())
            return false;
    }
    return true;
}

std::optional<QByteArray> ChunkBuffer::drainChunk(const QString &sessionId, int64_t seq)
{
    Object merged = drainAll();
    // Tested before the two members below are added, since after them the map could never be
    // empty.
    if (merged.empty())
        return std::nullopt;
    // Set after the merge, so they replace a stream or object that uses the same name.
    merged["session_id"] = sessionId.toStdString();
    merged["seq"] = seq;
    Value document(std::move(merged));

    // Counted before writing, because `dump` turns these values into null without reporting it.
    const uint64_t nonFinite = countNonFinite(document);
    if (nonFinite > 0) {
        // Relaxed order is enough: the counter stands alone and no other data is published through
        // it.
        m_nonFinite.fetch_add(nonFinite, std::memory_order_relaxed);
        qCWarning(lcPositioning) << "chunk" << seq << ":" << nonFinite << "non-finite values written as null";
    }
    // nlohmann writes non-finite numbers as null; replacing bad UTF-8 keeps dump() from throwing.
    const std::string text = document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return Gzip::compress(QByteArray(text.data(), qsizetype(text.size())));
}

} // namespace qvn
