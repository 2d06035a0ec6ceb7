// SPDX-License-Identifier: MIT
#include "contribute/screens/walkmapcontent.h"

#include "contribute/records/contributemission.h"
#include "contribute/walk/walkprogress.h"
#include "map/shortroomlabel.h"
#include "positioning/localframe.h"
#include "venue/store/jsonstringescape.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <rapidjson/writer.h>

namespace qvn {

namespace {

// Metres per degree of the walk's plane: the plane is small, so a flat conversion at its
// origin is exact enough for drawing.
constexpr double kMetresPerDegreeLon = 111320;
constexpr double kMetresPerDegreeLat = 110574;
// A walker this far along the route gives the camera its direction.
constexpr double kBearingLookAheadM = 4;
// Two route points closer than this give no direction worth turning the camera to, so
// `routeBearing` keeps its default of 0.
constexpr double kBearingMinStepM = 0.2;

// Turns the walk's metres, x to the east and y to the north, into degrees around the mission's
// origin. Longitude and latitude fall back to the campus default separately, so a mission may give
// just one of them.
class Plane
{
public:
    explicit Plane(const ContributeMission &mission)
    {
        const LocalFrame campus = LocalFrame::campusDefault();
        m_lon = mission.originLon.value_or(campus.originLon);
        m_lat = mission.originLat.value_or(campus.originLat);
    }
    [[nodiscard]] WalkMapContent::LonLat at(double x, double y) const
    {
        // A degree of longitude shrinks with the cosine of the latitude: at 60° it is 55,660 m, so
        // x = 55.66 adds 0.001°. The origin's latitude serves all points, which keeps straight
        // lines straight.
        return { m_lon + x / (std::cos(m_lat * std::numbers::pi / 180) * kMetresPerDegreeLon),
            m_lat + y / kMetresPerDegreeLat };
    }
    [[nodiscard]] WalkMapContent::Line line(const std::vector<RoutePoint> &points) const
    {
        WalkMapContent::Line out;
        out.reserve(points.size());
        for (const RoutePoint &p : points)
            out.push_back(at(p.x, p.y));
        return out;
    }

private:
    double m_lon = 0;
    double m_lat = 0;
};

double bearing(const RoutePoint &from, const RoutePoint &to)
{
    // East goes first and north second, the reverse of the usual atan2 order, so the angle runs
    // clockwise from north: a step due east gives 90, a step due west gives -90 and is returned as
    // 270.
    const double degrees = std::atan2(to.x - from.x, to.y - from.y) * 180 / std::numbers::pi;
    return degrees < 0 ? degrees + 360 : degrees;
}

// Tries the target's own floor name, then the name on the first leg of that floor, then the last
// piece of the level id.
QString floorNameOf(
    const ContributeMission &mission, const ContributeCheckpoint &target, const QString &level)
{
    if (target.levelName)
        return *target.levelName;
    for (const MissionLeg &leg : mission.legs) {
        if (leg.levelId && *leg.levelId == level) {
            if (leg.levelName)
                return *leg.levelName;
            // The first leg on the floor decides; when it has no name the id is used, even if a
            // later leg has one.
            break;
        }
    }
    // "a.b.2" gives "2". Empty pieces are skipped, so a trailing dot changes nothing; an id that
    // is empty or only dots comes back as it is.
    const QStringList pieces = level.split(u'.', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? level : pieces.constLast();
}

WalkMapContent::MarkState stateOf(qint64 index, qint64 progress)
{
    if (index < progress)
        return WalkMapContent::MarkState::done;
    if (index == progress)
        return WalkMapContent::MarkState::next;
    return index <= progress + 2 ? WalkMapContent::MarkState::soon : WalkMapContent::MarkState::todo;
}

// `writeDegrees` relies on this check: it keeps degrees × 10⁷ within ±1.8 billion, so the
// conversion to an integer is defined and the digits fit its buffer.
bool onTheGlobe(const WalkMapContent::LonLat &p)
{
    return std::isfinite(p.lon) && std::isfinite(p.lat) && std::abs(p.lon) <= 180 && std::abs(p.lat) <= 90;
}

/// rapidjson's output stream straight into a QByteArray sized up front: the text is written
/// once and handed out without a copy (a growing buffer is copied a dozen times, and a
/// separate one again at the end).
class ByteArrayStream
{
public:
    using Ch = char;
    // The floor of 64 bytes also keeps the capacity above zero, without which doubling in `grow`
    // would never make room.
    explicit ByteArrayStream(qsizetype capacity)
        : m_bytes(std::max<qsizetype>(capacity, 64), Qt::Uninitialized)
        , m_next(m_bytes.data())
        , m_end(m_next + m_bytes.size())
    {
    }
    void Put(char c)
    {
        if (m_next == m_end)
            grow();
        *m_next++ = c;
    }
    // rapidjson's writer calls this when the root value ends; the bytes are already in place, so
    // there is nothing to do.
    void Flush() { }
    QByteArray take() &&
    {
        // Cuts off the unused tail, which was never initialised. The stream must not be written to
        // afterwards, as its pointers still refer to the bytes handed out.
        m_bytes.truncate(m_next - m_bytes.constData());
        return std::move(m_bytes);
    }

private:
    void grow()
    {
        // The offset is taken before the resize because the bytes may move; both pointers are then
        // derived again from the new block.
        const qsizetype used = m_next - m_bytes.constData();
        m_bytes.resize(m_bytes.size() * 2);
        m_next = m_bytes.data() + used;
        m_end = m_bytes.data() + m_bytes.size();
    }

    QByteArray m_bytes;
    char *m_next;
    char *m_end;
};

using JsonWriter = rapidjson::Writer<ByteArrayStream>;

void writeText(JsonWriter &out, const QString &text)
{
    if (hasLoneSurrogate(text)) {
        // UTF-8 cannot carry a lone surrogate; Qt's JSON escapes it as \uXXXX, and so does this.
        const QByteArray json = escapedJsonString(text);
        // RawValue copies the text verbatim, so the escapes are not escaped a second time.
        out.RawValue(json.constData(), std::size_t(json.size()), rapidjson::kStringType);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // The length is passed along, so a null character inside the text does not end it early.
    out.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

void writeKey(JsonWriter &out, const char *key)
{
    out.Key(key);
}

/// Degrees on the globe rounded to n / 10⁷, written as fixed digits: whole degrees, a point
/// and at most seven decimals. The text reads back as the double nearest to n / 10⁷, as
/// round(degrees × 10⁷) / 10⁷ computes it, and costs a fraction of a shortest-digits
/// conversion, which thousands of route points would otherwise pay twice each.
void writeDegrees(JsonWriter &out, double degrees)
{
    constexpr long long kSteps = 10'000'000;
    const auto n = static_cast<long long>(std::round(degrees * 1e7));
    // The sign is written separately because the whole part can lose it: -0.5 has n = -5,000,000
    // and whole degrees 0, which would print without a minus.
    const long long magnitude = n < 0 ? -n : n;
    std::array<char, 32> text {};
    char *p = text.data();
    if (n < 0)
        *p++ = '-';
    p = std::to_chars(p, text.data() + text.size(), magnitude / kSteps).ptr;
    *p++ = '.';
    long long fraction = magnitude % kSteps;
    int digits = 7;
    // Drops trailing zeros but keeps one decimal, so 13 becomes "13.0". For 13.05 the fraction
    // 500,000 shrinks to 5 while `digits` falls from 7 to 2.
    while (digits > 1 && fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    // Filling from the right restores the leading zeros: 5 with two digits becomes "05".
    for (int i = digits - 1; i >= 0; --i) {
        p[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    p += digits;
    out.RawValue(text.data(), std::size_t(p - text.data()), rapidjson::kNumberType);
}

void writePoint(JsonWriter &out, const WalkMapContent::LonLat &p)
{
    out.StartArray();
    writeDegrees(out, p.lon);
    writeDegrees(out, p.lat);
    out.EndArray();
}

void writePoint(JsonWriter &out, const std::optional<WalkMapContent::LonLat> &p)
{
    if (p && onTheGlobe(*p))
        writePoint(out, *p);
    else
        out.Null();
}

void writeLine(JsonWriter &out, const WalkMapContent::Line &line)
{
    out.StartArray();
    for (const WalkMapContent::LonLat &p : line) {
        if (onTheGlobe(p))
            writePoint(out, p);
    }
    out.EndArray();
}

} // namespace

QByteArray WalkMapContent::toJson() const
{
    // Counts one position per mark, plus two for the ring and the walker. It only sizes the
    // buffer; a low estimate costs a `grow`, not lost text.
    std::size_t points = walked.size() + todo.size() + overview.size() + marks.size() + 2;
    for (const Line &line : later)
        points += line.size();
    constexpr std::size_t kBytesPerPoint = 26; // [lon,lat], at most 11 digits each
    ByteArrayStream bytes(qsizetype(points * kBytesPerPoint + 64 * marks.size() + 256));
    JsonWriter out(bytes);
    out.StartObject();
    writeKey(out, "levelId");
    writeText(out, levelId);
    writeKey(out, "floorName");
    writeText(out, floorName);
    writeKey(out, "walked");
    writeLine(out, walked);
    writeKey(out, "todo");
    writeLine(out, todo);
    writeKey(out, "later");
    out.StartArray();
    for (const Line &line : later)
        writeLine(out, line);
    out.EndArray();
    writeKey(out, "marks");
    out.StartArray();
    for (const Mark &mark : marks) {
        if (!onTheGlobe(mark.at))
            continue;
        out.StartObject();
        writeKey(out, "number");
        out.Int(mark.number);
        writeKey(out, "state");
        writeText(out, stateText(mark.state));
        writeKey(out, "at");
        writePoint(out, mark.at);
        writeKey(out, "label");
        writeText(out, mark.label);
        out.EndObject();
    }
    out.EndArray();
    writeKey(out, "next");
    writePoint(out, next);
    writeKey(out, "me");
    // The optional wrapper picks the overload that checks the point and writes null; the plain
    // overload would write it unchecked.
    writePoint(out, std::optional<LonLat>(me));
    writeKey(out, "meLive");
    out.Bool(meLive);
    writeKey(out, "routeBearing");
    // rapidjson's writer by default refuses a non-finite double and writes nothing, which would
    // leave the key without a value.
    if (std::isfinite(routeBearing))
        out.Double(routeBearing);
    else
        out.Null();
    writeKey(out, "overview");
    writeLine(out, overview);
    out.EndObject();
    return std::move(bytes).take();
}

std::optional<WalkMapContent> WalkMapContent::forMission(
    const WalkProgressInput &in, const std::optional<PositionSnapshot> &position)
{
    if (!in.mission || in.mission->checkpoints.empty())
        return std::nullopt;
    const ContributeMission &mission = *in.mission;
    const ContributeCheckpoint *current = walkprogress::currentCheckpoint(in);
    // Without a current stop the last one stands in, so the map stays on that stop's floor. The
    // check for an empty list above makes `back()` valid.
    const ContributeCheckpoint &target = current ? *current : mission.checkpoints.back();
    const Plane plane(mission);

    WalkMapContent content;
    content.levelId = target.levelId.value_or(mission.levelId);
    content.floorName = floorNameOf(mission, target, content.levelId);
    const qint64 progress = in.recording ? in.nextIndex : 0;

    // The stop itself is the fallback position, kept when the floor is not the mission's own and
    // no usable leg lies on it.
    RoutePoint estimate { target.x, target.y };
    // The route polyline belongs to the mission's own floor and can be cut by distance walked.
    // Other floors have only their legs, so there `walked` stays empty.
    if (content.levelId == mission.levelId) {
        const RoutePolyline &route = mission.route;
        const double m = in.recording ? walkprogress::estimatedS(in) : 0;
        const double t = in.recording ? walkprogress::nextCheckpointS(in)
                                      : (mission.checkpointS.empty() ? 0 : mission.checkpointS.front());
        const double total = route.length();
        content.walked = plane.line(route.slice(0, m));
        content.todo = plane.line(route.slice(m, std::max(t, m)));
        content.later = { plane.line(route.slice(std::max(t, m), total)) };
        estimate = route.pointAt(m);
        // The look-ahead stops at the route's end, so over the last metres the step shrinks and
        // the check below can leave the bearing unset.
        const RoutePoint ahead = route.pointAt(std::min(m + kBearingLookAheadM, total));
        if (std::hypot(ahead.x - estimate.x, ahead.y - estimate.y) > kBearingMinStepM)
            content.routeBearing = bearing(estimate, ahead);
        content.overview = plane.line(route.points());
    } else {
        bool first = true;
        for (const MissionLeg &leg : mission.legs) {
            // Legs need two points, which also makes the reads of points 0 and 1 below valid.
            if (!leg.levelId || *leg.levelId != content.levelId || leg.points.size() < 2)
                continue;
            // The first leg on this floor becomes the one to walk and places the walker at its
            // start; the others count as later.
            if (first) {
                content.todo = plane.line(leg.points);
                estimate = leg.points.front();
                content.routeBearing = bearing(leg.points[0], leg.points[1]);
                first = false;
            } else {
                content.later.push_back(plane.line(leg.points));
            }
            const Line points = plane.line(leg.points);
            content.overview.insert(content.overview.end(), points.begin(), points.end());
        }
    }

    for (size_t i = 0; i < mission.checkpoints.size(); ++i) {
        const ContributeCheckpoint &stop = mission.checkpoints[i];
        // A stop without a level counts as being on the mission's floor. Skipped stops still use
        // up their number, since the number comes from the position in the whole list.
        if (stop.levelId.value_or(mission.levelId) != content.levelId)
            continue;
        content.marks.push_back({ int(i + 1), stateOf(qint64(i), progress), plane.at(stop.x, stop.y),
            shortRoomLabel(stop.stopAt.value_or(stop.label)) });
    }
    if (progress >= 0 && progress < qint64(mission.checkpoints.size())) {
        const ContributeCheckpoint &ring = mission.checkpoints[size_t(progress)];
        content.next = plane.at(ring.x, ring.y);
    }
    // A position on another floor is ignored, and the walker is drawn at the route estimate with
    // `meLive` false.
    if (position && position->levelId == content.levelId) {
        content.me = { position->lon, position->lat };
        content.meLive = true;
    } else {
        content.me = plane.at(estimate.x, estimate.y);
    }
    return content;
}

QString WalkMapContent::stateText(MarkState state)
{
    switch (state) {
    case MarkState::done:
        return QStringLiteral("done");
    case MarkState::next:
        return QStringLiteral("next");
    case MarkState::soon:
        return QStringLiteral("soon");
    case MarkState::todo:
        break;
    }
    return QStringLiteral("todo");
}

} // namespace qvn
