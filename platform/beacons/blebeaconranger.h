// SPDX-License-Identifier: MIT
#pragma once

#include "platform/beacons/rangedbeacon.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <QUuid>
#include <functional>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothDeviceInfo;

namespace qvn {

/// Ranges iBeacons of one proximity UUID with the machine's Bluetooth adapter: a continuous
/// BLE advertisement scan (QtBluetooth) whose iBeacon frames are collected and handed out once
/// per `batchIntervalMs` as one RangingBatch (empty when nothing was heard), the way a phone's
/// ranging callback arrives about once a second. A beacon heard several times in one batch is
/// listed once with its last strength.
///
/// Thread: lives on the thread that created it (the main thread); signals are emitted there.
/// Without an adapter, or when the scan fails, `rangingFailed` reports the platform's text and
/// the batches keep coming (empty), as a phone's ranging goes on after a failure.
class BleBeaconRanger : public QObject
{
    Q_OBJECT
public:
    /// `clock`: seconds since 1970 for the batch time stamps (wall clock when empty).
    explicit BleBeaconRanger(std::function<double()> clock = {}, QObject *parent = nullptr);
    ~BleBeaconRanger() override;

    void setBatchIntervalMs(int ms) { m_timer.setInterval(ms); }
    /// Off: no adapter scan is started; only `ingestAdvertisement` feeds the batches.
    void setAdapterScanEnabled(bool enabled) { m_scanAdapter = enabled; }

    /// Starts ranging `uuid` (several UUIDs may be ranged at once).
    void startRanging(const QUuid &uuid);
    void stopRanging(const QUuid &uuid);
    [[nodiscard]] bool isRanging() const { return !m_uuids.isEmpty(); }

    /// Feeds one advertisement as the scan would (manufacturer payload of company 0x004C);
    /// used by the scan itself and by tests without an adapter.
    void ingestAdvertisement(const QByteArray &applePayload, int rssi);

signals:
    void ranged(const QUuid &uuid, const qvn::RangingBatch &batch);
    void rangingFailed(const QUuid &uuid, const QString &message);

private:
    void deviceSeen(const QBluetoothDeviceInfo &info);
    void emitBatches();
    void startScan();

    std::function<double()> m_clock;
    QTimer m_timer;
    QBluetoothDeviceDiscoveryAgent *m_agent = nullptr;
    bool m_scanAdapter = true;
    QList<QUuid> m_uuids;
    /// Per UUID: "major:minor" → the beacon as last heard in the current batch.
    QHash<QUuid, QHash<quint32, RangedBeacon>> m_heard;
};

} // namespace qvn
