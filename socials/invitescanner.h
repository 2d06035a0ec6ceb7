// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class Feedback;
class QrFrameScanner;

/// The scanner sheet's reading side: camera frames go to a `QrFrameScanner`, and each new text
/// it reports that is an invite link (`scannedInviteCode`) plays the success haptic and is
/// handed on as a code. Any other text (a Wi-Fi code, a web page, a label) is ignored silently
/// and the scanner stays open. The sheet does not close itself: its presenter decides.
///
/// Threads: main thread. Ownership: `feedback` is borrowed (may be null) and outlives it.
class InviteScanner : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the socials screen")
public:
    explicit InviteScanner(Feedback *feedback, QObject *parent = nullptr);
    ~InviteScanner() override;

    /// One camera frame; read when the reader is free (see `QrFrameScanner`).
    void submitFrame(const QImage &frame);
    /// A text the reader found, filtered as any scanned text.
    void handleText(const QString &text);
    [[nodiscard]] QrFrameScanner &reader() const { return *m_reader; }

signals:
    /// An invite code, once per new scanned text.
    void codeScanned(const QString &code);

private:
    Feedback *m_feedback;
    QrFrameScanner *m_reader;
};

} // namespace qvn
