// SPDX-License-Identifier: MIT
#include "platform/camera/multimediacameraframes.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMutex>
#include <QVideoFrame>
#include <QVideoSink>

namespace qvn {

namespace {

/// The newest frame waiting for the main thread; the capture thread writes it.
struct PendingFrame
{
    QMutex mutex;
    QVideoFrame frame;
    bool queued = false;
};

} // namespace

MultimediaCameraFrames::MultimediaCameraFrames(QObject *parent)
    : CameraFrames(parent)
{
}

MultimediaCameraFrames::~MultimediaCameraFrames()
{
    stop();
}

bool MultimediaCameraFrames::hasCamera() const
{
    return !m_failed && !QMediaDevices::defaultVideoInput().isNull();
}

void MultimediaCameraFrames::start()
{
    if (m_running || !hasCamera())
        return;
    m_camera = std::make_unique<QCamera>(QMediaDevices::defaultVideoInput());
    m_sink = std::make_unique<QVideoSink>();
    m_session = std::make_unique<QMediaCaptureSession>();
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink.get());
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error) {
        if (error != QCamera::NoError)
            fail();
    });

    // The sink may report from the capture thread: keep only the newest frame and ask the main
    // thread once for it, so frames never queue up behind a slow reader.
    auto pending = std::make_shared<PendingFrame>();
    connect(
        m_sink.get(), &QVideoSink::videoFrameChanged, this,
        [this, pending](const QVideoFrame &videoFrame) {
            QMutexLocker lock(&pending->mutex);
            pending->frame = videoFrame;
            if (pending->queued)
                return;
            pending->queued = true;
            QMetaObject::invokeMethod(
                this,
                [this, pending] {
                    QVideoFrame newest;
                    {
                        QMutexLocker lock(&pending->mutex);
                        newest = std::exchange(pending->frame, QVideoFrame());
                        pending->queued = false;
                    }
                    takeVideoFrame(newest);
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);

    m_running = true;
    m_camera->start();
    if (!m_camera->isAvailable())
        fail();
}

void MultimediaCameraFrames::stop()
{
    m_running = false;
    if (m_camera)
        m_camera->stop();
    // The session first: it lets go of the camera and the sink before they go.
    m_session.reset();
    m_sink.reset();
    m_camera.reset();
}

void MultimediaCameraFrames::takeVideoFrame(const QVideoFrame &videoFrame)
{
    if (!m_running)
        return;
    const QImage image = pictureOf(videoFrame);
    if (!image.isNull())
        emit frame(image);
}

QImage MultimediaCameraFrames::pictureOf(const QVideoFrame &videoFrame)
{
    return videoFrame.isValid() ? videoFrame.toImage() : QImage();
}

void MultimediaCameraFrames::fail()
{
    m_failed = true;
    stop();
}

} // namespace qvn

#include "moc_multimediacameraframes.cpp"
