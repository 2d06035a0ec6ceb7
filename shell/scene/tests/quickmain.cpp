// SPDX-License-Identifier: MIT
// Qt Quick tests of the app's scene (root view, tab shell, header) on a whole app against the
// in-process dev server: the real app model signed in as the demo user, its shell model as
// the `ShellApp` singleton, the sign-in screens' models at a small round count, haptics
// recorded, the navigate tab's services (the sample campus), the dev server's lunch bots, and
// "Improve accuracy" with a synthetic camera for the guided walk.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "food/foodscreenservices.h"
#include "hunt/beaconhuntscreen.h"
#include "navigate/tests/screen/navigatetestservices.h"
#include "platform/camera/cameraaccess.h"
#include "platform/share/desktoplinksharing.h"
#include "platform/share/recordingurlopener.h"
#include "profile/profilescreen.h"
#include "shell/onboarding/tests/testscreens.h"
#include "shell/scene/shellapp.h"
#include "shell/scene/shellqmlmodules.h"
#include "shell/scene/tests/walkjourneyharness.h"
#include "socials/socialsscreen.h"
#include "timetable/schedulescreen.h"
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screentestenv.h"
#include "ui/kitfeedback.h"
#include "ui/qmlservices.h"
#include "venue/location/locationstack.h"

#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimeZone>
#include <QUrl>
#include <algorithm>

namespace {

/// What the invite tests script, seen in QML as `invites`: invites on the server, links that
/// open the app, and the friendships the server keeps.
class InviteHarness : public QObject
{
    Q_OBJECT

public:
    InviteHarness(qvn::testing::ScreenTestEnv &env, QObject *parent)
        : QObject(parent)
        , m_env(env)
    {
    }

    /// `userId`'s invite `code` exists on the server.
    Q_INVOKABLE void addInvite(const QString &code, const QString &userId)
    {
        auto &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        state.invites.insert(code, userId);
    }
    /// A link opens the app, as a launch hands it over.
    Q_INVOKABLE void openLink(const QString &url) { m_env.app().handleDeepLink(QUrl(url)); }
    /// Whether the server holds `a` and `b` as friends.
    Q_INVOKABLE bool serverFriends(const QString &a, const QString &b) const
    {
        auto &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        return state.friends.value(a).contains(b);
    }
    /// Requests of the app's API client still under way (a detached one is under way from the
    /// moment it was started).
    Q_INVOKABLE int requestsInFlight() const
    {
        const auto replies = m_env.api().network().findChildren<QNetworkReply *>();
        return int(
            std::count_if(replies.cbegin(), replies.cend(), [](QNetworkReply *r) { return r->isRunning(); }));
    }
    /// Undoes a friendship a test made.
    Q_INVOKABLE void unfriend(const QString &a, const QString &b)
    {
        auto &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        state.friends[a].remove(b);
        state.friends[b].remove(a);
    }

private:
    qvn::testing::ScreenTestEnv &m_env;
};

/// The dev server's group lunch as the journeys set it (QML: `lunchBots`): the sample campus's
/// canteens and dishes with the crew's past lunches at them, dated back from the manual
/// clock's day, and the other members of a round finishing it.
class LunchBots : public QObject
{
    Q_OBJECT

public:
    LunchBots(qvn::testing::ScreenTestEnv &env, QObject *parent)
        : QObject(parent)
        , m_env(env)
    {
    }

    /// Fresh lunches on the campus menu: no rounds, the seed's past lunches before the clock's
    /// day (Zurich), which is the server's today.
    Q_INVOKABLE bool reset()
    {
        qvn::dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        state.lunch.reset();
        if (!state.lunch.useMenuFrom(qvn::testing::ScreenTestEnv::campusDir()))
            return false;
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(m_env.clock().now() * 1000), Qt::UTC);
        state.lunch.hooks.today = now.toTimeZone(QTimeZone("Europe/Zurich")).date();
        state.lunch.seed(state);
        return true;
    }
    /// Back to the server's own lunches (its built-in menu, the seed), as the other tests know it.
    Q_INVOKABLE void restore()
    {
        qvn::dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        state.lunch = qvn::dev::DevLunch();
        state.lunch.seed(state);
    }
    /// The name of the canteen the group's round of today was decided for; empty: none.
    Q_INVOKABLE QString decidedCanteen(const QString &groupId) const
    {
        qvn::dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        const QDate today = state.lunch.today();
        for (const qvn::dev::DevLunchSession &session : std::as_const(state.lunch.sessions)) {
            if (session.groupId != groupId || session.day != today || session.status != u"decided"
                || !session.destinationCanteenId)
                continue;
            for (const QJsonObject &canteen : state.lunch.canteens()) {
                if (canteen.value(QStringLiteral("id")).toString() == *session.destinationCanteenId)
                    return canteen.value(QStringLiteral("name")).toString();
            }
        }
        return {};
    }
    /// The other members of today's open rounds swipe and finish; answers how many rounds.
    Q_INVOKABLE int act() { return qvn::dev::actLunchBots(m_env.server().server()); }

private:
    qvn::testing::ScreenTestEnv &m_env;
};

} // namespace

int main(int argc, char **argv)
{
    return qvn::testing::runScreenQuickTests(
        argc, argv, "shell_quick", [](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            qvn::KitFeedback::install(&env.feedback());
            // Owned by the app model, so it goes with the environment.
            qvn::QmlServices::put(engine, new qvn::ShellApp(env.app(), &env.app()));
            qvn::testing::installSignInScreens(env, engine);
            // Held by the engine for its life, as the screens it makes read them.
            static qvn::NavigateScreen::Services navigate;
            navigate = qvn::testing::navigateTestServices(env, &engine);
            qvn::QmlServices::put(engine, &navigate);
            static qvn::ScheduleScreen::Services schedule;
            schedule.app = &env.app();
            schedule.clock = &env.clock();
            schedule.feedback = &env.feedback();
            qvn::QmlServices::put(engine, &schedule);
            // No hunt behind the entry's row here: its page stays inert.
            qvn::QmlServices::withhold<qvn::BeaconHuntScreen::Services>(engine);
            qvn::FoodScreenServices food;
            food.app = &env.app();
            food.model.feedback = &env.feedback();
            food.model.clock = &env.clock();
            qvn::FoodScreenServices::install(&food);
            // The socials tab: a camera that may be used but has none, mail and sharing recorded.
            qvn::SocialsScreen::Services socials;
            socials.app = &env.app();
            socials.clock = &env.clock();
            socials.feedback = &env.feedback();
            socials.cameraAccess
                = new qvn::ScriptedCameraAccess(qvn::CameraAccess::Status::Authorized, &engine);
            auto *urls = new qvn::RecordingUrlOpener(&engine);
            auto *sharing = new qvn::DesktopLinkSharing(urls, &engine);
            socials.urls = urls;
            socials.sharing = sharing;
            socials.shareSheet = sharing;
            socials.campusEmailDomain = QStringLiteral("qhv.example");
            qvn::SocialsScreen::install(&socials);
            qvn::ProfileScreen::Services profile;
            profile.app = &env.app();
            profile.location = env.location().service().get();
            profile.feedback = &env.feedback();
            profile.clock = &env.clock();
            profile.food = new qvn::FoodPrefsModel({ &env.app(), &env.clock(), &env.feedback() }, &engine);
            qvn::ProfileScreen::install(&profile);
            engine.rootContext()->setContextProperty(
                QStringLiteral("invites"), new InviteHarness(env, &engine));
            engine.rootContext()->setContextProperty(
                QStringLiteral("lunchBots"), new LunchBots(env, &engine));
            engine.rootContext()->setContextProperty(
                QStringLiteral("walkHarness"), new qvn::testing::WalkJourneyHarness(env, engine));
        });
}

#include "quickmain.moc"
