// SPDX-License-Identifier: MIT
#include "motion/engine/motionlines.h"

#include "motion/engine/motionformat.h"

#include <QTimeZone>

namespace qvn {

namespace {

// Writes recording lines by appending to one byte array. Each line method begins with start(),
// which writes type and time and leaves the object open; the add helpers then append one member
// each, and the method closes the brace itself. Since members already precede them, the helpers
// can put a comma first without checking. Key order in the output is simply the order of the
// calls.
QByteArray start(const char *type, double t)
{
    QByteArray line;
    line.reserve(160);
    line.append("{\"type\":\"").append(type).append("\",\"t\":").append(formatNumber(t, 3));
    return line;
}

// The key goes in unescaped, so it must be a plain literal without quotes or backslashes. A NaN or
// infinite value comes out as null through formatNumber.
void addNumber(QByteArray &line, const char *key, double value, int decimals)
{
    line.append(",\"").append(key).append("\":").append(formatNumber(value, decimals));
}

// A missing value keeps its key and is written as null, so the set of keys does not vary with the
// data.
void addInteger(QByteArray &line, const char *key, std::optional<qint64> value)
{
    line.append(",\"").append(key).append("\":");
    line.append(value ? QByteArray::number(*value) : QByteArrayLiteral("null"));
}

void addText(QByteArray &line, const char *key, const QString &value)
{
    line.append(",\"").append(key).append("\":").append(jsonQuoted(value));
}

} // namespace

double MotionLines::relativeT(double moment, double start)
{
    const double t = moment - start;
    // A NaN difference fails the comparison too and gives 0.
    return t > 0 ? t : 0.0;
}

QByteArray MotionLines::baro(double t, double relAltM, double pressureKPa)
{
    QByteArray line = start("baro", t);
    addNumber(line, "rel_alt_m", relAltM, 3);
    // The fourth decimal of a kilopascal is 0.1 Pa, roughly a centimetre of height in air near the
    // ground.
    addNumber(line, "pressure_kpa", pressureKPa, 4);
    return line.append('}');
}

QByteArray MotionLines::motion(double t, const MotionLineSample &s)
{
    QByteArray line = start("motion", t);
    addNumber(line, "ax", s.ax, 4);
    addNumber(line, "ay", s.ay, 4);
    addNumber(line, "az", s.az, 4);
    addNumber(line, "gx", s.gx, 4);
    addNumber(line, "gy", s.gy, 4);
    addNumber(line, "gz", s.gz, 4);
    addNumber(line, "qw", s.qw, 4);
    addNumber(line, "qx", s.qx, 4);
    addNumber(line, "qy", s.qy, 4);
    addNumber(line, "qz", s.qz, 4);
    return line.append('}');
}

QByteArray MotionLines::ped(double t, qint64 steps, std::optional<int> floorsUp,
    std::optional<int> floorsDown, std::optional<double> cadence)
{
    QByteArray line = start("ped", t);
    addInteger(line, "steps", steps);
    // A count of 0 is written as 0; only a missing one becomes null.
    addInteger(line, "floors_up", floorsUp ? std::optional<qint64>(*floorsUp) : std::nullopt);
    addInteger(line, "floors_down", floorsDown ? std::optional<qint64>(*floorsDown) : std::nullopt);
    line.append(",\"cadence\":").append(cadence ? formatNumber(*cadence, 3) : QByteArrayLiteral("null"));
    return line.append('}');
}

QByteArray MotionLines::fused(double t, double lon, double lat, const std::optional<QString> &level,
    double accuracyM, bool inLift, const QString &mode)
{
    QByteArray line = start("fused", t);
    // Seven decimals of a degree resolve about a centimetre on the ground; the four used for
    // motion values would be only about 11 m.
    addNumber(line, "lon", lon, 7);
    addNumber(line, "lat", lat, 7);
    // A level that is given but empty is written as an empty string here, whereas mark leaves the
    // key out.
    line.append(",\"level\":").append(level ? jsonQuoted(*level) : QByteArrayLiteral("null"));
    addNumber(line, "acc", accuracyM, 2);
    line.append(",\"in_lift\":").append(inLift ? "true" : "false");
    addText(line, "mode", mode);
    return line.append('}');
}

QByteArray MotionLines::gps(double t, double lon, double lat, double accuracyM, double altitudeM)
{
    QByteArray line = start("gps", t);
    addNumber(line, "lon", lon, 7);
    addNumber(line, "lat", lat, 7);
    addNumber(line, "acc", accuracyM, 1);
    addNumber(line, "alt", altitudeM, 2);
    return line.append('}');
}

QByteArray MotionLines::heading(double t, double trueHeading, double magnetic, double accuracy)
{
    QByteArray line = start("heading", t);
    // 0 is a real heading, north, so only values below it count as unknown. NaN is not below 0 but
    // still ends up as null in formatNumber.
    line.append(",\"true\":")
        .append(trueHeading < 0 ? QByteArrayLiteral("null") : formatNumber(trueHeading, 1));
    addNumber(line, "mag", magnetic, 1);
    addNumber(line, "acc", accuracy, 1);
    return line.append('}');
}

QByteArray MotionLines::ble(double t, const QList<MotionLineBeacon> &beacons)
{
    QByteArray line = start("ble", t);
    line.append(",\"beacons\":[");
    for (qsizetype i = 0; i < beacons.size(); ++i) {
        const MotionLineBeacon &b = beacons.at(i);
        // Commas go only between beacons; an empty list gives "beacons":[].
        if (i > 0)
            line.append(',');
        // The first member of each beacon is written by hand because addText would put a comma
        // right after the brace.
        line.append("{\"u\":").append(jsonQuoted(b.uuid.toUpper()));
        addInteger(line, "M", b.major);
        addInteger(line, "m", b.minor);
        addInteger(line, "rssi", b.rssi);
        addNumber(line, "acc", b.accuracyM, 2);
        line.append('}');
    }
    return line.append("]}");
}

QByteArray MotionLines::mark(double t, const QString &label, const std::optional<QString> &level)
{
    QByteArray line = start("mark", t);
    addText(line, "label", label);
    if (level && !level->isEmpty())
        addText(line, "level", *level);
    return line.append('}');
}

QByteArray MotionLines::footer(double t, const QDateTime &endedAt)
{
    QByteArray line = start("footer", t);
    addText(line, "ended_at", isoTimestamp(endedAt));
    return line.append('}');
}

QString MotionLines::isoTimestamp(const QDateTime &time)
{
    // Converted to UTC before formatting, which is what makes the appended Z true: 14:30:00.250 at
    // UTC+2 becomes 12:30:00.250Z.
    return time.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

} // namespace qvn
