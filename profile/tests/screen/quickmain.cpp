// SPDX-License-Identifier: MIT
// Qt Quick journeys through the profile sheet on a whole app against the in-process dev
// server, with the location side replayed. `profileServer` reads what the server holds.
#include "core/appmodel.h"
#include "platform/replay/sensorreplay.h"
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

    /// A field of the user's profile as the server answers it.
    Q_INVOKABLE QVariant stored(const QString &userId, const QString &key) const
    {
        auto &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        return state.meJson(userId).value(key).toVariant();
    }
    /// The diet flags of the app's own profile, as the rest of the app (the lunch deck) reads
    /// them: "vegetarian", "vegan", both or "" (no profile or no diet: null).
    Q_INVOKABLE QVariant appDiet() const
    {
        const auto &me = m_env.app().me();
        if (!me || !me->diet)
            return {};
        QStringList flags;
        if (me->diet->vegetarian)
            flags << QStringLiteral("vegetarian");
        if (me->diet->vegan)
            flags << QStringLiteral("vegan");
        return flags.join(u' ');
    }

    /// The replayed location permission: "always", "whenInUse", "notDetermined" or "denied".
    Q_INVOKABLE void setAuthorization(const QString &name)
    {
        using A = qvn::AuthorizationStatus;
        const A status = name == u"always" ? A::AuthorizedAlways
            : name == u"whenInUse"         ? A::AuthorizedWhenInUse
            : name == u"denied"            ? A::Denied
                                           : A::NotDetermined;
        m_env.location().replay()->setAuthorization(status);
    }
    /// The permission requests the replay received so far, oldest first.
    Q_INVOKABLE QStringList authorizationRequests() const
    {
        return m_env.location().replay()->authorizationRequests();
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
            profile.food = new qvn::FoodPrefsModel({ &env.app(), &env.clock(), &env.feedback() }, &engine);
            qvn::ProfileScreen::install(&profile);
            engine.rootContext()->setContextProperty(
                QStringLiteral("profileServer"), new ProfileServer(env, &engine));
        });
}

#include "quickmain.moc"
