// SPDX-License-Identifier: MIT
#include "timetable/schedulereviewmodel.h"

#include "platform/feedback/feedback.h"
#include "timetable/engine/coursenumbers.h"
#include "timetable/engine/reviewrowtexts.h"
#include "timetable/engine/timetablereadingtexts.h"

#include <QPointer>

namespace qvn::timetable {

// Turns a timetable reading into course rows matched against the catalogue, and passes the ticked
// course numbers to the add callback. loadRows walks the course groups and awaits lookUpCourse for
// each, which in turn awaits search; the rows are collected locally and stored in m_rows together
// at the end, where toggleRow, items and addSelected work on them. The coroutines can outlive the
// model, so after an await they check a QPointer before using members again. The lookups also stop
// on the shared cancel token m_lookups, which an addition does not look at.
ScheduleReviewModel::ScheduleReviewModel(TimetableOCR::Reading reading, SearchCourses search, AddCourses add,
    QString studentPortalName, Feedback *feedback, QObject *parent)
    : QObject(parent)
    , m_reading(std::move(reading))
    , m_search(std::move(search))
    , m_add(std::move(add))
    , m_studentPortalName(std::move(studentPortalName))
    , m_feedback(feedback)
{
}

ScheduleReviewModel::~ScheduleReviewModel()
{
    // A lookup still waiting for its answer finds the token cancelled or its QPointer null when it
    // resumes, and returns without touching members.
    m_lookups.cancel();
}

int ScheduleReviewModel::selectedCount() const
{
    return int(
        std::count_if(m_rows.cbegin(), m_rows.cend(), [](const ScheduleReviewRow &r) { return r.checked; }));
}

QString ScheduleReviewModel::addButtonTitle() const
{
    return m_adding ? QStringLiteral("Adding\u2026") : QStringLiteral("Add %1").arg(selectedCount());
}

QString ScheduleReviewModel::summary() const
{
    return TimetableOCR::summary(m_reading);
}

QString ScheduleReviewModel::footerText() const
{
    return timetable::footerText(m_reading);
}

QString ScheduleReviewModel::emptyHint() const
{
    return TimetableOCR::emptyHint(
        m_reading.linesRead, m_reading.weekdayColumns, m_reading.hourLabels, m_studentPortalName);
}

int ScheduleReviewModel::placeholderCount() const
{
    return timetable::placeholderCount(m_reading);
}

QCoro::Task<std::optional<QList<CourseDTO>>> ScheduleReviewModel::search(QString text)
{
    std::optional<QList<CourseDTO>> answer;
    try {
        // On an exception the answer stays without a value, which callers tell apart from an empty
        // list, meaning a search that worked and found nothing.
        answer = co_await m_search(text);
    } catch (const std::exception &) {
        // A failed search falls through to the next one; the sheet shows no error for it.
    }
    co_return answer;
}

QCoro::Task<std::optional<CourseDTO>> ScheduleReviewModel::lookUpCourse(CourseGroup group)
{
    QPointer<ScheduleReviewModel> self(this);
    // The token is copied into the coroutine, as is the group parameter, so both stay usable
    // across the awaits whatever happens to the caller.
    const CancelToken token = m_lookups;
    if (group.readNumber) {
        const std::optional<QList<CourseDTO>> answer = co_await search(*group.readNumber);
        if (!self || token.isCancelled())
            co_return std::nullopt;
        if (answer) {
            // An answer that lacks the read number does not end the lookup: control falls through
            // to the title searches, just as after a failed number search.
            if (std::optional<CourseDTO> course = courseWithNumber(*answer, *group.readNumber))
                co_return course;
        }
    }
    if (!group.readTitle || group.readTitle->isEmpty())
        co_return std::nullopt;
    for (const QString &query : TimetableOCR::titleQueries(*group.readTitle)) {
        const std::optional<QList<CourseDTO>> answer = co_await search(query);
        if (!self || token.isCancelled())
            co_return std::nullopt;
        if (!answer)
            continue;
        // The query only fetches candidates; they are judged against the whole read title and the
        // group's rooms. The first match ends the loop, so later queries are not sent.
        if (std::optional<CourseDTO> course = bestTitleMatch(*answer, *group.readTitle, group.rooms))
            co_return course;
    }
    co_return std::nullopt;
}

QCoro::Task<> ScheduleReviewModel::loadRows()
{
    if (m_loadStarted)
        co_return;
    // Set before the first await, so a second call made while the lookups are running returns at
    // once. It is not reset, so one model loads once.
    m_loadStarted = true;
    QPointer<ScheduleReviewModel> self(this);
    const CancelToken token = m_lookups;
    QList<ScheduleReviewRow> found;
    for (const auto &[key, group] : courseGroups(m_reading)) {
        // One request at a time, in group order: the catalogue sees a person's pace, not a burst.
        std::optional<CourseDTO> course = co_await lookUpCourse(group);
        // Leaving here drops the rows found so far: m_rows stays empty, no signal goes out and
        // loading keeps its value.
        if (!self || token.isCancelled())
            co_return;
        ScheduleReviewRow row;
        row.id = key;
        row.readTitle = group.readTitle;
        row.readNumber = group.readNumber;
        row.lecturer = group.lecturer;
        row.slotTexts = group.slotTexts;
        row.course = std::move(course);
        row.checked = row.course.has_value();
        found.append(std::move(row));
    }
    // Rows are stored before loading turns false, so a view reacting to loadingChanged already
    // finds them.
    m_rows = mergeRows(found);
    emit rowsChanged();
    emit addButtonTitleChanged();
    setLoading(false);
}

QVariantList ScheduleReviewModel::items() const
{
    QVariantList items;
    for (const ScheduleReviewRow &row : m_rows) {
        const ReviewRowTexts texts = reviewRowTexts(row);
        items.append(QVariantMap {
            { QStringLiteral("id"), row.id },
            { QStringLiteral("title"), texts.title },
            { QStringLiteral("numberLine"), texts.numberLine },
            { QStringLiteral("numberIsNote"), texts.numberIsNote },
            { QStringLiteral("slots"), row.slotTexts },
            { QStringLiteral("lecturer"), row.lecturer.value_or(QString()) },
            { QStringLiteral("matched"), row.isMatched() },
            { QStringLiteral("checked"), row.checked },
        });
    }
    return items;
}

void ScheduleReviewModel::start()
{
    detach(loadRows(), "timetable: the review sheet's lookups");
}

void ScheduleReviewModel::add()
{
    detach(addSelected(), "timetable: adding the reviewed courses");
}

void ScheduleReviewModel::toggleRow(const QString &id)
{
    const auto row
        = std::find_if(m_rows.begin(), m_rows.end(), [&](const ScheduleReviewRow &r) { return r.id == id; });
    if (row == m_rows.end() || !row->isMatched())
        return;
    row->checked = !row->checked;
    if (m_feedback)
        m_feedback->selection();
    emit rowsChanged();
    // The button title has its own notify signal, so rowsChanged alone would leave the old count
    // on the button.
    emit addButtonTitleChanged();
}

QCoro::Task<> ScheduleReviewModel::addSelected()
{
    if (m_adding || selectedCount() == 0)
        co_return;
    QPointer<ScheduleReviewModel> self(this);
    setAdding(true);
    // The numbers are gathered before the await; ticks changed while the addition runs do not
    // alter what was asked for.
    QStringList numbers;
    for (const ScheduleReviewRow &row : std::as_const(m_rows)) {
        if (row.checked && row.course)
            numbers.append(row.course->number);
    }
    bool added = false;
    try {
        added = co_await m_add(numbers);
    } catch (const std::exception &) {
        // The timetable model shows its own error line; the sheet stays for another try.
    }
    // Only the model's existence is checked, not the lookups' token, so an addition completes and
    // reports its result even after close.
    if (!self)
        co_return;
    // Runs on failure too, so the guard at the top of this method lets another try through.
    setAdding(false);
    if (!added)
        co_return;
    if (m_feedback)
        m_feedback->notify(NotificationType::Success);
    emit dismissRequested();
}

void ScheduleReviewModel::close()
{
    m_lookups.cancel();
}

void ScheduleReviewModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void ScheduleReviewModel::setAdding(bool adding)
{
    if (m_adding == adding)
        return;
    m_adding = adding;
    emit addingChanged();
    emit addButtonTitleChanged();
}

} // namespace qvn::timetable

#include "moc_schedulereviewmodel.cpp"
