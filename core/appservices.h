// SPDX-License-Identifier: MIT
#pragma once

#include "platform/clock/clock.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace qvn {

class AppModel;
class AppSettings;
class APIClient;
class FriendLocationSource;

// What the app model asks of the long-lived services that higher modules build. Each is a
// small interface so that the app core depends on no higher module: the program's
// composition root hands the real services in; until a service exists its null version
// (below) stands in. All calls are made on the main thread.

/// The location service: where the user is.
class LocationControl
{
public:
    virtual ~LocationControl() = default;
    /// Starts location updates (and with them positioning where the user is).
    virtual void startUpdates() = 0;
    /// Stops location and heading updates and the positioning engine.
    virtual void stopUpdates() = 0;
};

/// Location sharing with friends.
class SharingControl
{
public:
    virtual ~SharingControl() = default;
    virtual void start(AppModel &app) = 0;
    virtual void stop() = 0;
    /// The user arrived on campus with sharing on (notification "qvn.campusEntered").
    virtual void campusEntered() = 0;
    /// The master switch of sharing the own position (the onboarding opt-in, the profile).
    virtual void setSharingEnabled(bool enabled) = 0;
};

/// The on-device presence log.
class PresenceControl
{
public:
    virtual ~PresenceControl() = default;
    virtual void setOwner(const std::optional<QString> &userId) = 0;
    virtual void start(AppModel &app) = 0;
    /// Cancels the sampling task and forgets it.
    virtual void cancelSampling() = 0;
    virtual void save() = 0;
    /// A friend's position was accepted: `building` and `at` (seconds since 1970) as the
    /// position carries them.
    virtual void recordFriend(const QString &userId, const std::optional<QString> &building, double at) = 0;
};

/// Uploads of lift and stairs recordings left over from earlier runs.
class MotionUploadControl
{
public:
    virtual ~MotionUploadControl() = default;
    virtual void resumePendingUploads() = 0;
};

/// The university portal session: cookies and the direct route past the portal.
class PortalControl
{
public:
    virtual ~PortalControl() = default;
    virtual QCoro::Task<void> refreshDirectRouteReachability(APIClient &api) = 0;
    /// The direct route's reachability becomes unknown.
    virtual void resetDirectRouteReachability() = 0;
    /// Deletes the kept portal cookies of `host`; with `includingWebData` (a full sign-out) the
    /// sign-in browser also forgets everything it holds, the identity provider's login too, so
    /// that the next sign-in asks for the password again.
    virtual void clearCookies(const QString &host, bool includingWebData) = 0;
};

/// The profile photo kept on the device.
class PhotoStoreControl
{
public:
    virtual ~PhotoStoreControl() = default;
    virtual void reset() = 0;
};

/// The services the app model owns for the life of the process.
struct AppServices
{
    std::shared_ptr<LocationControl> location;
    std::shared_ptr<SharingControl> sharing;
    std::shared_ptr<PresenceControl> presence;
    std::shared_ptr<MotionUploadControl> motionUploads;
    std::shared_ptr<PortalControl> portal;
    std::shared_ptr<PhotoStoreControl> photos;
    /// Friends' shared positions (core/friendlocationsource.h).
    std::shared_ptr<FriendLocationSource> friendLocations;
    /// The app model's own waits (checking the session again while offline); it must outlive
    /// the app model. None: a system clock of the model's own.
    Clock *clock = nullptr;

    /// Fills every missing service with its null version. The null sharing service keeps the
    /// master switch in `settings` ("qvn.vismo.enabled") when given, so an opt-in made before
    /// sharing exists is not lost.
    void fillMissingWithNull(AppSettings *settings = nullptr);
};

} // namespace qvn
