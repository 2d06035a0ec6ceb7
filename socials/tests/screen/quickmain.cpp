// SPDX-License-Identifier: MIT
// Qt Quick tests of the socials tab's group lunch (start list, swipe deck, result) on
// a whole app against the in-process dev server: the demo user with the "Lunch crew" group,
// recorded feedback, and the manual clock the deck's fly-outs and the stamps' haptics wait on.
// QML sees `lunchServer` (the server's lunch switches) besides the harness.
#include "core/appmodel.h"
#include "core/apptab.h"
#include "core/async.h"
#include "food/foodscreenservices.h"
#include "socials/socialsscreen.h"
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screentestenv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_FoodPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_SocialsPlugin)

namespace {

/// The dev server's lunch side as the tests switch it (QML: `lunchServer`).
class LunchServer : public QObject
{
    Q_OBJECT

public:
    qvn::testing::ScreenTestEnv *env = nullptr;

    /// The lunch route `route` ("start", "done", "dishes", …) answers `status` with `body`
    /// from now on; status 0 with a body of "hold": its answers wait for `release`.
    Q_INVOKABLE void fault(const QString &route, int status, const QString &body = {})
    {
        qvn::dev::DevState &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        qvn::dev::DevLunchHooks::RouteFault fault;
        if (body == QLatin1String("hold"))
            fault.holdMs = 0;
        else {
            fault.status = status;
            fault.body = body.toUtf8();
        }
        state.lunch.hooks.faults.insert(route, fault);
    }
    Q_INVOKABLE void clearFault(const QString &route)
    {
        qvn::dev::DevState &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        state.lunch.hooks.faults.remove(route);
    }
    /// Lets every held answer go; answers how many there were.
    Q_INVOKABLE int release() { return env->server().server().releaseHeld(); }
    Q_INVOKABLE int held() const { return env->server().server().heldCount(); }
    /// Requests the server answered whose path ends with `suffix` ("/swipes", "/batch", …).
    Q_INVOKABLE int requestsEndingWith(const QString &suffix) const
    {
        int total = 0;
        const QHash<QString, int> counts = env->server().server().requestCountsByPath();
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            if (it.key().endsWith(suffix))
                total += it.value();
        }
        return total;
    }
    /// Requests to "/api/food/sessions/<id>" (the snapshot reads).
    Q_INVOKABLE int sessionGets() const
    {
        int total = 0;
        const QHash<QString, int> counts = env->server().server().requestCountsByPath();
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            const QString &path = it.key();
            if (path.startsWith(QLatin1String("/api/food/sessions/")) && path.count(QLatin1Char('/')) == 4)
                total += it.value();
        }
        return total;
    }
    /// The demo user's saved votes in the group's newest session: dish id → like.
    Q_INVOKABLE QVariantMap votes() const
    {
        qvn::dev::DevState &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        QVariantMap out;
        for (const qvn::dev::DevLunchSession &session : state.lunch.sessions) {
            const auto mine = session.swipes.value(QStringLiteral("u-ada"));
            for (auto it = mine.begin(); it != mine.end(); ++it)
                out.insert(it.key(), it.value());
        }
        return out;
    }
    /// Back to the plain server: no faults, the seed's sessions.
    Q_INVOKABLE void reset()
    {
        qvn::dev::DevState &state = env->server().server().state();
        {
            QMutexLocker lock(&state.mutex);
            state.lunch.reset();
        }
        env->server().server().resetRequestCounts();
    }
    /// `userId` starts today's round of `groupId` before the app joins it.
    Q_INVOKABLE void startRoundAs(const QString &groupId, const QString &userId)
    {
        qvn::dev::DevState &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        state.lunch.startOrJoin(state, groupId, userId);
    }
    /// From now on a round's answer names as its top pick a canteen no list of the app holds
    /// (an id without a canteen record); false without a round that has a top pick.
    Q_INVOKABLE bool recommendUnknownCanteen()
    {
        qvn::dev::DevState &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        for (const qvn::dev::DevLunchSession &session : std::as_const(state.lunch.sessions)) {
            QJsonObject answer = state.lunch.sessionJson(state, session, QStringLiteral("u-ada"));
            QJsonObject recommendation = answer.value(QStringLiteral("recommendation")).toObject();
            QJsonObject top = recommendation.value(QStringLiteral("top")).toObject();
            if (top.isEmpty())
                continue;
            top.remove(QStringLiteral("canteen"));
            top.insert(QStringLiteral("canteen_id"), QStringLiteral("no-such-canteen"));
            recommendation.insert(QStringLiteral("top"), top);
            answer.insert(QStringLiteral("recommendation"), recommendation);
            qvn::dev::DevLunchHooks::RouteFault fault;
            fault.status = 200;
            fault.body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
            state.lunch.hooks.faults.insert(QStringLiteral("session"), fault);
            return true;
        }
        return false;
    }
    /// The other members of every open session swipe and finish now; answers how many sessions.
    Q_INVOKABLE int botsAct() { return qvn::dev::actLunchBots(env->server().server()); }
    /// The app model's tab ("socials", "navigate", "schedule") and the route target's title.
    Q_INVOKABLE QString selectedTab() const { return qvn::appTabText(env->app().selectedTab()); }
    Q_INVOKABLE void selectTab(const QString &tab)
    {
        if (const auto chosen = qvn::appTabFromText(tab))
            env->app().setSelectedTab(*chosen);
    }
    Q_INVOKABLE QString destinationTitle() const
    {
        const auto &destination = env->app().pendingDestination();
        return destination ? destination->title : QString();
    }
    /// The lunch model listens on its session's channel and polls it.
    Q_INVOKABLE bool isLive(QObject *model) const
    {
        const auto *lunch = qobject_cast<qvn::FoodSessionModel *>(model);
        return lunch && lunch->realtimeChannel() && lunch->isPolling();
    }
    /// No snapshot request or swipe save of the lunch model is on its way.
    Q_INVOKABLE bool isQuiet(QObject *model) const
    {
        const auto *lunch = qobject_cast<qvn::FoodSessionModel *>(model);
        return lunch && !lunch->isRefreshing() && !lunch->isSavingSwipes();
    }
    /// Loads the signed-in user's groups and profile into the app model.
    Q_INVOKABLE void loadGroups()
    {
        qvn::detach(env->app().refreshSocial(), "test groups");
        if (!env->app().me())
            qvn::detach(env->app().refreshMe(), "test profile");
    }
    Q_INVOKABLE bool hasMe() const { return env->app().me().has_value(); }
    /// A group of the demo user on the server (replacing one of that id); empty members: none.
    Q_INVOKABLE void putGroup(const QString &groupId, const QString &name, const QStringList &memberIds)
    {
        qvn::dev::DevState &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        if (memberIds.isEmpty()) {
            state.groups.remove(groupId);
            return;
        }
        state.groups.insert(
            groupId, qvn::dev::DevGroup { groupId, name, QStringLiteral("u-ada"), memberIds });
    }
    /// The server's member ids of a group; empty when it has none.
    Q_INVOKABLE QStringList serverMembers(const QString &groupId) const
    {
        qvn::dev::DevState &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        return state.groups.value(groupId).memberIds;
    }
    Q_INVOKABLE bool appHasGroup(const QString &groupId) const
    {
        const auto &groups = env->app().groups();
        return std::any_of(
            groups.cbegin(), groups.cend(), [&](const qvn::GroupDTO &g) { return g.id == groupId; });
    }
    Q_INVOKABLE int groupCount() const { return int(env->app().groups().size()); }
};

/// Every deck draws the same tilts and the same order: a fixed sequence.
quint32 g_random = 0;

} // namespace

int main(int argc, char **argv)
{
    LunchServer lunchServer;
    qvn::FoodScreenServices services;
    qvn::SocialsScreen::Services socials;
    return qvn::testing::runScreenQuickTests(
        argc, argv, "socials_screen", [&](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            lunchServer.env = &env;
            services.app = &env.app();
            services.model.feedback = &env.feedback();
            services.model.clock = &env.clock();
            services.model.random = [](quint32 bound) { return bound == 0 ? 0 : (g_random++ * 7) % bound; };
            services.dishPhotoCredit = QStringLiteral("Dish photos: test kitchen");
            qvn::FoodScreenServices::install(&services);
            // The tab's own screen, the group page and its editor: the app, its haptics and
            // clock, sharing off.
            socials.app = &env.app();
            socials.feedback = &env.feedback();
            socials.clock = &env.clock();
            socials.settings = &env.settings();
            qvn::SocialsScreen::install(&socials);
            engine.rootContext()->setContextProperty(QStringLiteral("lunchServer"), &lunchServer);
        });
}

#include "quickmain.moc"
