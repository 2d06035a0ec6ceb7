// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <optional>

class QBluetoothLocalDevice;

namespace qvn {

/// Whether the Bluetooth radio is on. `poweredOn` is nothing until the first state report;
/// every later change is reported once through `changed`. Main thread.
///
/// The base class is a settable state (for replays, tests and machines without Bluetooth);
/// `watchAdapter()` follows the machine's default adapter with QtBluetooth instead.
class BluetoothPowerState : public QObject
{
    Q_OBJECT
public:
    explicit BluetoothPowerState(QObject *parent = nullptr);
    ~BluetoothPowerState() override;

    [[nodiscard]] std::optional<bool> poweredOn() const { return m_on; }
    /// Reports a state; notifies only on a real change.
    void setPoweredOn(bool on);
    /// Follows the default adapter: off when there is none or it is powered off.
    void watchAdapter();

signals:
    void changed(bool poweredOn);

private:
    std::optional<bool> m_on;
    QBluetoothLocalDevice *m_device = nullptr;
};

} // namespace qvn
