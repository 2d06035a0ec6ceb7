// SPDX-License-Identifier: MIT
#include "tools/devserver/devtimetable.h"

#include "timetable/engine/coursenumbers.h"
#include "timetable/engine/timetablecalendar.h"
#include "tools/devserver/devhttp.h"
#include "tools/devserver/devserver.h"
#include "venue/search/homoglyphs.h"
#include "venue/search/searchtext.h"

#include <QFile>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRegularExpression>
#include <algorithm>

namespace qvn::dev {

namespace {

// Answers course search, following, dated schedules and calendar import from a JSON catalogue, and
// injects failures and delays on request. setCatalogue() fills m_courses and its index m_byNumber;
// the answering methods combine these with the follow lists in m_followed. Methods that touch this
// state lock m_mutex, apart from course(), which relies on its caller's lock. Failing weeks are
// checked inside schedule(), while faultStatus() and holdFor() hand out the other faults and count
// them down.
DevTimetable::Answer failure(int status, const QString &text)
{
    return { status, detailBody(text) };
}

// The pattern fixes the shape and the parse checks the calendar: "2024-02-30" passes the first and
// fails the second.
std::optional<QDate> dayFromText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// The text ends in "Z": 10:15 at an offset of +01:00 on 2024-01-15 becomes "2024-01-15T09:15:00Z".
QString utcText(const QDateTime &date)
{
    return date.toUTC().toString(Qt::ISODate);
}

// Queries, titles and lecturers' names all pass through this, so their words can be compared
// directly.
QStringList titleWords(const QString &text)
{
    return DevTimetable::foldTitle(text).split(u' ', Qt::SkipEmptyParts);
}

/// Every query word begins one of the words.
bool wordsMatch(const QStringList &query, const QStringList &words)
{
    // An empty query would match anything, which is why search() turns it away beforehand. One
    // word may satisfy several query words: "an" and "ana" both begin "analysis".
    for (const QString &q : query) {
        bool found = false;
        for (const QString &w : words)
            found = found || w.startsWith(q);
        if (!found)
            return false;
    }
    return true;
}

// Only a missing number rejects the course. Other gaps get defaults, and a slot that cannot be
// read is dropped on its own.
std::optional<DevCourse> courseFromJson(const QJsonObject &object, const QJsonObject &semesters)
{
    DevCourse course;
    course.number = object.value(QStringLiteral("number")).toString();
    if (course.number.isEmpty())
        course.number = object.value(QStringLiteral("course_number")).toString();
    if (course.number.isEmpty())
        return std::nullopt;
    // The number stands in only when "title" is missing or not a string; an empty title stays
    // empty.
    course.title = object.value(QStringLiteral("title")).toString(course.number);
    course.type = object.value(QStringLiteral("type")).toString();
    for (const QJsonValue &name : object.value(QStringLiteral("lecturers")).toArray())
        course.lecturers.append(name.toString());
    for (const QJsonValue &value : object.value(QStringLiteral("slots")).toArray()) {
        const QJsonObject slot = value.toObject();
        DevCourseSlot s;
        s.weekday = slot.value(QStringLiteral("day")).toInt(0);
        s.start = QTime::fromString(slot.value(QStringLiteral("start")).toString(), QStringLiteral("HH:mm"));
        s.end = QTime::fromString(slot.value(QStringLiteral("end")).toString(), QStringLiteral("HH:mm"));
        // A missing day reads as 0 and fails here. Days run from 1 for Monday to 7, as
        // QDate::dayOfWeek() counts them in schedule().
        if (s.weekday < 1 || s.weekday > 7 || !s.start.isValid() || !s.end.isValid())
            continue;
        for (const char *key : { "building", "floor", "room", "room_id" }) {
            const QString k = QString::fromLatin1(key);
            // Null or absent place keys are left out, so they do not appear in the events either.
            if (slot.value(k).isString())
                s.place.insert(k, slot.value(k));
        }
        course.weeklySlots.append(s);
    }
    // A course without a known semester, as in a catalogue that is a bare array, gets an empty
    // object here and so weeks 1 to 53, the whole year.
    const QJsonObject semester
        = semesters.value(object.value(QStringLiteral("semester")).toString()).toObject();
    course.firstWeek = semester.value(QStringLiteral("first_week")).toInt(1);
    course.lastWeek = semester.value(QStringLiteral("last_week")).toInt(53);
    // Kept as read, so search() and followed() also return fields that are not parsed here.
    course.wire = object;
    return course;
}

} // namespace

DevTimetableFaults DevTimetableFaults::fromJson(const QJsonObject &object)
{
    DevTimetableFaults faults;
    for (const QJsonValue &value : object.value(QStringLiteral("fail_weeks")).toArray()) {
        // Kept as the week's Monday: Wednesday 2024-05-15 is day 3, so 1 - 3 = -2 days gives
        // 2024-05-13. schedule() reduces its "from" the same way; the two must agree. Unreadable
        // days are skipped.
        if (const auto day = dayFromText(value.toString()))
            faults.failWeeks.insert(day->addDays(1 - day->dayOfWeek()));
    }
    // The clamp keeps the answer an error: 200 becomes 400 and 700 becomes 599.
    faults.failStatus = qBound(400, object.value(QStringLiteral("fail_status")).toInt(500), 599);
    for (const QJsonValue &value : object.value(QStringLiteral("statuses")).toArray()) {
        const QJsonObject s = value.toObject();
        // The method is put in upper case because faultStatus() compares it exactly. Without a
        // "count" the entry gets -1, which is not counted down and so has no limit.
        faults.statuses.append({ s.value(QStringLiteral("method")).toString().toUpper().toLatin1(),
            s.value(QStringLiteral("path")).toString(),
            qBound(400, s.value(QStringLiteral("status")).toInt(500), 599),
            s.value(QStringLiteral("count")).toInt(-1) });
    }
    for (const QJsonValue &value : object.value(QStringLiteral("holds")).toArray()) {
        const QJsonObject h = value.toObject();
        // Unlike a status, a hold applies once unless "count" says otherwise. A missing or
        // unreadable "from" leaves the day empty, which holdFor() takes as no condition on the
        // day. The delay is capped at two minutes.
        faults.holds.append({ h.value(QStringLiteral("path")).toString(),
            dayFromText(h.value(QStringLiteral("from")).toString()),
            qBound(0, h.value(QStringLiteral("delay_ms")).toInt(0), 120'000),
            h.value(QStringLiteral("count")).toInt(1) });
    }
    return faults;
}

// When the file cannot be opened, the catalogue stays empty until setCatalogue() is called.
DevTimetable::DevTimetable(QObject *parent)
    : QObject(parent)
{
    QFile file(defaultCataloguePath());
    if (file.open(QIODevice::ReadOnly))
        setCatalogue(file.readAll());
}

// Looks among the server's direct children only, so the timetable must be created with the server
// as its parent; null when there is none.
DevTimetable *DevTimetable::of(DevServer &server)
{
    return server.findChild<DevTimetable *>(QString(), Qt::FindDirectChildrenOnly);
}

// QVN_CAMPUS_DIR wins when it is set. Otherwise a QVN_BUILD_DIR of "/b" gives
// "/b/campus/timetable/courses.json".
QString DevTimetable::defaultCataloguePath()
{
    QString root = qEnvironmentVariable("QVN_CAMPUS_DIR");
    if (root.isEmpty())
        root = qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus");
    return root + QStringLiteral("/timetable/courses.json");
}

// simplified() trims the ends and turns runs of white space into one space, which titleWords()
// relies on when it splits and importCalendar() when it compares whole titles.
QString DevTimetable::foldTitle(const QString &text)
{
    return searchFold(foldHomoglyphsByCharacter(text)).simplified();
}

// Takes a bare array or an object with "courses". The old catalogue is cleared before the check,
// so a refused input leaves it empty. Follow lists are kept.
bool DevTimetable::setCatalogue(const QByteArray &json)
{
    QMutexLocker lock(&m_mutex);
    m_courses.clear();
    m_byNumber.clear();
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const QJsonObject root = document.object();
    const QJsonArray list
        = document.isArray() ? document.array() : root.value(QStringLiteral("courses")).toArray();
    if (!document.isArray() && !root.value(QStringLiteral("courses")).isArray())
        return false;
    const QJsonObject semesters = root.value(QStringLiteral("semesters")).toObject();
    for (const QJsonValue &value : list) {
        const auto course = courseFromJson(value.toObject(), semesters);
        if (!course)
            continue;
        // Must run before the append, while size() is still this course's position. The first
        // entry of a number keeps the index; later ones, such as another semester's, are still
        // reached by the scans over m_courses.
        if (!m_byNumber.contains(course->number))
            m_byNumber.insert(course->number, m_courses.size());
        m_courses.append(*course);
    }
    return true;
}

int DevTimetable::catalogueSize() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_courses.size());
}

// Replaces the whole set, so counts partly used up in the old one are gone.
void DevTimetable::setFaults(const DevTimetableFaults &faults)
{
    QMutexLocker lock(&m_mutex);
    m_faults = faults;
}

// The catalogue stays as it is; only follow lists, faults and the request log are emptied.
void DevTimetable::reset()
{
    QMutexLocker lock(&m_mutex);
    m_followed.clear();
    m_faults = {};
    m_scheduleRequests.clear();
}

// The pointer leads into m_courses, so it is good only while the caller holds the lock:
// setCatalogue() clears that list.
const DevCourse *DevTimetable::course(const QString &number) const
{
    const auto found = m_byNumber.constFind(number);
    return found == m_byNumber.cend() ? nullptr : &m_courses[*found];
}

DevTimetable::Answer DevTimetable::search(const QString &query) const
{
    QMutexLocker lock(&m_mutex);
    QJsonArray hits;
    // A single digit anywhere makes this a search by number, and titles and lecturers are then not
    // looked at.
    const bool byNumber = std::any_of(query.cbegin(), query.cend(), [](QChar c) { return c.isDigit(); });
    const QString digits = timetable::courseNumberDigits(query);
    const QStringList words = titleWords(query);
    if (words.isEmpty())
        return { 200, hits };
    for (const DevCourse &course : m_courses) {
        bool hit = false;
        if (byNumber) {
            hit = timetable::courseNumberDigits(course.number).startsWith(digits);
        } else {
            QStringList lecturerWords;
            for (const QString &name : course.lecturers)
                lecturerWords += titleWords(name);
            // All the words must fit the title or all must fit the lecturers; a query with one
            // word from each does not match.
            hit = wordsMatch(words, titleWords(course.title)) || wordsMatch(words, lecturerWords);
        }
        if (hit)
            hits.append(course.wire);
        if (hits.size() >= kMaxSearchResults)
            break;
    }
    return { 200, hits };
}

// Courses come in the order they were followed. A followed number that the present catalogue lacks
// adds nothing.
DevTimetable::Answer DevTimetable::followed(const QString &userId) const
{
    QMutexLocker lock(&m_mutex);
    QJsonArray list;
    // A course the catalogue lists twice (under two semesters) is listed twice.
    for (const QString &number : m_followed.value(userId)) {
        for (const DevCourse &c : m_courses) {
            if (c.number == number)
                list.append(c.wire);
        }
    }
    return { 200, list };
}

// Following twice keeps one entry and still answers 200.
DevTimetable::Answer DevTimetable::follow(const QString &userId, const QString &number)
{
    QMutexLocker lock(&m_mutex);
    if (!course(number))
        return failure(404, QStringLiteral("Unknown course %1.").arg(number));
    QStringList &list = m_followed[userId];
    if (!list.contains(number))
        list.append(number);
    return { 200, QJsonObject { { QStringLiteral("course_number"), number } } };
}

// A known course that the user does not follow also answers 200; 404 is only for numbers outside
// the catalogue.
DevTimetable::Answer DevTimetable::unfollow(const QString &userId, const QString &number)
{
    QMutexLocker lock(&m_mutex);
    if (!course(number))
        return failure(404, QStringLiteral("Unknown course %1.").arg(number));
    m_followed[userId].removeAll(number);
    return { 200, QJsonObject { { QStringLiteral("course_number"), number } } };
}

DevTimetable::Answer DevTimetable::schedule(
    const QString &userId, const QString &fromText, const QString &toText)
{
    QMutexLocker lock(&m_mutex);
    // Logged before any check, so refused requests show up in scheduleRequests() too.
    m_scheduleRequests.append(fromText + QStringLiteral("..") + toText);
    const auto from = dayFromText(fromText);
    const auto to = dayFromText(toText);
    if (!from || !to)
        return failure(400, QStringLiteral("\"from\" and \"to\" must be days as yyyy-MM-dd."));
    if (*to < *from)
        return failure(400, QStringLiteral("\"to\" is before \"from\"."));
    // Both ends count, hence the + 1: 2024-05-13 to 2024-05-19 is 6 days apart but 7 days long.
    if (from->daysTo(*to) + 1 > kMaxScheduleDays)
        return failure(400, QStringLiteral("At most %1 days at a time.").arg(kMaxScheduleDays));
    // The week that holds "from" decides, whatever weeks the rest of the range touches.
    if (m_faults.failWeeks.contains(from->addDays(1 - from->dayOfWeek())))
        return failure(m_faults.failStatus, QStringLiteral("The timetable service failed for this week."));

    const QTimeZone zone = timetable::timetableTimeZone();
    const QStringList followed = m_followed.value(userId);
    QJsonArray events;
    // Events come out by day, then in catalogue order, then in slot order; they are not sorted by
    // start time.
    for (QDate day = *from; day <= *to; day = day.addDays(1)) {
        // This is the ISO week, so 2024-12-30 already counts as week 1. A course's first and last
        // week are both included.
        const int week = day.weekNumber();
        for (const DevCourse &entry : m_courses) {
            const DevCourse *c = &entry;
            if (!followed.contains(c->number) || week < c->firstWeek || week > c->lastWeek)
                continue;
            for (const DevCourseSlot &slot : c->weeklySlots) {
                if (slot.weekday != day.dayOfWeek())
                    continue;
                // Slot times are local to the timetable's zone and are converted day by day, so
                // the UTC text follows the offset in force on that date.
                const QDateTime start(day, slot.start, zone);
                const QDateTime end(day, slot.end, zone);
                if (!start.isValid() || !end.isValid())
                    continue;
                QJsonObject event = slot.place;
                event.insert(QStringLiteral("course_number"), c->number);
                event.insert(QStringLiteral("title"), c->title);
                if (!c->type.isEmpty())
                    event.insert(QStringLiteral("type"), c->type);
                event.insert(QStringLiteral("start"), utcText(start));
                event.insert(QStringLiteral("end"), utcText(end));
                events.append(event);
            }
        }
    }
    return { 200, events };
}

DevTimetable::Answer DevTimetable::importCalendar(const QString &userId, const QByteArray &calendar)
{
    // Reading needs no shared state, so it is done before the lock is taken and other requests are
    // not held up by a long file.
    const IcsReading reading = readIcsCalendar(calendar);
    if (!reading.isCalendar)
        return failure(400, QStringLiteral("The file is not a calendar (no BEGIN:VCALENDAR)."));
    if (reading.events.isEmpty())
        return failure(422, QStringLiteral("The calendar holds no event with a title or description."));

    QMutexLocker lock(&m_mutex);
    // Each key maps to a list of positions, as several courses can share a title or the same
    // digits. The positions hold because the lock is kept to the end.
    QHash<QString, QList<qsizetype>> byTitle;
    QHash<QString, QList<qsizetype>> byDigits;
    for (qsizetype i = 0; i < m_courses.size(); ++i) {
        byTitle[foldTitle(m_courses[i].title)].append(i);
        byDigits[timetable::courseNumberDigits(m_courses[i].number)].append(i);
    }
    QStringList added;
    QStringList unknown;
    constexpr qsizetype kMaxUnknown = 100;
    const auto addCourse = [&added](const QString &number) {
        if (!added.contains(number))
            added.append(number);
    };
    const auto addUnknown = [&unknown](const QString &text) {
        // Past 100 entries further unknown texts are dropped, which bounds the size of the answer.
        if (unknown.size() < kMaxUnknown && !unknown.contains(text))
            unknown.append(text);
    };
    for (const IcsEventText &event : reading.events) {
        // The line break keeps a number at the end of the summary from running into the start of
        // the description.
        const QStringList numbers = timetable::courseNumbers(event.summary + u'\n' + event.description);
        for (const QString &number : numbers) {
            if (course(number)) {
                addCourse(number);
                continue;
            }
            // A number without its letters (or with others) names every course of its nine digits.
            const QList<qsizetype> same = byDigits.value(timetable::courseNumberDigits(number));
            for (qsizetype i : same)
                addCourse(m_courses[i].number);
            if (same.isEmpty())
                addUnknown(number);
        }
        // The title is a fallback for events without any course number. An event whose number is
        // unknown is not tried by title.
        if (!numbers.isEmpty())
            continue;
        // The whole folded title has to be equal here, unlike the word beginnings that search()
        // accepts.
        const QList<qsizetype> titled = byTitle.value(foldTitle(event.summary));
        for (qsizetype i : titled)
            addCourse(m_courses[i].number);
        if (titled.isEmpty() && !event.summary.isEmpty())
            addUnknown(event.summary.left(200));
    }
    // Returns before m_followed is touched, so an import that finds nothing changes nothing.
    if (added.isEmpty()) {
        QJsonObject body
            = detailBody(QStringLiteral("No course of the catalogue was found in the calendar."));
        body.insert(QStringLiteral("unknown"), QJsonArray::fromStringList(unknown));
        return { 422, body };
    }
    // "added" reports the courses found, including those the user followed already; the check
    // below only prevents double entries.
    QStringList &list = m_followed[userId];
    for (const QString &number : added) {
        if (!list.contains(number))
            list.append(number);
    }
    return { 200,
        QJsonObject { { QStringLiteral("added"), QJsonArray::fromStringList(added) },
            { QStringLiteral("unknown"), QJsonArray::fromStringList(unknown) } } };
}

QStringList DevTimetable::followedNumbers(const QString &userId) const
{
    QMutexLocker lock(&m_mutex);
    return m_followed.value(userId);
}

QStringList DevTimetable::scheduleRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_scheduleRequests;
}

// The first entry that fits wins, so order matters. A count of 2 serves two requests and is then
// passed over at 0, letting a later entry apply. An empty method fits any method, and an empty
// path any path.
std::optional<int> DevTimetable::faultStatus(const QByteArray &method, const QString &path)
{
    QMutexLocker lock(&m_mutex);
    for (DevTimetableFaults::Status &s : m_faults.statuses) {
        if (s.count == 0 || (!s.method.isEmpty() && s.method != method) || !path.startsWith(s.path))
            continue;
        if (s.count > 0)
            --s.count;
        return s.status;
    }
    return std::nullopt;
}

// Only reports the delay in milliseconds and uses up one count; it does not wait itself. When the
// hold names a day, a request whose "from" is unreadable does not match it. A delay of 0 is still
// a match, distinct from no value.
std::optional<int> DevTimetable::holdFor(const QString &path, const QString &from)
{
    QMutexLocker lock(&m_mutex);
    for (DevTimetableFaults::Hold &h : m_faults.holds) {
        if (h.count == 0 || !path.startsWith(h.path) || (h.from && dayFromText(from) != h.from))
            continue;
        if (h.count > 0)
            --h.count;
        return h.delayMs;
    }
    return std::nullopt;
}

} // namespace qvn::dev

#include "moc_devtimetable.cpp"
