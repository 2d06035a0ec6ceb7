// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "core/types/timetablerecords.h"
#include "timetable/schedulescreen.h"
#include "timetable/scheduleweekmodel.h"

#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class APIClient;
class Clock;
class Feedback;

/// The course search sheet: the catalogue searched as the user types, the courses the user
/// follows, adding and removing them. It changes the timetable only through the week model.
///
/// Search: every change of `query` restarts one 350 ms wait on the clock (a pending wait is
/// cancelled); then the trimmed text is sent as "q" when it has at least 2 characters, else the
/// results empty and nothing is sent. Requests are never cancelled and may overlap: an answer
/// replaces `results` only when it is for the current trimmed text (stale answers are dropped),
/// and `searching` stays true until the request for the current text has ended, so the sheet
/// never claims "nothing found" while that answer is still coming. A failure sets `error` and
/// keeps the results; the next answer for the current text clears it.
///
/// Adding: the number is "adding" until the model's `addCourses` returns; success plays the
/// success haptic, failure copies the model's error. Removals of one swipe run one after the
/// other. Main thread only; the week model, API client and clock must outlive it.
class CourseSearchModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qvn::ScheduleScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QVariantList results READ results NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList myCourses READ myCourses NOTIFY rowsChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString noneText READ noneText NOTIFY queryChanged)

public:
    static constexpr double kDebounceS = 0.35;
    static constexpr int kMinimumLength = 2;

    /// For QML: the services come from `screen`.
    explicit CourseSearchModel(QObject *parent = nullptr);
    CourseSearchModel(
        ScheduleWeekModel &week, APIClient &api, Clock &clock, Feedback *feedback, QObject *parent = nullptr);
    ~CourseSearchModel() override;

    [[nodiscard]] ScheduleScreen *screen() const { return m_screen; }
    /// Takes the screen's week model, API client, clock and feedback; once.
    void setScreen(ScheduleScreen *screen);

    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    /// The catalogue rows: "number", "title", "type", "lecturers" (joined), "state" ("added",
    /// "adding" or "add").
    [[nodiscard]] QVariantList results() const;
    /// The followed courses as rows of the same shape.
    [[nodiscard]] QVariantList myCourses() const;
    [[nodiscard]] const QList<CourseDTO> &resultCourses() const { return m_results; }
    [[nodiscard]] bool searching() const
    {
        return !m_inFlight.isEmpty() && m_inFlight.contains(trimmedQuery());
    }
    [[nodiscard]] QString error() const { return m_error; }
    /// The empty catalogue's message, quoting the raw text.
    [[nodiscard]] QString noneText() const;
    [[nodiscard]] QSet<QString> adding() const { return m_adding; }
    /// Catalogue requests in flight.
    [[nodiscard]] int pendingRequests() const { return int(m_inFlight.size()); }

    /// Searches the current text at once (the error pill's retry).
    Q_INVOKABLE void runSearch();
    Q_INVOKABLE void addCourse(const QString &number);
    /// Removes the followed courses at these rows of `myCourses`, one after the other in row
    /// order.
    Q_INVOKABLE void removeCourses(const QList<int> &rows);
    /// The sheet appeared: the followed courses are loaded.
    Q_INVOKABLE void appeared();

signals:
    void screenChanged();
    void queryChanged();
    void rowsChanged();
    void searchingChanged();
    void errorChanged();

private:
    void attach(ScheduleWeekModel *week, APIClient *api, Clock *clock, Feedback *feedback);
    [[nodiscard]] QString trimmedQuery() const { return m_query.trimmed(); }
    [[nodiscard]] QVariantMap rowOf(const CourseDTO &course, bool catalogue) const;
    void setError(const QString &error);
    QCoro::Task<> debounce(CancelToken token);
    QCoro::Task<> search(QString text);
    QCoro::Task<> add(QString number);
    QCoro::Task<> remove(QStringList numbers);

    ScheduleScreen *m_screen = nullptr;
    ScheduleWeekModel *m_week = nullptr;
    APIClient *m_api = nullptr;
    Clock *m_clock = nullptr;
    Feedback *m_feedback = nullptr;
    QString m_query;
    QList<CourseDTO> m_results;
    QString m_error;
    CancelToken m_wait;
    /// The trimmed texts with a request in flight, one entry per request.
    QStringList m_inFlight;
    QSet<QString> m_adding;
};

} // namespace qvn
