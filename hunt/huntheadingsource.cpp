// SPDX-License-Identifier: MIT
#include "hunt/huntheadingsource.h"

namespace qvn {

HuntHeadingSource::HuntHeadingSource(const LocationManagerFactory &managers, QObject *parent)
    : QObject(parent)
    , m_manager(managers())
{
    m_manager->setHeadingFilter(5.0);
    connect(m_manager.get(), &LocationManager::headingUpdated, this, &HuntHeadingSource::received);
}

void HuntHeadingSource::received(const HeadingReading &reading)
{
    if (!onHeading)
        return;
    // The true heading when the platform knows it, else the magnetic one.
    const double value = reading.trueHeading >= 0 ? reading.trueHeading : reading.magnetic;
    onHeading(m_filter.update(value, reading.accuracy, reading.t));
}

} // namespace qvn

#include "moc_huntheadingsource.cpp"
