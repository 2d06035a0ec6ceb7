// SPDX-License-Identifier: MIT
#include "hunt/engine/pendingsightings.h"

#include <algorithm>

namespace qvn {

// Collects sightings in a hash with one entry per key, so memory grows with the number of beacons
// and not with the number of scans. A batch leaves the hash when taken, and the caller must hand
// it back if its upload fails.
void PendingSightings::add(const BeaconSighting &sighting)
{
    const auto held = m_byKey.constFind(sighting.key);
    if (held != m_byKey.cend() && held->rssi >= sighting.rssi)
        return;
    m_byKey.insert(sighting.key, sighting);
}

QList<BeaconSighting> PendingSightings::takeBatch(qsizetype limit)
{
    QList<BeaconSighting> batch = m_byKey.values();
    m_byKey.clear();
    const auto stronger = [](const BeaconSighting &a, const BeaconSighting &b) { return a.rssi > b.rssi; };
    if (batch.size() <= limit) {
        std::sort(batch.begin(), batch.end(), stronger);
        return batch;
    }
    // Only the cut needs the order: the strongest first, the rest stay pending as they are.
    std::partial_sort(batch.begin(), batch.begin() + limit, batch.end(), stronger);
    // The hash was emptied above and its keys were unique, so these inserts overwrite nothing.
    for (qsizetype i = limit; i < batch.size(); ++i)
        m_byKey.insert(batch.at(i).key, batch.at(i));
    batch.resize(limit);
    return batch;
}

void PendingSightings::putBack(const QList<BeaconSighting> &batch)
{
    for (const BeaconSighting &sighting : batch) {
        const auto now = m_byKey.constFind(sighting.key);
        if (sighting.rssi > (now == m_byKey.cend() ? -999.0 : now->rssi))
            m_byKey.insert(sighting.key, sighting);
    }
}

} // namespace qvn
