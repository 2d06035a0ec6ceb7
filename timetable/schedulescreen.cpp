// SPDX-License-Identifier: MIT
#include "timetable/schedulescreen.h"

#include "core/appmodel.h"
#include "core/async.h"
#include "platform/appstate/applicationstate.h"
#include "platform/feedback/feedback.h"
#include "timetable/engine/scheduledayrules.h"
#include "timetable/engine/scheduleeventlabels.h"
#include "timetable/engine/timetablecalendar.h"
#include "timetable/scheduledayrows.h"
#include "timetable/scheduleweekmodel.h"
#include "ui/qmlservices.h"

#include <QPointer>
#include <algorithm>

namespace qvn {

using namespace qvn::timetable;

// Joins the week model, the clock and the application state to the values the schedule tab's QML
// binds to. The services constructor and classBegin both lead to start, which builds the model,
// rows and imports and connects the signals; until then m_model is null, which many methods test
// first. User actions mostly just change the model, and its signals come back through refreshDay,
// refreshStripRange, bumpRevision and restartTicker to update cached state and notify QML. Titles,
// tiles and the sheet are computed from the model when read.
ScheduleScreen::ScheduleScreen(QObject *parent)
    : QObject(parent)
{
}

ScheduleScreen::ScheduleScreen(const Services &services, QObject *parent)
    : QObject(parent)
{
    start(services);
}

void ScheduleScreen::classBegin()
{
    // An object built with services already has its model, so the engine's services are not looked
    // up and start does not run twice.
    if (m_model)
        return;
    if (const Services *services = QmlServices::required<Services>(this, "ScheduleScreen"))
        start(*services);
}

void ScheduleScreen::start(const Services &services)
{
    if (!services.app || !services.clock)
        return;
    // Stored only after the check above, so a non-null m_s.clock elsewhere means that start ran
    // and the model exists.
    m_s = services;
    m_model = new ScheduleWeekModel(m_s.app->api(), m_s.app->settings(), *m_s.clock, this);
    m_rows = new ScheduleDayRows(this);
    m_imports = new ScheduleImports(*m_model, m_s.app->api(), *m_s.clock, m_s.feedback, m_s.imports, this);
    m_now = clockNow();
    // Read once here because the two signals connected below report only later changes.
    m_background = m_s.applicationState && m_s.applicationState->isBackground();

    ScheduleWeekModel *m = m_model;
    // Everything that depends on the selected day follows from this one signal, including the
    // ticker, which runs only while that day is today.
    connect(m, &ScheduleWeekModel::selectedDayChanged, this, [this] {
        emit headerChanged();
        bumpRevision();
        refreshDay();
        restartTicker();
    });
    // The tiles show whether a day has events, so newly stored weeks change the strip as well as
    // the day list.
    connect(m, &ScheduleWeekModel::eventsByWeekChanged, this, [this] {
        bumpRevision();
        refreshDay();
    });
    connect(m, &ScheduleWeekModel::selectedWeekStateChanged, this, &ScheduleScreen::refreshDay);
    connect(m, &ScheduleWeekModel::demoActiveChanged, this, [this] {
        emit demoActiveChanged();
        refreshDay();
    });
    connect(m, &ScheduleWeekModel::errorChanged, this, &ScheduleScreen::errorTextChanged);
    // The open sheet takes its lecturers from the followed courses, which may arrive after it was
    // opened.
    connect(m, &ScheduleWeekModel::myCoursesChanged, this, [this] {
        if (m_selected)
            emit sheetChanged();
    });
    // The range is widened first, so that the new offset already lies within stripFirst and
    // stripLast when QML hears of it.
    connect(m, &ScheduleWeekModel::weekOffsetChanged, this, [this] {
        refreshStripRange();
        emit stripOffsetChanged();
        // A page scrolled to by the user moves the selection into its week; after a selection
        // the selected day already lies there and this does nothing.
        if (const auto offset = m_model->weekOffset())
            m_model->showWeek(*offset);
    });
    connect(m_s.app, &AppModel::selectedTabChanged, this, &ScheduleScreen::restartTicker);
    if (m_s.applicationState) {
        // The foreground signal comes before the state flips: keep our own flag.
        connect(m_s.applicationState, &ApplicationState::didEnterBackground, this, [this] {
            m_background = true;
            restartTicker();
        });
        connect(m_s.applicationState, &ApplicationState::willEnterForeground, this, [this] {
            m_background = false;
            restartTicker();
        });
    }
    // Fills the strip and day values from the model's initial state, for which none of the
    // connections above has fired.
    refreshStripRange();
    refreshDay();
}

ScheduleScreen::~ScheduleScreen()
{
    if (!m_s.clock)
        return;
    // The pending callbacks capture this, so the tick and each delayed picker close must be
    // cancelled before the object goes.
    if (m_tick)
        m_s.clock->cancel(*m_tick);
    for (Clock::Token token : std::as_const(m_pickerCloses))
        m_s.clock->cancel(token);
}

QAbstractItemModel *ScheduleScreen::rowsModel() const
{
    return m_rows;
}

QDateTime ScheduleScreen::clockNow() const
{
    // The clock counts seconds as a floating-point number; the cast drops what is below a
    // millisecond, so 90.5 becomes 90500 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(m_s.clock->now() * 1000.0), QTimeZone::utc());
}

void ScheduleScreen::setShowing(bool on)
{
    if (on == m_showing || !m_model)
        return;
    m_showing = on;
    emit showingChanged();
    if (on) {
        detach(m_model->loadVisibleWeeks(), "timetable: the screen's weeks");
        // The lecture sheet names the lecturers of the followed courses.
        if (!m_coursesAsked) {
            // Set before the request starts, so later appearances reload the visible weeks but do
            // not ask for the courses again.
            m_coursesAsked = true;
            detach(m_model->loadMyCourses(), "timetable: the followed courses");
        }
    }
    // Needed in both directions: hiding cancels the pending tick, showing starts one if the day is
    // live.
    restartTicker();
}

bool ScheduleScreen::isLiveDay() const
{
    // Uses the model and app unchecked; restartTicker, its caller, has tested m_model first.
    return isSameDay(m_model->selectedDay(), clockNow()) && !m_background
        && m_s.app->selectedTab() == AppTab::schedule;
}

void ScheduleScreen::restartTicker()
{
    if (!m_model)
        return;
    // Compared at the end so that replacing one running tick by another sends no signal; only a
    // real start or stop does.
    const bool wasRunning = tickerRunning();
    if (m_tick)
        m_s.clock->cancel(*m_tick);
    m_tick.reset();
    if (m_showing && isLiveDay())
        onTick();
    if (tickerRunning() != wasRunning)
        emit tickerRunningChanged();
}

void ScheduleScreen::onTick()
{
    refreshNow();
    // Sleep to the next full minute instead of polling.
    const int second = inTimetableZone(clockNow()).time().second();
    // At 20 seconds past the minute this waits 40, at 0 it waits 60. The fraction of the current
    // second is ignored, so at 20.7 the call comes at 0.7 into the next minute, not just before
    // it.
    m_tick = m_s.clock->callAfter(std::max(1, 60 - second), [this] {
        // This token has fired; it is dropped before onTick stores the next one.
        m_tick.reset();
        onTick();
    });
}

void ScheduleScreen::refreshNow()
{
    const QDateTime now = clockNow();
    if (now == m_now)
        return;
    // Must be worked out before m_now is overwritten, as it compares the old moment with the new
    // one.
    const bool newDay = !isSameDay(now, m_now);
    m_now = now;
    emit nowChanged();
    // At midnight the selected day stays the same, but its heading and the tile marked as today
    // change, so no model signal would refresh them.
    if (newDay) {
        emit headerChanged();
        bumpRevision();
    }
    refreshDay();
}

void ScheduleScreen::bumpRevision()
{
    // pageDays is a plain method, so a QML binding cannot notice when its inputs change. A binding
    // that also reads revision is evaluated again after each bump.
    ++m_revision;
    emit revisionChanged();
}

void ScheduleScreen::refreshDay()
{
    if (!m_model)
        return;
    const QDateTime day = m_model->selectedDay();
    const QList<ScheduleEventDTO> events = m_model->eventsOn(day);
    // Only today's rows are measured against the minute; any other day shows no live state.
    const std::optional<QDateTime> liveMinute
        = isSameDay(day, clockNow()) ? std::optional(m_now) : std::nullopt;
    // Done before the early return below, since the rows' time states can change each minute while
    // the kind of content stays the same.
    m_rows->setDay(events, timeStates(events, liveMinute));

    QString content;
    EmptyDay empty;
    // The order decides: loading wins even if events are present, and events win over a failure,
    // so a week that failed to reload but still has events for this day shows its rows. Only a day
    // with none of these counts as empty.
    if (m_model->isLoadingSelectedWeek())
        content = QStringLiteral("loading");
    else if (!events.isEmpty())
        content = QStringLiteral("rows");
    else if (m_model->isSelectedWeekFailed())
        content = QStringLiteral("failed");
    else {
        content = QStringLiteral("empty");
        empty = emptyDay(m_model->nextLectureDay(day), m_model->demoActive());
    }
    // The three values share one signal. Outside the empty case the texts come from a default
    // EmptyDay, which clears those of an earlier empty day.
    if (content == m_dayContent && empty.message == m_emptyMessage && empty.actionTitle == m_emptyActionTitle)
        return;
    m_dayContent = content;
    m_emptyMessage = empty.message;
    m_emptyActionTitle = empty.actionTitle;
    emit dayContentChanged();
}

QString ScheduleScreen::monthTitle() const
{
    return m_model ? timetable::monthTitle(m_model->selectedDay()) : QString();
}

QString ScheduleScreen::chooseDateLabel() const
{
    return m_model ? timetable::chooseDateLabel(m_model->selectedDay()) : QString();
}

QString ScheduleScreen::dayTitle() const
{
    return m_model ? dayHeading(m_model->selectedDay(), clockNow()).title : QString();
}

QString ScheduleScreen::daySubtitle() const
{
    return m_model ? dayHeading(m_model->selectedDay(), clockNow()).subtitle : QString();
}

bool ScheduleScreen::todaySelected() const
{
    return m_model && isSameDay(m_model->selectedDay(), todayTarget(clockNow()));
}

QVariantMap ScheduleScreen::selectedDate() const
{
    if (!m_model)
        return {};
    const QDate date = timetableDate(m_model->selectedDay());
    return { { QStringLiteral("year"), date.year() }, { QStringLiteral("month"), date.month() },
        { QStringLiteral("day"), date.day() } };
}

void ScheduleScreen::refreshStripRange()
{
    const int offset = stripOffset();
    // With an offset of 30 the range becomes -26 to 30, with -40 it becomes -40 to 26. It is
    // computed afresh each time, so back at offset 0 it shrinks to -26 to 26.
    const int first = std::min(-kStripWeeks, offset);
    const int last = std::max(kStripWeeks, offset);
    if (first == m_stripFirst && last == m_stripLast)
        return;
    m_stripFirst = first;
    m_stripLast = last;
    emit stripRangeChanged();
}

int ScheduleScreen::stripOffset() const
{
    if (!m_model)
        return 0;
    // While the model has no offset of its own, the page is derived from the distance between the
    // base Monday and the selected day.
    return m_model->weekOffset().value_or(weeksBetween(m_model->baseMonday(), m_model->selectedDay()));
}

void ScheduleScreen::setStripOffset(int offset)
{
    // Stops the loop in which the strip writes back the offset it has just been given. An unset
    // offset equals no number, so the first write goes through.
    if (!m_model || m_model->weekOffset() == offset)
        return;
    // The selection is not moved here; the weekOffsetChanged handler from start does that through
    // showWeek.
    m_model->setWeekOffset(offset);
}

QVariantList ScheduleScreen::pageDays(int offset) const
{
    QVariantList out;
    if (!m_model)
        return out;
    // A fixed locale keeps the weekday names in English whatever the device's language.
    const QLocale british(QStringLiteral("en_GB"));
    // Taken once for the page, so all its tiles are compared with the same moment.
    const QDateTime today = clockNow();
    for (const QDateTime &day : weekDays(addingWeeks(offset, m_model->baseMonday()))) {
        const bool isToday = isSameDay(day, today);
        const bool hasEvents = !m_model->eventsOn(day).isEmpty();
        out.append(QVariantMap { { QStringLiteral("date"), day },
            { QStringLiteral("weekday"), formatDate(day, QStringLiteral("EEE"), british) },
            { QStringLiteral("number"), formatDate(day, QStringLiteral("d"), british) },
            { QStringLiteral("selected"), isSameDay(day, m_model->selectedDay()) },
            { QStringLiteral("today"), isToday }, { QStringLiteral("hasEvents"), hasEvents },
            { QStringLiteral("label"), tileLabel(day, isToday, hasEvents) } });
    }
    return out;
}

QString ScheduleScreen::errorText() const
{
    return m_model ? m_model->errorText() : QString();
}

bool ScheduleScreen::demoActive() const
{
    return m_model && m_model->demoActive();
}

void ScheduleScreen::setDayPickerOpen(bool open)
{
    if (open == m_dayPickerOpen)
        return;
    m_dayPickerOpen = open;
    emit dayPickerOpenChanged();
}

void ScheduleScreen::setShowCourseSearch(bool show)
{
    if (show == m_showCourseSearch)
        return;
    m_showCourseSearch = show;
    emit showCourseSearchChanged();
}

QVariantMap ScheduleScreen::sheet() const
{
    // m_selected is set only from a row in openRow, and rows exist only alongside the model, so
    // m_model can be used below without a test.
    if (!m_selected)
        return {};
    const ScheduleEventDTO &event = *m_selected;
    QStringList lecturers;
    // An event without a course number, or whose course is not among the followed ones, leaves the
    // list empty and the text blank.
    if (event.courseNumber) {
        const auto &courses = m_model->myCourses();
        const auto it = std::find_if(courses.cbegin(), courses.cend(),
            [&event](const CourseDTO &course) { return course.number == *event.courseNumber; });
        if (it != courses.cend())
            lecturers = it->lecturers;
    }
    const QString location = event.locationText();
    return { { QStringLiteral("title"), event.title },
        { QStringLiteral("typeLabel"), typeLabel(event).value_or(QString()) },
        { QStringLiteral("courseNumber"), event.courseNumber.value_or(QString()) },
        { QStringLiteral("timeText"), lectureTimeText(event) }, { QStringLiteral("locationText"), location },
        { QStringLiteral("lecturers"), lecturers.join(QStringLiteral(", ")) },
        { QStringLiteral("canGuide"), !location.isEmpty() || event.roomId.has_value() } };
}

void ScheduleScreen::openDayPicker()
{
    if (m_s.feedback)
        m_s.feedback->impact(ImpactStyle::Light);
    setDayPickerOpen(true);
}

void ScheduleScreen::selectTile(const QDateTime &day)
{
    if (!m_model)
        return;
    if (m_s.feedback)
        m_s.feedback->selection();
    m_model->selectDay(day);
}

void ScheduleScreen::pickDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    // An impossible date such as 31 February gives an invalid QDate and is ignored.
    if (!m_model || !date.isValid())
        return;
    // The day begins in the timetable's time zone, not the device's, so that it is the same
    // calendar day as the one picked in the grid.
    const QDateTime start = date.startOfDay(timetableTimeZone());
    if (isSameDay(start, m_model->selectedDay()))
        return; // the open picker stays open on its own day
    m_model->selectDay(start);
    closePickerLater();
}

void ScheduleScreen::pickToday()
{
    if (!m_model)
        return;
    m_model->goToToday();
    closePickerLater();
}

// callAfter returns the token only once the callback has been made, so the callback holds a shared
// box that is filled right afterwards. This relies on the callback not running inside callAfter
// itself.
void ScheduleScreen::closePickerLater()
{
    // An earlier close is not cancelled: the first one to fall due closes the picker.
    const auto token = std::make_shared<Clock::Token>();
    *token = m_s.clock->callAfter(kPickerCloseS, [this, token] {
        // Keeps m_pickerCloses down to the closes still pending, which are what the destructor
        // cancels. With picks at 0 and 0.1 s the closes fall at 0.18 and 0.28 s, and the second
        // changes nothing if the picker is already closed.
        m_pickerCloses.removeOne(*token);
        setDayPickerOpen(false);
    });
    m_pickerCloses.append(*token);
}

void ScheduleScreen::emptyAction()
{
    if (!m_model || m_dayContent != u"empty")
        return;
    // The action comes from the same rule that refreshDay used for the button's text, asked again
    // with the model's current state.
    const std::optional<QDateTime> next = m_model->nextLectureDay(m_model->selectedDay());
    switch (emptyDay(next, m_model->demoActive()).action) {
    case EmptyDayAction::showNextDay:
        // Dereferenced without a test, so emptyDay must choose showNextDay only when it was given
        // a next day.
        m_model->selectDay(*next);
        break;
    case EmptyDayAction::addCourses:
        setShowCourseSearch(true);
        break;
    case EmptyDayAction::useDemo:
        setDemo(true);
        break;
    }
}

void ScheduleScreen::retry()
{
    if (!m_model)
        return;
    m_model->setError(std::nullopt);
    detach(m_model->reloadAllWeeks(), "timetable: retry");
}

void ScheduleScreen::refresh()
{
    if (m_model)
        detach(runRefresh(), "timetable: pull to refresh");
}

QCoro::Task<> ScheduleScreen::runRefresh()
{
    QPointer<ScheduleScreen> self(this);
    // Counts overlapping refreshes: with two running, the first to finish brings the count from 2
    // to 1 and refreshing stays true until the second is done.
    if (m_refreshRuns++ == 0) {
        m_refreshing = true;
        emit refreshingChanged();
    }
    co_await m_model->reloadAllWeeks();
    // The screen may have been destroyed during the reload, so the counter must not be touched
    // before this check.
    if (!self)
        co_return;
    if (--m_refreshRuns == 0) {
        m_refreshing = false;
        emit refreshingChanged();
    }
}

void ScheduleScreen::setDemo(bool on)
{
    if (m_model)
        detach(m_model->setDemo(on), "timetable: demo switch");
}

void ScheduleScreen::openRow(int row)
{
    if (!m_rows || row < 0 || row >= m_rows->count())
        return;
    // A copy of the event, so the sheet keeps its lecture when the rows are replaced by a reload
    // or another day.
    m_selected = m_rows->events().at(row);
    emit sheetChanged();
}

void ScheduleScreen::guideRow(int row)
{
    if (m_rows && row >= 0 && row < m_rows->count())
        guide(m_rows->events().at(row));
}

void ScheduleScreen::guideSheet()
{
    if (!m_selected)
        return;
    // closeSheet empties m_selected, so the event is copied first; a reference would be left
    // pointing at a destroyed value.
    const ScheduleEventDTO event = *m_selected;
    closeSheet();
    guide(event);
}

void ScheduleScreen::closeSheet()
{
    if (!m_selected)
        return;
    m_selected.reset();
    emit sheetChanged();
}

void ScheduleScreen::guide(const ScheduleEventDTO &event)
{
    // The app is not tested because both callers need a row or a selected event, and these exist
    // only after start has accepted the services.
    m_s.app->navigate(destination(event));
}

} // namespace qvn

#include "moc_schedulescreen.cpp"
