// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/api/contributeenvironment.h"
#include "core/async.h"
#include "hunt/beacondoorfinder.h"
#include "hunt/beaconhuntcontroller.h"
#include "hunt/beaconleaderboardmodel.h"
#include "hunt/beaconmanualplacemodel.h"
#include "hunt/huntitemlistmodel.h"
#include "hunt/huntmapcontent.h"
#include "platform/ar/arsession.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace qvn {

class TextRecognizer;

/// The beacon hunt screen's controller: one `BeaconHuntController` for the screen's life, made
/// from what the entry screen hands over (its server interface, else the shared one; its
/// position source, else none), the session running while the page is `showing` (and while a
/// placement sheet is over it), and everything the page shows as plain values.
///
/// `header` holds positionText, positionKind and heardText, heardKind (`StatusPill.Kind`
/// numbers), scannerNotice, emptyText, loading and message; `target` (empty without a
/// selection) holds title, reward, heat, lost, gaugeValue, readout (empty before the first
/// reading), listening, trendText/Kind/Symbol, adviceText/Symbol/Tint, peakText,
/// sightingsText and cameraAvailable (the camera session has world tracking: then the card
/// offers the camera placement, `BeaconPlaceScreen`, over the hunt). Each map notifies only when a value in
/// it changed. The award banner shows the newest award until 3 s of the clock after the last award came, then
/// clears them all.
///
/// Main thread. Services come from the QML engine (`QmlServices`) or the C++ constructor; the
/// controller is released (not deleted) when the screen goes, so its last uploads finish.
class BeaconHuntScreen : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(bool placementOpen READ placementOpen WRITE setPlacementOpen NOTIFY placementOpenChanged)
    /// Whether the hunt session runs (scanning, uploading).
    Q_PROPERTY(bool sessionRunning READ sessionRunning NOTIFY sessionRunningChanged)
    Q_PROPERTY(qvn::BeaconHuntController *controller READ controller NOTIFY readyChanged)
    Q_PROPERTY(qvn::HuntItemListModel *items READ items NOTIFY readyChanged)
    Q_PROPERTY(QVariantMap header READ header NOTIFY headerChanged)
    Q_PROPERTY(QStringList tips READ tips NOTIFY tipsChanged)
    Q_PROPERTY(QVariantMap target READ target NOTIFY targetChanged)
    Q_PROPERTY(QString awardText READ awardText NOTIFY awardChanged)
    /// The hunt map: centreLat/Lon, spanEastM/NorthM (the ground the camera frames), hasYou,
    /// youEastM/NorthM, and markers (key, eastM, northM, tint, selected, opacity, circleM).
    Q_PROPERTY(QVariantMap map READ map NOTIFY mapChanged)
    Q_PROPERTY(QUrl tileBaseURL READ tileBaseURL CONSTANT)

public:
    struct Services
    {
        LocationManagerFactory locationManagers;
        MotionSensorsFactory motionSensors;
        Clock *clock = nullptr;
        Feedback *feedback = nullptr;
        QString defaultBuildingCode;
        BeaconHuntController::VenueStoreMaker venueStore;
        /// Where the hunt map's base map lives; empty: a plain ground.
        QUrl tileBaseURL;
        /// The camera placement's world tracking, a new session for each placement screen;
        /// none, or one without world tracking: the card offers the map only.
        std::function<std::unique_ptr<ArSession>()> makeArSession;
        /// Reads door plates for the camera placement; none reads nothing.
        std::shared_ptr<const TextRecognizer> recognizer;
        /// The campus's building codes, which a door plate may begin with.
        QStringList campusBuildingCodes;
        /// Where the camera placement reads a floor's doors; empty: the controller's venue store.
        BeaconDoorFinder::Loader doorLoader;

        static constexpr const char *kQmlServicesName = "qvnHuntServices";
    };

    static constexpr double kAwardShownS = 3;

    explicit BeaconHuntScreen(QObject *parent = nullptr);
    BeaconHuntScreen(const Services &services, QObject *parent);
    ~BeaconHuntScreen() override;

    void classBegin() override;
    void componentComplete() override { }

    /// What the entry screen hands over; only the first one before the controller exists counts.
    void setEnvironment(ContributeEnvironment environment);
    /// The same from the entry screen's QML object (its `screen`) or an opener's environment
    /// holder; anything else is ignored.
    Q_INVOKABLE void adoptEntry(QObject *entryScreen);

    [[nodiscard]] bool ready() const { return m_controller != nullptr; }
    [[nodiscard]] bool showing() const { return m_showing; }
    void setShowing(bool showing);
    [[nodiscard]] bool placementOpen() const { return m_placementOpen; }
    void setPlacementOpen(bool open);
    [[nodiscard]] bool sessionRunning() const { return m_controller && m_controller->running(); }
    [[nodiscard]] BeaconHuntController *controller() const { return m_controller; }
    [[nodiscard]] HuntItemListModel *items() const { return m_items; }
    [[nodiscard]] QVariantMap header() const { return m_header; }
    [[nodiscard]] QStringList tips() const;
    [[nodiscard]] QVariantMap target() const { return m_target; }
    [[nodiscard]] QString awardText() const;
    [[nodiscard]] QUrl tileBaseURL() const { return m_s.tileBaseURL; }
    [[nodiscard]] const Services &services() const { return m_s; }
    /// Whether the camera can place: its session has world tracking.
    [[nodiscard]] bool cameraAvailable() const { return m_cameraAvailable; }
    [[nodiscard]] QVariantMap map() const { return m_map; }
    /// The same content as a value, for the map view.
    [[nodiscard]] const HuntMapContent &mapContent() const { return m_mapContent; }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void closeTarget();
    /// A tap on a marker: selects the item with that key (the selected one stays selected).
    Q_INVOKABLE void selectKey(const QString &key);
    /// A leaderboard over the hunt's interface, owned by `owner` (the pushed page).
    Q_INVOKABLE qvn::BeaconLeaderboardModel *makeLeaderboard(QObject *owner);
    /// A placement model for the selected beacon, owned by `owner`; null without a selection.
    Q_INVOKABLE qvn::BeaconManualPlaceModel *makeManualPlace(QObject *owner);

signals:
    void readyChanged();
    void showingChanged();
    void placementOpenChanged();
    void sessionRunningChanged();
    void headerChanged();
    void tipsChanged();
    void targetChanged();
    void awardChanged();
    void mapChanged();

private:
    void ensureController();
    void updateSession();
    void updateHeader();
    void updateTarget();
    void updateMap();
    void awardsChanged();

    Services m_s;
    bool m_hasServices = false;
    ContributeEnvironment m_env;
    QPointer<BeaconHuntController> m_controller;
    bool m_cameraAvailable = false;
    HuntItemListModel *m_items = nullptr;
    bool m_showing = false;
    bool m_placementOpen = false;
    QVariantMap m_header;
    QVariantMap m_target;
    QVariantMap m_map;
    HuntMapContent m_mapContent;
    Clock::Token m_awardWait = 0; ///< the banner's wait on the clock; 0 while none runs
};

} // namespace qvn
