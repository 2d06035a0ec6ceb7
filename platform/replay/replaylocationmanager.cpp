// SPDX-License-Identifier: MIT
#include "platform/replay/replaylocationmanager.h"

#include "platform/replay/sensorreplay.h"

#include <QTimer>

namespace qvn {

// Turns the signals of a SensorReplay into LocationManager signals, passing on what has been
// started here. Starting and stopping merely change a flag or the UUID set, which the relays look
// up at each signal, so nothing is buffered for a late start. The permission lives in the replay
// and is shared by its managers, while the accuracy is copied at construction and then belongs to
// this manager. Answers to requests come through zero timers, so they need a running event loop.
ReplayLocationManager::ReplayLocationManager(SensorReplay *replay, QObject *parent)
    : LocationManager(parent)
    , m_replay(replay)
    , m_accuracy(replay ? replay->accuracy() : AccuracyAuthorization::Reduced)
{
    connect(replay, &SensorReplay::authorizationChanged, this, &LocationManager::authorizationChanged);
    connect(replay, &SensorReplay::rangingBatch, this, [this](const RangingBatch &batch) {
        // A copy: a receiver may stop ranging while the batch is delivered.
        const QSet<QUuid> ranged = m_ranged;
        // Each ranged UUID gets the same batch; one stopped during the loop still receives this
        // one.
        for (const QUuid &uuid : ranged)
            emit rangedBeacons(uuid, batch);
    });
    connect(replay, &SensorReplay::rangingFailure, this, [this](const QString &message) {
        const QSet<QUuid> ranged = m_ranged;
        for (const QUuid &uuid : ranged)
            emit rangingFailed(uuid, message);
    });
    connect(replay, &SensorReplay::locationFix, this, [this](const LocationFix &fix) {
        if (m_location)
            emit locationsUpdated({ fix });
    });
    connect(replay, &SensorReplay::heading, this, [this](const HeadingReading &heading) {
        if (m_heading)
            emit headingUpdated(heading);
    });
}

AuthorizationStatus ReplayLocationManager::authorizationStatus() const
{
    return m_replay ? m_replay->authorization() : AuthorizationStatus::Denied;
}

void ReplayLocationManager::requestWhenInUseAuthorization()
{
    if (m_replay)
        m_replay->noteAuthorizationRequest(QStringLiteral("whenInUse"));
    if (!m_replay || m_replay->authorization() != AuthorizationStatus::NotDetermined
        || !m_replay->autoGrant())
        return;
    // The answer comes later, as a user's would.
    QTimer::singleShot(0, m_replay, [replay = m_replay] {
        // Checked again because the status may have changed since the request: if an "always"
        // request was answered first, granting here would lower it to when-in-use.
        if (replay && replay->authorization() == AuthorizationStatus::NotDetermined)
            replay->setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
    });
}

void ReplayLocationManager::requestAlwaysAuthorization()
{
    if (!m_replay)
        return;
    m_replay->noteAuthorizationRequest(QStringLiteral("always"));
    if (!m_replay->autoGrant())
        return;
    // The replay is the timer's context, so the grant still arrives if this manager is gone by
    // then, and is dropped if the replay is.
    QTimer::singleShot(0, m_replay, [replay = m_replay] {
        if (!replay)
            return;
        const AuthorizationStatus status = replay->authorization();
        if (status == AuthorizationStatus::NotDetermined
            || status == AuthorizationStatus::AuthorizedWhenInUse)
            replay->setAuthorization(AuthorizationStatus::AuthorizedAlways);
    });
}

void ReplayLocationManager::requestTemporaryFullAccuracy(const QString &purposeKey)
{
    m_purposeKey = purposeKey;
    if (m_accuracy == AccuracyAuthorization::Full)
        return;
    // Set before the signal goes out, so a second request made meanwhile returns above and the
    // change is reported once.
    m_accuracy = AccuracyAuthorization::Full;
    // A phone reports an accuracy grant as an authorisation change; the answer comes later,
    // as a user's would.
    QTimer::singleShot(0, this, [this] { emit authorizationChanged(authorizationStatus()); });
}

} // namespace qvn

#include "moc_replaylocationmanager.cpp"
