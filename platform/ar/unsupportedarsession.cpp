// SPDX-License-Identifier: MIT
#include "platform/ar/unsupportedarsession.h"

namespace qvn {

// Starts a timer at construction; uptime turns its elapsed nanoseconds into seconds.
UnsupportedArSession::UnsupportedArSession()
{
    m_sinceStart.start();
}

double UnsupportedArSession::uptime() const
{
    return double(m_sinceStart.nsecsElapsed()) / 1e9;
}

} // namespace qvn
