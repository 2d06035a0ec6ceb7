// SPDX-License-Identifier: MIT
#pragma once

// The review sheet's model after a timetable screenshot was read: one row per course found in
// the reading, each looked up in the course catalogue (by number, else by up to three title
// searches), ticked when found, and the ticked ones added to the timetable. Only catalogue
// search texts leave the device. Main thread only.

#include "core/async.h"
#include "timetable/engine/screenshotcoursegroups.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <functional>

namespace qvn {
class Feedback;
}

namespace qvn::timetable {

class ScheduleReviewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool adding READ adding NOTIFY addingChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY rowsChanged)
    Q_PROPERTY(QString addButtonTitle READ addButtonTitle NOTIFY addButtonTitleChanged)
    Q_PROPERTY(QString summary READ summary CONSTANT)
    Q_PROPERTY(QString footerText READ footerText CONSTANT)
    Q_PROPERTY(QString emptyHint READ emptyHint CONSTANT)
    Q_PROPERTY(int placeholderCount READ placeholderCount CONSTANT)
    Q_PROPERTY(QVariantList items READ items NOTIFY rowsChanged)

public:
    /// The catalogue search (GET "/api/courses/search", "q" = the text); raises on failure.
    using SearchCourses = std::function<QCoro::Task<QList<CourseDTO>>(QString)>;
    /// The timetable model's addition of course numbers; true when every one was added.
    using AddCourses = std::function<QCoro::Task<bool>(QStringList)>;

    /// `feedback` may be null (no haptics); it must outlive the model.
    ScheduleReviewModel(TimetableOCR::Reading reading, SearchCourses search, AddCourses add,
        QString studentPortalName, Feedback *feedback = nullptr, QObject *parent = nullptr);
    /// Ends the lookups, like closing the sheet.
    ~ScheduleReviewModel() override;

    [[nodiscard]] const TimetableOCR::Reading &reading() const { return m_reading; }
    [[nodiscard]] const QList<ScheduleReviewRow> &rows() const { return m_rows; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool adding() const { return m_adding; }
    [[nodiscard]] int selectedCount() const;
    /// "Adding…" while adding, else "Add " and the number of ticked rows.
    [[nodiscard]] QString addButtonTitle() const;
    [[nodiscard]] QString summary() const;
    [[nodiscard]] QString footerText() const;
    [[nodiscard]] QString emptyHint() const;
    [[nodiscard]] int placeholderCount() const;

    /// The rows for the sheet, as maps: "id", "title", "numberLine", "numberIsNote", "slots"
    /// (texts), "lecturer" (empty without one), "matched", "checked".
    [[nodiscard]] QVariantList items() const;
    /// `loadRows`, left running; the sheet calls it once when shown.
    Q_INVOKABLE void start();
    /// `addSelected`, left running: the sheet's "Add" button.
    Q_INVOKABLE void add();

    /// Looks every course up, one request at a time, then shows the merged rows. Once per sheet;
    /// `close` ends it: no more requests, nothing more shown.
    QCoro::Task<> loadRows();
    /// Ticks or unticks a matched row (by id); unmatched rows do not react.
    Q_INVOKABLE void toggleRow(const QString &id);
    /// Adds the ticked courses; on success emits `dismissRequested`, on failure the rows and
    /// ticks stay for another try. Ignored while an addition runs or nothing is ticked.
    QCoro::Task<> addSelected();
    /// The sheet closed: the lookups end. An addition already started goes on.
    Q_INVOKABLE void close();

signals:
    void rowsChanged();
    void loadingChanged();
    void addingChanged();
    void addButtonTitleChanged();
    void dismissRequested();

private:
    QCoro::Task<std::optional<CourseDTO>> lookUpCourse(CourseGroup group);
    /// The answer of one search; none when it failed (the failure is not shown).
    QCoro::Task<std::optional<QList<CourseDTO>>> search(QString text);
    void setLoading(bool loading);
    void setAdding(bool adding);

    TimetableOCR::Reading m_reading;
    SearchCourses m_search;
    AddCourses m_add;
    QString m_studentPortalName;
    Feedback *m_feedback = nullptr;
    CancelToken m_lookups;
    QList<ScheduleReviewRow> m_rows;
    bool m_loading = true;
    bool m_adding = false;
    bool m_loadStarted = false;
};

} // namespace qvn::timetable
