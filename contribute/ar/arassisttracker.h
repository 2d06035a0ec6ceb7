// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/ar/walkeddistance.h"
#include "platform/ar/arsession.h"
#include "platform/ar/serialqueue.h"
#include "venue/search/platereading.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace qvn {

class ChunkBuffer;
class Clock;
class TextRecognizer;

/// Runs camera world tracking while a walk records and turns it into what the walk needs:
/// the camera pose, the horizontal distance walked since a mark, wall distances from scene
/// depth and door plates read from the picture. Writes "events", "arkit_pose" (every 0.1 s of
/// frame time) and "walls" (every 0.5 s) records into the buffer given at start.
///
/// Threads: construct, call and read the properties on the main thread; they notify only
/// there, and only on change. Frames are handled on the tracker's own serial queue, which the
/// session delivers to. `pose` and the reading switch are shared with that queue under
/// `lock()`. Plate recognition runs on the thread pool, one at a time, at most once a second;
/// readings with a room code reach `onPlate` on the main thread. The destructor pauses the
/// session and waits for the queue; a reading that ends later is dropped.
///
/// Ownership: the session, clock and recogniser are not owned and outlive the tracker; the
/// buffer given to `start` must outlive the tracker's use of it (until the next start).
class ARAssistTracker : public QObject, private ArSessionDelegate
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QVariant wallLeft READ wallLeftValue NOTIFY wallLeftChanged)
    Q_PROPERTY(QVariant wallRight READ wallRightValue NOTIFY wallRightChanged)
    Q_PROPERTY(double distanceSinceMark READ distanceSinceMark NOTIFY distanceSinceMarkChanged)
    Q_PROPERTY(bool overlay READ overlay NOTIFY overlayChanged)

public:
    /// The latest camera pose: metres in the session's world frame (y up), the tracking run it
    /// belongs to, whether tracking was normal, and the frame time in seconds since 1970.
    struct Pose
    {
        double x = 0;
        double y = 0;
        double z = 0;
        int segment = 0;
        bool tracking = false;
        double t = 0;
    };

    ARAssistTracker(ArSession &session, Clock &clock, std::shared_ptr<const TextRecognizer> recognizer,
        QObject *parent = nullptr);
    ~ARAssistTracker() override;

    /// Starts tracking into `buffer` (once; again only after `stop`). Does nothing without world
    /// tracking. Scene depth is used when wished and supported.
    void start(ChunkBuffer &buffer, bool depth, bool overlay);
    /// Stops tracking: clears the pose, state and walls and switches plate reading off; keeps
    /// the distance since the mark.
    void stop();
    /// Switches the camera overlay's plane detection, without resetting tracking; only while running.
    void setOverlay(bool on);
    /// Counts the walked distance from here.
    void resetMark();

    [[nodiscard]] ArSession &session() const { return m_session; }
    /// Guards the pose and the reading switch; held only for those field accesses.
    [[nodiscard]] std::mutex &lock() const { return m_lock; }
    /// The latest pose; nothing before the first frame and after stop. Takes `lock()`.
    [[nodiscard]] std::optional<Pose> pose() const;
    /// Switches door-plate reading; set `ocrCodes` and `ocrHint` before switching it on. Takes `lock()`.
    void setOcrEnabled(bool enabled);
    [[nodiscard]] bool ocrEnabled() const;

    /// Building codes tried on plates, in order; also given to recognition as custom words.
    QStringList ocrCodes;
    /// Building assumed for a plate without a code.
    QString ocrHint;
    /// Receives readings with a room code and their frame time, on the main thread.
    std::function<void(const PlateOCR::Reading &reading, double t)> onPlate;

    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] QString state() const { return m_state; }
    [[nodiscard]] std::optional<double> wallLeft() const { return m_wallLeft; }
    [[nodiscard]] std::optional<double> wallRight() const { return m_wallRight; }
    [[nodiscard]] double distanceSinceMark() const { return m_distanceSinceMark; }
    [[nodiscard]] bool overlay() const { return m_overlay; }
    [[nodiscard]] bool lidarRequested() const { return m_lidarRequested; }

    /// Returns once the queue has handled everything delivered so far (tests, tools).
    void drainQueue() { m_queue.drain(); }
    /// Whether a plate reading is in progress (read on the queue).
    [[nodiscard]] bool plateReadingBusy();

signals:
    void runningChanged();
    void stateChanged();
    void wallLeftChanged();
    void wallRightChanged();
    void distanceSinceMarkChanged();
    void overlayChanged();

private:
    void frameUpdated(const ArFrame &frame) override;
    void sessionFailed(const QString &description) override;
    void sessionInterrupted() override;

    void readPlate(const ArFrame &frame, double t);
    void plateRead(const PlateOCR::Reading &reading, double t);
    void onMain(std::function<void(ARAssistTracker &)> work);
    void appendEvent(ChunkBuffer *buffer, const char *kind, const QString &detail, double now);
    [[nodiscard]] double queueNow() const;

    void setRunning(bool running);
    void setState(const QString &state);
    void setWalls(std::optional<double> left, std::optional<double> right);
    void setDistanceSinceMark(double metres);
    void setOverlayValue(bool on);
    QVariant wallLeftValue() const { return m_wallLeft ? QVariant(*m_wallLeft) : QVariant(); }
    QVariant wallRightValue() const { return m_wallRight ? QVariant(*m_wallRight) : QVariant(); }

    ArSession &m_session;
    Clock &m_clock;
    std::shared_ptr<const TextRecognizer> m_recognizer;
    QPointer<ARAssistTracker> m_self;

    // Main thread.
    bool m_running = false;
    QString m_state = QStringLiteral("off");
    std::optional<double> m_wallLeft;
    std::optional<double> m_wallRight;
    double m_distanceSinceMark = 0;
    bool m_overlay = false;
    bool m_lidarRequested = false;

    // Shared under m_lock.
    mutable std::mutex m_lock;
    std::optional<Pose> m_pose;
    bool m_ocrEnabled = false;

    // Queue only.
    bool m_ocrBusy = false;
    double m_lastOcrT = 0;
    ChunkBuffer *m_buffer = nullptr;
    double m_bootOffset = 0;
    int m_segment = 0;
    int m_lastState = -1;
    double m_lastPoseT = 0;
    double m_lastWallT = 0;
    double m_lastPublishT = 0;
    double m_lastFrameT = 0; // time of the newest frame since start
    bool m_useDepth = false;
    WalkedDistance m_walked;

    SerialQueue m_queue { QStringLiteral("qvn.arkit") };
};

} // namespace qvn
