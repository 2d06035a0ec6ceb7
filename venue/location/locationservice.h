// SPDX-License-Identifier: MIT
#pragma once

#include "core/appservices.h"
#include "core/types/bundleidentifier.h"
#include "core/types/optionalvariant.h"
#include "guidance/compassfilter.h"
#include "platform/clock/clock.h"
#include "platform/location/locationrecords.h"
#include "platform/motionactivity/motionactivity.h"
#include "venue/location/campuspresence.h"
#include "venue/location/mylocation.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace qvn {

class APIClient;
class AppSettings;
class ApplicationState;
class BackgroundTask;
class BackgroundTaskScheduler;
class LocationManager;
class MotionActivitySource;
class PositionSource;
class RealtimeClient;
class RegionMonitor;
class VenueStore;

/// The app's one answer to "where am I". Turns beacon estimates of the positioning provider and
/// platform location fixes into `current` (see `CurrentPositionChoice`), compass readings into
/// `heading` and `needleHeading`; starts, pauses, resumes and stops the provider as the app
/// comes and goes; watches the campus regions while presence sharing is on and then samples in
/// short beacon bursts in the background; keeps the bundle of `indoorBuilding` (as it is at the
/// time of each check) fresh (foreground check at most once per 600 s, "bundles" announcements,
/// a background task every 3 h at the earliest);
/// hands the provider the level elevations of the venue index and the lift units of the
/// building it runs (elevations until they were obtained once, lifts once per building code).
///
/// Threads: main thread. Platform callbacks are queued to it. Every collaborator in `Services`
/// is not owned and must outlive the service; the optional ones may be null.
class LocationService : public QObject, public LocationControl
{
    Q_OBJECT
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY currentChanged)
    Q_PROPERTY(QVariant heading READ headingVariant NOTIFY headingChanged)
    Q_PROPERTY(QVariant needleHeading READ needleHeadingVariant NOTIFY needleHeadingChanged)
    Q_PROPERTY(bool backgroundSampling READ backgroundSampling NOTIFY backgroundSamplingChanged)
    Q_PROPERTY(int sampleSeq READ sampleSeq NOTIFY sampleSeqChanged)
    Q_PROPERTY(bool backgroundOnCampus READ backgroundOnCampus NOTIFY backgroundOnCampusChanged)
    Q_PROPERTY(
        QString indoorBuilding READ indoorBuilding WRITE setIndoorBuilding NOTIFY indoorBuildingChanged)

public:
    struct Services
    {
        PositionSource *provider = nullptr; ///< required
        LocationManager *manager = nullptr; ///< required: foreground fixes and headings
        LocationManager *campusManager = nullptr; ///< coarse background fixes on campus
        RegionMonitor *regions = nullptr;
        MotionActivitySource *activity = nullptr;
        ApplicationState *appState = nullptr; ///< null: always foreground
        Clock *clock = nullptr; ///< required
        BackgroundTaskScheduler *scheduler = nullptr;
        RealtimeClient *realtime = nullptr;
        AppSettings *settings = nullptr; ///< "qvn.bundles.lastCheck", "qvn.vismo.enabled"
        /// Makes a fresh, unloaded venue store for each elevation or lift load; the load owns it
        /// until it ends, which may be after the service is gone (its API client and settings
        /// must live that long). Empty: the provider gets no elevations and no lift units.
        std::function<std::unique_ptr<VenueStore>()> venueStores;
    };
    struct Config
    {
        QString defaultBuilding;
        QString bundleIdentifier = QString(kBundleIdentifier);
        QUuid campusBeaconUuid;
        double campusLat = 0;
        double campusLon = 0;
    };

    LocationService(Services services, Config config, QObject *parent = nullptr);
    ~LocationService() override;

    // LocationControl
    void startUpdates() override { start(); }
    void stopUpdates() override { stop(); }

    void start();
    void stop();

    [[nodiscard]] const std::optional<MyLocation> &current() const { return m_current; }
    [[nodiscard]] bool hasCurrent() const { return m_current.has_value(); }
    /// The positioning provider behind `current` (guidance reads its fused lift-ride flag).
    [[nodiscard]] const PositionSource *provider() const { return m_s.provider; }
    [[nodiscard]] AuthorizationStatus authorization() const { return m_authorization; }
    /// Asks for location permission while the app is in use, through the foreground location
    /// manager (the platform shows its prompt only while the permission is undetermined).
    void requestWhenInUseAuthorization();
    /// Asks for location permission also in the background (campus sharing with the app
    /// closed), through the same manager; the answer arrives as `authorization`.
    void requestAlwaysAuthorization();
    [[nodiscard]] std::optional<double> heading() const { return m_heading; }
    [[nodiscard]] std::optional<double> needleHeading() const { return m_needleHeading; }
    /// The headings for QML: a number, or null when there is none.
    [[nodiscard]] QVariant headingVariant() const { return optionalVariant(m_heading); }
    [[nodiscard]] QVariant needleHeadingVariant() const { return optionalVariant(m_needleHeading); }
    [[nodiscard]] bool backgroundSampling() const { return m_backgroundSampling; }
    [[nodiscard]] int sampleSeq() const { return m_sampleSeq; }
    [[nodiscard]] bool backgroundOnCampus() const { return m_backgroundOnCampus; }
    [[nodiscard]] QString indoorBuilding() const { return m_indoorBuilding; }
    void setIndoorBuilding(const QString &building);
    [[nodiscard]] bool isStarted() const { return m_started; }
    [[nodiscard]] bool isSampling() const { return m_sampling; }
    [[nodiscard]] std::optional<double> pausedAt() const { return m_pausedAt; }
    /// Level elevations were asked for and that load has not failed.
    [[nodiscard]] bool elevationsLoaded() const { return m_elevationsLoaded; }
    /// The building code whose lift units were last asked for; nothing before that and after a
    /// lift load that found no such building (venue data not loaded, or without it).
    [[nodiscard]] const std::optional<QString> &liftsLoadedFor() const { return m_liftsLoadedFor; }

    /// Presence sharing switched on or off (location sharing calls this).
    void setCampusSharing(bool enabled);
    /// The background task identifier: the bundle identifier + ".bundles".
    [[nodiscard]] QString bundleTaskIdentifier() const;
    /// Headers of the bundle store's requests: gateway "Authorization" (Basic) when configured,
    /// "X-QVN-Token" with a token; never a Bearer header. Pure; any thread.
    [[nodiscard]] static QHash<QString, QString> bundleRequestHeaders(
        const std::optional<QString> &basicAuthorization, const std::optional<QString> &token);
    /// The same from the shared API client: its gateway value and its token (read under the
    /// client's lock). Any thread.
    [[nodiscard]] static QHash<QString, QString> bundleRequestHeaders(const APIClient &api);

signals:
    void currentChanged();
    void authorizationChanged();
    void headingChanged();
    void needleHeadingChanged();
    void backgroundSamplingChanged();
    void sampleSeqChanged();
    void backgroundOnCampusChanged();
    void indoorBuildingChanged();

private:
    // Input
    void handleEstimate();
    void handleLocation(const LocationFix &fix);
    void handleHeading(const HeadingReading &reading);
    void handleAuthorization(AuthorizationStatus status);
    void handleRegionState(const QString &identifier, bool inside);
    void handleActivity(const std::optional<MotionActivity> &activity);
    void chooseCurrent();
    // Life cycle
    void enterBackground();
    void enterForeground();
    void startProvider();
    void startManagerUpdates();
    [[nodiscard]] bool inBackground() const;
    // Venue inputs of the positioning engine
    void loadElevations();
    void loadLifts(const QString &building);
    static QCoro::Task<> loadElevationsTask(
        QPointer<LocationService> self, std::unique_ptr<VenueStore> store);
    static QCoro::Task<> loadLiftsTask(
        QPointer<LocationService> self, std::unique_ptr<VenueStore> store, QString building);
    // Campus presence and sampling
    CampusPresence::Context campusContext() const;
    void apply(const CampusPresence::Actions &actions);
    void monitorRegions();
    void startBackgroundSampling();
    void stopBackgroundSampling();
    void runBurst(quint64 generation);
    void pollBurst(quint64 generation, double burstStart);
    void endBurst(quint64 generation);
    void pollWait(quint64 generation, double sampleEnd);
    // Bundle refresh
    void subscribeBundleAnnouncements();
    void handleBundleAnnouncement();
    void appDidEnterBackground();
    void appWillEnterForeground();
    void scheduleBundleRefresh();
    void handleBundleRefreshTask(std::shared_ptr<BackgroundTask> task);
    QCoro::Task<> refreshBundles(bool force);
    QCoro::Task<> runBundleRefreshTask(std::shared_ptr<BackgroundTask> task);
    [[nodiscard]] double lastCheck() const;
    void stampLastCheck();
    // Setters that notify on real change only
    void setCurrent(const std::optional<MyLocation> &location);
    void setAuthorization(AuthorizationStatus status);
    void setHeading(std::optional<double> heading);
    void setNeedleHeading(std::optional<double> heading);
    void setBackgroundSampling(bool on);
    void setBackgroundOnCampus(bool on);

    Services m_s;
    Config m_config;
    QPointer<PositionSource> m_bundleCheckProvider;

    std::optional<MyLocation> m_current;
    AuthorizationStatus m_authorization = AuthorizationStatus::NotDetermined;
    std::optional<double> m_heading;
    std::optional<double> m_needleHeading;
    CompassFilter m_compass { 45, 0.25, 4 };
    std::optional<MyLocation> m_lastBLE;
    std::optional<MyLocation> m_lastGPS;
    bool m_started = false;
    bool m_elevationsLoaded = false;
    std::optional<QString> m_liftsLoadedFor;
    std::optional<double> m_pausedAt;
    bool m_moving = false;
    CampusPresence m_campus;
    bool m_backgroundOnCampus = false;
    bool m_samplerActive = false;
    quint64 m_samplerGeneration = 0;
    std::optional<Clock::Token> m_samplerToken;
    bool m_sampling = false;
    int m_burstScans = 0;
    bool m_backgroundSampling = false;
    int m_sampleSeq = 0;
    QString m_indoorBuilding;
    std::optional<double> m_backgroundedAt;
    std::optional<QUuid> m_bundlesToken;
    double m_memoryLastCheck = 0; ///< used without settings
};

} // namespace qvn
