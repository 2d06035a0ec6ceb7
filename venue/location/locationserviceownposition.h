// SPDX-License-Identifier: MIT
#pragma once

#include "venue/location/ownpositionsource.h"

#include <QPointer>

namespace qvn {

class LocationService;

/// The program's own position: reads and forwards the location service's current position,
/// background sampling and burst count, and passes the campus-sharing switch on. The service
/// is a QObject of its own, so it is adapted rather than derived. Once the service is gone the
/// adapter reads as no position and ignores the switch. Main thread only.
class LocationServiceOwnPosition final : public OwnPositionSource
{
    Q_OBJECT

public:
    explicit LocationServiceOwnPosition(LocationService &service, QObject *parent = nullptr);

    [[nodiscard]] std::optional<MyLocation> current() const override;
    [[nodiscard]] bool backgroundSampling() const override;
    [[nodiscard]] int sampleSeq() const override;
    void setCampusSharing(bool enabled) override;

private:
    QPointer<LocationService> m_service;
};

} // namespace qvn
