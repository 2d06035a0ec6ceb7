// SPDX-License-Identifier: MIT
#include "venue/location/testsupport/scriptedownposition.h"

namespace qvn::testing {

// Stores each new value before emitting changed, so a slot that reads it back sees it. Ending a
// burst has no equality check: every call raises the sequence number and notifies.
void ScriptedOwnPosition::setCurrent(const std::optional<MyLocation> &location)
{
    if (location == m_current)
        return;
    m_current = location;
    emit changed();
}

void ScriptedOwnPosition::setBackgroundSampling(bool sampling)
{
    if (sampling == m_backgroundSampling)
        return;
    m_backgroundSampling = sampling;
    emit changed();
}

void ScriptedOwnPosition::endBurst()
{
    ++m_sampleSeq;
    emit changed();
}

} // namespace qvn::testing

#include "moc_scriptedownposition.cpp"
