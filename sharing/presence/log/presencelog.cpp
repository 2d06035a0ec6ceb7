// SPDX-License-Identifier: MIT
#include "sharing/presence/log/presencelog.h"

#include "core/appmodel.h"
#include "core/types/corruptfilequarantine.h"
#include "core/types/serverdate.h"
#include "platform/appstate/applicationstate.h"
#include "platform/clock/clock.h"
#include "sharing/presence/presencefile.h"
#include "venue/location/ownpositionsource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <algorithm>

// Collects the presence of one owner at a time in two lists and keeps them in that owner's JSON
// file. A coroutine sleeps a minute on the injected clock and calls tick, which may append a
// sample; recordFriend appends sightings as they are reported. Both replace the whole list through
// a setter that emits the change signals, then set m_dirty, which a successful save clears.
// Nothing is recorded until setOwner has named a user; it saves the old owner's changes and loads
// the new owner's file. A separate clock call announces the statistics anew at each midnight.
Q_LOGGING_CATEGORY(lcPresence, "qvn.presence")

namespace qvn {

namespace {

constexpr double kSamplingSeconds = 60;
constexpr double kFreshSeconds = 120;
constexpr double kFriendThrottleSeconds = 55;
constexpr qsizetype kSamplesPerSave = 5;

} // namespace

PresenceLog::PresenceLog(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // The former single-user log is never read again.
    QFile::remove(QDir(m_services.folder).filePath(QStringLiteral("presence.json")));
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PresenceLog::saveIfDirty);
    if (m_services.appState)
        connect(m_services.appState, &ApplicationState::didEnterBackground, this, &PresenceLog::saveIfDirty);
    scheduleMidnight();
}

PresenceLog::~PresenceLog()
{
    // The token ends the sampling task at its sleep. The midnight callback holds a bare this, so
    // it must not outlive the log.
    m_samplingToken.cancel();
    m_services.clock.cancel(m_midnightCall);
}

QString PresenceLog::filePath() const
{
    return m_owner ? QDir(m_services.folder).filePath(PresenceFile::fileName(*m_owner)) : QString();
}

void PresenceLog::setOwner(const std::optional<QString> &userId)
{
    if (userId == m_owner)
        return;
    // Saved while m_owner still names the old user, since filePath is built from it.
    if (m_owner && m_dirty)
        save();
    m_owner = userId;
    // load returns early when there is no file, so the lists are emptied here; otherwise one
    // user's samples would be saved into the next user's file.
    setSamples({});
    setSightings({});
    m_lastFriendWrite.clear();
    m_dirty = false;
    load();
}

void PresenceLog::start(AppModel &app)
{
    m_app = &app;
    setOwner(app.me() ? std::optional<QString>(app.me()->id) : std::nullopt);
    if (m_sampling)
        return;
    m_sampling = true;
    // The loop would end at once on a token that cancelSampling had cancelled.
    m_samplingToken = CancelToken();
    detach(samplingTask(m_samplingToken), "presence sampling");
}

void PresenceLog::cancelSampling()
{
    m_samplingToken.cancel();
    m_sampling = false;
}

QCoro::Task<> PresenceLog::samplingTask(CancelToken token)
{
    QPointer<PresenceLog> self(this);
    Clock &clock = m_services.clock;
    while (!token.isCancelled()) {
        const bool slept = co_await sleep(clock, kSamplingSeconds, token);
        // The log may be destroyed during the sleep, so self is checked before tick touches any
        // member.
        if (!slept || !self)
            co_return;
        tick();
    }
}

void PresenceLog::tick()
{
    if (!m_owner)
        return;
    const std::optional<MyLocation> position = m_services.position.current();
    const double now = m_services.clock.now();
    if (!m_app || !position || now - position->timestamp >= kFreshSeconds) {
        saveIfDirty();
        return;
    }
    // Indoor fixes count wherever they lie; a GPS fix only inside the campus box.
    const bool indoor = position->source != MyLocation::Source::Gps;
    if (!indoor && !(m_services.campusBox && m_services.campusBox->contains(position->lon, position->lat)))
        return;
    QList<PresenceSample> samples = m_samples;
    samples.append({ now, position->building, std::nullopt, position->levelId });
    setSamples(std::move(samples));
    m_dirty = true;
    // The list size counts loaded samples too: with 3 loaded, the second new one saves. save
    // trims, so the next save may come sooner than five samples later.
    if (m_samples.size() % kSamplesPerSave == 0)
        save();
}

void PresenceLog::recordFriend(const QString &userId, const std::optional<QString> &building, double at)
{
    if (!m_owner || !presenceTimeUsable(at))
        return;
    const auto last = m_lastFriendWrite.constFind(userId);
    // An earlier time gives a negative gap and is dropped too. The stored time moves only when a
    // sighting is kept: of 0, 30 and 60 s, the first and last are recorded.
    if (last != m_lastFriendWrite.cend() && at - last.value() < kFriendThrottleSeconds)
        return;
    m_lastFriendWrite.insert(userId, at);
    QList<FriendSighting> sightings = m_sightings;
    sightings.append({ userId, at, building });
    setSightings(std::move(sightings));
    m_dirty = true;
}

void PresenceLog::trim()
{
    PresenceFile::Contents kept
        = PresenceFile::withinRetention({ m_samples, m_sightings }, m_services.clock.now());
    setSamples(std::move(kept.samples));
    setSightings(std::move(kept.friends));
}

void PresenceLog::save()
{
    trim();
    if (!m_owner)
        return;
    const QByteArray data = PresenceFile::encode({ m_samples, m_sightings });
    QDir().mkpath(m_services.folder);
    QSaveFile file(filePath());
    // Each step runs only if the one before worked. The permissions are set before any content is
    // written, and until commit replaces it the old file stays whole.
    const bool written = file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(data) == data.size() && file.commit();
    if (!written) {
        // Kept unsaved: the lists stay in memory and the next save writes them.
        qCWarning(lcPresence) << "presence log not saved to" << file.fileName() << ":" << file.errorString();
        return;
    }
    m_dirty = false;
}

void PresenceLog::saveIfDirty()
{
    if (m_dirty)
        save();
}

void PresenceLog::load()
{
    if (!m_owner)
        return;
    const QString path = filePath();
    QFile file(path);
    if (!file.exists())
        return; // a new user
    // A file that is there but cannot be used goes aside before anything is saved over it.
    if (file.size() > PresenceFile::kMaxBytes) {
        CorruptFileQuarantine::setAside(path, u"is larger than a presence log can be");
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        CorruptFileQuarantine::setAside(path, QStringLiteral("does not open: ") + file.errorString());
        return;
    }
    const std::optional<PresenceFile::Contents> contents = PresenceFile::decode(file.readAll());
    file.close();
    if (!contents) {
        CorruptFileQuarantine::setAside(path, u"does not read as a presence log");
        return;
    }
    // Loaded as the statistics tool reads the file: the same retention, the same order.
    PresenceFile::Contents kept = PresenceFile::withinRetention(*contents, m_services.clock.now());
    // m_dirty stays false even when old entries were dropped here: the file keeps them until the
    // next save.
    setSamples(std::move(kept.samples));
    setSightings(std::move(kept.friends));
}

void PresenceLog::setSamples(QList<PresenceSample> samples)
{
    // An unchanged list emits nothing, so a save that trims nothing is silent.
    if (samples == m_samples)
        return;
    m_samples = std::move(samples);
    emit samplesChanged();
    emit weekStatsChanged();
}

void PresenceLog::setSightings(QList<FriendSighting> sightings)
{
    if (sightings == m_sightings)
        return;
    m_sightings = std::move(sightings);
    emit friendSightingsChanged();
    emit weekStatsChanged();
}

PresenceStats PresenceLog::weekStats() const
{
    const QDateTime now
        = QDateTime::fromMSecsSinceEpoch(qint64(m_services.clock.now() * 1000), QTimeZone::utc());
    return PresenceStats::compute(m_samples, m_sightings, now);
}

void PresenceLog::scheduleMidnight()
{
    const double now = m_services.clock.now();
    const QDateTime here = QDateTime::fromMSecsSinceEpoch(qint64(now * 1000), serverTimeZone());
    const double midnight = double(here.date().addDays(1).startOfDay(serverTimeZone()).toSecsSinceEpoch());
    // At 10:00 UTC in winter it is 11:00 in Zurich, so the wait there is 46800 s. startOfDay also
    // gets days of 23 or 25 hours right. The wait is at least 1 s, so a call just before midnight
    // cannot rerun at once.
    m_midnightCall = m_services.clock.callAfter(std::max(1.0, midnight - now), [this] {
        emit weekStatsChanged();
        scheduleMidnight();
    });
}

} // namespace qvn

#include "moc_presencelog.cpp"
