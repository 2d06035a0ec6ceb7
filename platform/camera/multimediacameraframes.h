// SPDX-License-Identifier: MIT
#pragma once

#include "platform/camera/cameraframes.h"

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

namespace qvn {

/// Frames from the machine's default camera through Qt Multimedia (GStreamer on Linux).
///
/// Nothing of the camera is opened before `start`, so a program that never scans pays nothing
/// for it. A machine without a camera, or a camera that fails (unplugged, taken by another
/// program, no media back end), degrades to no camera: `start` does nothing, `running` stays or
/// becomes false and no frame comes; the scanner then shows black with its overlay.
///
/// Threads: main thread. The capture runs on Qt Multimedia's threads; frames are turned into
/// pictures on the main thread, and a frame that arrives while the previous one is still queued
/// there replaces it (the newest wins), so a slow reader never builds a backlog.
class MultimediaCameraFrames : public CameraFrames
{
    Q_OBJECT
public:
    explicit MultimediaCameraFrames(QObject *parent = nullptr);
    ~MultimediaCameraFrames() override;

    /// Whether the system lists a camera and none has failed since.
    [[nodiscard]] bool hasCamera() const override;
    void start() override;
    void stop() override;
    [[nodiscard]] bool running() const override { return m_running; }

    /// A captured frame as a picture; a null picture when it holds none.
    [[nodiscard]] static QImage pictureOf(const QVideoFrame &videoFrame);

private:
    void takeVideoFrame(const QVideoFrame &videoFrame);
    void fail();

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
    bool m_running = false;
    bool m_failed = false;
};

} // namespace qvn
