// SPDX-License-Identifier: MIT
#pragma once

#include "core/apiclient.h"
#include "core/appsettings.h"
#include "core/async.h"
#include "core/types/timetablerecords.h"
#include "platform/clock/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSet>
#include <optional>

namespace qvn {

/// The model behind the timetable tab: the selected day and the week strip's position, a cache
/// of the user's lectures per week (from GET "/api/me/schedule"), the courses the user follows
/// (add, remove, calendar import) and the demo week switch ("qvn.demoTimetable").
///
/// Every date it stores or compares is a start of day or a week start of the timetable
/// calendar (timetable/engine/timetablecalendar.h); `eventsByWeek` is keyed by week start and
/// a week with an entry counts as loaded, even when empty. "Today" comes from the injected
/// clock. After every change of the followed courses, and when the demo switch changes, every
/// cached week is loaded again.
///
/// Failed weeks: a week whose request fails (demo off) gets no entry; it is marked failed
/// (`isSelectedWeekFailed`), keeps `error`, and the next unforced load of it tries again. A
/// successful week load clears `error` only when no failed week remains. With the demo on, a
/// failed week shows the demo lectures and no error.
///
/// Overlapping loads: every load of a week takes that week's newest ticket, so the answer of a
/// load that a later forced load (or `reloadAllWeeks`) overtook is dropped and can never
/// overwrite the newer one; `loadingWeeks` holds a week while any load of it runs.
///
/// Main thread only. Operations are coroutines in the pattern of core/async.h: the screen
/// awaits them or they run detached (`selectDay`, `showWeek`); after every await they check
/// that the model still exists. The API client, settings and clock must outlive the model.
class ScheduleWeekModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime selectedDay READ selectedDay NOTIFY selectedDayChanged)
    Q_PROPERTY(QDateTime baseMonday READ baseMonday CONSTANT)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool demoActive READ demoActive NOTIFY demoActiveChanged)
    Q_PROPERTY(bool isLoadingSelectedWeek READ isLoadingSelectedWeek NOTIFY selectedWeekStateChanged)
    Q_PROPERTY(bool isSelectedWeekFailed READ isSelectedWeekFailed NOTIFY selectedWeekStateChanged)

public:
    ScheduleWeekModel(APIClient &api, AppSettings &settings, Clock &clock, QObject *parent = nullptr);
    ~ScheduleWeekModel() override;

    [[nodiscard]] QDateTime selectedDay() const { return m_selectedDay; }
    /// Whole weeks of the week strip from `baseMonday`; none when the strip reports none.
    [[nodiscard]] std::optional<int> weekOffset() const { return m_weekOffset; }
    /// Bound two-way to the strip's scroll position.
    void setWeekOffset(std::optional<int> offset);
    [[nodiscard]] QDateTime baseMonday() const { return m_baseMonday; }
    [[nodiscard]] const QMap<QDateTime, QList<ScheduleEventDTO>> &eventsByWeek() const
    {
        return m_eventsByWeek;
    }
    /// Weeks with a load in flight.
    [[nodiscard]] QList<QDateTime> loadingWeeks() const { return m_loading.keys(); }
    /// Weeks whose last load failed (demo off), until one succeeds.
    [[nodiscard]] QSet<QDateTime> failedWeeks() const { return m_failedWeeks; }
    [[nodiscard]] std::optional<QString> error() const { return m_error; }
    [[nodiscard]] QString errorText() const { return m_error.value_or(QString()); }
    /// The screens may clear or set the text.
    void setError(const std::optional<QString> &error);
    [[nodiscard]] const QList<CourseDTO> &myCourses() const { return m_myCourses; }
    [[nodiscard]] bool demoActive() const { return m_demoActive; }

    /// The selected week and then the next one, each unless cached or in flight.
    QCoro::Task<> loadVisibleWeeks();
    /// One week (its week start). Unforced: nothing when it is cached or in flight.
    QCoro::Task<> loadWeek(QDateTime weekStart, bool force);
    /// Empties the cache and loads again, forced, the selected week and then every week that
    /// was cached, failed or in flight.
    QCoro::Task<> reloadAllWeeks();
    /// Selects the day, scrolls the strip to its week and loads that week in the background.
    void selectDay(const QDateTime &date);
    /// The strip moved to `offset`: selects the same weekday (Saturday and Sunday become
    /// Friday) in that week and loads it and the week after in the background.
    void showWeek(int offset);
    /// Today, or next Monday on a weekend.
    void goToToday();

    /// The day's cached lectures ordered by start (stable for equal starts).
    [[nodiscard]] QList<ScheduleEventDTO> eventsOn(const QDateTime &date) const;
    /// The selected week is in flight and has no entry yet.
    [[nodiscard]] bool isLoadingSelectedWeek() const;
    /// The selected week's last load failed.
    [[nodiscard]] bool isSelectedWeekFailed() const;
    /// The start of the first day after the date's day with a cached lecture; cached weeks
    /// only, nothing is loaded.
    [[nodiscard]] std::optional<QDateTime> nextLectureDay(const QDateTime &date) const;

    /// GET "/api/me/courses" into `myCourses`.
    QCoro::Task<> loadMyCourses();
    /// Follows each number in turn (one POST each, later numbers sent after a failure), then
    /// reloads the courses and every week. False when one failed; `error` then names the last
    /// number that failed ("Couldn't add N: …"), also after the reloads.
    QCoro::Task<bool> addCourses(QStringList numbers);
    /// Stops following; on success drops every listed course of that number and reloads the weeks.
    QCoro::Task<> removeCourse(QString number);
    /// Uploads a calendar file; on success reloads the courses and every week. False with
    /// `error` = "Import failed: …" otherwise.
    QCoro::Task<bool> importICS(QByteArray data, QString fileName);
    /// Switches the demo week, stores the choice and reloads every week; nothing when unchanged.
    QCoro::Task<> setDemo(bool on);

signals:
    void selectedDayChanged();
    void weekOffsetChanged();
    void eventsByWeekChanged();
    void loadingWeeksChanged();
    void failedWeeksChanged();
    void selectedWeekStateChanged();
    void errorChanged();
    void myCoursesChanged();
    void demoActiveChanged();

private:
    [[nodiscard]] QDateTime now() const;
    /// Today's start, or next Monday's on a weekend.
    [[nodiscard]] QDateTime firstSchoolDay() const;
    void setSelectedDay(const QDateTime &day);
    void setMyCourses(const QList<CourseDTO> &courses);
    void storeWeek(const QDateTime &weekStart, const QList<ScheduleEventDTO> &events);
    void setWeekFailed(const QDateTime &weekStart, bool failed);
    void endLoad(const QDateTime &weekStart);
    QCoro::Task<> loadWeekAndNext(QDateTime weekStart);

    APIClient &m_api;
    AppSettings &m_settings;
    Clock &m_clock;
    QDateTime m_selectedDay;
    std::optional<int> m_weekOffset = 0;
    QDateTime m_baseMonday;
    QMap<QDateTime, QList<ScheduleEventDTO>> m_eventsByWeek;
    QMap<QDateTime, int> m_loading; ///< loads in flight per week
    QMap<QDateTime, LatestOnly> m_weekTickets;
    QSet<QDateTime> m_failedWeeks;
    std::optional<QString> m_error;
    QList<CourseDTO> m_myCourses;
    bool m_demoActive = false;
};

} // namespace qvn
