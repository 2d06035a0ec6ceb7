// SPDX-License-Identifier: MIT
#include "motion/motioncapturescreen.h"

#include "core/async.h"
#include "motion/motioncaptures.h"
#include "motion/motionfloorchoice.h"
#include "motion/motionuploader.h"
#include "motion/recordinglistmodel.h"
#include "platform/appstate/applicationstate.h"
#include "platform/clock/clock.h"
#include "platform/share/filesharing.h"
#include "ui/qmlservices.h"
#include "venue/store/venuestore.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace qvn {

// Drives the setup form, the running recording and the list of saved files, leaving the work to a
// recorder, a venue store, a list model and an optional uploader. Both constructors lead to start,
// which creates the recorder; until then the showing, loading, recording and deleting calls return
// early. Venue data passes through MotionFloorChoice into the form's setters, while recorder
// signals and a timer pass through refreshLive into the panel texts. Venue loads are coroutines,
// so members can change, or the object go away, across a co_await.
MotionCaptureScreen::MotionCaptureScreen(QObject *parent)
    : QObject(parent)
{
}

MotionCaptureScreen::MotionCaptureScreen(const Services &services, QObject *parent)
    : QObject(parent)
{
    start(services);
}

void MotionCaptureScreen::classBegin()
{
    // Once start has succeeded, a second run would replace the recorder and the list model and
    // connect the uploader and application signals twice.
    if (m_recorder)
        return;
    if (const Services *services = QmlServices::required<Services>(this, "MotionCaptureScreen"))
        start(*services);
}

void MotionCaptureScreen::start(const Services &services)
{
    // The clock and the venue factory are the two services tested here. Returning before
    // m_recorder is set keeps ready false; the uploader, application state and sharing may be null
    // and are tested where they are used.
    if (!services.recorder.clock || !services.venue)
        return;
    m_s = services;
    // Filling in the default once lets deleteRecordings call removeFile without a test.
    if (!m_s.removeFile)
        m_s.removeFile = [](const QString &path) { return QFile::remove(path); };
    // The recorder has to exist before connectRecorder takes its pointer and before the background
    // handler is connected, which uses m_recorder unchecked.
    m_recorder = std::make_unique<MotionCaptureRecorder>(m_s.recorder);
    m_venue = m_s.venue();
    m_list = new RecordingListModel(m_s.uploader, this);
    m_building = m_s.defaultBuildingCode;
    connectRecorder();
    if (m_s.uploader) {
        // The status text and colour are worked out from the uploader on each read, so its change
        // signal is passed on as their notification.
        connect(m_s.uploader, &MotionUploader::statusesChanged, this,
            &MotionCaptureScreen::lastSavedStatusChanged);
    }
    if (m_s.applicationState) {
        connect(m_s.applicationState, &ApplicationState::didEnterBackground, this,
            [this] { m_recorder->appDidEnterBackground(); });
    }
    refreshLive();
}

MotionCaptureScreen::~MotionCaptureScreen()
{
    // The tick callback holds a bare this, so a pending one must be cancelled before the object
    // goes.
    if (m_tickScheduled)
        m_s.recorder.clock->cancel(m_tick);
    // A screen without services has no recorder. Stopping works in this body because the members
    // and the list model, a child object, are still alive here.
    if (m_recorder && m_recorder->isRecording())
        stopRecording();
}

QAbstractItemModel *MotionCaptureScreen::recordingsModel() const
{
    return m_list;
}

void MotionCaptureScreen::connectRecorder()
{
    MotionCaptureRecorder *r = m_recorder.get();
    using Changed = void (MotionCaptureRecorder::*)();
    // These signals share one signature, so one loop connects them. Each one rebuilds the whole
    // panel, and refreshLive stays silent when the texts come out the same.
    const std::initializer_list<Changed> changes { &MotionCaptureRecorder::startedAtChanged,
        &MotionCaptureRecorder::relAltMChanged, &MotionCaptureRecorder::stepsChanged,
        &MotionCaptureRecorder::marksChanged, &MotionCaptureRecorder::lastMarkChanged,
        &MotionCaptureRecorder::beaconsInScanChanged, &MotionCaptureRecorder::fusedLevelChanged,
        &MotionCaptureRecorder::inLiftChanged, &MotionCaptureRecorder::fusedModeChanged };
    for (Changed changed : changes)
        connect(r, changed, this, &MotionCaptureScreen::refreshLive);
    // canLeave and rideError are both computed from isRecording, so their notifications have to
    // follow it.
    connect(r, &MotionCaptureRecorder::isRecordingChanged, this, [this] {
        emit canLeaveChanged();
        emit rideErrorChanged();
        refreshLive();
    });
    connect(r, &MotionCaptureRecorder::lastErrorChanged, this, &MotionCaptureScreen::rideErrorChanged);
}

// ---- showing and the live panel ---------------------------------------------------------------

void MotionCaptureScreen::setShowing(bool showing)
{
    // Dropping a repeated value matters beyond the signal: a second true would schedule another
    // tick and overwrite the token needed to cancel the first.
    if (!ready() || showing == m_showing)
        return;
    m_showing = showing;
    emit showingChanged();
    if (showing) {
        refreshList();
        if (m_s.uploader)
            m_s.uploader->uploadPending();
        detach(reloadBuilding(), "motion screen reload");
        refreshLive();
        scheduleTick();
        return;
    }
    // m_tick is only worth cancelling while the flag is set; afterwards the token belongs to a
    // callback that has already run.
    if (m_tickScheduled) {
        m_s.recorder.clock->cancel(m_tick);
        m_tickScheduled = false;
    }
    // Leaving by any way but the hidden back button still keeps the ride.
    if (m_recorder->isRecording())
        stopRecording();
}

void MotionCaptureScreen::scheduleTick()
{
    m_tickScheduled = true;
    // Each callAfter is followed by one callback, which schedules its successor itself. The flag
    // is cleared first because the token is spent by then.
    m_tick = m_s.recorder.clock->callAfter(kLiveTickS, [this] {
        m_tickScheduled = false;
        refreshLive();
        // Read after refreshLive, since a handler of its signal may have hidden the screen
        // meanwhile.
        if (m_showing)
            scheduleTick();
    });
}

void MotionCaptureScreen::refreshLive()
{
    if (!m_recorder)
        return;
    const MotionCaptureRecorder &r = *m_recorder;
    MotionLiveValues values;
    // Both sides are seconds on the same epoch: a start at 5,000,000 ms is 5000.0 s, so a clock at
    // 5012.5 gives 12.5 s elapsed. Without a start time elapsedS keeps its default.
    if (r.startedAt().isValid())
        values.elapsedS
            = m_s.recorder.clock->now() - static_cast<double>(r.startedAt().toMSecsSinceEpoch()) / 1000.0;
    values.relAltM = r.relAltM();
    values.steps = r.steps();
    values.fusedLevel = r.fusedLevel();
    values.inLift = r.inLift();
    values.fusedMode = r.fusedMode();
    values.beacons = r.beaconsInScan();
    values.marks = r.marks();
    values.lastMark = r.lastMark();
    MotionLiveTexts texts = MotionScreenTexts::live(values);
    // Comparing the formatted texts, not the raw values, means a change too small to alter the
    // text emits nothing.
    if (texts == m_live)
        return;
    m_live = std::move(texts);
    emit liveRowsChanged();
}

QVariantList MotionCaptureScreen::liveRows() const
{
    QVariantList rows;
    for (int i = 0; i < MotionLiveTexts::kRows; ++i)
        rows.append(QVariantMap {
            { QStringLiteral("label"), m_live.labels[i] }, { QStringLiteral("value"), m_live.values[i] } });
    return rows;
}

QString MotionCaptureScreen::rideError() const
{
    // The recorder's lastError also holds the reason for a failed start, which startRecording puts
    // in setupError; the test keeps that one off the ride panel.
    return m_recorder && m_recorder->isRecording() ? m_recorder->lastError() : QString();
}

QVariantList MotionCaptureScreen::markButtons() const
{
    const auto button = [](const char *title, const char *label, bool toTarget, const char *tint) {
        return QVariantMap { { QStringLiteral("title"), QString::fromUtf8(title) },
            { QStringLiteral("label"), QString::fromUtf8(label) }, { QStringLiteral("toTarget"), toTarget },
            { QStringLiteral("tint"), QString::fromUtf8(tint) } };
    };
    // Stairs get two buttons and a lift four. In both sets only "arrived" has toTarget set, the
    // flag that makes mark add the target floor.
    if (m_kind == MotionCaptureKind::Stairs)
        return { button("Landing reached", "landing", false, "accent"),
            button("Arrived", "arrived", true, "success") };
    return { button("Doors closed", "doors_closed", false, "accent"),
        button("Moving", "moving", false, "indigo"), button("Stopped", "stopped", false, "amber"),
        button("Doors open / arrived", "arrived", true, "success") };
}

// ---- the setup form ---------------------------------------------------------------------------

void MotionCaptureScreen::setKind(MotionCaptureKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit kindChanged();
    emit unitOptionsChanged();
    // The filter has just changed, so a chosen lift is no longer among the units once the kind is
    // stairs. The choice then moves to the nearest stair, or to none.
    preselectUnit();
}

void MotionCaptureScreen::setKindName(const QString &name)
{
    // An unknown name leaves the kind as it is.
    if (const auto kind = motionCaptureKindFromName(name))
        setKind(*kind);
}

void MotionCaptureScreen::setBuilding(const QString &building)
{
    if (building == m_building)
        return;
    // Only stores the code. The load waits for submitBuilding or the next showing, so a half-typed
    // code starts none.
    m_building = building;
    emit buildingChanged();
}

QVariantList MotionCaptureScreen::levelsList() const
{
    QVariantList out;
    for (const VenueIndex::Level &level : m_levels)
        out.append(
            QVariantMap { { QStringLiteral("id"), level.id }, { QStringLiteral("name"), level.name } });
    return out;
}

void MotionCaptureScreen::setLevels(const QList<VenueIndex::Level> &levels)
{
    if (levels == m_levels)
        return;
    m_levels = levels;
    emit levelsChanged();
}

void MotionCaptureScreen::setFromLevel(const QString &level)
{
    if (level == m_fromLevel)
        return;
    // canStart is derived from both floors, so it is compared before and after. With a target set,
    // going from no start floor to "L1" emits the change; going from "L1" to "L3" does not.
    const bool couldStart = canStart();
    m_fromLevel = level;
    emit fromLevelChanged();
    if (couldStart != canStart())
        emit canStartChanged();
    if (ready())
        detach(loadUnits(), "motion screen units");
}

void MotionCaptureScreen::setToLevel(const QString &level)
{
    if (level == m_toLevel)
        return;
    const bool couldStart = canStart();
    m_toLevel = level;
    emit toLevelChanged();
    if (couldStart != canStart())
        emit canStartChanged();
}

QString MotionCaptureScreen::unitChoiceTitle() const
{
    return MotionFloorChoice::unitChoiceTitle(m_kind);
}

QList<MotionCaptureUnit> MotionCaptureScreen::filteredUnits() const
{
    return MotionFloorChoice::filtered(m_units, m_kind);
}

std::optional<MotionCaptureUnit> MotionCaptureScreen::selectedUnit() const
{
    return MotionFloorChoice::selected(m_units, m_unitId);
}

QVariantList MotionCaptureScreen::unitOptions() const
{
    // The empty id of the first entry is what selectedUnit turns into no unit.
    QVariantList out { QVariantMap { { QStringLiteral("id"), QString() },
        { QStringLiteral("label"), QStringLiteral("\u2014 none \u2014") } } };
    for (const MotionCaptureUnit &unit : filteredUnits())
        out.append(
            QVariantMap { { QStringLiteral("id"), unit.id }, { QStringLiteral("label"), unit.label } });
    return out;
}

void MotionCaptureScreen::setUnits(const QList<MotionCaptureUnit> &units)
{
    if (units == m_units)
        return;
    m_units = units;
    emit unitOptionsChanged();
}

void MotionCaptureScreen::setUnitId(const QString &id)
{
    if (id == m_unitId)
        return;
    m_unitId = id;
    emit unitIdChanged();
}

void MotionCaptureScreen::setNote(const QString &note)
{
    if (note == m_note)
        return;
    m_note = note;
    emit noteChanged();
}

void MotionCaptureScreen::setLoadingUnits(bool loading)
{
    if (loading == m_loadingUnits)
        return;
    m_loadingUnits = loading;
    emit loadingUnitsChanged();
}

std::optional<FusedEstimate> MotionCaptureScreen::fused() const
{
    return m_s.fused ? m_s.fused() : std::nullopt;
}

QCoro::Task<> MotionCaptureScreen::reloadBuilding()
{
    if (!ready())
        co_return;
    QPointer<MotionCaptureScreen> self(this);
    // A counter, not a flag, because reloads can overlap: when the first of two ends it falls from
    // 2 to 1 and venueLoading stays true.
    ++m_reloads;
    co_await m_venue->load();
    // The screen may have been destroyed during the load; no member may be touched then, not even
    // the counter.
    if (!self)
        co_return;
    // The code is read after the load, so an edit made in the meantime decides which building is
    // looked up.
    const auto building = m_venue->building(m_building);
    if (!building) {
        setLevels({});
        --m_reloads;
        co_return;
    }
    const auto floors = MotionFloorChoice::chooseFloors(*building, fused(), m_fromLevel, m_toLevel);
    setLevels(floors.levels);
    setFromLevel(floors.fromLevel);
    setToLevel(floors.toLevel);
    // Needed although setFromLevel can start a load itself: with an unchanged start floor that
    // setter returns early and the units would not be read again.
    co_await loadUnits();
    if (self)
        --m_reloads;
}

QCoro::Task<> MotionCaptureScreen::loadUnits()
{
    // A copy, because m_fromLevel can change while the features load; it later tells whether the
    // result still fits.
    const QString level = m_fromLevel;
    if (!ready() || level.isEmpty())
        co_return;
    QPointer<MotionCaptureScreen> self(this);
    setLoadingUnits(true);
    const QList<NavFeature> features = co_await m_venue->features(level);
    if (!self)
        co_return;
    // If "L1" is loading when the user picks "L2", the late "L1" result is ignored here and cannot
    // replace the units of "L2".
    if (m_fromLevel == level) {
        setUnits(MotionFloorChoice::unitsOf(features, level));
        preselectUnit();
    }
    setLoadingUnits(false);
    emit unitsLoadEnded();
}

void MotionCaptureScreen::preselectUnit()
{
    setUnitId(MotionFloorChoice::preselect(filteredUnits(), m_unitId, fused(), m_fromLevel));
}

void MotionCaptureScreen::submitBuilding()
{
    if (ready())
        detach(reloadBuilding(), "motion screen reload");
}

void MotionCaptureScreen::setSetupError(const QString &error)
{
    if (error == m_setupError)
        return;
    m_setupError = error;
    emit setupErrorChanged();
}

// ---- recording --------------------------------------------------------------------------------

void MotionCaptureScreen::startRecording()
{
    if (!ready() || !canStart() || m_recorder->isRecording())
        return;
    m_recorder->start(m_kind, m_building, m_fromLevel, m_toLevel, selectedUnit(), m_note, m_s.fused);
    // Success is read from isRecording after the call. A good start also clears the message of an
    // earlier failed one.
    setSetupError(m_recorder->isRecording() ? QString() : m_recorder->lastError());
}

void MotionCaptureScreen::stopRecording()
{
    if (!ready())
        return;
    const auto saved = m_recorder->stop();
    // When the stop yields no path, the empty string clears the previous name and status.
    setLastSaved(saved.value_or(QString()));
    refreshList();
    if (m_s.uploader)
        m_s.uploader->uploadPending();
}

void MotionCaptureScreen::mark(const QString &label, bool toTarget)
{
    if (!ready())
        return;
    m_recorder->mark(label, toTarget ? std::optional(m_toLevel) : std::nullopt);
}

void MotionCaptureScreen::setLastSaved(const QString &path)
{
    if (path == m_lastSaved)
        return;
    m_lastSaved = path;
    // The status is looked up by the saved file's name, so a new path changes both properties.
    emit lastSavedChanged();
    emit lastSavedStatusChanged();
}

QString MotionCaptureScreen::lastSavedName() const
{
    return m_lastSaved.isEmpty() ? QString() : QFileInfo(m_lastSaved).fileName();
}

QString MotionCaptureScreen::lastSavedStatusText() const
{
    if (m_lastSaved.isEmpty())
        return {};
    // The uploader knows files by name, while m_lastSaved holds the full path. Without an uploader
    // the file counts as waiting.
    return MotionScreenTexts::statusText(
        m_s.uploader ? m_s.uploader->status(lastSavedName()) : MotionUploader::Status::Waiting);
}

QString MotionCaptureScreen::lastSavedStatusColor() const
{
    if (m_lastSaved.isEmpty())
        return {};
    return MotionScreenTexts::statusColor(
        m_s.uploader ? m_s.uploader->status(lastSavedName()) : MotionUploader::Status::Waiting);
}

// ---- the recordings ---------------------------------------------------------------------------

void MotionCaptureScreen::refreshList()
{
    m_list->setPaths(MotionCaptures::listRecordings(m_s.recorder.folder));
}

void MotionCaptureScreen::deleteRecordings(const QList<int> &rows)
{
    if (!ready())
        return;
    // Sorting makes the names in the error message follow the order of the list.
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    // The rows refer to this snapshot. The model is refreshed only after the loop, so removing row
    // 1 does not shift what row 3 means.
    const QStringList shown = m_list->paths();
    QStringList kept;
    for (int row : std::as_const(sorted)) {
        if (row < 0 || row >= shown.size())
            continue;
        const QString &path = shown.at(row);
        const QString name = QFileInfo(path).fileName();
        // Forgetting a file that stays would send it again on the next pass: remove first.
        if (m_s.removeFile(path)) {
            if (m_s.uploader)
                m_s.uploader->forget(name);
            // The last saved panel must not keep naming a file that is gone.
            if (path == m_lastSaved)
                setLastSaved({});
        } else {
            kept << name;
        }
    }
    // Failures are gathered into one message: two kept files a and b give "Couldn't delete a, b."
    // A pass without failures clears the earlier text.
    setDeleteError(kept.isEmpty() ? QString() : QStringLiteral("Couldn't delete %1.").arg(kept.join(u", ")));
    refreshList();
}

void MotionCaptureScreen::setDeleteError(const QString &error)
{
    if (error == m_deleteError)
        return;
    m_deleteError = error;
    emit deleteErrorChanged();
}

void MotionCaptureScreen::shareRecording(const QString &path)
{
    if (m_s.sharing && !path.isEmpty())
        m_s.sharing->shareFile(path);
}

QString MotionCaptureScreen::fileSizeText(const QString &path)
{
    return RecordingListModel::fileSizeText(path);
}

} // namespace qvn

#include "moc_motioncapturescreen.cpp"
