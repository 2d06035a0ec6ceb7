// SPDX-License-Identifier: MIT
#pragma once

#include "platform/location/locationmanager.h"

#include <QPointer>
#include <QSet>

namespace qvn {

class SensorReplay;

/// A location manager fed by a SensorReplay (see there). Delivers batches only for UUIDs it
/// ranges, fixes only while location updates run, headings only while heading updates run.
/// Its accuracy starts as the replay's `accuracy()` says; a full-accuracy request grants it.
class ReplayLocationManager : public LocationManager
{
    Q_OBJECT
public:
    explicit ReplayLocationManager(SensorReplay *replay, QObject *parent = nullptr);

    [[nodiscard]] AuthorizationStatus authorizationStatus() const override;
    [[nodiscard]] AccuracyAuthorization accuracyAuthorization() const override { return m_accuracy; }
    void requestWhenInUseAuthorization() override;
    void requestAlwaysAuthorization() override;
    void requestTemporaryFullAccuracy(const QString &purposeKey) override;

    void startRangingBeacons(const QUuid &uuid) override { m_ranged.insert(uuid); }
    void stopRangingBeacons(const QUuid &uuid) override { m_ranged.remove(uuid); }
    void startUpdatingLocation() override { m_location = true; }
    void stopUpdatingLocation() override { m_location = false; }
    [[nodiscard]] bool headingAvailable() const override { return true; }
    void startUpdatingHeading() override { m_heading = true; }
    void stopUpdatingHeading() override { m_heading = false; }

    [[nodiscard]] bool isRanging(const QUuid &uuid) const { return m_ranged.contains(uuid); }
    [[nodiscard]] bool isUpdatingLocation() const { return m_location; }
    /// The purpose key of the last full-accuracy request ("" when none).
    [[nodiscard]] QString lastPurposeKey() const { return m_purposeKey; }

private:
    QPointer<SensorReplay> m_replay;
    QSet<QUuid> m_ranged;
    bool m_location = false;
    bool m_heading = false;
    AccuracyAuthorization m_accuracy;
    QString m_purposeKey;
};

} // namespace qvn
