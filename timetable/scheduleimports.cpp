// SPDX-License-Identifier: MIT
#include "timetable/scheduleimports.h"

#include "core/apiclient.h"
#include "core/async.h"
#include "platform/clock/clock.h"
#include "platform/feedback/feedback.h"
#include "timetable/engine/timetableocr.h"
#include "timetable/pickedfile.h"
#include "timetable/scheduleweekmodel.h"
#include "timetable/timetableocrreader.h"
#include "venue/store/venuestore.h"

#include <QFileInfo>
#include <stdexcept>

namespace qvn {

using namespace qvn::timetable;

namespace {

// Free coroutines, so the review model's callbacks hold no closure state across a suspension.
QCoro::Task<QList<CourseDTO>> searchVia(QPointer<APIClient> api, QString text)
{
    // Throwing lets the awaiting caller tell a client that is gone from a search without matches.
    if (!api)
        throw std::runtime_error("the API client is gone");
    co_return co_await api->searchCourses(std::move(text));
}

QCoro::Task<bool> addVia(QPointer<ScheduleWeekModel> model, QStringList numbers)
{
    // The model can go before the review sheet's callback runs; that counts as nothing added.
    if (!model)
        co_return false;
    co_return co_await model->addCourses(std::move(numbers));
}

} // namespace

// The codes and the portal name are read from m_s, not from `services`, which has been moved from
// by then. This relies on m_s being declared before both members. The configuration stands in only
// for an absent value: an empty list that is given stays empty.
ScheduleImports::ScheduleImports(ScheduleWeekModel &model, APIClient &api, Clock &clock, Feedback *feedback,
    ScheduleImportServices services, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_api(api)
    , m_clock(clock)
    , m_feedback(feedback)
    , m_s(std::move(services))
    , m_buildingCodes(m_s.buildingCodes.value_or(api.config().campusBuildingCodes))
    , m_portalName(m_s.studentPortalName.value_or(api.config().studentPortalName))
{
}

ScheduleImports::~ScheduleImports()
{
    // The pending timers' callbacks capture `this`, so they must not fire after destruction. The
    // review model is a child object and is deleted by the QObject base.
    for (quint64 token : std::as_const(m_toastTimers))
        m_clock.cancel(token);
    if (m_review)
        m_review->close();
}

void ScheduleImports::importCalendar()
{
    detach(runCalendarImport(), "timetable: calendar import");
}

void ScheduleImports::scanScreenshot()
{
    detach(runScreenshotReading(), "timetable: screenshot reading");
}

void ScheduleImports::fail(const QString &text)
{
    m_model.setError(text);
}

QCoro::Task<FilePick> ScheduleImports::pick(FileKind kind)
{
    // Both imports share this flag, so only one chooser is open at a time; a second request reads
    // as cancelled and ends silently.
    if (!m_s.filePicker || m_picking)
        co_return FilePick::cancelled();
    QPointer<ScheduleImports> self(this);
    m_picking = true;
    emit pickingChanged();
    FilePick answer = co_await m_s.filePicker->pick(kind);
    // The object may be destroyed while the chooser is open; from here only locals may be touched
    // until this check has passed. The callers repeat it after their own awaits.
    if (!self)
        co_return FilePick::cancelled();
    m_picking = false;
    emit pickingChanged();
    co_return answer;
}

QCoro::Task<> ScheduleImports::runCalendarImport()
{
    QPointer<ScheduleImports> self(this);
    const FilePick picked = co_await pick(FileKind::calendar);
    if (!self || picked.outcome == FilePick::Outcome::cancelled)
        co_return;
    if (picked.outcome == FilePick::Outcome::failed) {
        fail(picked.failure);
        co_return;
    }
    const PickedFile file = co_await readPickedFileInBackground(picked.path, kMaxCalendarFileBytes);
    if (!self)
        co_return;
    if (const auto *reason = std::get_if<QString>(&file)) {
        // The reason is already a sentence: a calendar file over 2097152 bytes gives "Couldn't
        // read the file: The file is larger than 2 MB."
        fail(QStringLiteral("Couldn't read the file: ") + *reason);
        co_return;
    }
    // m_model is a reference and can't show whether its object still exists, so a guarded pointer
    // watches it across the import.
    QPointer<ScheduleWeekModel> model(&m_model);
    // Named first: GCC 12 destroys temporaries made inside a co_await expression twice.
    const QByteArray bytes = std::get<QByteArray>(file);
    const QString fileName = QFileInfo(picked.path).fileName();
    const bool imported = co_await m_model.importICS(bytes, fileName);
    if (!self || !model || !imported)
        co_return;
    if (m_feedback)
        m_feedback->notify(NotificationType::Success);
    showToast(QStringLiteral("Calendar imported"));
}

QCoro::Task<> ScheduleImports::runScreenshotReading()
{
    // One reading at a time: a second would race the first for the mark and the sheet.
    if (m_ocrRunning)
        co_return;
    QPointer<ScheduleImports> self(this);
    const FilePick picked = co_await pick(FileKind::image);
    // m_ocrRunning is tested again because it is set only after the pick. pick() clears its own
    // flag first, so another scan can open a chooser before this one starts reading; that later
    // scan stops here.
    if (!self || picked.outcome == FilePick::Outcome::cancelled || m_ocrRunning)
        co_return;
    if (picked.outcome == FilePick::Outcome::failed) {
        fail(picked.failure);
        co_return;
    }
    // From here each path on which the object survives must turn the flag off again, or no further
    // scan could start.
    setOcrRunning(true);
    std::optional<DecodedScreenshot> decoded = co_await loadScreenshotFileInBackground(picked.path);
    if (!self)
        co_return;
    if (!decoded) {
        fail(QStringLiteral("Couldn't load the screenshot."));
        setOcrRunning(false);
        co_return;
    }
    QStringList words = co_await recognitionWords();
    if (!self)
        co_return;
    std::optional<TimetableOCR::Reading> reading = co_await readScreenshot(
        m_s.recognizer, std::move(decoded->image), decoded->orientation, std::move(words));
    if (!self)
        co_return;
    // No value means the reading failed; a reading without entries still has a value and opens the
    // sheet, which shows a hint.
    if (!reading) {
        fail(QStringLiteral("Couldn't read that image."));
    } else {
        // The callbacks hold guarded pointers rather than `this`, so a lookup started late finds
        // null instead of a dangling object.
        openReview(new ScheduleReviewModel(
            std::move(*reading),
            [api = QPointer<APIClient>(&m_api)](QString text) { return searchVia(api, std::move(text)); },
            [model = QPointer<ScheduleWeekModel>(&m_model)](
                QStringList numbers) { return addVia(model, std::move(numbers)); },
            m_portalName, m_feedback, this));
    }
    // Cleared after openReview, so a handler of reviewChanged can't start another reading in
    // between.
    setOcrRunning(false);
}

QCoro::Task<QStringList> ScheduleImports::recognitionWords()
{
    QStringList codes;
    if (m_s.venueStore) {
        // A store of its own for this reading: the venue data is loaded afresh each time.
        std::unique_ptr<VenueStore> store = m_s.venueStore();
        QPointer<VenueStore> alive(store.get());
        QPointer<ScheduleImports> self(this);
        co_await store->load();
        if (!self)
            co_return {};
        // Without a loaded index `codes` stays empty and the configured codes alone make up the
        // list.
        if (alive && store->index()) {
            for (const auto &building : store->index()->buildings)
                codes.append(building.code);
        }
    }
    co_return TimetableOCR::customWords(codes, m_buildingCodes);
}

void ScheduleImports::openReview(ScheduleReviewModel *review)
{
    // A sheet still open from an earlier reading is ended first; reviewChanged is emitted once,
    // when the new model is already in place.
    if (m_review) {
        m_review->close();
        m_review->deleteLater();
    }
    m_review = review;
    connect(review, &ScheduleReviewModel::dismissRequested, this, &ScheduleImports::closeReview);
    emit reviewChanged();
}

void ScheduleImports::closeReview()
{
    // The view and the model's dismissRequested can both ask to close; the second call finds null
    // and does nothing.
    if (!m_review)
        return;
    m_review->close();
    // Later: the sheet may still be drawing it, or this may run inside its own signal.
    m_review->deleteLater();
    // Cleared by hand because the QPointer would keep pointing at the model until the deferred
    // deletion; readers of `review` get null at once.
    m_review = nullptr;
    emit reviewChanged();
}

void ScheduleImports::showToast(const QString &text)
{
    setToast(text);
    // Each toast waits equally long, so timers fire in the order they were queued and the first
    // token belongs to the one firing. The token is appended after the call, so callAfter must not
    // run the callback at once.
    const quint64 token = m_clock.callAfter(kToastSeconds, [this] {
        m_toastTimers.removeFirst();
        setToast(QString());
    });
    m_toastTimers.append(token);
}

void ScheduleImports::setToast(const QString &text)
{
    // Showing the same text again emits nothing, and a timer that finds the toast already empty
    // stays silent too.
    if (text == m_toast)
        return;
    m_toast = text;
    emit toastChanged();
}

void ScheduleImports::setOcrRunning(bool on)
{
    if (on == m_ocrRunning)
        return;
    m_ocrRunning = on;
    emit ocrRunningChanged();
}

} // namespace qvn

#include "moc_scheduleimports.cpp"
