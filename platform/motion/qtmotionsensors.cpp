// SPDX-License-Identifier: MIT
#include "platform/motion/qtmotionsensors.h"

#include "platform/motion/logging.h"

#include <QAccelerometer>
#include <QDateTime>
#include <QPressureSensor>
#include <chrono>
#include <cmath>

namespace qvn {

namespace {
// Turns accelerometer and pressure readings from QtSensors into motion and altitude samples. A
// start method creates its sensor on first use and connects it to a reading handler, then clears
// the state left from an earlier run before starting. Each new reading calls its handler, which
// updates that state and emits one sample stamped with uptime(). Stopping keeps the sensor object
// for the next start.
constexpr double kStandardGravity = 9.80665;
constexpr double kGravityLowPass = 0.1; // share of each new reading in the gravity estimate
} // namespace

QtMotionSensors::QtMotionSensors(QObject *parent)
    : MotionSensors(parent)
{
}

QtMotionSensors::~QtMotionSensors() = default;

bool QtMotionSensors::deviceMotionAvailable() const
{
    return !QSensor::sensorsForType(QAccelerometer::sensorType).isEmpty();
}

bool QtMotionSensors::altimeterAvailable() const
{
    return !QSensor::sensorsForType(QPressureSensor::sensorType).isEmpty();
}

void QtMotionSensors::startDeviceMotion(double intervalS)
{
    if (!deviceMotionAvailable())
        return;
    // Created once and owned by this object; a second connection would emit every sample twice.
    if (!m_accel) {
        m_accel = new QAccelerometer(this);
        m_accel->setAccelerationMode(QAccelerometer::Combined);
        connect(m_accel, &QAccelerometer::readingChanged, this, &QtMotionSensors::accelerometerReading);
    }
    // Converts seconds to hertz: 0.04 gives 25. The lower bound of 0.001 caps the rate at 1000 and
    // keeps zero or negative intervals out of the division.
    m_accel->setDataRate(int(std::lround(1.0 / std::max(intervalS, 0.001))));
    // Without this, an estimate from an earlier device position would show up as user acceleration
    // after a restart.
    for (auto &g : m_gravity)
        g.reset();
    if (!m_accel->start())
        qCWarning(lcPlatformMotion) << "accelerometer did not start";
}

void QtMotionSensors::stopDeviceMotion()
{
    if (m_accel)
        m_accel->stop();
}

void QtMotionSensors::startAltimeter()
{
    if (!altimeterAvailable())
        return;
    if (!m_pressure) {
        m_pressure = new QPressureSensor(this);
        connect(m_pressure, &QPressureSensor::readingChanged, this, &QtMotionSensors::pressureReading);
    }
    // The next valid reading becomes the new zero height.
    m_referencePa.reset();
    if (!m_pressure->start())
        qCWarning(lcPlatformMotion) << "pressure sensor did not start";
}

void QtMotionSensors::stopAltimeter()
{
    if (m_pressure)
        m_pressure->stop();
}

double QtMotionSensors::now() const
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

double QtMotionSensors::uptime() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Converts both pressures to heights and subtracts, so a lower pressure than the reference gives a
// positive result and equal pressures give 0.
double QtMotionSensors::heightAbove(double pressurePa, double referencePa)
{
    const auto height = [](double p) { return 44330.0 * (1.0 - std::pow(p / 101325.0, 1.0 / 5.255)); };
    return height(pressurePa) - height(referencePa);
}

void QtMotionSensors::accelerometerReading()
{
    const QAccelerometerReading *r = m_accel->reading();
    if (!r)
        return;
    // Readings in m/s², device pointing up reads +g on z; gravity in the sample points down.
    const double raw[3]
        = { -r->x() / kStandardGravity, -r->y() / kStandardGravity, -r->z() / kStandardGravity };
    DeviceMotionSample sample;
    sample.t = uptime();
    double gravity[3];
    for (int i = 0; i < 3; ++i) {
        // The first reading becomes the estimate itself, so user acceleration starts at 0. Later,
        // an estimate of -1 and a reading of -1.5 give -1.05, leaving -0.45 as user acceleration.
        m_gravity[i] = m_gravity[i] ? *m_gravity[i] + (raw[i] - *m_gravity[i]) * kGravityLowPass : raw[i];
        gravity[i] = *m_gravity[i];
    }
    sample.gravityX = gravity[0];
    sample.gravityY = gravity[1];
    sample.gravityZ = gravity[2];
    sample.userX = raw[0] - gravity[0];
    sample.userY = raw[1] - gravity[1];
    sample.userZ = raw[2] - gravity[2];
    emit deviceMotion(sample);
}

void QtMotionSensors::pressureReading()
{
    const QPressureReading *r = m_pressure->reading();
    // Written as a negated comparison so that NaN is dropped along with zero and negative values.
    // It must come before the reference is set, or one bad first reading would spoil all later
    // heights.
    if (!r || !(r->pressure() > 0))
        return;
    if (!m_referencePa)
        m_referencePa = r->pressure();
    emit altitude(
        AltitudeSample { uptime(), heightAbove(r->pressure(), *m_referencePa), r->pressure() / 1000.0 });
}

} // namespace qvn

#include "moc_qtmotionsensors.cpp"
