// SPDX-License-Identifier: MIT
#include "socials/qrscancontroller.h"

#include "platform/camera/cameraaccess.h"
#include "platform/camera/cameraframes.h"
#include "platform/share/urlopener.h"
#include "socials/invitescanner.h"

namespace qvn {

namespace {

// Ties camera access, the camera itself and a reader for invite codes to whether the scanner sheet
// shows. Setting showing replaces the reader, reads the access status and asks for access if
// undecided; frames then flow from the camera to the current reader, whose codes are re-emitted.
// Both showing and status decide whether the camera runs, so a change of either goes through
// updateCamera().
QString statusText(CameraAccess::Status status)
{
    switch (status) {
    case CameraAccess::Status::NotDetermined:
        return QStringLiteral("notDetermined");
    case CameraAccess::Status::Restricted:
        return QStringLiteral("restricted");
    case CameraAccess::Status::Denied:
        return QStringLiteral("denied");
    case CameraAccess::Status::Authorized:
        return QStringLiteral("authorized");
    }
    // Reached only by a value outside the enumerators, which counts as no access.
    return QStringLiteral("denied");
}

} // namespace

QrScanController::QrScanController(const Services &services, QObject *parent)
    : QObject(parent)
    , m_s(services)
{
    if (m_s.frames) {
        // The reader is looked up for each frame, so this one connection survives every change of
        // reader, and frames arriving while hidden are dropped.
        connect(m_s.frames, &CameraFrames::frame, this, [this](const QImage &frame) {
            if (m_scanner)
                m_scanner->submitFrame(frame);
        });
    }
}

// The camera source is borrowed and lives on, so it has to be stopped here.
QrScanController::~QrScanController()
{
    if (m_s.frames && m_s.frames->running())
        m_s.frames->stop();
}

bool QrScanController::hasCamera() const
{
    return m_s.frames && m_s.frames->hasCamera();
}

QObject *QrScanController::framesObject() const
{
    return m_s.frames;
}

void QrScanController::setShowing(bool showing)
{
    if (m_showing == showing)
        return;
    m_showing = showing;
    // Hiding counts too: a question asked at serial 1 is stale once the sheet hides (2) or shows
    // again (3).
    ++m_showingSerial;
    // Each showing reads with a reader of its own, so the code read last time counts as new.
    // The old one may be the very sender of the code that closes the sheet: it goes later.
    if (m_scanner) {
        // deleteLater() leaves the old reader alive until the event loop runs; without this, it
        // could still forward a code.
        disconnect(m_scanner, nullptr, this, nullptr);
        m_scanner->deleteLater();
        m_scanner = nullptr;
    }
    if (showing) {
        m_scanner = new InviteScanner(m_s.feedback, this);
        connect(m_scanner, &InviteScanner::codeScanned, this, &QrScanController::codeScanned);
        // The status is read once per showing: a change in the settings shows on the next one.
        const auto status = m_s.access ? m_s.access->status() : CameraAccess::Status::Authorized;
        // Set before the request, so an answer that comes at once is not overwritten. Without an
        // access service the status is Authorized, so the request below never meets a null one.
        setStatus(statusText(status));
        if (status == CameraAccess::Status::NotDetermined) {
            QPointer<QrScanController> self(this);
            const int serial = m_showingSerial;
            m_s.access->request([self, serial](bool granted) {
                if (!self || self->m_showingSerial != serial)
                    return;
                self->setStatus(granted ? QStringLiteral("authorized") : QStringLiteral("denied"));
            });
        }
    }
    // Needed besides the call in setStatus(), which returns early when a second showing finds the
    // same status.
    updateCamera();
    emit showingChanged();
}

void QrScanController::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    updateCamera();
    emit statusChanged();
}

void QrScanController::updateCamera()
{
    if (!m_s.frames || !m_s.frames->hasCamera())
        return;
    const bool wanted = m_showing && m_status == QLatin1String("authorized");
    if (wanted && !m_s.frames->running())
        m_s.frames->start();
    else if (!wanted && m_s.frames->running())
        m_s.frames->stop();
}

void QrScanController::openSettings()
{
    if (!m_s.urls)
        return;
    if (const auto url = m_s.urls->appSettingsURL())
        m_s.urls->open(*url, [](bool) {});
}

} // namespace qvn

#include "moc_qrscancontroller.cpp"
