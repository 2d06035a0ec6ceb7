// SPDX-License-Identifier: MIT
#pragma once

#include "venue/location/positionsource.h"

#include <QPointer>

namespace qvn {

class PositionProvider;

/// The positioning engine's `PositionProvider` as the location service's `PositionSource`:
/// every call is forwarded unchanged. The provider is not owned; once it is gone the source
/// reports nothing and its operations do nothing. Main thread.
class ProviderPositionSource : public PositionSource
{
    Q_OBJECT
public:
    explicit ProviderPositionSource(PositionProvider &provider, QObject *parent = nullptr);

    [[nodiscard]] std::optional<PositionEstimate> estimate() const override;
    [[nodiscard]] std::optional<FusedEstimate> fused() const override;
    [[nodiscard]] bool useFusion() const override;
    [[nodiscard]] std::optional<QString> building() const override;
    [[nodiscard]] bool isPaused() const override;
    QCoro::Task<> start(QString building) override;
    void stop() override;
    void pause() override;
    QCoro::Task<> resume(bool resetBelief) override;
    void addGps(double lat, double lon, double accuracy, double t) override;
    void addHeading(double heading, double accuracy, double t) override;
    void setLevelElevations(std::map<QString, double> elevations) override;
    void setLiftUnits(std::vector<LiftUnit> units) override;
    QCoro::Task<bool> checkForBundleUpdate(QString building) override;
    QCoro::Task<> applyPendingBundle(bool force) override;

private:
    QPointer<PositionProvider> m_provider;
};

} // namespace qvn
