// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/authrecords.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

/// One portal sheet's receiver of the sign-in page's "qvnAuth" messages. Messages from any
/// frame but the top one, or posted by a document not of the API's origin (the origin of
/// `pageUrl`), are dropped without a word. An object that is no session gives `failed` with the page's
/// "detail" text (else "Sign-in failed"); the first session gives `sessionDelivered` once,
/// after which every message is ignored. Main thread; made by the sheet.
class SSOLoginCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl pageUrl READ pageUrl WRITE setPageUrl NOTIFY pageUrlChanged)
    Q_PROPERTY(bool done READ done NOTIFY doneChanged)

public:
    using QObject::QObject;

    [[nodiscard]] QUrl pageUrl() const { return m_pageUrl; }
    void setPageUrl(const QUrl &url);
    [[nodiscard]] bool done() const { return m_done; }

    /// One message: its body as JSON text, the `location.origin` of the document that posted
    /// it (as the browser's script read it when it was posted) and whether that is the top
    /// frame.
    Q_INVOKABLE void receive(const QString &json, const QString &origin, bool mainFrame);

    /// The delivered session, handed out once (the token is not kept here any longer).
    [[nodiscard]] std::optional<SSOSessionDTO> takeSession();

Q_SIGNALS:
    void pageUrlChanged();
    void doneChanged();
    void sessionDelivered();
    void failed(const QString &detail);

private:
    QUrl m_pageUrl;
    bool m_done = false;
    std::optional<SSOSessionDTO> m_session;
};

} // namespace qvn
