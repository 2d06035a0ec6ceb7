// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "core/types/placerecords.h"
#include "core/types/profilerecords.h"
#include "navigate/navscreenrules.h"
#include "platform/clock/clock.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QRectF>
#include <QSizeF>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;

namespace qvn {

class AppModel;
class ApplicationState;
class Feedback;
class FriendLocationSource;
class LocationService;
class NavHitListModel;
class NavigateModel;
class RoomPhotoStore;
class SpeechRecognition;
class ThemeStore;
class VenueStore;
class VoiceSearch;

/// The navigate tab's screen controller: owns the screen's `NavigateModel` and `VoiceSearch`
/// for its whole life, keeps the view state the screen's parts share, derives the screen's
/// layers from it, and runs the screen's tasks: the start task (model start, then destinations
/// handed over by other tabs), the 5 s guidance check while on screen, the toast's 2.6 s, the
/// moment a friend's fix ages off the map (900 s), and the watchers that keep model, app model and theme in
/// step. QML reaches the app model only through it. Made by `NavigateView` with no arguments.
///
/// What it works with is passed in: made by QML, it takes the `Services` its engine holds
/// (`QmlServices::put`, by the program or a screen test before QML loads); made in C++, the
/// ones given. A screen made by QML without services logs a critical message (and stops a
/// debug build); it then has no model (`ready` false) and does nothing. Time: the services'
/// clock only. Every property notifies only on a real change.
/// Main thread only.
class NavigateScreen : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready CONSTANT)
    Q_PROPERTY(qvn::NavigateModel *model READ model CONSTANT)
    Q_PROPERTY(QObject *voice READ voiceObject CONSTANT)
    Q_PROPERTY(QAbstractItemModel *hits READ hits CONSTANT)
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(int listDetent READ listDetent WRITE setListDetent NOTIFY listDetentChanged)
    Q_PROPERTY(int listBump READ listBump NOTIFY listBumpChanged)
    Q_PROPERTY(double searchBarH READ searchBarH NOTIFY searchBarHChanged)
    Q_PROPERTY(double detailSheetH READ detailSheetH NOTIFY detailSheetHChanged)
    /// The top, in the map's points, of the highest sheet, panel or bar that rises from the
    /// map's bottom edge (`NavEdgeInsets::bottomChromeTop` of the reported covers); the map's
    /// height without one, infinity before the map's size is known. The side controls end
    /// above it: none is drawn over a sheet.
    Q_PROPERTY(double bottomChromeTop READ bottomChromeTop NOTIFY bottomChromeTopChanged)
    Q_PROPERTY(bool searchFocused READ searchFocused WRITE setSearchFocused NOTIFY searchFocusedChanged)
    Q_PROPERTY(bool showContribute READ showContribute WRITE setShowContribute NOTIFY showContributeChanged)
    Q_PROPERTY(bool showInvite READ showInvite WRITE setShowInvite NOTIFY showInviteChanged)
    Q_PROPERTY(bool lookAroundOpen READ lookAroundOpen NOTIFY lookAroundChanged)
    /// The Look Around sheet's coordinate (degrees); 0 while the sheet is closed.
    Q_PROPERTY(double lookAroundLatitude READ lookAroundLatitude NOTIFY lookAroundChanged)
    Q_PROPERTY(double lookAroundLongitude READ lookAroundLongitude NOTIFY lookAroundChanged)
    Q_PROPERTY(QString inviteURL READ inviteURLText NOTIFY inviteChanged)
    Q_PROPERTY(bool inviteLoading READ inviteLoading NOTIFY inviteLoadingChanged)
    Q_PROPERTY(QString username READ username NOTIFY usernameChanged)
    Q_PROPERTY(bool micAvailable READ micAvailable NOTIFY micAvailableChanged)
    Q_PROPERTY(bool searchEngaged READ searchEngaged NOTIFY layersChanged)
    Q_PROPERTY(QString browseListMode READ browseListMode NOTIFY layersChanged)
    /// The browse mode the browse panel shows: `browseListMode`, except while the panel slides
    /// out after a mode change took it away (`panelSinksWithMode`), when it keeps the mode it
    /// showed until `panelSank`. The panel's title and trailing text follow it.
    Q_PROPERTY(QString panelMode READ panelMode NOTIFY panelModeChanged)
    Q_PROPERTY(QString browseListTitle READ browseListTitle NOTIFY browseHeaderChanged)
    Q_PROPERTY(QString browseListTrailing READ browseListTrailing NOTIFY browseHeaderChanged)
    Q_PROPERTY(QString modeLayer READ modeLayer NOTIFY layersChanged)
    Q_PROPERTY(QString screenState READ screenState NOTIFY layersChanged)
    Q_PROPERTY(bool isActivelyGuiding READ isActivelyGuiding NOTIFY guidanceStateChanged)
    Q_PROPERTY(bool guidanceArrived READ guidanceArrived NOTIFY guidanceStateChanged)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY emptyStateChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY emptyStateChanged)
    Q_PROPERTY(QString venueError READ venueError NOTIFY venueErrorChanged)

public:
    /// What the screen works with; none of it owned. `clock`, `speech` and `venue` are
    /// required; without `app` the screen has no position, settings or server; `theme`
    /// absent: the app's shared store.
    struct Services
    {
        AppModel *app = nullptr;
        LocationService *location = nullptr;
        Feedback *feedback = nullptr;
        Clock *clock = nullptr;
        FriendLocationSource *friends = nullptr;
        SpeechRecognition *speech = nullptr;
        ApplicationState *applicationState = nullptr;
        ThemeStore *theme = nullptr;
        /// Makes the model's venue store (not loaded).
        std::function<std::unique_ptr<VenueStore>()> venue;
        /// The room code of the empty search's example; empty: `AppConfig::current()`'s.
        QString sampleRoomCode;
        /// The building shown first and where the map opens; empty or absent:
        /// `AppConfig::current()`'s.
        QString defaultBuildingCode;
        /// Where the default building is entered ("Go to …" of the study list); absent with
        /// an empty `defaultBuildingCode`: `AppConfig::current()`'s.
        std::optional<NavLonLat> defaultBuildingPoint;
        std::optional<NavLonLat> campusCentre;
        /// Where the map's base map lives (`AppConfig::tileBaseURL`); empty: the campus is drawn
        /// on a plain ground.
        QUrl tileBaseURL;
        /// Where the detail sheet's room photos come from; none: no photos.
        RoomPhotoStore *roomPhotos = nullptr;

        static constexpr const char *kQmlServicesName = "qvnNavigateServices";
    };

    /// For QML: the services come from the engine when QML begins the object.
    explicit NavigateScreen(QObject *parent = nullptr);
    /// For C++: the given services (copied).
    NavigateScreen(const Services &services, QObject *parent);
    ~NavigateScreen() override;

    void classBegin() override;
    void componentComplete() override { }

    static constexpr double kToastS = 2.6;
    static constexpr double kGuidanceCheckS = 5;

    [[nodiscard]] bool ready() const { return m_model != nullptr; }
    /// The services the screen works with (the map canvas builds on them).
    [[nodiscard]] const Services &services() const { return m_s; }
    [[nodiscard]] NavigateModel *model() const { return m_model; }
    [[nodiscard]] VoiceSearch *voice() const { return m_voice; }
    [[nodiscard]] QObject *voiceObject() const;
    [[nodiscard]] QAbstractItemModel *hits() const;
    /// The services' room photo store; null: none.
    [[nodiscard]] RoomPhotoStore *roomPhotos() const;

    // ---- view state ----
    [[nodiscard]] bool showing() const { return m_onScreen; }
    /// True: the start task, the guidance check and the on-screen guidance flag; false: the
    /// dictation stops and the check ends.
    void setShowing(bool on);
    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);
    [[nodiscard]] int listDetent() const { return m_listDetent; }
    void setListDetent(int detent);
    [[nodiscard]] int listBump() const { return m_listBump; }
    [[nodiscard]] double searchBarH() const { return m_searchBarH; }
    [[nodiscard]] double detailSheetH() const { return m_detailSheetH; }
    [[nodiscard]] double bottomChromeTop() const { return m_bottomChromeTop; }
    [[nodiscard]] bool searchFocused() const { return m_searchFocused; }
    void setSearchFocused(bool focused);
    [[nodiscard]] bool showContribute() const { return m_showContribute; }
    void setShowContribute(bool show);
    [[nodiscard]] bool showInvite() const { return m_showInvite; }
    void setShowInvite(bool show);
    [[nodiscard]] bool lookAroundOpen() const { return m_lookAroundAt.has_value(); }
    [[nodiscard]] const std::optional<NavLonLat> &lookAroundAt() const { return m_lookAroundAt; }
    [[nodiscard]] double lookAroundLatitude() const { return m_lookAroundAt ? m_lookAroundAt->lat : 0; }
    [[nodiscard]] double lookAroundLongitude() const { return m_lookAroundAt ? m_lookAroundAt->lon : 0; }
    void setLookAroundAt(const std::optional<NavLonLat> &at);
    /// The map options' "Look Around here": the sheet for that coordinate (degrees; values
    /// off the globe open nothing).
    Q_INVOKABLE void openLookAround(double lon, double lat);
    Q_INVOKABLE void closeLookAround() { setLookAroundAt(std::nullopt); }
    [[nodiscard]] const std::optional<InviteDTO> &invite() const { return m_invite; }
    [[nodiscard]] QString inviteURLText() const;
    /// An invite request is on its way.
    [[nodiscard]] bool inviteLoading() const { return m_inviteRunning; }
    [[nodiscard]] QString username() const;

    // ---- derived ----
    [[nodiscard]] bool micAvailable() const { return m_micAvailable; }
    [[nodiscard]] bool searchEngaged() const { return m_layers.searchEngaged; }
    [[nodiscard]] QString browseListMode() const { return m_layers.browseListMode; }
    [[nodiscard]] QString panelMode() const { return m_panelMode; }
    /// The panel that a mode change took away has slid out of sight.
    Q_INVOKABLE void panelSank();
    /// The browse panel's title and trailing text for its mode; empty without a panel.
    [[nodiscard]] QString browseListTitle() const { return m_browseTitle; }
    [[nodiscard]] QString browseListTrailing() const { return m_browseTrailing; }
    [[nodiscard]] QString modeLayer() const { return m_layers.modeLayer; }
    [[nodiscard]] QString screenState() const { return m_layers.screenState; }
    [[nodiscard]] bool isActivelyGuiding() const { return m_activelyGuiding; }
    [[nodiscard]] bool guidanceArrived() const { return m_guidanceArrived; }
    [[nodiscard]] QString emptySymbol() const { return m_empty.symbol; }
    [[nodiscard]] QString emptyMessage() const { return m_empty.message; }
    [[nodiscard]] QString venueError() const;

    // ---- actions of the screen's parts ----
    /// The browse chip of `mode`: the selected chip closes its mode, another switches to it.
    Q_INVOKABLE void chipAction(const QString &mode);
    /// The voice button: stops a running dictation, else starts one; the search is active.
    Q_INVOKABLE void micAction();
    /// Cancel: dictation stops, the text and the search end, the field lets go; cancelling
    /// the start-point search ends the route planning.
    Q_INVOKABLE void cancelAction();
    /// The keyboard's return key.
    Q_INVOKABLE void submitAction();
    /// The search bar's measured height; moves under half a point are ignored.
    Q_INVOKABLE void reportSearchBarHeight(double height);
    /// A part of the screen that covers the map, named by `part` ("top", "controls", "panel"…),
    /// at `x`, `y`, `width`, `height` in the map's points; an empty one covers nothing. With the
    /// map's size they give the scene's edge insets: the free area the cameras frame in.
    Q_INVOKABLE void reportMapCover(const QString &part, double x, double y, double width, double height);
    /// The map's size in points.
    Q_INVOKABLE void reportMapSize(double width, double height);
    /// A tapped row of the result list.
    Q_INVOKABLE void selectHitAt(int row);
    /// The start-picking row: the visible map centre is the route's start.
    Q_INVOKABLE void useMapCentreAsStart();
    /// The venue error pill's retry: the venue again, then the model's start.
    Q_INVOKABLE void venueRetry();
    /// The detail sheet's measured content height.
    Q_INVOKABLE void detailContentHeight(double height);
    /// The detail sheet went away: selection, highlighted room and markers, detent height.
    Q_INVOKABLE void detailDismissed();
    /// The detail sheet's "Guide me there": the sheet goes away (as `detailDismissed`) and the
    /// model plans a route to `destination`.
    void guide(const Destination &destination);
    /// `guide` for QML: `destination` holds a `Destination`'s fields by name ("title",
    /// "roomId", "lon" in degrees, ...). A map that is no destination does nothing.
    Q_INVOKABLE void guideTo(const QVariantMap &destination);
    /// The invite sheet's content came on screen: one invite per screen, asked for only while
    /// none is known and none is on its way. An answer that arrives while the sheet is closed
    /// is dropped.
    Q_INVOKABLE void inviteSheetShown();

    /// Destinations other tabs handed over: a route at once, then a place to show.
    void consumePendingDestinations();
    /// Shows `destination` on the map without a route, once the venue is loaded and the place
    /// resolved (its floor, a selection, the camera); nothing when it cannot be resolved.
    void showDestination(const Destination &destination);

signals:
    void showingChanged();
    void darkChanged();
    void reduceMotionChanged();
    void listDetentChanged();
    void listBumpChanged();
    void searchBarHChanged();
    void detailSheetHChanged();
    void bottomChromeTopChanged();
    void searchFocusedChanged();
    void showContributeChanged();
    void showInviteChanged();
    void lookAroundChanged();
    void inviteChanged();
    void inviteLoadingChanged();
    void usernameChanged();
    void micAvailableChanged();
    void layersChanged();
    void browseHeaderChanged();
    void guidanceStateChanged();
    void emptyStateChanged();
    void venueErrorChanged();
    /// The list detent should move to half with the screen's mode animation.
    void listDetentAnimated();
    /// The browse panel just appeared because the browse mode changed (not because a search
    /// ended or a route closed), so it rises with the mode animation. Follows `layersChanged`.
    void panelRisesWithMode();
    /// The browse panel just went away because the browse mode changed, so it slides out with
    /// the mode animation; `panelMode` keeps its mode until then. Follows `layersChanged`.
    void panelSinksWithMode();
    void panelModeChanged();

private:
    void updateEdgeInsets();
    struct Layers
    {
        bool searchEngaged = false;
        QString browseListMode;
        QString modeLayer = QStringLiteral("browse");
        QString screenState = QStringLiteral("browse");
        friend bool operator==(const Layers &, const Layers &) = default;
    };

    /// Makes the model and the rest from `services` (once).
    void start(const Services &services);
    void wireModel();
    void wireApp();
    [[nodiscard]] NavScreenInputs inputs() const;
    void refreshLayers();
    void refreshBrowseHeader();
    void setPanelMode(const QString &mode);
    void refreshGuidanceState();
    void refreshEmptyState();
    void refreshMicAvailable();
    void setInviteLoading(bool loading);
    void onToastChanged();
    void onModeChanged();
    void scheduleGuidanceCheck();
    void stopGuidanceCheck();
    void onFriendsChanged();
    void scheduleFriendExpiry();
    QCoro::Task<> startTask();
    QCoro::Task<> focusPendingDestination(Destination destination);
    QCoro::Task<> venueRetryTask();
    QCoro::Task<> createInvite();
    QCoro::Task<> refreshAvoidEdges();

    Services m_s;
    NavigateModel *m_model = nullptr;
    VoiceSearch *m_voice = nullptr;
    NavHitListModel *m_hits = nullptr;
    bool m_onScreen = false;
    bool m_dark = false;
    bool m_reduceMotion = false;
    int m_listDetent = 1; // half
    int m_listBump = 0;
    double m_searchBarH = 50;
    QHash<QString, QRectF> m_mapCovers;
    QSizeF m_mapSize;
    double m_detailSheetH = kNavDetailSheetDefaultH;
    double m_bottomChromeTop = INFINITY;
    bool m_searchFocused = false;
    bool m_showContribute = false;
    bool m_showInvite = false;
    std::optional<NavLonLat> m_lookAroundAt;
    std::optional<InviteDTO> m_invite;
    bool m_inviteRunning = false;
    bool m_micAvailable = false;
    Layers m_layers;
    std::optional<NavMode> m_layersMode; ///< the model's mode at the last layer refresh
    QString m_panelMode;
    QString m_browseTitle;
    QString m_browseTrailing;
    bool m_activelyGuiding = false;
    bool m_guidanceArrived = false;
    NavEmptySearch m_empty;
    std::optional<QString> m_toastShown; ///< the text the running toast timer will clear
    std::optional<Clock::Token> m_toastTimer;
    std::optional<Clock::Token> m_guidanceTimer;
    /// Fires when the next friend's fix turns too old for the map (or a fix dated ahead comes
    /// into range), so the map and the panel follow without a new position from the source.
    std::optional<Clock::Token> m_friendTimer;
};

} // namespace qvn
