// SPDX-License-Identifier: MIT
#include "platform/share/desktoplinksharing.h"

#include "platform/share/urlopener.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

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
    // Every character but the unreserved ones escaped: a "+" or "&" of the link must reach the
    // mail as itself, whatever the mail app makes of a bare "+".
    QByteArray query;
    if (!m_subject.isEmpty())
        query += "subject=" + QUrl::toPercentEncoding(m_subject) + '&';
    query += "body=" + QUrl::toPercentEncoding(body);
    QUrl url(QStringLiteral("mailto:"));
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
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

#include "moc_desktoplinksharing.cpp"
