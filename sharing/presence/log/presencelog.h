// SPDX-License-Identifier: MIT
#pragma once

#include "core/appservices.h"
#include "core/async.h"
#include "core/types/campusplace.h"
#include "sharing/presence/presencefile.h"
#include "sharing/presence/presencesample.h"
#include "sharing/presence/presencestats.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace qvn {

class AppModel;
class ApplicationState;
class Clock;
class OwnPositionSource;

/// The signed-in user's campus presence, kept on this device only: once a minute (on the
/// injected clock) a sample when the own position is fresh (under 120 s old) and on campus, and
/// a sighting whenever location sharing accepts a friend's position (at most one per friend per
/// 55 s). Both lists live in one JSON file per user ("presence-<id>.json" in the injected
/// folder, mode 0600, replaced atomically), trimmed to the last 60 days.
///
/// A file that is there but cannot be used (does not open, does not decode, or is over
/// PresenceFile::kMaxBytes) is renamed to "<file>.bad" before the log starts empty, so no save
/// writes over it; one such copy is kept per user.
///
/// Saves: every fifth sample, at a sampling step without a fresh position, before an owner
/// switch, at sign-out, and when the application quits or leaves the foreground. A failed write
/// keeps the changes marked unsaved, so the next save tries again.
///
/// Threads: main thread only. Owned by the program (one per process) and handed to `AppModel`.
class PresenceLog final : public QObject, public PresenceControl
{
    Q_OBJECT

public:
    struct Services
    {
        Clock &clock;
        OwnPositionSource &position;
        /// The folder of the presence files (the program passes its data folder + "Quorvane").
        QString folder;
        /// The campus box GPS positions must lie in; none: only indoor positions count.
        std::optional<CampusBox> campusBox;
        /// Leaving the foreground saves; may be null.
        ApplicationState *appState = nullptr;
    };

    /// Samples and sightings older than this are dropped at load and save.
    static constexpr double kRetentionSeconds = PresenceFile::kRetentionSeconds;

    explicit PresenceLog(Services services, QObject *parent = nullptr);
    ~PresenceLog() override;

    // PresenceControl
    void setOwner(const std::optional<QString> &userId) override;
    void start(AppModel &app) override;
    void cancelSampling() override;
    void save() override;
    void recordFriend(const QString &userId, const std::optional<QString> &building, double at) override;

    /// One sampling step (the sampling task runs it each minute).
    void tick();

    [[nodiscard]] const QList<PresenceSample> &samples() const { return m_samples; }
    [[nodiscard]] const QList<FriendSighting> &friendSightings() const { return m_sightings; }
    [[nodiscard]] const std::optional<QString> &owner() const { return m_owner; }
    [[nodiscard]] bool isDirty() const { return m_dirty; }
    [[nodiscard]] bool isSampling() const { return m_sampling; }
    /// The owner's file; empty without an owner.
    [[nodiscard]] QString filePath() const;

    /// This week's statistics at the clock's now, computed anew on every call.
    [[nodiscard]] PresenceStats weekStats() const;

signals:
    void samplesChanged();
    void friendSightingsChanged();
    /// The statistics may differ: a list changed, or a new day began in the statistics zone.
    void weekStatsChanged();

private:
    QCoro::Task<> samplingTask(CancelToken token);
    void load();
    void trim();
    void setSamples(QList<PresenceSample> samples);
    void setSightings(QList<FriendSighting> sightings);
    void scheduleMidnight();
    void saveIfDirty();

    Services m_services;
    QPointer<AppModel> m_app;
    QList<PresenceSample> m_samples;
    QList<FriendSighting> m_sightings;
    QHash<QString, double> m_lastFriendWrite;
    std::optional<QString> m_owner;
    bool m_dirty = false;
    bool m_sampling = false;
    CancelToken m_samplingToken;
    quint64 m_midnightCall = 0;
};

} // namespace qvn
