// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class CameraAccess;
class CameraFrames;
class Feedback;
class InviteScanner;
class UrlOpener;

/// The full-screen scanner's controller: the camera access status the sheet shows (read when
/// the sheet comes on screen, asked for once when not decided), the camera running only while
/// the sheet shows with access granted, its frames read for invite codes, and "Open Settings".
///
/// `status` is "notDetermined" (asking), "authorized", "denied" or "restricted". Without a
/// camera source, or with a source that has no camera, the authorised sheet shows black with
/// its overlay (`hasCamera` false) and no message.
///
/// Threads: main thread. Ownership: the services are borrowed (each may be null) and outlive it.
class QrScanController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the socials screen")
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool hasCamera READ hasCamera CONSTANT)
    /// The camera's frames for the preview (a `CameraFrames`), or null.
    Q_PROPERTY(QObject *frames READ framesObject CONSTANT)

public:
    struct Services
    {
        CameraAccess *access = nullptr; ///< none: access counts as granted
        CameraFrames *frames = nullptr; ///< none: no camera
        Feedback *feedback = nullptr;
        UrlOpener *urls = nullptr; ///< where "Open Settings" goes; none: it does nothing
    };

    explicit QrScanController(const Services &services, QObject *parent = nullptr);
    ~QrScanController() override;

    [[nodiscard]] bool showing() const { return m_showing; }
    void setShowing(bool showing);
    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] bool hasCamera() const;
    [[nodiscard]] QObject *framesObject() const;
    /// The reader of the current showing; null while the sheet is hidden.
    [[nodiscard]] InviteScanner *scanner() const { return m_scanner; }

    /// Opens the app's page in the system settings; nothing where the system has none.
    Q_INVOKABLE void openSettings();

signals:
    void showingChanged();
    void statusChanged();
    /// An invite code read off the camera (each new scanned text once).
    void codeScanned(const QString &code);

private:
    void setStatus(const QString &status);
    void updateCamera();

    Services m_s;
    InviteScanner *m_scanner = nullptr;
    bool m_showing = false;
    QString m_status;
    int m_showingSerial = 0; ///< tells an answer to an earlier showing's question apart
};

} // namespace qvn
