// SPDX-License-Identifier: MIT
#include "platform/replay/sensorreplay.h"

#include "platform/replay/replaylocationmanager.h"
#include "platform/replay/replaymotionsensors.h"

#include <algorithm>
#include <cmath>

namespace qvn {

namespace {
// Device motion reports acceleration in g, and the app turns g back into m/s² with 9.81
// (MotionHints); expressing the trace's m/s² in that same g hands the engine the trace's
// values rather than ones scaled by 9.81 / 9.80665.
constexpr double kAppGravity = 9.81;
// The replayed phone "booted" an hour before the trace starts.
constexpr double kUptimeAtStart = 3600.0;

/// The last GPS fix and the last beacon window within `window` seconds of the trace's end,
/// oldest first.
QList<SensorTrace::Record> heldRecords(const SensorTrace &trace, double window)
{
    using Kind = SensorTrace::Record::Kind;
    QList<SensorTrace::Record> held;
    if (trace.records.isEmpty())
        return held;
    const double end = trace.records.last().t;
    bool gps = false;
    bool beacons = false;
    for (auto it = trace.records.crbegin(); it != trace.records.crend() && it->t >= end - window; ++it) {
        const bool isGps = it->kind == Kind::Gps;
        if (!isGps && it->kind != Kind::Beacons)
            continue;
        bool &seen = isGps ? gps : beacons;
        if (!seen) {
            seen = true;
            held.prepend(*it);
        }
    }
    return held;
}
} // namespace

SensorReplay::SensorReplay(SensorTrace trace, ReplayClock *clock, QObject *parent)
    : QObject(parent)
    , m_trace(std::move(trace))
    , m_clock(clock)
    , m_motionAvailable(m_trace.has(SensorTrace::Record::Kind::Motion))
    , m_altimeterAvailable(m_trace.has(SensorTrace::Record::Kind::Altimeter))
    , m_pedometerAvailable(m_trace.has(SensorTrace::Record::Kind::Pedometer))
    , m_bootTime(m_trace.t0 - kUptimeAtStart)
    , m_held(heldRecords(m_trace, kHoldWindowS))
{
    connect(clock, &ReplayClock::advanced, this, &SensorReplay::play);
}

LocationManagerFactory SensorReplay::locationManagerFactory()
{
    return [this] { return std::make_unique<ReplayLocationManager>(this); };
}

MotionSensorsFactory SensorReplay::motionSensorsFactory()
{
    return [this] { return std::make_unique<ReplayMotionSensors>(this); };
}

void SensorReplay::setAuthorization(AuthorizationStatus status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit authorizationChanged(status);
}

void SensorReplay::injectRanging(const RangingBatch &batch)
{
    emit rangingBatch(batch);
}

void SensorReplay::injectRangingFailure(const QString &message)
{
    emit rangingFailure(message);
}

void SensorReplay::play(double from, double to)
{
    const auto begin = std::upper_bound(m_trace.records.cbegin(), m_trace.records.cend(), from,
        [](double t, const SensorTrace::Record &r) { return t < r.t; });
    for (auto it = begin; it != m_trace.records.cend() && it->t <= to; ++it)
        deliver(*it);
    if (m_holdAtEnd)
        hold(from, to);
}

void SensorReplay::hold(double from, double to)
{
    if (m_held.isEmpty())
        return;
    const double end = m_trace.records.last().t;
    // Hold times are end + k * kHoldEveryS, k >= 1; the first one after `from`. A long jump of
    // the clock delivers only its last few: older ones would be superseded at once.
    constexpr double kMostPerStep = 30;
    const double last = std::floor((to - end) / kHoldEveryS);
    double k = std::max({ 1.0, std::floor((from - end) / kHoldEveryS) + 1, last - kMostPerStep + 1 });
    for (double t = end + k * kHoldEveryS; t <= to; t = end + (++k) * kHoldEveryS) {
        for (SensorTrace::Record record : m_held) {
            record.t = t;
            deliver(record);
        }
    }
}

void SensorReplay::deliver(const SensorTrace::Record &r)
{
    using Kind = SensorTrace::Record::Kind;
    switch (r.kind) {
    case Kind::Beacons: {
        if (isRefused(m_status))
            return; // no ranging without permission
        RangingBatch batch { r.t, {} };
        for (const auto &b : r.beacons) {
            RangedBeacon beacon;
            beacon.major = b.major;
            beacon.minor = b.minor;
            beacon.rssi = b.rssi;
            batch.beacons.append(beacon);
        }
        emit rangingBatch(batch);
        break;
    }
    case Kind::Gps: {
        if (isRefused(m_status))
            return;
        LocationFix fix;
        fix.t = r.t;
        fix.lat = r.lat;
        fix.lon = r.lon;
        fix.horizontalAccuracy = r.accuracy;
        emit locationFix(fix);
        break;
    }
    case Kind::Heading:
        emit heading(HeadingReading { r.t, r.value, -1, r.accuracy });
        break;
    case Kind::Motion: {
        DeviceMotionSample s;
        s.t = r.t - m_bootTime;
        // Gravity points along -z, so +z is up: the vertical acceleration goes there, in g.
        s.userZ = r.value / kAppGravity;
        emit deviceMotion(s);
        break;
    }
    case Kind::Altimeter:
        emit altitude(
            AltitudeSample { r.t - m_bootTime, r.value, 101.325 * std::pow(1.0 - r.value / 44330.0, 5.255) });
        break;
    case Kind::Pedometer:
        emit pedometer(
            PedometerSample { r.t, r.steps, r.distanceM, std::nullopt, std::nullopt, std::nullopt });
        break;
    }
}

} // namespace qvn

#include "moc_sensorreplay.cpp"
