// SPDX-License-Identifier: MIT
#pragma once

#include "platform/camera/cameraframes.h"

#include <QStringList>

namespace qvn {

class Clock;

/// Frames replayed from the PNG files of a folder, in name order, one every `intervalS` seconds
/// of the injected clock (the first `intervalS` after `start`), starting over after the last.
/// A file that is no picture is passed over; a folder without pictures is no camera.
/// `quorvane --camera-replay DIR` uses it in place of the machine's camera.
class ReplayCameraFrames : public CameraFrames
{
    Q_OBJECT
public:
    static constexpr double kDefaultIntervalS = 0.2;

    /// `clock` outlives the source.
    ReplayCameraFrames(
        const QString &folder, Clock &clock, double intervalS = kDefaultIntervalS, QObject *parent = nullptr);
    ~ReplayCameraFrames() override;

    [[nodiscard]] bool hasCamera() const override { return !m_files.isEmpty(); }
    void start() override;
    void stop() override;
    [[nodiscard]] bool running() const override { return m_pending != 0; }

private:
    void next();

    QStringList m_files;
    Clock &m_clock;
    double m_intervalS;
    qsizetype m_index = 0;
    quint64 m_pending = 0; ///< the clock's token of the next frame; 0: stopped
};

} // namespace qvn
