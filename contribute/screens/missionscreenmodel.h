// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/screens/contributescreen.h"
#include "map/navunitshape.h"
#include "platform/clock/clock.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

class ContributeController;
class VenueStore;

/// The guided walk screen's state over the walk controller of `screen`, from planning to the
/// summary: the title, the progress and the time left, the briefing, the status pills, the
/// stop card's words and the lane diagram's inputs, the big button (label, colour, tap guard
/// and long press), the walk map's content and the floor's rooms with the stop's rooms
/// highlighted, and the stop dialog and blocked-passage sheet flags. Derived values are read
/// anew on every change of the controller, the recorder or the camera, and once a second on
/// the screen's clock (`changed`). Every action goes to the controller; the model records
/// nothing itself.
///
/// Time: the tap guard reads the clock when the tap runs; the long press fires on the clock
/// 0.5 s after the press began, unless the finger moved more than 10 points or lifted.
/// Haptics go through the screen's `Feedback`: "warning" for a refused tap, "success" when the
/// stop walked to lies on another floor than the one before.
///
/// Rooms: loaded by a venue store of its own (from `Services::makeVenueStore` on the QML
/// engine; without it the map shows the walk alone) for the key floor | highlight | look, again
/// whenever it changes; only the newest load writes `units` and raises `unitsRevision`.
/// Main thread. Pending work (the clock, a room load) holds the model weakly: nothing runs on
/// a model that is gone.
class MissionScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContributeScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool parchment READ parchment WRITE setParchment NOTIFY darkChanged)
    /// 0 idle, 1 loading, 2 ready, 3 recording, 4 finishing, 5 finished.
    Q_PROPERTY(int phase READ phase NOTIFY changed)
    Q_PROPERTY(bool hasMission READ hasMission NOTIFY changed)
    Q_PROPERTY(QString missionId READ missionId NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(int done READ done NOTIFY changed)
    /// Progress dots to draw: none past 12 stops.
    Q_PROPERTY(int dots READ dots NOTIFY changed)
    Q_PROPERTY(QString counterText READ counterText NOTIFY changed)
    Q_PROPERTY(QString counterLabel READ counterLabel NOTIFY changed)
    Q_PROPERTY(QString timeLeftText READ timeLeftText NOTIFY changed)
    Q_PROPERTY(QString briefingLine READ briefingLine NOTIFY changed)
    Q_PROPERTY(bool explore READ explore NOTIFY changed)
    Q_PROPERTY(bool arEnabled READ arEnabled NOTIFY changed)
    /// [{id, text, kind, symbol}] in their order.
    Q_PROPERTY(QVariantList pills READ pills NOTIFY changed)
    Q_PROPERTY(bool hasStop READ hasStop NOTIFY changed)
    /// The stop card: {distance, metres, heading, direction, floorChange, laneHint, lane, widthM,
    /// offsetM, rows: [{side, text}] (four at most), stopLine, landmarks}; empty without a stop.
    Q_PROPERTY(QVariantMap card READ card NOTIFY changed)
    Q_PROPERTY(QVariant wallLeft READ wallLeft NOTIFY changed)
    Q_PROPERTY(QVariant wallRight READ wallRight NOTIFY changed)
    Q_PROPERTY(int metresToStop READ metresToStop NOTIFY changed)
    Q_PROPERTY(bool nearStop READ nearStop NOTIFY changed)
    Q_PROPERTY(QString bigButtonLabel READ bigButtonLabel NOTIFY changed)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
    Q_PROPERTY(QString feedbackLevelId READ feedbackLevelId NOTIFY changed)
    Q_PROPERTY(int nextIndex READ nextIndex NOTIFY changed)
    Q_PROPERTY(bool rerouting READ rerouting NOTIFY changed)
    Q_PROPERTY(bool arViewOn READ arViewOn NOTIFY changed)
    /// The walk map's content (a `WalkMapContent`), invalid without a walk with stops.
    Q_PROPERTY(QVariant mapContent READ mapContent NOTIFY changed)
    Q_PROPERTY(bool hasMapContent READ hasMapContent NOTIFY changed)
    Q_PROPERTY(QString floorName READ floorName NOTIFY changed)
    /// The camera path button: a device whose camera tracks the world, while recording.
    Q_PROPERTY(bool cameraButton READ cameraButton NOTIFY changed)
    Q_PROPERTY(QVariant units READ units NOTIFY unitsChanged)
    Q_PROPERTY(int unitsRevision READ unitsRevision NOTIFY unitsChanged)
    Q_PROPERTY(QString unitsKey READ unitsKey NOTIFY unitsChanged)
    /// How many rooms `units` holds.
    Q_PROPERTY(int unitCount READ unitCount NOTIFY unitsChanged)
    /// A load of the floor's rooms for the current key is under way: `units` are not yet the
    /// ones the map should show.
    Q_PROPERTY(bool unitsLoading READ unitsLoading NOTIFY unitsLoadingChanged)
    Q_PROPERTY(bool follow READ follow WRITE setFollow NOTIFY followChanged)
    Q_PROPERTY(int overviewRequest READ overviewRequest NOTIFY overviewRequestChanged)
    Q_PROPERTY(bool confirmStop READ confirmStop NOTIFY confirmStopChanged)
    Q_PROPERTY(bool showBlocked READ showBlocked WRITE setShowBlocked NOTIFY showBlockedChanged)

public:
    struct Services
    {
        static constexpr const char *kQmlServicesName = "qvn.services.missionScreen";
        std::function<std::unique_ptr<VenueStore>()> makeVenueStore;
    };

    explicit MissionScreenModel(QObject *parent = nullptr);
    ~MissionScreenModel() override;

    /// For C++ owners and tests (QML takes them from its engine).
    void setServices(const Services &services);

    [[nodiscard]] ContributeScreen *screen() const { return m_screen; }
    void setScreen(ContributeScreen *screen);
    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);
    [[nodiscard]] bool parchment() const { return m_parchment; }
    void setParchment(bool parchment);

    [[nodiscard]] int phase() const;
    [[nodiscard]] bool hasMission() const;
    [[nodiscard]] QString missionId() const;
    [[nodiscard]] QString message() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] int total() const;
    [[nodiscard]] int done() const;
    [[nodiscard]] int dots() const;
    [[nodiscard]] QString counterText() const;
    [[nodiscard]] QString counterLabel() const;
    [[nodiscard]] QString timeLeftText() const;
    [[nodiscard]] QString briefingLine() const;
    [[nodiscard]] bool explore() const;
    [[nodiscard]] bool arEnabled() const;
    [[nodiscard]] QVariantList pills() const;
    [[nodiscard]] bool hasStop() const;
    [[nodiscard]] QVariantMap card() const;
    [[nodiscard]] QVariant wallLeft() const;
    [[nodiscard]] QVariant wallRight() const;
    [[nodiscard]] int metresToStop() const;
    [[nodiscard]] bool nearStop() const;
    [[nodiscard]] bool recentTap() const;
    [[nodiscard]] QString bigButtonLabel() const;
    [[nodiscard]] bool canUndo() const;
    [[nodiscard]] QString feedbackLevelId() const;
    [[nodiscard]] int nextIndex() const;
    [[nodiscard]] bool rerouting() const;
    [[nodiscard]] bool arViewOn() const;
    [[nodiscard]] QVariant mapContent() const;
    [[nodiscard]] bool hasMapContent() const { return mapContent().isValid(); }
    [[nodiscard]] QString floorName() const;
    [[nodiscard]] bool cameraButton() const;
    [[nodiscard]] QVariant units() const;
    [[nodiscard]] int unitsRevision() const { return m_unitsRevision; }
    [[nodiscard]] QString unitsKey() const { return m_unitsKey; }
    [[nodiscard]] bool unitsLoading() const { return m_unitsLoading; }
    [[nodiscard]] int unitCount() const { return int(m_units.size()); }
    [[nodiscard]] bool follow() const { return m_follow; }
    void setFollow(bool follow);
    [[nodiscard]] int overviewRequest() const { return m_overviewRequest; }
    [[nodiscard]] bool confirmStop() const { return m_confirmStop; }
    [[nodiscard]] bool showBlocked() const { return m_showBlocked; }
    void setShowBlocked(bool show);
    /// The rooms the stop walked to names, and its level: what the room load is keyed on.
    [[nodiscard]] QSet<QString> highlightNames() const;

    /// "Start walk".
    Q_INVOKABLE void start();
    /// The header's close button: abandons the walk (the caller then leaves the screen).
    Q_INVOKABLE void close();
    /// A single tap on the big button: refused with the "warning" haptic within 2 s of the
    /// last confirmation; returns whether it confirmed.
    Q_INVOKABLE bool tap();
    /// The big button's press: `pressBegan`, any moves (distance from where it began, points),
    /// then `pressEnded` (a tap unless the long press fired or the finger moved away) or
    /// `pressCancelled`.
    Q_INVOKABLE void pressBegan();
    Q_INVOKABLE void pressMoved(double distance);
    Q_INVOKABLE void pressEnded();
    Q_INVOKABLE void pressCancelled();
    /// The accessibility action: confirms without the tap guard.
    Q_INVOKABLE void confirmNow();
    Q_INVOKABLE void missed();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void cantGetThere() { setShowBlocked(true); }
    Q_INVOKABLE void dismissMessage();
    Q_INVOKABLE void askStop();
    /// "Stop and upload what I walked": ends as "aborted".
    Q_INVOKABLE void stopAndUpload();
    Q_INVOKABLE void keepGoing();
    Q_INVOKABLE void showWholeWalk();
    Q_INVOKABLE void followMe() { setFollow(true); }
    Q_INVOKABLE void cameraPath();
    Q_INVOKABLE void backToMap();

Q_SIGNALS:
    void screenChanged();
    void darkChanged();
    void changed();
    void unitsChanged();
    void unitsLoadingChanged();
    void followChanged();
    void overviewRequestChanged();
    void confirmStopChanged();
    void showBlockedChanged();

private:
    [[nodiscard]] ContributeController *controller() const;
    [[nodiscard]] double now() const;
    void tick();
    void controllerChanged();
    void watchStopLevel();
    void confirm();
    void longPressElapsed();
    void cancelLongPress();
    void setConfirmStop(bool on);
    void reloadUnitsIfNeeded();
    void loadUnits(QString level, QSet<QString> names, bool dark, bool parchment);
    void setUnitsLoading(bool loading);

    QPointer<ContributeScreen> m_screen;
    Services m_services;
    bool m_servicesRead = false;
    std::shared_ptr<VenueStore> m_store; ///< shared with a running load, which keeps it alive
    QList<NavUnitShape> m_units;
    int m_unitsRevision = 0;
    QString m_unitsKey;
    quint64 m_unitsGeneration = 0;
    bool m_unitsLoading = false;
    bool m_follow = true;
    int m_overviewRequest = 0;
    bool m_confirmStop = false;
    bool m_showBlocked = false;
    bool m_dark = false;
    bool m_parchment = false;
    Clock::Token m_tick = 0;
    bool m_ticking = false;
    Clock::Token m_longPress = 0;
    bool m_longPressPending = false;
    bool m_pressed = false;
    bool m_pressMovedAway = false;
    bool m_longPressFired = false;
    /// The stop level last seen while recording; unset until the first sighting.
    std::optional<std::optional<QString>> m_stopLevel;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace qvn
