// SPDX-License-Identifier: MIT
#include "core/appservices.h"

#include "core/appsettings.h"
#include "core/friendlocationsource.h"

namespace qvn {
namespace {

// Null services: the app runs without the feature until its module provides it.

class NullLocation final : public LocationControl
{
public:
    void startUpdates() override { }
    void stopUpdates() override { }
};

// Unlike the other null classes here it has a side effect: the switch goes through to the
// settings, although nothing is ever shared.
class NullSharing final : public SharingControl
{
public:
    explicit NullSharing(AppSettings *settings)
        : m_settings(settings)
    {
    }
    void start(AppModel &) override { }
    void stop() override { }
    void campusEntered() override { }
    void setSharingEnabled(bool enabled) override
    {
        // Without settings the choice is dropped silently.
        if (m_settings)
            m_settings->setValue(QStringLiteral("qvn.vismo.enabled"), enabled);
    }

private:
    // Not owned and possibly null. It must outlive this object, which lives as long as anyone
    // holds the shared pointer.
    AppSettings *m_settings;
};

class NullPresence final : public PresenceControl
{
public:
    void setOwner(const std::optional<QString> &) override { }
    void start(AppModel &) override { }
    void cancelSampling() override { }
    void save() override { }
    void recordFriend(const QString &, const std::optional<QString> &, double) override { }
};

class NullMotionUploads final : public MotionUploadControl
{
public:
    void resumePendingUploads() override { }
};

class NullPortal final : public PortalControl
{
public:
    // The co_return makes this empty body a coroutine, so callers still get a task they can await.
    QCoro::Task<void> refreshDirectRouteReachability(APIClient &) override { co_return; }
    void resetDirectRouteReachability() override { }
    void clearCookies(const QString &, bool) override { }
};

class NullPhotos final : public PhotoStoreControl
{
public:
    void reset() override { }
};

} // namespace

void AppServices::fillMissingWithNull(AppSettings *settings)
{
    // Only empty pointers are filled, so services must be handed in before this call to be kept,
    // and a second call changes nothing. The clock is left as it is, null included.
    if (!location)
        location = std::make_shared<NullLocation>();
    // A sharing service that is already set, even a null one from an earlier call, keeps the
    // settings it was built with.
    if (!sharing)
        sharing = std::make_shared<NullSharing>(settings);
    if (!presence)
        presence = std::make_shared<NullPresence>();
    if (!motionUploads)
        motionUploads = std::make_shared<NullMotionUploads>();
    if (!portal)
        portal = std::make_shared<NullPortal>();
    if (!photos)
        photos = std::make_shared<NullPhotos>();
    if (!friendLocations)
        friendLocations = std::make_shared<NullFriendLocationSource>();
}

} // namespace qvn
