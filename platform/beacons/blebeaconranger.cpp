// SPDX-License-Identifier: MIT
#include "platform/beacons/blebeaconranger.h"

#include "platform/beacons/ibeaconframe.h"
#include "platform/beacons/logging.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QDateTime>

namespace qvn {

// Collects iBeacon advertisements per ranged UUID and hands them out as batches on a timer.
// Discovered and updated devices both reach deviceSeen, which passes the manufacturer payload to
// ingestAdvertisement; that decodes it and stores the beacon in m_heard until emitBatches takes
// it. startRanging creates the UUID's entry there, and frames whose UUID has no entry are dropped.
BleBeaconRanger::BleBeaconRanger(std::function<double()> clock, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; };
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &BleBeaconRanger::emitBatches);
}

BleBeaconRanger::~BleBeaconRanger() = default;

void BleBeaconRanger::startRanging(const QUuid &uuid)
{
    // A second start would list the UUID twice, giving two batches per tick, and would discard
    // what was already heard.
    if (m_uuids.contains(uuid))
        return;
    m_uuids.append(uuid);
    m_heard.insert(uuid, {});
    if (!m_timer.isActive())
        m_timer.start();
    if (m_scanAdapter)
        startScan();
}

void BleBeaconRanger::stopRanging(const QUuid &uuid)
{
    m_uuids.removeAll(uuid);
    m_heard.remove(uuid);
    // Timer and scan are shared by the ranged UUIDs, so they stop only with the last one.
    if (m_uuids.isEmpty()) {
        m_timer.stop();
        if (m_agent)
            m_agent->stop();
    }
}

void BleBeaconRanger::startScan()
{
    if (!m_agent) {
        m_agent = new QBluetoothDeviceDiscoveryAgent(this);
        // 0: scan until stopped instead of the default few seconds.
        m_agent->setLowEnergyDiscoveryTimeout(0);
        connect(
            m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &BleBeaconRanger::deviceSeen);
        // A device already found reports new readings as updates, so without this connection its
        // later strengths would be missed.
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
            [this](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) { deviceSeen(info); });
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, [this] {
            qCWarning(lcPlatformBeacons) << "BLE scan failed:" << m_agent->errorString();
            for (const QUuid &uuid : std::as_const(m_uuids))
                emit rangingFailed(uuid, m_agent->errorString());
        });
    }
    if (!m_agent->isActive())
        m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void BleBeaconRanger::deviceSeen(const QBluetoothDeviceInfo &info)
{
    const QByteArray payload = info.manufacturerData(IBeaconFrame::kAppleCompanyId);
    if (!payload.isEmpty())
        ingestAdvertisement(payload, info.rssi());
}

void BleBeaconRanger::ingestAdvertisement(const QByteArray &applePayload, int rssi)
{
    const auto frame = IBeaconFrame::decode(applePayload);
    if (!frame || !m_heard.contains(frame->uuid))
        return;
    RangedBeacon beacon;
    beacon.major = frame->major;
    beacon.minor = frame->minor;
    // A reading of 0 or above counts as no measurement: it is stored as 0, for which
    // estimateDistance returns -1 and the proximity becomes Unknown.
    beacon.rssi = rssi < 0 ? rssi : 0;
    beacon.accuracy = IBeaconFrame::estimateDistance(beacon.rssi, frame->measuredPower);
    using P = RangedBeacon::Proximity;
    beacon.proximity = beacon.accuracy < 0 ? P::Unknown
        : beacon.accuracy < 0.5            ? P::Immediate
        : beacon.accuracy < 4.0            ? P::Near
                                           : P::Far;
    // Major fills the high 16 bits and minor the low ones: 7 and 42 give 7 * 65536 + 42 = 458794.
    // A repeat within the batch has the same key and overwrites the earlier reading.
    m_heard[frame->uuid].insert(quint32(frame->major) << 16 | quint32(frame->minor), beacon);
}

void BleBeaconRanger::emitBatches()
{
    const double t = m_clock();
    for (const QUuid &uuid : std::as_const(m_uuids)) {
        RangingBatch batch { t, m_heard.value(uuid).values() };
        // Strongest first: -65 comes before -80.
        std::sort(batch.beacons.begin(), batch.beacons.end(),
            [](const RangedBeacon &a, const RangedBeacon &b) { return a.rssi > b.rssi; });
        // Emptied, not removed: ingestAdvertisement accepts a UUID only while its key is present.
        m_heard[uuid].clear();
        emit ranged(uuid, batch);
    }
}

} // namespace qvn

#include "moc_blebeaconranger.cpp"
