// SPDX-License-Identifier: MIT
#include "positioning/service/beaconreadingstream.h"

namespace qvn {

// Queues beacon windows between yield() and next(), and runs the termination callback once, from
// whichever comes first: finish(), cancel() or the destructor.
BeaconReadingStream::BeaconReadingStream(std::function<void()> onTermination)
    : m_onTermination(std::move(onTermination))
{
}

BeaconReadingStream::~BeaconReadingStream()
{
    if (auto terminate = std::exchange(m_onTermination, nullptr))
        terminate();
}

std::optional<BeaconReadingStream::Window> BeaconReadingStream::next()
{
    if (m_buffer.empty())
        return std::nullopt;
    Window window = std::move(m_buffer.front());
    m_buffer.pop_front();
    return window;
}

void BeaconReadingStream::yield(const Window &window)
{
    if (m_finished)
        return;
    m_buffer.push_back(window);
    while (m_buffer.size() > size_t(kBufferLimit))
        m_buffer.pop_front();
    emit available();
}

void BeaconReadingStream::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // The exchange empties m_onTermination before the call, so a nested finish() or the later
    // destructor finds nothing left to run. m_finished is already set, so a yield() from inside
    // the callback is ignored.
    if (auto terminate = std::exchange(m_onTermination, nullptr))
        terminate();
    emit finished();
}

void BeaconReadingStream::cancel()
{
    finish();
}

} // namespace qvn

#include "moc_beaconreadingstream.cpp"
