// SPDX-License-Identifier: MIT
#include "positioning/fusionsampleinbox.h"

#include <algorithm>

namespace qvn {

FusionSampleInbox::FusionSampleInbox(int capacity)
    : m_capacity(std::max(capacity, 1))
    , m_ring(size_t(m_capacity))
{
}

bool FusionSampleInbox::append(const FusionSample &sample)
{
    if (!sample.isFinite()) {
        m_rejected.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const size_t capacity = size_t(m_capacity);
    std::lock_guard guard(m_lock);
    if (m_size == capacity) {
        // Full: the oldest sample makes room for the newest.
        m_head = (m_head + 1) % capacity;
        --m_size;
        ++m_overflowed;
    }
    m_ring[(m_head + m_size) % capacity] = sample;
    ++m_size;
    return true;
}

std::vector<FusionSample> FusionSampleInbox::drain()
{
    // Room for what is queued now is made before taking the lock; under it the queued samples
    // are only copied out (tens between two scans, not the whole ring), so producers wait for
    // no allocation unless more arrived in between.
    std::vector<FusionSample> out;
    out.reserve(size_t(count()) + kDrainSlack);
    {
        std::lock_guard guard(m_lock);
        const size_t capacity = m_ring.size();
        for (size_t k = 0; k < m_size; ++k)
            out.push_back(m_ring[(m_head + k) % capacity]);
        m_head = 0;
        m_size = 0;
    }
    std::stable_sort(
        out.begin(), out.end(), [](const FusionSample &x, const FusionSample &y) { return x.t < y.t; });
    return out;
}

int FusionSampleInbox::count() const
{
    std::lock_guard guard(m_lock);
    return int(m_size);
}

uint64_t FusionSampleInbox::overflowed() const
{
    std::lock_guard guard(m_lock);
    return m_overflowed;
}

} // namespace qvn
