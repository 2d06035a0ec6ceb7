// SPDX-License-Identifier: MIT
#pragma once

#include "platform/beacons/rangedbeacon.h"
#include "platform/location/locationrecords.h"

#include <QObject>
#include <QUuid>
#include <functional>
#include <memory>

namespace qvn {

/// The location services one owner uses: authorisation, beacon ranging on proximity UUIDs,
/// location fixes and compass headings. Each owner (beacon scanner, sensor recorder, later the
/// location service) creates its own manager through a `LocationManagerFactory`, so starting
/// or stopping one owner's updates never affects another's.
///
/// Threads: a manager lives on the thread that created it (the main thread) and emits its
/// signals there; owners may still treat a signal as "any thread" and hop. Time stamps are taken
/// by the manager when the platform reports, before any hop (`RangingBatch::t`, `LocationFix::t`,
/// `HeadingReading::t`, seconds since 1970).
///
/// Contract for every implementation:
/// - `requestWhenInUseAuthorization` does something only while the status is not determined;
///   `authorizationChanged` reports every later change (also the user's answer).
/// - `requestAlwaysAuthorization` asks for use also while the program is in the background; a
///   platform may ask only once, or answer without asking; the answer arrives the same way.
/// - Ranging delivers `rangedBeacons` about once a second per ranged UUID, possibly with an
///   empty list; `rangingFailed` carries the platform's text and ranging goes on after it.
/// - `locationsUpdated` delivers one or more fixes; `locationFailed` carries the text.
/// - Headings are delivered when they changed by at least `headingFilter` degrees.
class LocationManager : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~LocationManager() override;

    [[nodiscard]] virtual AuthorizationStatus authorizationStatus() const = 0;
    [[nodiscard]] virtual AccuracyAuthorization accuracyAuthorization() const = 0;
    virtual void requestWhenInUseAuthorization() = 0;
    virtual void requestAlwaysAuthorization() = 0;
    /// Temporary full accuracy for the use named by `purposeKey` ("Positioning").
    virtual void requestTemporaryFullAccuracy(const QString &purposeKey) = 0;

    /// Ranging on one proximity UUID, any major and minor.
    virtual void startRangingBeacons(const QUuid &uuid) = 0;
    virtual void stopRangingBeacons(const QUuid &uuid) = 0;

    /// Best accuracy, no distance filter, no automatic pausing.
    virtual void startUpdatingLocation() = 0;
    virtual void stopUpdatingLocation() = 0;

    [[nodiscard]] virtual bool headingAvailable() const = 0;
    virtual void startUpdatingHeading() = 0;
    virtual void stopUpdatingHeading() = 0;
    void setHeadingFilter(double degrees) { m_headingFilter = degrees; }
    [[nodiscard]] double headingFilter() const { return m_headingFilter; }

signals:
    void authorizationChanged(qvn::AuthorizationStatus status);
    void rangedBeacons(const QUuid &uuid, const qvn::RangingBatch &batch);
    void rangingFailed(const QUuid &uuid, const QString &message);
    void locationsUpdated(const QList<qvn::LocationFix> &fixes);
    void locationFailed(const QString &message);
    void headingUpdated(const qvn::HeadingReading &heading);

private:
    double m_headingFilter = 2.0;
};

/// Creates one manager per owner; the owner takes it.
using LocationManagerFactory = std::function<std::unique_ptr<LocationManager>()>;

} // namespace qvn
