// SPDX-License-Identifier: MIT
#include "venue/location/locationserviceownposition.h"

#include "venue/location/locationservice.h"

namespace qvn {

// Merges three change signals of the service into the single `changed`, so a listener is not told
// which reading moved and reads again what it needs. Nothing is cached: each getter asks the
// service at the moment of the call.
LocationServiceOwnPosition::LocationServiceOwnPosition(LocationService &service, QObject *parent)
    : OwnPositionSource(parent)
    , m_service(&service)
{
    connect(&service, &LocationService::currentChanged, this, &OwnPositionSource::changed);
    connect(&service, &LocationService::backgroundSamplingChanged, this, &OwnPositionSource::changed);
    connect(&service, &LocationService::sampleSeqChanged, this, &OwnPositionSource::changed);
}

std::optional<MyLocation> LocationServiceOwnPosition::current() const
{
    return m_service ? m_service->current() : std::nullopt;
}

bool LocationServiceOwnPosition::backgroundSampling() const
{
    return m_service && m_service->backgroundSampling();
}

int LocationServiceOwnPosition::sampleSeq() const
{
    // Once the service is destroyed the count falls back to 0, so a reader that compares counts
    // can see it drop.
    return m_service ? m_service->sampleSeq() : 0;
}

void LocationServiceOwnPosition::setCampusSharing(bool enabled)
{
    if (m_service)
        m_service->setCampusSharing(enabled);
}

} // namespace qvn

#include "moc_locationserviceownposition.cpp"
