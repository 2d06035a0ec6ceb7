// SPDX-License-Identifier: MIT
#include "platform/beacons/bluetoothpowerstate.h"

#include <QBluetoothLocalDevice>

namespace qvn {

// Keeps the last reported radio state and emits changed only when a report differs from it. The
// state starts empty, so the first report is announced even when it is false. watchAdapter feeds
// the same setter from the adapter's mode.
BluetoothPowerState::BluetoothPowerState(QObject *parent)
    : QObject(parent)
{
}

BluetoothPowerState::~BluetoothPowerState() = default;

void BluetoothPowerState::setPoweredOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    emit changed(on);
}

void BluetoothPowerState::watchAdapter()
{
    if (m_device)
        return;
    m_device = new QBluetoothLocalDevice(this);
    const auto report = [this](QBluetoothLocalDevice::HostMode mode) {
        setPoweredOn(m_device->isValid() && mode != QBluetoothLocalDevice::HostPoweredOff);
    };
    connect(m_device, &QBluetoothLocalDevice::hostModeStateChanged, this, report);
    // The signal covers later changes only, so the current mode is reported once here.
    report(m_device->isValid() ? m_device->hostMode() : QBluetoothLocalDevice::HostPoweredOff);
}

} // namespace qvn

#include "moc_bluetoothpowerstate.cpp"
