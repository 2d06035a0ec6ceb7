// SPDX-License-Identifier: MIT
#include "timetable/coursesearchmodel.h"

#include "core/apiclient.h"
#include "core/apifailure.h"
#include "core/appmodel.h"
#include "core/failuretext.h"
#include "platform/feedback/feedback.h"
#include "timetable/schedulescreen.h"
#include "timetable/scheduleweekmodel.h"

#include <QPointer>
#include <algorithm>

namespace qvn {

// Turns typing into debounced catalogue requests, and the rows a user picks into add and remove
// calls on the week model. A query change runs through debounce, runSearch and search. Rows are
// rebuilt from m_results and the week model's courses on each read, so rowsChanged only tells
// readers to read again. Coroutines started here can outlast the model, so those that use its
// members after a wait check a QPointer first.
CourseSearchModel::CourseSearchModel(QObject *parent)
    : QObject(parent)
{
}

CourseSearchModel::CourseSearchModel(
    ScheduleWeekModel &week, APIClient &api, Clock &clock, Feedback *feedback, QObject *parent)
    : QObject(parent)
{
    attach(&week, &api, &clock, feedback);
}

CourseSearchModel::~CourseSearchModel()
{
    // A pending wait ends without searching; requests in flight find this model gone.
    m_wait.cancel();
}

void CourseSearchModel::setScreen(ScheduleScreen *screen)
{
    // A screen that is not ready is not stored, so a later call with a ready one still takes
    // effect.
    if (m_screen || !screen || !screen->ready())
        return;
    m_screen = screen;
    const ScheduleScreen::Services &s = screen->services();
    attach(screen->model(), &s.app->api(), s.clock, s.feedback);
    emit screenChanged();
}

void CourseSearchModel::attach(ScheduleWeekModel *week, APIClient *api, Clock *clock, Feedback *feedback)
{
    m_week = week;
    m_api = api;
    m_clock = clock;
    m_feedback = feedback;
    // One signal serves both lists, because the followed courses also decide which catalogue rows
    // read "added".
    connect(week, &ScheduleWeekModel::myCoursesChanged, this, &CourseSearchModel::rowsChanged);
}

void CourseSearchModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    // Sampled before m_query changes, since searching() depends on the text: with only "alg" in
    // flight, typing "alge" turns it false and going back turns it true.
    const bool wasSearching = searching();
    m_query = query;
    emit queryChanged();
    if (searching() != wasSearching)
        emit searchingChanged();
    if (!m_clock)
        return;
    m_wait.cancel();
    // Each wait gets its own token, so cancelling the previous wait cannot end this one.
    m_wait = CancelToken();
    detach(debounce(m_wait), "course search: waiting for typing to pause");
}

QCoro::Task<> CourseSearchModel::debounce(CancelToken token)
{
    QPointer<CourseSearchModel> self(this);
    // A cancelled sleep yields false and ends here; the self check covers a model destroyed during
    // the wait.
    if (!co_await sleep(*m_clock, kDebounceS, token) || !self)
        co_return;
    runSearch();
}

void CourseSearchModel::runSearch()
{
    if (!m_api)
        return;
    const QString text = trimmedQuery();
    // The length is taken after trimming, so "a " counts as 1 and clears the results.
    if (text.size() < kMinimumLength) {
        if (!m_results.isEmpty()) {
            m_results.clear();
            emit rowsChanged();
        }
        return;
    }
    detach(search(text), "course search: the catalogue");
}

QCoro::Task<> CourseSearchModel::search(QString text)
{
    QPointer<CourseSearchModel> self(this);
    const bool wasSearching = searching();
    // A retry can put the same text in the list twice; removeOne later drops one entry, so
    // searching() holds until both requests end.
    m_inFlight.append(text);
    if (searching() != wasSearching)
        emit searchingChanged();

    // Stays empty on failure, which keeps a failed request distinct from a successful answer with
    // no courses.
    std::optional<QList<CourseDTO>> courses;
    QString failure;
    bool cancelled = false;
    try {
        courses = co_await m_api->searchCourses(text);
    } catch (const std::exception &error) {
        failure = failureText(error, tr("Couldn't search the courses. Try again in a moment."));
        cancelled = isCancellationError(error);
    }
    if (!self)
        co_return;

    // Sampled again because the query may have changed during the request, which makes the earlier
    // value useless for detecting a flip.
    const bool before = searching();
    m_inFlight.removeOne(text);
    if (courses) {
        // Only the answer for what the field holds now replaces the results.
        if (text == trimmedQuery()) {
            m_results = *courses;
            emit rowsChanged();
        }
        setError(QString());
    } else if (!cancelled) {
        // A cancelled request leaves the shown error as it was.
        setError(failure);
    }
    if (searching() != before)
        emit searchingChanged();
}

void CourseSearchModel::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

QString CourseSearchModel::noneText() const
{
    return QStringLiteral("No courses found for “") + m_query + QStringLiteral("”.");
}

QVariantMap CourseSearchModel::rowOf(const CourseDTO &course, bool catalogue) const
{
    QString state;
    if (catalogue) {
        const auto &mine = m_week->myCourses();
        const bool followed = std::any_of(
            mine.cbegin(), mine.cend(), [&course](const CourseDTO &c) { return c.number == course.number; });
        // Followed is tested first, so a number that is already followed but still in m_adding
        // reads "added". Rows of followed courses keep an empty state.
        state = followed                       ? QStringLiteral("added")
            : m_adding.contains(course.number) ? QStringLiteral("adding")
                                               : QStringLiteral("add");
    }
    return { { QStringLiteral("number"), course.number }, { QStringLiteral("title"), course.title },
        { QStringLiteral("type"), course.type.value_or(QString()) },
        { QStringLiteral("lecturers"), course.lecturers.join(QStringLiteral(", ")) },
        { QStringLiteral("state"), state } };
}

QVariantList CourseSearchModel::results() const
{
    QVariantList out;
    if (!m_week)
        return out;
    for (const CourseDTO &course : m_results)
        out.append(rowOf(course, true));
    return out;
}

QVariantList CourseSearchModel::myCourses() const
{
    QVariantList out;
    if (!m_week)
        return out;
    for (const CourseDTO &course : m_week->myCourses())
        out.append(rowOf(course, false));
    return out;
}

void CourseSearchModel::addCourse(const QString &number)
{
    // A second tap while the same number is being added is ignored.
    if (!m_week || m_adding.contains(number))
        return;
    m_adding.insert(number);
    emit rowsChanged();
    detach(add(number), "course search: adding a course");
}

QCoro::Task<> CourseSearchModel::add(QString number)
{
    QPointer<CourseSearchModel> self(this);
    QPointer<ScheduleWeekModel> week(m_week);
    // A named list: GCC 12 mishandles a braced temporary handed to a coroutine.
    const QStringList numbers { number };
    const bool ok = co_await m_week->addCourses(numbers);
    // The week model is checked too, because its error text is read below.
    if (!self || !week)
        co_return;
    m_adding.remove(number);
    emit rowsChanged();
    if (ok) {
        if (m_feedback)
            m_feedback->notify(NotificationType::Success);
    } else {
        setError(m_week->errorText());
    }
}

void CourseSearchModel::removeCourses(const QList<int> &rows)
{
    if (!m_week)
        return;
    // The numbers are taken before anything changes.
    QList<int> ordered = rows;
    std::sort(ordered.begin(), ordered.end());
    // Rows {3, 1, 3} become {1, 3}, so no course is removed twice; out-of-range rows are skipped
    // below.
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    QStringList numbers;
    const auto &mine = m_week->myCourses();
    for (int row : std::as_const(ordered)) {
        if (row >= 0 && row < mine.size())
            numbers.append(mine.at(row).number);
    }
    if (!numbers.isEmpty())
        detach(remove(numbers), "course search: removing courses");
}

QCoro::Task<> CourseSearchModel::remove(QStringList numbers)
{
    // Only the week model is used after a wait, so the remaining removals go on even if this model
    // is destroyed.
    QPointer<ScheduleWeekModel> week(m_week);
    for (const QString &number : numbers) {
        if (!week)
            co_return;
        co_await week->removeCourse(number);
    }
}

void CourseSearchModel::appeared()
{
    if (m_week)
        detach(m_week->loadMyCourses(), "course search: the followed courses");
}

} // namespace qvn

#include "moc_coursesearchmodel.cpp"
