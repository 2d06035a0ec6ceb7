// SPDX-License-Identifier: MIT
#include "contribute/ar/arrecords.h"

#include "positioning/service/sensorrecorder.h"

#include <QMatrix3x3>
#include <QQuaternion>

namespace qvn {

namespace {

// Lays out tracker values as JSON arrays in which the position alone gives an element its meaning.
// Times and measured values pass through one rounding helper, while codes, counts and the segment
// go in as whole numbers.
double rounded(double value, int decimals)
{
    return SensorRecorder::roundTo(value, decimals);
}

nlohmann::json side(const std::optional<double> &metres)
{
    // A missing side still takes its place as null, so the counts after it keep their positions.
    return metres ? nlohmann::json(rounded(*metres, 2)) : nlohmann::json(nullptr);
}

} // namespace

nlohmann::json arEventRecord(double now, const char *kind, const QString &detail)
{
    return nlohmann::json::array({ rounded(now, 3), kind, detail.toStdString() });
}

nlohmann::json arPoseRecord(
    double t, const std::array<float, 16> &m, const TrackingClass &tracking, int segment)
{
    // The transform is stored column by column, so its first row is elements 0, 4 and 8; elements
    // 12 to 14 are the position.
    const float rotation[] = { m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10] }; // row-major
    const QQuaternion q = QQuaternion::fromRotationMatrix(QMatrix3x3(rotation)).normalized();
    return nlohmann::json::array({ rounded(t, 3), rounded(m[12], 3), rounded(m[13], 3), rounded(m[14], 3),
        rounded(q.x(), 4), rounded(q.y(), 4), rounded(q.z(), 4), rounded(q.scalar(), 4), tracking.state,
        tracking.reason, segment });
}

nlohmann::json arWallsRecord(double t, const WallMeasurement &walls)
{
    return nlohmann::json::array(
        { rounded(t, 3), side(walls.left), side(walls.right), walls.leftCount, walls.rightCount });
}

} // namespace qvn
