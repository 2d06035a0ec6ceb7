// SPDX-License-Identifier: MIT
#include "timetable/scheduleweekmodel.h"

#include "core/apifailure.h"
#include "core/failuretext.h"
#include "timetable/engine/demoweek.h"
#include "timetable/engine/timetablecalendar.h"
#include "timetable/engine/weekevents.h"

#include <QPointer>
#include <algorithm>

namespace qvn {

using namespace qvn::timetable;

namespace {

/// How an awaited call ended, so the handling runs outside the catch block (no co_await there).
struct Failure
{
    // This is filled in for a cancellation as well, so `loadWeek` and `loadMyCourses` look at
    // `cancelled` before they show it.
    QString text;
    bool cancelled = false;
};

/// `fallback` is the screen's own sentence for a failure the server did not explain.
Failure failureOf(const std::exception &error, const QString &fallback)
{
    return { failureText(error, fallback), isCancellationError(error) };
}

} // namespace

// Nothing is loaded here; the first request waits for a load method. `m_baseMonday` is set once
// and stays, so week offsets keep counting from it even when the clock has moved into a later
// week.
ScheduleWeekModel::ScheduleWeekModel(APIClient &api, AppSettings &settings, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_settings(settings)
    , m_clock(clock)
{
    m_selectedDay = firstSchoolDay();
    m_baseMonday = startOfWeek(firstSchoolDay());
    m_demoActive = m_settings.demoTimetable();
}

ScheduleWeekModel::~ScheduleWeekModel() = default;

QDateTime ScheduleWeekModel::now() const
{
    // The clock counts seconds as a double. Multiplying before the cast keeps the milliseconds:
    // 12.345 s becomes 12345 ms, not 12000.
    return QDateTime::fromMSecsSinceEpoch(qint64(m_clock.now() * 1000.0), QTimeZone::utc());
}

QDateTime ScheduleWeekModel::firstSchoolDay() const
{
    const QDateTime today = startOfDay(now());
    // On Saturday 8 March 2025 the week starts on Monday 3 March, and one week later gives Monday
    // 10 March.
    return isWeekend(today) ? addingWeeks(1, startOfWeek(today)) : today;
}

void ScheduleWeekModel::setSelectedDay(const QDateTime &day)
{
    if (day == m_selectedDay)
        return;
    m_selectedDay = day;
    emit selectedDayChanged();
    // The loading and failed flags are worked out from the selected day, so they may change with
    // it although no load started or ended.
    emit selectedWeekStateChanged();
}

void ScheduleWeekModel::setWeekOffset(std::optional<int> offset)
{
    if (offset == m_weekOffset)
        return;
    m_weekOffset = offset;
    emit weekOffsetChanged();
}

void ScheduleWeekModel::setError(const std::optional<QString> &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void ScheduleWeekModel::setMyCourses(const QList<CourseDTO> &courses)
{
    if (courses == m_myCourses)
        return;
    m_myCourses = courses;
    emit myCoursesChanged();
}

// An empty list is stored too: the key alone marks the week as loaded and makes unforced loads
// skip it.
void ScheduleWeekModel::storeWeek(const QDateTime &weekStart, const QList<ScheduleEventDTO> &events)
{
    m_eventsByWeek.insert(weekStart, events);
    emit eventsByWeekChanged();
    emit selectedWeekStateChanged();
}

void ScheduleWeekModel::setWeekFailed(const QDateTime &weekStart, bool failed)
{
    if (m_failedWeeks.contains(weekStart) == failed)
        return;
    if (failed)
        m_failedWeeks.insert(weekStart);
    else
        m_failedWeeks.remove(weekStart);
    emit failedWeeksChanged();
    emit selectedWeekStateChanged();
}

void ScheduleWeekModel::endLoad(const QDateTime &weekStart)
{
    // Loads of one week can overlap, so they are counted: with two running, the first to end
    // leaves 1 and the week stays in flight. The key has to go at zero, because other methods test
    // `contains`, not the count.
    if (--m_loading[weekStart] <= 0)
        m_loading.remove(weekStart);
    emit loadingWeeksChanged();
    emit selectedWeekStateChanged();
}

QCoro::Task<> ScheduleWeekModel::loadVisibleWeeks()
{
    QPointer<ScheduleWeekModel> self(this);
    co_await loadWeek(startOfWeek(m_selectedDay), false);
    if (!self)
        co_return;
    // The selection is read again after the wait, so this is the week after the one selected now,
    // which may differ from the one the first load used.
    co_await loadWeek(addingWeeks(1, startOfWeek(m_selectedDay)), false);
}

// `weekStart` is taken by value because the coroutine goes on using its arguments after the caller
// has moved on. Each `++m_loading` here is paired with one `endLoad`.
QCoro::Task<> ScheduleWeekModel::loadWeek(QDateTime weekStart, bool force)
{
    const QDateTime w = startOfWeek(weekStart);
    if (!force && (m_eventsByWeek.contains(w) || m_loading.contains(w)))
        co_return;
    // Counted before the first await, so that a second unforced call made meanwhile finds the week
    // in flight and returns.
    ++m_loading[w];
    emit loadingWeeksChanged();
    emit selectedWeekStateChanged();
    const LatestOnly::Ticket ticket = m_weekTickets[w].take();

    QPointer<ScheduleWeekModel> self(this);
    std::optional<QList<ScheduleEventDTO>> events;
    std::optional<Failure> failure;
    try {
        // The range includes both ends: Monday 3 March asks up to Sunday 9 March.
        events = co_await m_api.schedule(w, addingDays(6, w));
    } catch (const std::exception &error) {
        failure = failureOf(error, tr("Couldn't load this week. Try again in a moment."));
    }
    if (!self)
        co_return;
    // This comes before the ticket check because an overtaken load must give back its count too;
    // otherwise the week would stay in flight for good.
    endLoad(w);
    if (!m_weekTickets[w].isLatest(ticket))
        co_return; // a newer load of this week was started since: its answer counts

    if (events) {
        QList<ScheduleEventDTO> list = *events;
        if (m_demoActive)
            list += demoEvents(w);
        storeWeek(w, list);
        setWeekFailed(w, false);
        // The week's own mark is removed first, so it does not count here. With weeks A and B
        // failed, a success of A leaves the error and a success of B then clears it.
        if (m_failedWeeks.isEmpty())
            setError(std::nullopt);
        co_return;
    }
    // With the demo on, any failure ends here, cancellations included. Lectures already cached are
    // kept, and the demo list is stored only for a week without an entry.
    if (m_demoActive) {
        if (!m_eventsByWeek.contains(w))
            storeWeek(w, demoEvents(w));
        setWeekFailed(w, false);
        co_return;
    }
    if (failure->cancelled)
        co_return; // nothing went wrong that the user should see; the week stays as it was
    setWeekFailed(w, true);
    setError(failure->text);
}

QCoro::Task<> ScheduleWeekModel::reloadAllWeeks()
{
    // The weeks are collected before the cache is cleared, since its keys are the list of what to
    // load again. The set merges weeks that are both cached and in flight.
    QSet<QDateTime> weeks(m_eventsByWeek.keyBegin(), m_eventsByWeek.keyEnd());
    weeks.unite(m_failedWeeks);
    for (auto it = m_loading.keyBegin(); it != m_loading.keyEnd(); ++it) {
        weeks.insert(*it);
        // Whatever those loads answer predates this reload.
        m_weekTickets[*it].invalidate();
    }
    if (!m_eventsByWeek.isEmpty()) {
        m_eventsByWeek.clear();
        emit eventsByWeekChanged();
        emit selectedWeekStateChanged();
    }
    QList<QDateTime> ordered(weeks.cbegin(), weeks.cend());
    // A set has no useful order; sorting makes the remaining weeks load from the earliest on, one
    // at a time.
    std::sort(ordered.begin(), ordered.end());

    QPointer<ScheduleWeekModel> self(this);
    co_await loadWeek(startOfWeek(m_selectedDay), true);
    if (!self)
        co_return;
    for (const QDateTime &week : ordered) {
        if (week == startOfWeek(m_selectedDay))
            continue;
        co_await loadWeek(week, true);
        if (!self)
            co_return;
    }
}

// The day is set before the offset. If the strip answers the new offset with `showWeek`, that call
// finds its target already current and returns.
void ScheduleWeekModel::selectDay(const QDateTime &date)
{
    setSelectedDay(startOfDay(date));
    const int offset = weeksBetween(m_baseMonday, date);
    if (!m_weekOffset || *m_weekOffset != offset)
        setWeekOffset(offset);
    detach(loadWeek(startOfWeek(m_selectedDay), false), "timetable: loading the selected week");
}

void ScheduleWeekModel::showWeek(int offset)
{
    const QDateTime target = addingWeeks(offset, m_baseMonday);
    const QDateTime current = startOfWeek(m_selectedDay);
    if (target == current)
        return;
    // Wednesday is 2 days into its week and stays Wednesday; Sunday is 6 and is clamped to 4,
    // Friday.
    const int weekday = std::clamp(daysBetween(current, m_selectedDay), 0, 4);
    setSelectedDay(addingDays(weekday, target));
    detach(loadWeekAndNext(target), "timetable: loading the shown weeks");
}

// Unlike `loadVisibleWeeks`, this keeps to the week it was given, even if the selection moves
// during the first load.
QCoro::Task<> ScheduleWeekModel::loadWeekAndNext(QDateTime weekStart)
{
    QPointer<ScheduleWeekModel> self(this);
    co_await loadWeek(weekStart, false);
    if (!self)
        co_return;
    co_await loadWeek(addingWeeks(1, weekStart), false);
}

void ScheduleWeekModel::goToToday()
{
    selectDay(firstSchoolDay());
}

QList<ScheduleEventDTO> ScheduleWeekModel::eventsOn(const QDateTime &date) const
{
    return eventsOnDay(m_eventsByWeek, date);
}

bool ScheduleWeekModel::isLoadingSelectedWeek() const
{
    const QDateTime w = startOfWeek(m_selectedDay);
    // A forced load of a week that still has its entry does not count as loading, so its lectures
    // can stay on show.
    return m_loading.contains(w) && !m_eventsByWeek.contains(w);
}

bool ScheduleWeekModel::isSelectedWeekFailed() const
{
    return m_failedWeeks.contains(startOfWeek(m_selectedDay));
}

std::optional<QDateTime> ScheduleWeekModel::nextLectureDay(const QDateTime &date) const
{
    // The qualifier is needed: inside the class the bare name finds this method, not the engine's
    // function.
    return timetable::nextLectureDay(m_eventsByWeek, date);
}

QCoro::Task<> ScheduleWeekModel::loadMyCourses()
{
    QPointer<ScheduleWeekModel> self(this);
    std::optional<QList<CourseDTO>> courses;
    std::optional<Failure> failure;
    try {
        courses = co_await m_api.myCourses();
    } catch (const std::exception &error) {
        failure = failureOf(error, tr("Couldn't load your courses. Try again in a moment."));
    }
    if (!self)
        co_return;
    if (courses)
        setMyCourses(*courses);
    else if (!failure->cancelled)
        setError(failure->text);
}

QCoro::Task<bool> ScheduleWeekModel::addCourses(QStringList numbers)
{
    QPointer<ScheduleWeekModel> self(this);
    bool ok = true;
    // Kept apart from `m_error`, because a successful week load during the reloads below may clear
    // that.
    std::optional<QString> lastFailure;
    for (const QString &number : numbers) {
        std::optional<Failure> failure;
        try {
            // A named body: GCC 12 destroys a braced temporary handed to a coroutine twice.
            const CourseNumberBody body { number };
            co_await m_api.sendJSON(QByteArrayLiteral("POST"), QStringLiteral("/api/me/courses"), body);
        } catch (const std::exception &error) {
            failure = failureOf(error, tr("Try again in a moment."));
        }
        if (!self)
            co_return false;
        if (failure) {
            ok = false;
            lastFailure = tr("Couldn't add %1: %2").arg(number, failure->text);
            setError(lastFailure);
        }
    }
    // The reloads run even after failures, since other numbers may have been added: if only the
    // second of three fails, the first and third are followed and the result is false.
    co_await loadMyCourses();
    if (!self)
        co_return false;
    co_await reloadAllWeeks();
    if (!self)
        co_return false;
    if (!ok)
        setError(lastFailure);
    co_return ok;
}

QCoro::Task<> ScheduleWeekModel::removeCourse(QString number)
{
    QPointer<ScheduleWeekModel> self(this);
    std::optional<Failure> failure;
    try {
        co_await m_api.removeCourse(number);
    } catch (const std::exception &error) {
        failure = failureOf(error, tr("Couldn't remove the course. Try again in a moment."));
    }
    if (!self)
        co_return;
    if (failure) {
        setError(failure->text);
        co_return;
    }
    // The change is made on a copy because `setMyCourses` compares with `m_myCourses`; editing the
    // member directly would make both equal and suppress the signal.
    QList<CourseDTO> kept = m_myCourses;
    kept.removeIf([&number](const CourseDTO &course) { return course.number == number; });
    setMyCourses(kept);
    co_await reloadAllWeeks();
}

QCoro::Task<bool> ScheduleWeekModel::importICS(QByteArray data, QString fileName)
{
    QPointer<ScheduleWeekModel> self(this);
    std::optional<Failure> failure;
    try {
        co_await m_api.uploadMultipart(QStringLiteral("/api/me/courses/ics"), QStringLiteral("file"),
            fileName, QStringLiteral("text/calendar"), data);
    } catch (const std::exception &error) {
        failure = failureOf(error, tr("Check the file and try again."));
    }
    if (!self)
        co_return false;
    if (failure) {
        setError(tr("Import failed: %1").arg(failure->text));
        co_return false;
    }
    co_await loadMyCourses();
    if (!self)
        co_return false;
    co_await reloadAllWeeks();
    // False here means the model went away during the reload. A week that failed to load does not
    // change the result; it shows through `error`.
    co_return bool(self);
}

QCoro::Task<> ScheduleWeekModel::setDemo(bool on)
{
    if (on == m_demoActive)
        co_return;
    // Switched before the reload, because `loadWeek` reads the flag when an answer arrives to
    // decide whether to add the demo lectures.
    m_demoActive = on;
    emit demoActiveChanged();
    m_settings.setDemoTimetable(on);
    setError(std::nullopt);
    co_await reloadAllWeeks();
}

} // namespace qvn

#include "moc_scheduleweekmodel.cpp"
