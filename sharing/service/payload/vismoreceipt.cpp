// SPDX-License-Identifier: MIT
#include "sharing/service/payload/vismoreceipt.h"

#include <cmath>

namespace qvn {

namespace {

/// 9999-12-31T23:59:59Z: later stamps are nonsense and would overflow the time type.
constexpr double kLatestSeconds = 253402300799.0;

std::optional<QDateTime> stampOf(const std::optional<double> &ts)
{
    // The range is checked before the multiplication below, so the rounded milliseconds fit into
    // 64 bits. Both ends, 0 and kLatestSeconds, are accepted.
    if (!ts || !std::isfinite(*ts) || *ts < 0 || *ts > kLatestSeconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*ts * 1000.0)), Qt::UTC);
}

bool onTheGlobe(const std::optional<double> &lon, const std::optional<double> &lat)
{
    return lon && lat && std::isfinite(*lon) && std::isfinite(*lat) && std::abs(*lon) <= 180.0
        && std::abs(*lat) <= 90.0;
}

} // namespace

std::optional<VismoReceipt> vismoReceipt(
    const VismoPlaintext &plaintext, const QString &senderId, const QDateTime &receivedAt)
{
    if (senderId.isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> stamp = stampOf(plaintext.ts);
    VismoReceipt receipt;
    // Records that the ts was usable, even if the time below is then cut to receivedAt.
    receipt.stamped = stamp.has_value();
    receipt.location.userId = senderId;
    receipt.location.building = plaintext.building;
    receipt.location.timestamp = stamp ? std::min(*stamp, receivedAt) : receivedAt;
    // Has to come before the globe check, or an arrival without a valid position would be dropped.
    // The position fields keep their defaults.
    if (plaintext.event == u"arrived") {
        receipt.kind = VismoReceipt::Kind::arrival;
        return receipt;
    }
    if (!onTheGlobe(plaintext.lon, plaintext.lat))
        return std::nullopt;
    // onTheGlobe has made sure that both values are present, so the dereferences are valid.
    receipt.location.lon = *plaintext.lon;
    receipt.location.lat = *plaintext.lat;
    receipt.location.levelId = plaintext.levelId;
    receipt.location.roomId = plaintext.roomId;
    receipt.location.poseId = plaintext.poseId;
    // An unusable accuracy stays unset and the position is still returned; 0 is accepted.
    if (plaintext.accuracyM && std::isfinite(*plaintext.accuracyM) && *plaintext.accuracyM >= 0)
        receipt.location.accuracyM = plaintext.accuracyM;
    return receipt;
}

} // namespace qvn
