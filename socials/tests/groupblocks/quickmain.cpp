// SPDX-License-Identifier: MIT
// Qt Quick tests of the group page's blocks on real models against the in-process dev server:
// the demo user's "Lunch crew" with the server's past lunches, a lunch decided today, and Ada's
// sample week for the statistics with the profile's bars and streak row in their slots.
// QML sees `groupBlocks` besides the harness.
#include "core/appmodel.h"
#include "core/apptab.h"
#include "core/async.h"
#include "food/grouplunchhistory.h"
#include "socials/groupdetailmodel.h"
#include "socials/groupstatsmodel.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/samplepresence.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screentestenv.h"

#include <QMutexLocker>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimeZone>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_FoodPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_SocialsPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_ProfilePlugin)

namespace {

/// The page's models for one group, made on demand (QML: `groupBlocks`).
class GroupBlocks : public QObject
{
    Q_OBJECT

public:
    qvn::testing::ScreenTestEnv *env = nullptr;

    /// A fresh history and page models for `groupId`, the page showing; with `presence` the
    /// statistics read Ada's sample week, else no presence figures.
    Q_INVOKABLE void open(const QString &groupId, bool presence = false)
    {
        m_page.reset();
        m_stats.reset();
        qvn::GroupLunchHistory::DaySource days;
        days.clock = &env->clock();
        m_history = std::make_unique<qvn::GroupLunchHistory>(days);
        qvn::GroupDetailModel::Services page;
        page.app = &env->app();
        page.history = m_history.get();
        page.clock = &env->clock();
        m_page = std::make_unique<qvn::GroupDetailModel>(page);
        m_page->setGroupId(groupId);
        qvn::GroupStatsModel::Services stats;
        stats.app = &env->app();
        stats.history = m_history.get();
        if (presence) {
            if (!m_presence)
                m_presence = std::make_unique<qvn::testing::SamplePresence>(env->app());
            stats.presence = m_presence->log();
        }
        m_stats = std::make_unique<qvn::GroupStatsModel>(stats);
        m_stats->setGroupId(groupId);
        m_page->setShowing(true);
    }
    /// Loads the signed-in user's profile, friends and groups into the app model.
    Q_INVOKABLE void loadGroups()
    {
        qvn::detach(env->app().refreshSocial(), "test groups");
        if (!env->app().me())
            qvn::detach(env->app().refreshMe(), "test profile");
    }
    Q_INVOKABLE bool loaded() const { return env->app().me().has_value() && !env->app().groups().isEmpty(); }
    Q_INVOKABLE QString selectedTab() const { return qvn::appTabText(env->app().selectedTab()); }
    Q_INVOKABLE QString destinationTitle() const
    {
        const auto &destination = env->app().pendingDestination();
        return destination ? destination->title : QString();
    }
    // Kept by this object: the engine must not take them over.
    Q_INVOKABLE QObject *page() const { return cppOwned(m_page.get()); }
    Q_INVOKABLE QObject *stats() const { return cppOwned(m_stats.get()); }
    Q_INVOKABLE void close() { m_page.reset(); }

    /// The server's lunch day becomes the clock's; Grace starts today's round of `groupId`, which ends at
    /// once at `canteenId` (empty: no destination); answers the lunch's id.
    Q_INVOKABLE QString decideToday(const QString &groupId, const QString &canteenId)
    {
        qvn::dev::DevState &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        // The server's lunch day is the clock's, so the page finds the lunch dated today.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(env->clock().now() * 1000), Qt::UTC);
        state.lunch.hooks.today = now.toTimeZone(QTimeZone("Europe/Zurich")).date();
        qvn::dev::DevLunchSession &session
            = state.lunch.startOrJoin(state, groupId, QStringLiteral("u-grace"));
        session.status = QStringLiteral("decided");
        session.decidedBy = QStringLiteral("u-grace");
        if (!canteenId.isEmpty())
            session.destinationCanteenId = canteenId;
        return session.id;
    }

private:
    static QObject *cppOwned(QObject *object)
    {
        if (object)
            QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        return object;
    }

    std::unique_ptr<qvn::testing::SamplePresence> m_presence;
    std::unique_ptr<qvn::GroupLunchHistory> m_history;
    std::unique_ptr<qvn::GroupDetailModel> m_page;
    std::unique_ptr<qvn::GroupStatsModel> m_stats;
};

} // namespace

int main(int argc, char **argv)
{
    GroupBlocks blocks;
    return qvn::testing::runScreenQuickTests(
        argc, argv, "socials_groupblocks", [&](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            blocks.env = &env;
            engine.rootContext()->setContextProperty(QStringLiteral("groupBlocks"), &blocks);
        });
}

#include "quickmain.moc"
