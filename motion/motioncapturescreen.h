// SPDX-License-Identifier: MIT
#pragma once

#include "motion/motioncapturerecorder.h"
#include "motion/motionscreentexts.h"
#include "venue/store/venueindex.h"

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace qvn {

class ApplicationState;
class FileSharing;
class MotionUploader;
class RecordingListModel;
class VenueStore;

/// The controller of the "Measure lift / stairs" screen: the setup form (kind, building,
/// start and target floor from the venue data, lift shaft or stair core, note), the
/// recording with its live panel and mark buttons, the last saved file and the past
/// recordings with their upload states, sharing and deleting. Owns one recorder and one venue
/// store for its whole life. Made by `MotionCaptureView`; what it works with comes from its
/// QML engine (`QmlServices::put` of `Services` by the program or a test before QML loads), or
/// from the constructor with services in C++. Without services `ready` is false and it does
/// nothing.
///
/// Triggers: showing → the recordings are listed, an upload pass is asked for, the building
/// is reloaded and the live panel ticks every 0.5 s on the clock; the building field's return
/// → reload; a new start floor → its units load (a load overtaken by another start floor is
/// dropped); a new kind → the unit choice is checked. Hiding while recording stops and saves.
/// The application going to the background is told to the recorder.
///
/// Deleting removes the file first and makes the uploader forget its name only when that
/// worked: a file that stays keeps its row and its upload state, and "Couldn't delete …" shows.
///
/// Main thread only. Every property notifies only on a real change.
class MotionCaptureScreen : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready CONSTANT)
    Q_PROPERTY(qvn::MotionCaptureRecorder *recorder READ recorder CONSTANT)
    Q_PROPERTY(QAbstractItemModel *recordings READ recordingsModel CONSTANT)
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(QString kind READ kindName WRITE setKindName NOTIFY kindChanged)
    Q_PROPERTY(QString building READ building WRITE setBuilding NOTIFY buildingChanged)
    Q_PROPERTY(QString defaultBuilding READ defaultBuilding CONSTANT)
    Q_PROPERTY(QVariantList levels READ levelsList NOTIFY levelsChanged)
    Q_PROPERTY(QString fromLevel READ fromLevel WRITE setFromLevel NOTIFY fromLevelChanged)
    Q_PROPERTY(QString toLevel READ toLevel WRITE setToLevel NOTIFY toLevelChanged)
    Q_PROPERTY(QString unitChoiceTitle READ unitChoiceTitle NOTIFY kindChanged)
    /// "— none —" with the empty id, then the units of the kind: {id, label}.
    Q_PROPERTY(QVariantList unitOptions READ unitOptions NOTIFY unitOptionsChanged)
    Q_PROPERTY(QString unitId READ unitId WRITE setUnitId NOTIFY unitIdChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(bool loadingUnits READ loadingUnits NOTIFY loadingUnitsChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY canStartChanged)
    /// False while recording: the host hides its way back.
    Q_PROPERTY(bool canLeave READ canLeave NOTIFY canLeaveChanged)
    /// Why the last start failed, shown on the setup form; empty otherwise.
    Q_PROPERTY(QString setupError READ setupError NOTIFY setupErrorChanged)
    /// A write error of the running recording; empty otherwise.
    Q_PROPERTY(QString rideError READ rideError NOTIFY rideErrorChanged)
    /// The live panel: {label, value} top to bottom.
    Q_PROPERTY(QVariantList liveRows READ liveRows NOTIFY liveRowsChanged)
    /// The mark buttons of the kind: {title, label, toTarget, tint}.
    Q_PROPERTY(QVariantList markButtons READ markButtons NOTIFY kindChanged)
    Q_PROPERTY(QString lastSaved READ lastSaved NOTIFY lastSavedChanged)
    Q_PROPERTY(QString lastSavedName READ lastSavedName NOTIFY lastSavedChanged)
    Q_PROPERTY(QString lastSavedStatusText READ lastSavedStatusText NOTIFY lastSavedStatusChanged)
    Q_PROPERTY(QString lastSavedStatusColor READ lastSavedStatusColor NOTIFY lastSavedStatusChanged)
    /// "Couldn't delete <file name>." after a delete that left a file; empty otherwise.
    Q_PROPERTY(QString deleteError READ deleteError NOTIFY deleteErrorChanged)

public:
    /// Removes one file; true when it is gone.
    using FileRemover = std::function<bool(const QString &path)>;

    /// What the screen works with; none of it owned (all must outlive the screens).
    struct Services
    {
        MotionCaptureRecorder::Services recorder; ///< its clock also ticks the live panel
        MotionCaptureRecorder::FusedSource fused; ///< the app's fused estimate
        MotionUploader *uploader = nullptr;
        std::function<std::unique_ptr<VenueStore>()> venue; ///< a new, unloaded store
        ApplicationState *applicationState = nullptr;
        FileSharing *sharing = nullptr;
        QString defaultBuildingCode;
        FileRemover removeFile; ///< absent: `QFile::remove`

        static constexpr const char *kQmlServicesName = "qvnMotionServices";
    };

    static constexpr double kLiveTickS = 0.5;

    /// For QML: the services come from the engine in `classBegin`.
    explicit MotionCaptureScreen(QObject *parent = nullptr);
    /// For C++: works with `services` (copied) at once.
    explicit MotionCaptureScreen(const Services &services, QObject *parent = nullptr);
    ~MotionCaptureScreen() override;

    void classBegin() override;
    void componentComplete() override { }

    [[nodiscard]] bool ready() const { return m_recorder != nullptr; }
    [[nodiscard]] MotionCaptureRecorder *recorder() const { return m_recorder.get(); }
    [[nodiscard]] RecordingListModel *recordings() const { return m_list; }
    [[nodiscard]] QAbstractItemModel *recordingsModel() const;

    [[nodiscard]] bool showing() const { return m_showing; }
    void setShowing(bool showing);

    [[nodiscard]] MotionCaptureKind kind() const { return m_kind; }
    void setKind(MotionCaptureKind kind);
    [[nodiscard]] QString kindName() const { return motionCaptureKindName(m_kind); }
    void setKindName(const QString &name);
    [[nodiscard]] QString building() const { return m_building; }
    void setBuilding(const QString &building);
    [[nodiscard]] QString defaultBuilding() const { return m_s.defaultBuildingCode; }
    [[nodiscard]] const QList<VenueIndex::Level> &levels() const { return m_levels; }
    [[nodiscard]] QVariantList levelsList() const;
    [[nodiscard]] QString fromLevel() const { return m_fromLevel; }
    void setFromLevel(const QString &level);
    [[nodiscard]] QString toLevel() const { return m_toLevel; }
    void setToLevel(const QString &level);
    [[nodiscard]] QString unitChoiceTitle() const;
    [[nodiscard]] const QList<MotionCaptureUnit> &units() const { return m_units; }
    [[nodiscard]] QList<MotionCaptureUnit> filteredUnits() const;
    [[nodiscard]] std::optional<MotionCaptureUnit> selectedUnit() const;
    [[nodiscard]] QVariantList unitOptions() const;
    [[nodiscard]] QString unitId() const { return m_unitId; }
    void setUnitId(const QString &id);
    [[nodiscard]] QString note() const { return m_note; }
    void setNote(const QString &note);
    [[nodiscard]] bool loadingUnits() const { return m_loadingUnits; }
    /// True while a building reload runs.
    [[nodiscard]] bool venueLoading() const { return m_reloads > 0; }
    [[nodiscard]] bool canStart() const { return !m_fromLevel.isEmpty() && !m_toLevel.isEmpty(); }
    [[nodiscard]] bool canLeave() const { return !m_recorder || !m_recorder->isRecording(); }
    [[nodiscard]] QString setupError() const { return m_setupError; }
    [[nodiscard]] QString rideError() const;
    [[nodiscard]] const MotionLiveTexts &liveTexts() const { return m_live; }
    [[nodiscard]] QVariantList liveRows() const;
    [[nodiscard]] QVariantList markButtons() const;
    [[nodiscard]] QString lastSaved() const { return m_lastSaved; }
    [[nodiscard]] QString lastSavedName() const;
    [[nodiscard]] QString lastSavedStatusText() const;
    [[nodiscard]] QString lastSavedStatusColor() const;
    [[nodiscard]] QString deleteError() const { return m_deleteError; }

    /// The venue, the building's floors, the start and target floor, then the units.
    QCoro::Task<> reloadBuilding();
    /// The units of the start floor; a load overtaken by another start floor is dropped.
    QCoro::Task<> loadUnits();
    /// Keeps a unit of the kind, else chooses the one nearest to the user on the start floor.
    void preselectUnit();

    /// The building field's return.
    Q_INVOKABLE void submitBuilding();
    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void stopRecording();
    /// A mark button: `label`, with the target floor when `toTarget`.
    Q_INVOKABLE void mark(const QString &label, bool toTarget);
    /// Deletes the recordings at these rows of the list as shown.
    Q_INVOKABLE void deleteRecordings(const QList<int> &rows);
    Q_INVOKABLE void deleteRecording(int row) { deleteRecordings({ row }); }
    Q_INVOKABLE void shareRecording(const QString &path);
    [[nodiscard]] Q_INVOKABLE static QString fileSizeText(const QString &path);

signals:
    void showingChanged();
    void kindChanged();
    void buildingChanged();
    void levelsChanged();
    void fromLevelChanged();
    void toLevelChanged();
    void unitOptionsChanged();
    void unitIdChanged();
    void noteChanged();
    void loadingUnitsChanged();
    void canStartChanged();
    void canLeaveChanged();
    void setupErrorChanged();
    void rideErrorChanged();
    void liveRowsChanged();
    void lastSavedChanged();
    void lastSavedStatusChanged();
    void deleteErrorChanged();
    /// A unit load ended, applied or dropped as overtaken.
    void unitsLoadEnded();

private:
    void start(const Services &services);
    void connectRecorder();
    void refreshList();
    void refreshLive();
    void scheduleTick();
    void setLevels(const QList<VenueIndex::Level> &levels);
    void setUnits(const QList<MotionCaptureUnit> &units);
    void setLoadingUnits(bool loading);
    void setSetupError(const QString &error);
    void setDeleteError(const QString &error);
    void setLastSaved(const QString &path);
    [[nodiscard]] std::optional<FusedEstimate> fused() const;

    Services m_s;
    std::unique_ptr<MotionCaptureRecorder> m_recorder;
    std::unique_ptr<VenueStore> m_venue;
    RecordingListModel *m_list = nullptr;
    bool m_showing = false;
    Clock::Token m_tick = 0;
    bool m_tickScheduled = false;

    MotionCaptureKind m_kind = MotionCaptureKind::Lift;
    QString m_building;
    QList<VenueIndex::Level> m_levels;
    QString m_fromLevel;
    QString m_toLevel;
    QList<MotionCaptureUnit> m_units;
    QString m_unitId;
    QString m_note;
    bool m_loadingUnits = false;
    int m_reloads = 0;
    QString m_setupError;
    QString m_lastSaved;
    QString m_deleteError;
    MotionLiveTexts m_live;
    QString m_rideError;
};

} // namespace qvn
