// SPDX-License-Identifier: MIT
#include "platform/beacons/ibeaconframe.h"

#include <cmath>

namespace qvn {

namespace {
// Converts between the iBeacon payload and its fields, and estimates distance from signal
// strength. encode writes the layout decode reads, so fields that fit their widths survive a round
// trip.
constexpr int kFrameLength = 23; // 0x02 0x15, UUID 16, major 2, minor 2, power 1

int bigEndian16(const QByteArray &bytes, int at)
{
    // The casts keep a signed char from extending its sign: 0x80 0x00 gives 32768.
    return (quint8(bytes[at]) << 8) | quint8(bytes[at + 1]);
}
} // namespace

std::optional<IBeaconFrame> IBeaconFrame::decode(const QByteArray &payload)
{
    // Some stacks append bytes after the frame; only the first 23 carry meaning.
    if (payload.size() < kFrameLength || quint8(payload[0]) != 0x02 || quint8(payload[1]) != 0x15)
        return std::nullopt;
    IBeaconFrame frame;
    frame.uuid = QUuid::fromRfc4122(payload.mid(2, 16));
    frame.major = bigEndian16(payload, 18);
    frame.minor = bigEndian16(payload, 20);
    // Read as signed: 0xC5 becomes -59.
    frame.measuredPower = qint8(payload[22]);
    return frame;
}

QByteArray IBeaconFrame::encode() const
{
    QByteArray out;
    out.append(char(0x02)).append(char(0x15)).append(uuid.toRfc4122());
    out.append(char((major >> 8) & 0xFF)).append(char(major & 0xFF));
    out.append(char((minor >> 8) & 0xFF)).append(char(minor & 0xFF));
    out.append(char(qint8(measuredPower)));
    return out;
}

double IBeaconFrame::estimateDistance(int rssi, int measuredPower)
{
    if (rssi >= 0 || measuredPower >= 0)
        return -1;
    // With a measured power of -59, a reading of -59 gives 10^0 = 1 m and -79 gives 10^1 = 10 m.
    return std::pow(10.0, double(measuredPower - rssi) / 20.0);
}

} // namespace qvn
