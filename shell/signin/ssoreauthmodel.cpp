// SPDX-License-Identifier: MIT
#include "shell/signin/ssoreauthmodel.h"

#include "core/appmodel.h"
#include "core/async.h"
#include "shell/signin/ssologincoordinator.h"

#include <QPointer>

namespace qvn {

// Renews an expired portal session from its sheet: it takes the delivered session from the
// coordinator, runs the hand-over, clears the app's re-authentication flag and starts the
// services. The user may instead put it off, which only clears the flag, or sign out.
SSOReauthModel::SSOReauthModel(AppModel &app, Adopt adopt, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_adopt(std::move(adopt))
{
}

void SSOReauthModel::sessionDelivered(SSOLoginCoordinator *coordinator)
{
    // Checked before the session is taken, because taking it empties the coordinator and a busy
    // model would lose it.
    if (!coordinator || m_busy)
        return;
    auto session = coordinator->takeSession();
    if (!session)
        return;
    detach(renew(std::move(*session)), "portal session renewal");
}

void SSOReauthModel::pageFailed(const QString &)
{
    // The page's own text is not shown; a fixed one replaces it, and a repeated failure emits no
    // second signal.
    const QString text = QString::fromLatin1(kFailedText);
    if (m_failed == text)
        return;
    m_failed = text;
    Q_EMIT failedChanged();
}

void SSOReauthModel::later()
{
    m_app.setNeedsSSOReauth(false);
}

void SSOReauthModel::logOut()
{
    m_app.setNeedsSSOReauth(false);
    m_app.signOut(true);
}

QCoro::Task<void> SSOReauthModel::renew(SSOSessionDTO session)
{
    setBusy(true);
    QPointer<SSOReauthModel> self(this);
    // This model can be destroyed during the hand-over, so the app model is held by its own
    // reference and the last steps use no member.
    AppModel &app = m_app;
    if (m_adopt) {
        const std::optional<AuthModeDTO> noMode;
        co_await m_adopt(session, noMode);
    }
    if (self)
        setBusy(false);
    // The sheet (and this model with it) goes when the flag drops; the services start anyway.
    app.setNeedsSSOReauth(false);
    co_await app.startServices();
}

void SSOReauthModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

} // namespace qvn

#include "moc_ssoreauthmodel.cpp"
