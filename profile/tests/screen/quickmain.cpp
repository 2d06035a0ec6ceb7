// SPDX-License-Identifier: MIT
// Qt Quick journeys through the profile sheet on a whole app against the in-process dev
// server, with the location side replayed. `profileServer` reads what the server holds.
#include "core/appmodel.h"
#include "profile/profilescreen.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screentestenv.h"
#include "ui/kitfeedback.h"
#include "venue/location/locationstack.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorvane_ProfilePlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)

namespace {

class ProfileServer : public QObject
{
    Q_OBJECT
public:
    explicit ProfileServer(qvn::testing::ScreenTestEnv &env, QObject *parent)
        : QObject(parent)
        , m_env(env)
    {
    }
    /// The signed-in user's stairs-or-lift choice as the server holds it.
    Q_INVOKABLE QString routeVertical(const QString &userId) const
    {
        auto &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        return state.users[userId].profile.value(QStringLiteral("route_vertical")).toString();
    }

private:
    qvn::testing::ScreenTestEnv &m_env;
};

} // namespace

int main(int argc, char **argv)
{
    return qvn::testing::runScreenQuickTests(
        argc, argv, "profile_screen_quick", [](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            qvn::KitFeedback::install(&env.feedback());
            qvn::ProfileScreen::Services profile;
            profile.app = &env.app();
            profile.location = env.location().service().get();
            profile.feedback = &env.feedback();
            profile.clock = &env.clock();
            qvn::ProfileScreen::install(&profile);
            engine.rootContext()->setContextProperty(
                QStringLiteral("profileServer"), new ProfileServer(env, &engine));
        });
}

#include "quickmain.moc"
