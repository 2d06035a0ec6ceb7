// SPDX-License-Identifier: MIT
#include "core/types/timetablerecords.h"

#include <algorithm>
#include <charconv>

namespace qvn {

// Field tables of the records declared in timetablerecords.h.

template <> struct JsonRecord<CourseNumberBody>
{
    // Keys are given as field names. Encoding turns courseNumber into course_number unless
    // JsonKeyStyle::FieldNames is asked for.
    static constexpr auto fields = std::tuple { jsonField("courseNumber", &CourseNumberBody::courseNumber) };
};

template <> struct JsonRecord<CourseSlotDTO>
{
    static constexpr auto fields
        = std::tuple { jsonField("building", &CourseSlotDTO::building, JsonFieldRule::Lenient),
              jsonField("floor", &CourseSlotDTO::floor, JsonFieldRule::Lenient),
              jsonField("room", &CourseSlotDTO::room, JsonFieldRule::Lenient) };
};

template <> struct JsonRecord<ScheduleEventDTO>
{
    static constexpr auto fields = std::tuple { jsonField("courseNumber", &ScheduleEventDTO::courseNumber),
        jsonField("title", &ScheduleEventDTO::title), jsonField("type", &ScheduleEventDTO::type),
        jsonField("start", &ScheduleEventDTO::start), jsonField("end", &ScheduleEventDTO::end),
        jsonField("building", &ScheduleEventDTO::building), jsonField("floor", &ScheduleEventDTO::floor),
        jsonField("room", &ScheduleEventDTO::room), jsonField("roomId", &ScheduleEventDTO::roomId) };
};

// Does without a field table: the member courseSlots goes out as slots, and an unset type is left
// out. The style is passed on to both nested lists so that their keys match the outer ones.
QJsonValue JsonCodec<CourseDTO>::encode(const CourseDTO &course, JsonKeyStyle style)
{
    QJsonObject object { { jsonKey("number", style), course.number },
        { jsonKey("title", style), course.title },
        { jsonKey("lecturers", style), encodeJson(course.lecturers, style) },
        { jsonKey("slots", style), encodeJson(course.courseSlots, style) } };
    if (course.type)
        object.insert(jsonKey("type", style), *course.type);
    return object;
}

// A value that is no object throws. Inside an object, missing or unreadable parts fall back to a
// default, another field or an empty list.
CourseDTO JsonCodec<CourseDTO>::decode(const QJsonValue &json)
{
    if (!json.isObject())
        throw JsonDecodeError(QStringLiteral("expected an object"));
    const JsonKeyedObject object(json.toObject());
    CourseDTO course;
    if (auto number = decodeFirstString(object, { "number", "courseNumber" }))
        course.number = *number;
    // Has to come after the number, which it borrows when there is no title.
    course.title = decodeFirstString(object, { "title" }).value_or(course.number);
    course.type = decodeFirstString(object, { "type" });
    const QJsonValue lecturers = object.value("lecturers");
    if (lecturers.isString()) {
        course.lecturers = { lecturers.toString() };
    } else if (lecturers.isArray()) {
        // The assignment happens only after the whole list has decoded, so one bad entry leaves
        // lecturers empty instead of half filled.
        try {
            course.lecturers = decodeJson<QList<QString>>(lecturers);
        } catch (const JsonDecodeError &) {
        }
    }
    try {
        if (const QJsonValue list = object.value("slots"); list.isArray())
            course.courseSlots = decodeJson<QList<CourseSlotDTO>>(list);
    } catch (const JsonDecodeError &) {
    }
    return course;
}

// Joins the course number, or the title if there is none, with the start in seconds, for example
// 252-0027-1700000000.0.
QString ScheduleEventDTO::id() const
{
    // One allocation: the time states of a day are keyed by this on every draw.
    const double seconds = double(start.toMSecsSinceEpoch()) / 1000.0;
    char buffer[64];
    // The last two bytes are held back so that the suffix below has room.
    auto result = std::to_chars(buffer, buffer + sizeof buffer - 2, seconds, std::chars_format::fixed);
    // to_chars writes the shortest text that reads back as the same value, so whole seconds come
    // without a point. 1700000000 gets .0 added; 1700000000.5 stays as it is.
    if (std::find(buffer, result.ptr, '.') == result.ptr) {
        *result.ptr++ = '.';
        *result.ptr++ = '0';
    }
    const QString &key = courseNumber ? *courseNumber : title;
    const QLatin1StringView number(buffer, result.ptr - buffer);
    QString text;
    text.reserve(key.size() + 1 + number.size());
    text.append(key).append(u'-').append(number);
    return text;
}

QString ScheduleEventDTO::locationText() const
{
    QStringList parts;
    // Skips unset and empty parts alike: HPH, an empty floor and 1 give HPH 1 with a single space.
    for (const auto &part : { building, floor, room }) {
        if (part && !part->isEmpty())
            parts.append(*part);
    }
    return parts.join(u' ');
}

QString ScheduleEventDTO::durationText() const
{
    // Integer division drops the seconds left over: 2759 s gives 45.
    const qint64 minutes = start.secsTo(end) / 60;
    const QChar nbsp(0x00A0);
    // Tested first so that 0 reads 0 h and 60 reads 1 h instead of 60 min.
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + nbsp + u'h';
    // 60 has already returned above, so a positive value here is 1 to 59.
    if (minutes < 61)
        return QString::number(minutes) + nbsp + QStringLiteral("min");
    return QString::number(minutes / 60) + nbsp + u'h' + nbsp + QString::number(minutes % 60) + nbsp
        + QStringLiteral("min");
}

// The codecs of the field tables above, compiled here once for every reader.
template struct JsonRecordCodec<CourseNumberBody>;
// CourseDTO is not in this list because its codec is written out by hand above.
template struct JsonRecordCodec<CourseSlotDTO>;
template struct JsonRecordCodec<ScheduleEventDTO>;

} // namespace qvn
