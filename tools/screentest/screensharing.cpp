// SPDX-License-Identifier: MIT
#include "tools/screentest/screensharing.h"

#include "core/appmodel.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/screentestenv.h"

#include <QMutexLocker>

namespace qvn::testing {

// Ties a sharing service to the app model's profile. The constructor connects to meChanged and
// then calls startForProfile itself, so a profile already loaded is not missed. m_startedFor keeps
// the last user id started, so repeated signals for the same user do nothing.
ScreenSharing::ScreenSharing(ScreenTestEnv &env, QObject *parent)
    : QObject(parent)
    , m_env(env)
    , m_keys(VismoKeys::load(m_keychain).value()) // an in-memory store does not fail
{
    m_service = std::make_unique<VismoService>(VismoServiceDeps {
        env.clock(), *m_keys, m_keychain, m_notifications, env.settings(), m_ownPosition });
    connect(&env.app(), &AppModel::meChanged, this, &ScreenSharing::startForProfile);
    startForProfile();
}

ScreenSharing::~ScreenSharing()
{
    // Leaves the relay channel and ends the loops before the service goes.
    m_service->stop();
}

void ScreenSharing::chooseOnServer(ScreenTestEnv &env, const QString &userId, const QString &friendId)
{
    auto &state = env.server().server().state();
    // The dev server runs on a thread of its own, so its state is changed only under its mutex.
    QMutexLocker lock(&state.mutex);
    state.vismo.targets[userId].insert(QStringLiteral("user:") + friendId, false);
}

void ScreenSharing::startForProfile()
{
    const std::optional<MeDTO> &me = m_env.app().me();
    if (!me || me->id == m_startedFor)
        return;
    // Set before the start, so a meChanged raised during it returns at the check above.
    m_startedFor = me->id;
    m_service->start(m_env.app());
}

} // namespace qvn::testing
