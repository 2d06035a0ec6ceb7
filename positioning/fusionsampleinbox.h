// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/fusionsample.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace qvn {

/// A bounded queue of fusion samples between the sensor callbacks (any thread) and the scan
/// loop that hands them to the fusion engine.
///
/// Threads: `append`, `drain`, `count` and `dropped` may be called from any thread at any
/// time. A producer holds the lock for one append only (a ring buffer: no allocation, no
/// shifting); `drain` copies the queued samples out under the lock and sorts outside it.
/// When full, an append drops the oldest queued sample. Samples whose time or payload is not
/// a finite number are refused at the door and counted, so they never reach the filter.
class FusionSampleInbox
{
public:
    /// An empty inbox holding at most `capacity` samples (a capacity below 1 counts as 1).
    explicit FusionSampleInbox(int capacity = 4096);

    /// Queues one sample; false (and nothing queued) when it is not finite.
    bool append(const FusionSample &sample);
    /// Removes and returns every queued sample, sorted by time; equal times keep their
    /// arrival order.
    [[nodiscard]] std::vector<FusionSample> drain();
    /// Samples queued now.
    [[nodiscard]] int count() const;
    [[nodiscard]] int capacity() const { return m_capacity; }
    /// Samples refused as non-finite since creation.
    [[nodiscard]] uint64_t rejected() const { return m_rejected.load(std::memory_order_relaxed); }
    /// Queued samples pushed out by newer ones since creation.
    [[nodiscard]] uint64_t overflowed() const;

private:
    // Room `drain` makes beyond the samples it counted, for those that arrive meanwhile.
    static constexpr size_t kDrainSlack = 64;
    const int m_capacity;
    mutable std::mutex m_lock;
    std::vector<FusionSample> m_ring; // guarded by m_lock; always m_capacity entries
    size_t m_head = 0; // guarded: index of the oldest sample
    size_t m_size = 0; // guarded
    uint64_t m_overflowed = 0; // guarded
    std::atomic<uint64_t> m_rejected { 0 };
};

} // namespace qvn
