// SPDX-License-Identifier: MIT
#pragma once

#include "platform/filepicker/filepicker.h"
#include "platform/textrecognition/textrecognizer.h"
#include "timetable/schedulereviewmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

class APIClient;
class Clock;
class Feedback;
class ScheduleWeekModel;
class VenueStore;

/// What the schedule tab's imports work with; none of it owned.
struct ScheduleImportServices
{
    /// Absent: both imports do nothing.
    FilePicker *filePicker = nullptr;
    /// Absent: every reading finds nothing (the review sheet explains it).
    std::shared_ptr<const TextRecognizer> recognizer;
    /// A fresh venue store for one reading's building codes; absent: the configured codes only.
    std::function<std::unique_ptr<VenueStore>()> venueStore;
    /// The reader's fixed campus building codes; absent: the API client's configuration.
    std::optional<QStringList> buildingCodes;
    /// The student portal's name in the review sheet's hints; absent: the configuration's.
    std::optional<QString> studentPortalName;
};

/// The schedule tab's two ways of filling the timetable from a file: a calendar file sent to
/// the server, and a timetable screenshot read on the device into a review sheet. Owned by the
/// screen; main thread only.
///
/// Files are read on a worker (regular files only, at most 2 MB for a calendar and 64 MB for a
/// picture), so neither a huge file nor a named pipe stalls the screen. Every failure becomes a
/// sentence in the week model's `error`. A reading runs alone: `scanScreenshot` does nothing
/// while one runs (`ocrRunning`) or a chooser is open, and each reading that ends with a result
/// makes a new `review` model, so the sheet opens afresh even for the same picture.
///
/// The toast shows for `kToastSeconds` of the clock; its timers are neither kept per toast nor
/// cancelled by a later one: a second toast within the time is cleared by the first's timer.
class ScheduleImports : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool ocrRunning READ ocrRunning NOTIFY ocrRunningChanged)
    Q_PROPERTY(bool picking READ picking NOTIFY pickingChanged)
    Q_PROPERTY(QString toast READ toast NOTIFY toastChanged)
    Q_PROPERTY(qvn::timetable::ScheduleReviewModel *review READ review NOTIFY reviewChanged)

public:
    static constexpr double kToastSeconds = 2.5;

    /// `model`, `api`, `clock` and `feedback` (may be null) must outlive the imports.
    ScheduleImports(ScheduleWeekModel &model, APIClient &api, Clock &clock, Feedback *feedback,
        ScheduleImportServices services, QObject *parent = nullptr);
    ~ScheduleImports() override;

    [[nodiscard]] bool ocrRunning() const { return m_ocrRunning; }
    /// A chooser is open.
    [[nodiscard]] bool picking() const { return m_picking; }
    [[nodiscard]] QString toast() const { return m_toast; }
    /// The review sheet's model of the last reading; null when no sheet is open.
    [[nodiscard]] timetable::ScheduleReviewModel *review() const { return m_review; }

    /// "Import calendar (.ics)": choose a calendar file and send it to the server.
    Q_INVOKABLE void importCalendar();
    /// "Scan timetable screenshot": choose a picture, read it, open the review sheet.
    Q_INVOKABLE void scanScreenshot();
    /// The review sheet closed: its lookups end and the model goes.
    Q_INVOKABLE void closeReview();
    /// Shows `text` in the toast pill for `kToastSeconds`.
    void showToast(const QString &text);

    QCoro::Task<> runCalendarImport();
    QCoro::Task<> runScreenshotReading();
    /// The reader's word list: the venue's building codes in index order (none when the venue
    /// index does not load) with the configured codes, folded and sorted.
    QCoro::Task<QStringList> recognitionWords();

signals:
    void ocrRunningChanged();
    void pickingChanged();
    void toastChanged();
    void reviewChanged();

private:
    QCoro::Task<FilePick> pick(FileKind kind);
    void setOcrRunning(bool on);
    void setToast(const QString &text);
    void openReview(timetable::ScheduleReviewModel *review);
    void fail(const QString &text);

    ScheduleWeekModel &m_model;
    APIClient &m_api;
    Clock &m_clock;
    Feedback *m_feedback = nullptr;
    ScheduleImportServices m_s;
    QStringList m_buildingCodes;
    QString m_portalName;
    bool m_ocrRunning = false;
    bool m_picking = false;
    QString m_toast;
    QList<quint64> m_toastTimers;
    QPointer<timetable::ScheduleReviewModel> m_review;
};

} // namespace qvn
