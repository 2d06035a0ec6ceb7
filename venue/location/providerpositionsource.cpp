// SPDX-License-Identifier: MIT
#include "venue/location/providerpositionsource.h"

#include "positioning/service/positionprovider.h"

namespace qvn {

// Presents a `PositionProvider` as a `PositionSource`, testing on each call that the provider
// still exists. A changed estimate is relayed as it comes, while a published window becomes
// `estimateRefreshed` only when the provider holds an estimate at that moment. Readings and inputs
// are plain calls; operations that return a task are coroutines that await the provider's own
// task.
ProviderPositionSource::ProviderPositionSource(PositionProvider &provider, QObject *parent)
    : PositionSource(parent)
    , m_provider(&provider)
{
    connect(&provider, &PositionProvider::estimateChanged, this, &PositionSource::estimateChanged);
    connect(&provider, &PositionProvider::windowPublished, this, [this] {
        if (m_provider && m_provider->estimate())
            emit estimateRefreshed();
    });
}

std::optional<PositionEstimate> ProviderPositionSource::estimate() const
{
    return m_provider ? m_provider->estimate() : std::nullopt;
}

std::optional<FusedEstimate> ProviderPositionSource::fused() const
{
    return m_provider ? m_provider->fused() : std::nullopt;
}

bool ProviderPositionSource::useFusion() const
{
    return m_provider && m_provider->useFusion();
}

std::optional<QString> ProviderPositionSource::building() const
{
    return m_provider ? m_provider->building() : std::nullopt;
}

bool ProviderPositionSource::isPaused() const
{
    // A provider that is gone reads as not paused, so false does not prove that a scan is running.
    return m_provider && m_provider->isPaused();
}

QCoro::Task<> ProviderPositionSource::start(QString building)
{
    // The pointer is copied into the coroutine's own frame, so the awaited call does not depend on
    // this object's member. The copy does not keep the provider alive. When it is null, the task
    // finishes without awaiting anything.
    if (QPointer<PositionProvider> p = m_provider)
        co_await p->start(std::move(building));
}

void ProviderPositionSource::stop()
{
    if (m_provider)
        m_provider->stop();
}

void ProviderPositionSource::pause()
{
    if (m_provider)
        m_provider->pause();
}

QCoro::Task<> ProviderPositionSource::resume(bool resetBelief)
{
    if (QPointer<PositionProvider> p = m_provider)
        co_await p->resume(resetBelief);
}

void ProviderPositionSource::addGps(double lat, double lon, double accuracy, double t)
{
    if (m_provider)
        m_provider->addGps(lat, lon, accuracy, t);
}

void ProviderPositionSource::addHeading(double heading, double accuracy, double t)
{
    if (m_provider)
        m_provider->addHeading(heading, accuracy, t);
}

void ProviderPositionSource::setLevelElevations(std::map<QString, double> elevations)
{
    if (m_provider)
        m_provider->setLevelElevationM(std::move(elevations));
}

void ProviderPositionSource::setLiftUnits(std::vector<LiftUnit> units)
{
    if (m_provider)
        m_provider->setLiftUnits(std::move(units));
}

QCoro::Task<bool> ProviderPositionSource::checkForBundleUpdate(QString building)
{
    QPointer<PositionProvider> p = m_provider;
    if (!p)
        co_return false;
    // An empty building name goes on as nothing instead of as an empty text, while a name such as
    // "A1" is passed as it is.
    const std::optional<QString> wanted
        = building.isEmpty() ? std::nullopt : std::optional(std::move(building));
    // `wanted` is a local of this coroutine, so it stays valid until the awaited check has
    // finished.
    co_return co_await p->checkForBundleUpdate(wanted);
}

QCoro::Task<> ProviderPositionSource::applyPendingBundle(bool force)
{
    if (QPointer<PositionProvider> p = m_provider)
        co_await p->applyPendingBundle(force);
}

} // namespace qvn

#include "moc_providerpositionsource.cpp"
