// SPDX-License-Identifier: MIT
#include "socials/invitescanner.h"

#include "platform/feedback/feedback.h"
#include "platform/qrcode/qrframescanner.h"
#include "socials/rules/scannedinvite.h"

namespace qvn {

// Passes camera frames to a QrFrameScanner it owns as a child, whose found signal brings each text
// back to handleText(), where texts without an invite code are dropped.
InviteScanner::InviteScanner(Feedback *feedback, QObject *parent)
    : QObject(parent)
    , m_feedback(feedback)
    , m_reader(new QrFrameScanner(nullptr, this))
{
    connect(m_reader, &QrFrameScanner::found, this, &InviteScanner::handleText);
}

InviteScanner::~InviteScanner() = default;

void InviteScanner::submitFrame(const QImage &frame)
{
    m_reader->submit(frame);
}

void InviteScanner::handleText(const QString &text)
{
    const std::optional<QString> code = scannedInviteCode(text);
    if (!code)
        return;
    // The haptic comes before the signal, so no member is touched after a receiver has reacted.
    if (m_feedback)
        m_feedback->notify(NotificationType::Success);
    emit codeScanned(*code);
}

} // namespace qvn

#include "moc_invitescanner.cpp"
