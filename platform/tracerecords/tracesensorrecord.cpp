// SPDX-License-Identifier: MIT
#include "platform/tracerecords/tracesensorrecord.h"

#include "platform/tracerecords/tracejsonvalues.h"

#include <initializer_list>
#include <utility>

namespace qvn {

// Turns one trace line's JSON object into a typed record and can then name what that record lacks.
// from() settles the kind by the type string and gives nothing for an unlisted one; it then fills
// whatever fields it can without judging them, so a returned record may still be incomplete.
// missingMember() is the separate second step, checking just the fields the settled kind needs.
std::optional<TraceSensorRecord> TraceSensorRecord::from(QStringView type, const QJsonObject &o)
{
    TraceSensorRecord r;
    if (type == u"motion")
        r.kind = Kind::Motion;
    else if (type == u"altimeter")
        r.kind = Kind::Altimeter;
    else if (type == u"heading")
        r.kind = Kind::Heading;
    else if (type == u"gps")
        r.kind = Kind::Gps;
    else if (type == u"pedometer")
        r.kind = Kind::Pedometer;
    else
        return std::nullopt;
    r.t = traceNumber(o, "t");
    r.a = traceNumber(o, "a");
    r.relAltM = traceNumber(o, "relAltM");
    r.deg = traceNumber(o, "deg");
    r.accuracy = traceNumber(o, "accuracy");
    r.lat = traceNumber(o, "lat");
    r.lon = traceNumber(o, "lon");
    const QJsonValue steps = o.value(QLatin1String("steps"));
    // 12.5 is stored as 0, which missingMember() counts as present; text such as "12" leaves the
    // field unset.
    if (steps.isDouble())
        r.steps = steps.toInteger();
    r.distanceM = traceNumber(o, "distanceM");
    return r;
}

QString TraceSensorRecord::missingMember() const
{
    using Member = std::pair<const char *, bool>;
    // List order decides the answer: a gps record with only t and lon reports "lat", though
    // accuracy is absent too.
    const auto first = [](std::initializer_list<Member> members) {
        for (const auto &[name, present] : members)
            if (!present)
                return QString::fromLatin1(name);
        return QString();
    };
    switch (kind) {
    case Kind::Motion:
        return first({ { "t", t.has_value() }, { "a", a.has_value() } });
    case Kind::Altimeter:
        return first({ { "t", t.has_value() }, { "relAltM", relAltM.has_value() } });
    case Kind::Heading:
        return first(
            { { "t", t.has_value() }, { "deg", deg.has_value() }, { "accuracy", accuracy.has_value() } });
    case Kind::Gps:
        return first({ { "t", t.has_value() }, { "lat", lat.has_value() }, { "lon", lon.has_value() },
            { "accuracy", accuracy.has_value() } });
    case Kind::Pedometer:
        return first({ { "t", t.has_value() }, { "steps", steps.has_value() } });
    }
    // Reached only if kind holds none of the enumerators.
    return QString();
}

} // namespace qvn
