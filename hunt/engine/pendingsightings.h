// SPDX-License-Identifier: MIT
#pragma once

#include "hunt/engine/beaconsighting.h"

#include <QHash>
#include <QList>

namespace qvn {

/// Sightings heard but not yet uploaded, one per beacon key: the strongest, and of equally
/// strong ones the first. A plain value; the hunt controller owns one.
class PendingSightings
{
public:
    /// Keeps `sighting` unless one at least as strong is pending for its key.
    void add(const BeaconSighting &sighting);
    /// The strongest `limit` sightings, strongest first, taken out; the rest stay pending for a
    /// later upload (after an outage a campus of beacons must not lose what it heard).
    [[nodiscard]] QList<BeaconSighting> takeBatch(qsizetype limit);
    /// A batch whose upload failed: each sighting goes back unless a stronger one for its key
    /// arrived meanwhile.
    void putBack(const QList<BeaconSighting> &batch);

    [[nodiscard]] const QHash<QString, BeaconSighting> &byKey() const { return m_byKey; }
    [[nodiscard]] bool isEmpty() const { return m_byKey.isEmpty(); }
    [[nodiscard]] qsizetype size() const { return m_byKey.size(); }

private:
    QHash<QString, BeaconSighting> m_byKey;
};

} // namespace qvn
