// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/timetablerecords.h"
#include "platform/clock/clock.h"
#include "timetable/scheduleimports.h"
#include "timetable/scheduleweekmodel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QAbstractItemModel;

namespace qvn {

class AppModel;
class ApplicationState;
class Feedback;
class ScheduleDayRows;

/// The schedule tab's screen controller: owns the tab's `ScheduleWeekModel` for its whole life
/// and keeps what the screen draws: the header and day texts, the day content (loading, failed
/// week, rows, empty day), the day's rows (`ScheduleDayRows`), the week strip's range and page,
/// the lecture sheet, the day picker and the course search flags. Made by `ScheduleView` with
/// no arguments.
///
/// `now` is the minute today's lectures are measured against. The minute ticker refreshes it
/// at each full minute while the day list is on screen (`showing`) and the day is live: the
/// selected day is today, the app is in the foreground and the schedule tab is selected. It
/// restarts on every change of those, refreshing `now` at once, so a day shown again after a
/// pause catches up. Waits run on the services' clock only.
///
/// The strip shows pages `stripFirst`…`stripLast` (−26…26 weeks from the model's
/// `baseMonday`, widened to hold the selected week when a far day is picked); `stripOffset`
/// follows the model's `weekOffset` and a page the user scrolls to calls `showWeek` once, only
/// when the value changes, so the binding never loops.
///
/// Its services are passed in: made by QML, it takes those its engine holds
/// (`QmlServices::put` by the program or a screen test before QML loads; none put stops a
/// debug build); made in C++, the ones given. Without services the screen has no model
/// (`ready` false) and does nothing. Every property notifies only on a real change. Main
/// thread only.
class ScheduleScreen : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready CONSTANT)
    Q_PROPERTY(qvn::ScheduleWeekModel *model READ model CONSTANT)
    Q_PROPERTY(QAbstractItemModel *rows READ rowsModel CONSTANT)
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged)
    Q_PROPERTY(bool tickerRunning READ tickerRunning NOTIFY tickerRunningChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY headerChanged)
    Q_PROPERTY(QString chooseDateLabel READ chooseDateLabel NOTIFY headerChanged)
    Q_PROPERTY(QString dayTitle READ dayTitle NOTIFY headerChanged)
    Q_PROPERTY(QString daySubtitle READ daySubtitle NOTIFY headerChanged)
    Q_PROPERTY(bool todaySelected READ todaySelected NOTIFY headerChanged)
    Q_PROPERTY(QString dayContent READ dayContent NOTIFY dayContentChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY dayContentChanged)
    Q_PROPERTY(QString emptyActionTitle READ emptyActionTitle NOTIFY dayContentChanged)
    Q_PROPERTY(int stripFirst READ stripFirst NOTIFY stripRangeChanged)
    Q_PROPERTY(int stripLast READ stripLast NOTIFY stripRangeChanged)
    Q_PROPERTY(int stripOffset READ stripOffset WRITE setStripOffset NOTIFY stripOffsetChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool demoActive READ demoActive NOTIFY demoActiveChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool dayPickerOpen READ dayPickerOpen WRITE setDayPickerOpen NOTIFY dayPickerOpenChanged)
    Q_PROPERTY(QVariantMap selectedDate READ selectedDate NOTIFY headerChanged)
    Q_PROPERTY(
        bool showCourseSearch READ showCourseSearch WRITE setShowCourseSearch NOTIFY showCourseSearchChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(QVariantMap sheet READ sheet NOTIFY sheetChanged)
    Q_PROPERTY(qvn::ScheduleImports *imports READ imports CONSTANT)

public:
    /// What the screen works with; none of it owned. `app` and `clock` are required.
    struct Services
    {
        AppModel *app = nullptr;
        Clock *clock = nullptr;
        Feedback *feedback = nullptr;
        /// Absent: always in the foreground.
        ApplicationState *applicationState = nullptr;
        /// The calendar and screenshot imports' chooser, reader and venue data.
        ScheduleImportServices imports;

        static constexpr const char *kQmlServicesName = "qvnScheduleServices";
    };

    /// The strip's pages around `baseMonday`, in weeks.
    static constexpr int kStripWeeks = 26;
    /// How long the picker stays open after a choice, in seconds of the clock.
    static constexpr double kPickerCloseS = 0.18;

    /// For QML: the services come from the engine when QML begins the object.
    explicit ScheduleScreen(QObject *parent = nullptr);
    /// For C++: the given services (copied).
    ScheduleScreen(const Services &services, QObject *parent);
    ~ScheduleScreen() override;

    void classBegin() override;
    void componentComplete() override { }

    [[nodiscard]] bool ready() const { return m_model != nullptr; }
    [[nodiscard]] const Services &services() const { return m_s; }
    [[nodiscard]] ScheduleWeekModel *model() const { return m_model; }
    [[nodiscard]] ScheduleDayRows *rows() const { return m_rows; }
    /// The calendar and screenshot imports; null without a model.
    [[nodiscard]] ScheduleImports *imports() const { return m_imports; }
    [[nodiscard]] QAbstractItemModel *rowsModel() const;

    [[nodiscard]] bool showing() const { return m_showing; }
    /// True: an appearance (`loadVisibleWeeks`; the followed courses the first time) and the
    /// ticker when the day is live.
    void setShowing(bool on);
    [[nodiscard]] QDateTime now() const { return m_now; }
    [[nodiscard]] bool tickerRunning() const { return m_tick.has_value(); }
    /// Bumps whenever a tile may look different (selection, cached weeks, today).
    [[nodiscard]] int revision() const { return m_revision; }

    [[nodiscard]] QString monthTitle() const;
    [[nodiscard]] QString chooseDateLabel() const;
    [[nodiscard]] QString dayTitle() const;
    [[nodiscard]] QString daySubtitle() const;
    /// The selected day is the day "Today" selects (its button is disabled).
    [[nodiscard]] bool todaySelected() const;
    /// "loading", "failed", "rows" or "empty".
    [[nodiscard]] QString dayContent() const { return m_dayContent; }
    [[nodiscard]] QString emptyMessage() const { return m_emptyMessage; }
    [[nodiscard]] QString emptyActionTitle() const { return m_emptyActionTitle; }

    [[nodiscard]] int stripFirst() const { return m_stripFirst; }
    [[nodiscard]] int stripLast() const { return m_stripLast; }
    [[nodiscard]] int stripOffset() const;
    /// The page the user scrolled to: `showWeek` when it differs from the model's offset.
    void setStripOffset(int offset);
    /// The five days of the strip's page `offset` as maps: "date", "weekday", "number",
    /// "selected", "today", "hasEvents", "label".
    Q_INVOKABLE QVariantList pageDays(int offset) const;

    [[nodiscard]] QString errorText() const;
    [[nodiscard]] bool demoActive() const;
    [[nodiscard]] bool refreshing() const { return m_refreshing; }
    [[nodiscard]] bool dayPickerOpen() const { return m_dayPickerOpen; }
    void setDayPickerOpen(bool open);
    /// The selected day's calendar date for the month grid: "year", "month" (1…12), "day".
    [[nodiscard]] QVariantMap selectedDate() const;
    [[nodiscard]] bool showCourseSearch() const { return m_showCourseSearch; }
    void setShowCourseSearch(bool show);
    [[nodiscard]] bool sheetOpen() const { return m_selected.has_value(); }
    /// The lecture sheet's texts: "title", "typeLabel", "courseNumber", "timeText",
    /// "locationText", "lecturers", "canGuide".
    [[nodiscard]] QVariantMap sheet() const;
    [[nodiscard]] const std::optional<ScheduleEventDTO> &selectedEvent() const { return m_selected; }

    // ---- actions ----
    /// The title button: a light haptic, then the picker opens.
    Q_INVOKABLE void openDayPicker();
    /// A tile of the strip: a selection tick, then that day.
    Q_INVOKABLE void selectTile(const QDateTime &day);
    /// A day of the picker's month grid (its calendar date): the selected day does nothing;
    /// another is selected and the picker closes `kPickerCloseS` later.
    Q_INVOKABLE void pickDate(int year, int month, int day);
    /// The picker's "Today": the model's `goToToday`, then the delayed close.
    Q_INVOKABLE void pickToday();
    /// The empty day's button.
    Q_INVOKABLE void emptyAction();
    /// The error pill's retry: the error goes at once, then every week again.
    Q_INVOKABLE void retry();
    /// Pull to refresh: every week again; `refreshing` until it returns.
    Q_INVOKABLE void refresh();
    /// The failed week's "Retry".
    Q_INVOKABLE void retryWeek() { refresh(); }
    Q_INVOKABLE void setDemo(bool on);
    /// A tapped row opens its lecture sheet.
    Q_INVOKABLE void openRow(int row);
    /// A row's own guide button: guidance without the sheet.
    Q_INVOKABLE void guideRow(int row);
    /// The sheet's "Guide me there": the sheet closes, then guidance.
    Q_INVOKABLE void guideSheet();
    Q_INVOKABLE void closeSheet();

signals:
    void showingChanged();
    void nowChanged();
    void tickerRunningChanged();
    void revisionChanged();
    void headerChanged();
    void dayContentChanged();
    void stripRangeChanged();
    void stripOffsetChanged();
    void errorTextChanged();
    void demoActiveChanged();
    void refreshingChanged();
    void dayPickerOpenChanged();
    void showCourseSearchChanged();
    void sheetChanged();

private:
    /// Makes the model and the rest from `services` (once; nothing without an app and a clock).
    void start(const Services &services);
    [[nodiscard]] QDateTime clockNow() const;
    [[nodiscard]] bool isLiveDay() const;
    void refreshNow();
    void restartTicker();
    void stopTicker();
    void onTick();
    void refreshDay();
    void refreshStripRange();
    void bumpRevision();
    void closePickerLater();
    void guide(const ScheduleEventDTO &event);
    QCoro::Task<> runRefresh();
    QCoro::Task<> runSetDemo(bool on);

    Services m_s;
    ScheduleWeekModel *m_model = nullptr;
    ScheduleDayRows *m_rows = nullptr;
    ScheduleImports *m_imports = nullptr;
    bool m_showing = false;
    bool m_background = false;
    bool m_coursesAsked = false;
    QDateTime m_now;
    std::optional<Clock::Token> m_tick;
    QList<Clock::Token> m_pickerCloses;
    int m_revision = 0;
    QString m_dayContent = QStringLiteral("loading");
    QString m_emptyMessage;
    QString m_emptyActionTitle;
    int m_stripFirst = -kStripWeeks;
    int m_stripLast = kStripWeeks;
    bool m_refreshing = false;
    int m_refreshRuns = 0;
    bool m_dayPickerOpen = false;
    bool m_showCourseSearch = false;
    std::optional<ScheduleEventDTO> m_selected;
};

} // namespace qvn
