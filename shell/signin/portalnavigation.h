// SPDX-License-Identifier: MIT
#pragma once

#include "shell/signin/portalorigins.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// One portal sheet's browser on a leash: the top frame may open only the allowed origins
/// (`PortalOrigins` over the API page's origin and `providerOrigins`), new windows never open,
/// and the sheet's bar shows where the top frame is. Every refusal leaves a text in `refusal`
/// for the sheet to show; the next navigation that is allowed clears it.
///
/// The browser asks `requestNavigation` for every top-frame navigation (links, forms,
/// redirects, scripts, reloads) before it starts, and reports its address in `currentUrl`.
/// Made by the sheet; main thread.
class PortalNavigation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The portal page the sheet opens; its origin is the API's.
    Q_PROPERTY(QUrl pageUrl READ pageUrl WRITE setPageUrl NOTIFY originsChanged)
    /// The configured identity providers' origins ("https://login.example").
    Q_PROPERTY(
        QStringList providerOrigins READ providerOrigins WRITE setProviderOrigins NOTIFY originsChanged)
    /// The address the top frame shows now.
    Q_PROPERTY(QUrl currentUrl READ currentUrl WRITE setCurrentUrl NOTIFY currentUrlChanged)
    /// The current host as the bar shows it: "host", with ":port" when it is not the scheme's
    /// default; empty before the first page.
    Q_PROPERTY(QString hostText READ hostText NOTIFY currentUrlChanged)
    /// The current page came over https (the bar's lock).
    Q_PROPERTY(bool secure READ secure NOTIFY currentUrlChanged)
    /// Why the last navigation or window was refused; empty when none was since the last
    /// allowed navigation.
    Q_PROPERTY(QString refusal READ refusal NOTIFY refusalChanged)

public:
    using QObject::QObject;

    [[nodiscard]] QUrl pageUrl() const { return m_pageUrl; }
    void setPageUrl(const QUrl &url);
    [[nodiscard]] QStringList providerOrigins() const { return m_providerOrigins; }
    void setProviderOrigins(const QStringList &origins);
    [[nodiscard]] QUrl currentUrl() const { return m_currentUrl; }
    void setCurrentUrl(const QUrl &url);
    [[nodiscard]] QString hostText() const;
    [[nodiscard]] bool secure() const;
    [[nodiscard]] QString refusal() const { return m_refusal; }

    /// Whether the top frame may go to `url`; a refusal is recorded in `refusal`.
    Q_INVOKABLE bool requestNavigation(const QUrl &url);
    /// A page asked for a new window (to `url`): refused, and recorded in `refusal`.
    Q_INVOKABLE void refuseWindow(const QUrl &url);
    /// Forgets the last refusal (the sheet starts the page again).
    Q_INVOKABLE void clearRefusal();

Q_SIGNALS:
    void originsChanged();
    void currentUrlChanged();
    void refusalChanged();

private:
    void rebuild();
    void setRefusal(const QString &text);

    QUrl m_pageUrl;
    QStringList m_providerOrigins;
    PortalOrigins m_origins;
    QUrl m_currentUrl;
    QString m_refusal;
};

} // namespace qvn
