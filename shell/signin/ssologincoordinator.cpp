// SPDX-License-Identifier: MIT
#include "shell/signin/ssologincoordinator.h"

#include "shell/signin/portalmessage.h"

#include <QLoggingCategory>

namespace qvn {

namespace {
// Takes the messages the sign-in page posts, has them checked against the page address, and turns
// each into a dropped, failed or delivered outcome. The first session ends the exchange, and its
// receiver collects it once with `takeSession`. The page address must be set before messages
// arrive, since they are judged by it.
Q_LOGGING_CATEGORY(lcMessages, "qvn.signin.messages", QtInfoMsg)
}

void SSOLoginCoordinator::setPageUrl(const QUrl &url)
{
    if (m_pageUrl == url)
        return;
    m_pageUrl = url;
    Q_EMIT pageUrlChanged();
}

void SSOLoginCoordinator::receive(const QString &json, const QString &origin, bool mainFrame)
{
    if (m_done)
        return;
    const PortalMessage message = PortalMessage::read(m_pageUrl, json.toUtf8(), origin, mainFrame);
    switch (message.kind) {
    case PortalMessage::Kind::Dropped:
        // Never the body: it may hold a token. The origin says enough.
        qCInfo(lcMessages) << "sign-in message dropped from" << origin.left(200)
                           << (mainFrame ? "(top frame)" : "(inner frame)");
        return;
    case PortalMessage::Kind::Failure:
        // A failure does not set `m_done`, so the page may still deliver a session afterwards.
        Q_EMIT failed(message.detail);
        return;
    case PortalMessage::Kind::Session:
        // Session and flag are set before the signals, so a slot can take the session at once and
        // a message arriving meanwhile is ignored.
        m_session = message.session;
        m_done = true;
        Q_EMIT doneChanged();
        Q_EMIT sessionDelivered();
        return;
    }
}

std::optional<SSOSessionDTO> SSOLoginCoordinator::takeSession()
{
    return std::exchange(m_session, std::nullopt);
}

} // namespace qvn

#include "moc_ssologincoordinator.cpp"
