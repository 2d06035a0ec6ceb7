// SPDX-License-Identifier: MIT
#include "shell/scene/shellapp.h"

#include "core/appmodel.h"
#include "core/apptab.h"
#include "core/async.h"
#include "core/pendinginvite.h"
#include "core/types/jsoncodec.h"
#include "ui/qmlservices.h"

#include <QQmlEngine>
#include <utility>

namespace qvn {

// Property values are not cached here: getters read the app model, setters write to it, and its
// change signals are passed on as this object's own. A setter therefore emits nothing itself, and
// QML hears of a change only once the app model reports it.
ShellApp::ShellApp(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{
    connect(&app, &AppModel::isOnboardedChanged, this, &ShellApp::isOnboardedChanged);
    connect(&app, &AppModel::needsSSOReauthChanged, this, &ShellApp::needsSSOReauthChanged);
    connect(&app, &AppModel::selectedTabChanged, this, &ShellApp::selectedTabChanged);
    connect(&app, &AppModel::showProfileChanged, this, &ShellApp::showProfileChanged);
    connect(&app, &AppModel::guidingToChanged, this, &ShellApp::guidingToChanged);
    connect(&app, &AppModel::socialErrorChanged, this, &ShellApp::socialErrorChanged);
    connect(&app, &AppModel::offlineChanged, this, &ShellApp::offlineNoticeChanged);
    // One signal covers the header name, the photo and the avatar, since all three are read from
    // the same profile.
    connect(&app, &AppModel::meChanged, this, &ShellApp::meChanged);
}

ShellApp::~ShellApp() = default;

ShellApp *ShellApp::create(QQmlEngine *engine, QJSEngine *)
{
    ShellApp *shell = QmlServices::of<ShellApp>(engine);
    // QML cannot go on without it: a null singleton would only fail later, further from the cause.
    if (!shell)
        qFatal("ShellApp: the program puts the shell's model on the QML engine before loading");
    // The program owns it; the engine must never delete it.
    QQmlEngine::setObjectOwnership(shell, QQmlEngine::CppOwnership);
    return shell;
}

QString ShellApp::headerNameOf(const std::optional<MeDTO> &me)
{
    if (!me)
        return {};
    // An empty display name counts as missing: "" with the username "grace" gives "grace".
    if (me->displayName && !me->displayName->isEmpty())
        return *me->displayName;
    return me->username;
}

bool ShellApp::isOnboarded() const
{
    return m_app.isOnboarded();
}

bool ShellApp::needsSSOReauth() const
{
    return m_app.needsSSOReauth();
}

void ShellApp::setNeedsSSOReauth(bool needed)
{
    m_app.setNeedsSSOReauth(needed);
}

QString ShellApp::selectedTab() const
{
    return appTabText(m_app.selectedTab());
}

void ShellApp::setSelectedTab(const QString &tab)
{
    if (const auto known = appTabFromText(tab))
        m_app.setSelectedTab(*known);
}

bool ShellApp::showProfile() const
{
    return m_app.showProfile();
}

void ShellApp::setShowProfile(bool show)
{
    m_app.setShowProfile(show);
}

QString ShellApp::guidingTo() const
{
    return m_app.guidingToText();
}

QString ShellApp::socialError() const
{
    return m_app.socialErrorText();
}

QString ShellApp::offlineNotice() const
{
    return m_app.offlineNotice();
}

QString ShellApp::headerName() const
{
    return headerNameOf(m_app.me());
}

QVariant ShellApp::avatar() const
{
    const auto &me = m_app.me();
    // A missing profile and a profile without an avatar both give an invalid QVariant.
    return me && me->avatar ? encodeJson(*me->avatar).toObject().toVariantMap() : QVariant();
}

QString ShellApp::photoUrl() const
{
    return m_app.me() ? m_app.me()->photoUrl.value_or(QString()) : QString();
}

QObject *ShellApp::invite() const
{
    return &m_app.pendingInvite();
}

// Counts are raised before the run starts, because a coroutine may finish without suspending and
// would then lower the running count first. Runs may overlap: two starts give 2, then 1 and 0 as
// they end.
void ShellApp::startServices()
{
    ++m_servicesRuns;
    ++m_servicesRunning;
    emit servicesRunsChanged();
    emit servicesRunningChanged();
    detach(runServices(), "starting the services");
}

QCoro::Task<void> ShellApp::runServices()
{
    // This object may be destroyed while the run is suspended. The guard lives in the coroutine,
    // so it can be tested before any member is touched again.
    const QPointer<ShellApp> self(this);
    co_await m_app.startServices();
    if (!self)
        co_return;
    // The count drops before servicesRunFinished goes out, so its receivers already read the new
    // number.
    --m_servicesRunning;
    emit servicesRunningChanged();
    emit servicesRunFinished();
}

void ShellApp::refreshSocial()
{
    detach(m_app.refreshSocial(), "reloading friends and groups");
}

void ShellApp::retrySession()
{
    m_app.retrySession();
}

void ShellApp::signOut(bool full)
{
    m_app.signOut(full);
}

void ShellApp::leaveNotice(const QString &text)
{
    m_notice = text;
}

QString ShellApp::takeNotice()
{
    // Reading and clearing are one step, so a second tab shell cannot show the same message again.
    return std::exchange(m_notice, QString());
}

} // namespace qvn

#include "moc_shellapp.cpp"
