// SPDX-License-Identifier: MIT
#include "platform/share/desktoplinksharing.h"

#include "platform/share/urlopener.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QUrlQuery>

namespace qvn {

DesktopLinkSharing::DesktopLinkSharing(UrlOpener *urls, QObject *parent)
    : QObject(parent)
    , m_urls(urls)
{
}

void DesktopLinkSharing::shareLink(const QUrl &link, const QString &subject, const QString &message)
{
    if (link != m_link || subject != m_subject || message != m_message) {
        m_link = link;
        m_subject = subject;
        m_message = message;
        emit offerChanged();
    }
    setStatus({});
    if (!m_open) {
        m_open = true;
        emit openChanged();
    }
}

QUrl DesktopLinkSharing::mailDraftURL() const
{
    QString body = m_message;
    if (!body.isEmpty())
        body += QStringLiteral("\n\n");
    body += linkText();
    QUrlQuery query;
    if (!m_subject.isEmpty())
        query.addQueryItem(QStringLiteral("subject"), m_subject);
    query.addQueryItem(QStringLiteral("body"), body);
    QUrl url(QStringLiteral("mailto:"));
    url.setQuery(query);
    return url;
}

void DesktopLinkSharing::copyLink()
{
    if (!m_open)
        return;
    // A program without a GUI application (a headless tool) has no clipboard to write to.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()); gui && gui->clipboard()) {
        gui->clipboard()->setText(linkText());
        setStatus(tr("Link copied."));
    }
}

void DesktopLinkSharing::sendByEmail()
{
    if (!m_open || !m_urls)
        return;
    QPointer<DesktopLinkSharing> self(this);
    m_urls->open(mailDraftURL(), [self](bool opened) {
        if (self)
            self->setStatus(opened ? tr("Opened in your mail app.") : tr("No mail app on this device."));
    });
}

void DesktopLinkSharing::close()
{
    if (!m_open)
        return;
    m_open = false;
    emit openChanged();
}

void DesktopLinkSharing::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

} // namespace qvn
