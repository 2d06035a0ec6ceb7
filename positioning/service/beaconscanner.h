// SPDX-License-Identifier: MIT
#pragma once

#include "platform/location/locationmanager.h"
#include "positioning/beaconreading.h"
#include "positioning/service/beaconreadingstream.h"

#include <QHash>
#include <QObject>
#include <QUuid>
#include <memory>
#include <optional>

namespace qvn {

/// Turns beacon ranging on one proximity UUID into windows: per window one BeaconReading per
/// beacon heard, with its mean RSSI over the window, strongest first. A window closes at every
/// ranging callback when `windowSeconds` ≤ 1, else at the first callback at least 0.9 ×
/// `windowSeconds` after the window's first one. Samples with RSSI 0 or above carry no
/// measurement and are ignored; a window without any still closes (an empty list).
///
/// Any number of reading streams may be open; ranging starts when one opens and the permission
/// allows (or later, when it is granted) and stops when the last one ends or `stop()` is called.
///
/// Main thread: all state and every callback. The location manager's time stamp (taken when the
/// platform reported) is the window's time, in seconds since 1970.
class BeaconScanner : public QObject
{
    Q_OBJECT
public:
    enum class StateKind { Failed, Idle, Ranging, Denied };
    struct State
    {
        StateKind kind = StateKind::Idle;
        QString message; ///< Failed: the platform's description of the ranging error
        friend bool operator==(const State &, const State &) = default;
    };

    BeaconScanner(const QUuid &uuid, double windowSeconds, const LocationManagerFactory &managers,
        QObject *parent = nullptr);
    ~BeaconScanner() override;

    [[nodiscard]] AuthorizationStatus authorizationStatus() const;
    [[nodiscard]] bool hasPreciseLocation() const;
    /// Asks for when-in-use permission while it is not determined; otherwise nothing.
    void requestAuthorization();
    /// Asks for temporary full accuracy with the purpose key "Positioning".
    void requestPreciseLocation();

    /// Opens a stream (see BeaconReadingStream) and starts ranging when allowed.
    [[nodiscard]] std::shared_ptr<BeaconReadingStream> readings();
    /// Finishes every open stream and stops ranging.
    void stop();

    [[nodiscard]] State state() const { return m_state; }
    /// Called with the new state on every real change (also emitted as `stateChanged`).
    std::function<void(const State &)> onStateChange;
    [[nodiscard]] int64_t lastCount() const { return m_lastCount; }
    [[nodiscard]] std::optional<double> lastWindowAt() const { return m_lastWindowAt; }
    [[nodiscard]] double windowSeconds() const { return m_windowSeconds; }
    [[nodiscard]] int openStreams() const { return int(m_streams.size()); }
    [[nodiscard]] bool isRanging() const { return m_isRanging; }
    [[nodiscard]] LocationManager &manager() const { return *m_manager; }

signals:
    void stateChanged(const qvn::BeaconScanner::State &state);

private:
    struct Accumulator
    {
        double sum = 0;
        int64_t n = 0;
    };

    void setState(const State &state);
    void startRangingIfAllowed();
    void ingest(const RangingBatch &batch);
    void removeStream(const QUuid &id);
    void authorizationDidChange(AuthorizationStatus status);

    const QUuid m_uuid;
    const double m_windowSeconds;
    std::unique_ptr<LocationManager> m_manager;
    State m_state;
    int64_t m_lastCount = 0;
    std::optional<double> m_lastWindowAt;
    QHash<QUuid, std::weak_ptr<BeaconReadingStream>> m_streams;
    QHash<QString, Accumulator> m_window;
    std::optional<double> m_windowStart;
    bool m_isRanging = false;
};

} // namespace qvn
