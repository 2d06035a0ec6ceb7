// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qvn {

/// Collects what a recording produces — records appended to named streams and objects set
/// under keys — and hands it out as numbered chunks: one gzip-compressed JSON object per
/// drain holding "session_id", "seq" and everything written since the previous drain.
///
/// Chunk (decompressed): {"session_id": <string>, "seq": <int>, <stream>: [records in append
/// order], <object key>: <last value>}. A stream wins over an object of the same name;
/// "session_id" and "seq" win over both. Member order carries no meaning.
///
/// Every operation is safe from any thread; one lock guards the buffer and is held only to
/// add one value or to swap the contents out, never while serialising or compressing.
/// Records of one stream keep the order in which their appends took the lock.
///
/// A non-finite number cannot be written as JSON. Rather than lose the whole chunk, it is
/// written as null and counted (`nonFiniteValues`); invalid UTF-8 in a string becomes
/// U+FFFD. So a non-empty buffer always yields a chunk.
class ChunkBuffer
{
public:
    using Value = nlohmann::json;
    using Object = std::map<std::string, Value>;

    ChunkBuffer() = default;
    ChunkBuffer(const ChunkBuffer &) = delete;
    ChunkBuffer &operator=(const ChunkBuffer &) = delete;

    /// While false, `append` and `set` drop their input; draining still works.
    [[nodiscard]] bool enabled() const;
    void setEnabled(bool enabled);

    /// Adds `record` at the end of `stream` (created on first use). Amortised O(1).
    void append(const std::string &stream, Value record);
    /// Stores `value` under `key`, replacing an earlier value.
    void set(const std::string &key, Value value);

    /// All streams with their records; empties the streams, keeps the objects.
    [[nodiscard]] std::map<std::string, Value::array_t> drain();
    /// Every object and every non-empty stream (a stream replaces an object of the same
    /// name) in one map; empties both.
    [[nodiscard]] Object drainAll();
    /// True when no object is set and no stream holds a record.
    [[nodiscard]] bool isEmpty() const;

    /// The next chunk: gzip of the compact UTF-8 JSON object described above, or nothing
    /// when the buffer held nothing.
    [[nodiscard]] std::optional<QByteArray> drainChunk(const QString &sessionId, int64_t seq);

    /// Non-finite numbers written as null in chunks so far.
    [[nodiscard]] uint64_t nonFiniteValues() const { return m_nonFinite.load(std::memory_order_relaxed); }

private:
    mutable std::mutex m_lock;
    std::map<std::string, Value::array_t> m_streams;
    Object m_objects;
    bool m_enabled = true;
    std::atomic<uint64_t> m_nonFinite { 0 };
};

} // namespace qvn
