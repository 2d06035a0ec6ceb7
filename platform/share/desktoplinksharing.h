// SPDX-License-Identifier: MIT
#pragma once

#include "platform/share/linksharing.h"

#include <QObject>
#include <QString>
#include <QUrl>

namespace qvn {

class UrlOpener;

/// A desktop has no system share sheet, so the app draws its own: an offered link opens it
/// (`open`, the link as selectable text), "Copy link" puts the link on the clipboard and
/// "Send by email" drafts it in the mail app with the offer's subject and message. The sheet's
/// view binds to the properties and closes it with `close`. A newer offer replaces the shown one.
///
/// Threads: main thread. Ownership: `urls` is borrowed (may be null: "Send by email" then does
/// nothing) and outlives the object.
class DesktopLinkSharing : public QObject, public LinkSharing
{
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString link READ linkText NOTIFY offerChanged)
    Q_PROPERTY(QString subject READ subject NOTIFY offerChanged)
    Q_PROPERTY(QString message READ message NOTIFY offerChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    explicit DesktopLinkSharing(UrlOpener *urls, QObject *parent = nullptr);

    void shareLink(const QUrl &link, const QString &subject, const QString &message) override;

    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] QString linkText() const { return m_link.toString(QUrl::FullyEncoded); }
    [[nodiscard]] QString subject() const { return m_subject; }
    [[nodiscard]] QString message() const { return m_message; }
    /// What the last action did ("Link copied.", "No mail app on this device."), or empty.
    [[nodiscard]] QString status() const { return m_status; }

    /// The mail draft "Send by email" opens: no address, the subject, the message, a blank line
    /// and the link.
    [[nodiscard]] QUrl mailDraftURL() const;

    Q_INVOKABLE void copyLink();
    Q_INVOKABLE void sendByEmail();
    Q_INVOKABLE void close();

signals:
    void openChanged();
    void offerChanged();
    void statusChanged();

private:
    void setStatus(const QString &status);

    UrlOpener *m_urls;
    bool m_open = false;
    QUrl m_link;
    QString m_subject;
    QString m_message;
    QString m_status;
};

} // namespace qvn
