// SPDX-License-Identifier: MIT
#include "tools/motion/activitymarks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace qvn {

namespace {

/// Altitude changes smaller than this are the barometer's noise.
constexpr double kMovedM = 0.5;

struct Sample
{
    double t = 0;
    double value = 0;
};

} // namespace

// One pass over the lines finds the first stay in the wanted activity and collects the altitudes;
// a lift then needs a second look at those. Later stays are ignored, because both times are set
// only once.
QList<TimedMark> activityMarks(const QByteArray &traceNdjson, MotionCaptureKind kind, const QString &toLevel)
{
    const QString way = motionCaptureKindName(kind);
    std::optional<double> entered;
    std::optional<double> left;
    QList<Sample> altitudes;
    for (const QByteArray &line : traceNdjson.split('\n')) {
        // A blank or malformed line parses to an empty object, matches no type and is skipped.
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        const QString type = record.value(QStringLiteral("type")).toString();
        const double t = record.value(QStringLiteral("t")).toDouble();
        if (type == u"altimeter") {
            altitudes.append({ t, record.value(QStringLiteral("relAltM")).toDouble() });
        } else if (type == u"beacons" && record.contains(QStringLiteral("activity"))) {
            const bool onTheWay = record.value(QStringLiteral("activity")).toString() == way;
            if (onTheWay && !entered)
                entered = t;
            else if (!onTheWay && entered && !left)
                left = t;
        }
    }
    // A trace that ends while still on the way has no leaving time and so gives no marks.
    if (!entered || !left)
        return {};
    QList<TimedMark> marks;
    if (kind == MotionCaptureKind::Lift) {
        marks.append({ *entered, QStringLiteral("doors_closed"), std::nullopt });
        std::optional<double> start;
        std::optional<double> end;
        // Keeps the last altitude up to entering as the start and the last one up to leaving as
        // the end.
        for (const Sample &s : std::as_const(altitudes)) {
            if (s.t <= *entered)
                start = s.value;
            else if (s.t <= *left)
                end = s.value;
        }
        if (start && end && std::abs(*end - *start) > kMovedM) {
            std::optional<double> moving;
            for (const Sample &s : std::as_const(altitudes)) {
                if (s.t <= *entered || s.t > *left)
                    continue;
                // From 0 m to 4 m, a sample at 0.6 sets "moving" (more than 0.5 from the start)
                // and one at 3.8 sets "stopped" (less than 0.25 from the end).
                if (!moving && std::abs(s.value - *start) > kMovedM) {
                    moving = s.t;
                    marks.append({ s.t, QStringLiteral("moving"), std::nullopt });
                } else if (moving && std::abs(s.value - *end) < kMovedM / 2) {
                    marks.append({ s.t, QStringLiteral("stopped"), std::nullopt });
                    break;
                }
            }
        }
    }
    marks.append({ *left, QStringLiteral("arrived"), toLevel });
    return marks;
}

} // namespace qvn
