// SPDX-License-Identifier: MIT
// One showing of the socials list for Ada on the dev server: which groups show once the solo ids
// load, the pending group opened or kept, and the latest lunches prefetched by the visible ids.
#include "core/appmodel.h"
#include "core/waitfortask.h"
#include "food/foodsessionmodel.h"
#include "food/grouplunchhistory.h"
#include "socials/socialslistmodel.h"
#include "socials/socialsscreen.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devstate.h"
#include "tools/devserver/testsupport/signedinapp.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qvn;

namespace {

/// Ada with the seed's "Lunch crew", her solo group the server marks ("g-solo", named "Solo"),
/// and her own "Just me" that the server does not mark.
struct Fixture : testing::SignedInApp
{
    GroupLunchHistory history { GroupLunchHistory::DaySource { &clock, {}, {} } };

    explicit Fixture(bool groups = true)
        : SignedInApp(
            { QStringLiteral("u-ada"), 1'800'000'000, [groups](AppSettings &, dev::DevState &state) {
                 if (!groups) {
                     state.groups.clear();
                     return;
                 }
                 const QString ada = QStringLiteral("u-ada");
                 state.groups.insert(QStringLiteral("g-solo"),
                     dev::DevGroup { QStringLiteral("g-solo"), QStringLiteral("Solo"), ada, { ada }, true });
                 state.groups.insert(QStringLiteral("g-justme"),
                     dev::DevGroup {
                         QStringLiteral("g-justme"), QStringLiteral("Just me"), ada, { ada }, false });
             } })
    {
        waitForTask(app->refreshMe());
        waitForTask(app->refreshSocial());
    }

    std::unique_ptr<SocialsListModel> list(bool opensPendingGroup = true)
    {
        SocialsListModel::Services services;
        services.app = app.get();
        services.history = &history;
        services.opensPendingGroup = opensPendingGroup;
        return std::make_unique<SocialsListModel>(services);
    }
    int lunchRequests() { return server.server().requests(QStringLiteral("/api/food/sessions")); }
    void reverseGroups()
    {
        auto &state = server.server().state();
        QMutexLocker lock(&state.mutex);
        state.reverseGroups = true;
    }
};

/// The tab's screen on the fixture's app, with the tab root's lunch model.
struct Tab
{
    explicit Tab(Fixture &f)
        : lunch(FoodSessionModel::Services { nullptr, &f.clock, {}, {} })
    {
        SocialsScreen::Services services;
        services.app = f.app.get();
        services.clock = &f.clock;
        SocialsScreen::install(&services);
        screen = std::make_unique<SocialsScreen>();
        SocialsScreen::install(nullptr);
        screen->setLunch(&lunch);
    }
    FoodSessionModel lunch;
    std::unique_ptr<SocialsScreen> screen;
};

} // namespace

class TestSocialsListModel : public QObject
{
    Q_OBJECT
private slots:
    void theSoloGroupsGoOnceTheirIdsLoad()
    {
        Fixture f;
        auto list = f.list();
        // Before the answer only the user's own "Just me" is known as solo.
        QCOMPARE(list->visibleGroupIds(), (QStringList { "g-lunch", "g-solo" }));
        QTRY_VERIFY(list->soloIdsLoaded());
        QCOMPARE(list->visibleGroupIds(), QStringList { "g-lunch" });
        QCOMPARE(list->openGroupId(), QString());
        QCOMPARE(list->editorTarget(), QString());
        QVERIFY(!list->showAddFriend());
    }

    void thePendingGroup_data()
    {
        QTest::addColumn<QString>("pending");
        QTest::addColumn<bool>("opened");
        QTest::newRow("visible") << "g-lunch" << true;
        QTest::newRow("a solo group") << "g-solo" << false;
        QTest::newRow("not loaded") << "g-later" << false;
    }
    void thePendingGroup()
    {
        QFETCH(QString, pending);
        QFETCH(bool, opened);
        Fixture f;
        // Set before the list is built: looked up after the solo ids load.
        f.app->setPendingGroupId(pending);
        auto list = f.list();
        QCOMPARE(list->openGroupId(), QString());
        QTRY_VERIFY(list->soloIdsLoaded());
        QCOMPARE(list->openGroupId(), opened ? pending : QString());
        QCOMPARE(f.app->pendingGroupId(), opened ? std::nullopt : std::optional(pending));

        // Set while the list shows: at once.
        list->setOpenGroupId({});
        f.app->setPendingGroupId(QStringLiteral("g-lunch"));
        QCOMPARE(list->openGroupId(), QStringLiteral("g-lunch"));
        QCOMPARE(f.app->pendingGroupId(), std::nullopt);
    }

    // A list nobody sees (the program's console report) made before the tab's: the tab's
    // list still opens the group another tab picked.
    void aListThatOpensNoPendingGroupLeavesItToTheTab()
    {
        Fixture f;
        auto hidden = f.list(false);
        QTRY_VERIFY(hidden->soloIdsLoaded());
        f.app->setPendingGroupId(QStringLiteral("g-lunch"));
        QCOMPARE(hidden->openGroupId(), QString());
        QCOMPARE(f.app->pendingGroupId(), std::optional(QStringLiteral("g-lunch")));
        auto tab = f.list();
        QTRY_COMPARE(tab->openGroupId(), QStringLiteral("g-lunch"));
        QCOMPARE(hidden->openGroupId(), QString());
        QCOMPARE(f.app->pendingGroupId(), std::nullopt);
    }

    void aPendingGroupOpensOnceItLoads()
    {
        Fixture f;
        auto list = f.list();
        QTRY_VERIFY(list->soloIdsLoaded());
        f.app->setPendingGroupId(QStringLiteral("g-new"));
        QCOMPARE(list->openGroupId(), QString());
        {
            auto &state = f.server.server().state();
            QMutexLocker lock(&state.mutex);
            state.groups.insert(QStringLiteral("g-new"),
                dev::DevGroup { QStringLiteral("g-new"), QStringLiteral("New"), QStringLiteral("u-ada"),
                    { QStringLiteral("u-ada"), QStringLiteral("u-grace") }, false });
        }
        waitForTask(f.app->refreshSocial());
        // The groups' arrival finds it, and clears the pending id.
        QCOMPARE(list->openGroupId(), QStringLiteral("g-new"));
        QCOMPARE(f.app->pendingGroupId(), std::nullopt);
        // Back at the list, the next change of the pending id finds it again.
        list->setOpenGroupId({});
        f.app->setPendingGroupId(QStringLiteral("g-new"));
        QCOMPARE(list->openGroupId(), QStringLiteral("g-new"));
    }

    void thePrefetchFollowsTheVisibleIds()
    {
        Fixture f;
        auto list = f.list();
        QTRY_VERIFY(list->soloIdsLoaded());
        QCOMPARE(list->prefetchKey(), QStringLiteral("g-lunch"));
        QTRY_COMPARE(f.history.depth().value(QStringLiteral("g-lunch")), 1);
        const int runs = list->prefetchRuns();
        // The same groups again: the key is unchanged and nothing restarts.
        waitForTask(f.app->refreshSocial());
        QCOMPARE(list->prefetchRuns(), runs);
        {
            auto &state = f.server.server().state();
            QMutexLocker lock(&state.mutex);
            state.groups.insert(QStringLiteral("g-a"),
                dev::DevGroup { QStringLiteral("g-a"), QStringLiteral("A"), QStringLiteral("u-ada"),
                    { QStringLiteral("u-ada"), QStringLiteral("u-linus") }, false });
        }
        waitForTask(f.app->refreshSocial());
        QCOMPARE(list->prefetchKey(), QStringLiteral("g-a,g-lunch"));
        QCOMPARE(list->prefetchRuns(), runs + 1);
        QTRY_COMPARE(f.history.depth().value(QStringLiteral("g-a")), 1);

        // The same groups answered back to front: another key, another run.
        f.reverseGroups();
        waitForTask(f.app->refreshSocial());
        QCOMPARE(list->prefetchKey(), QStringLiteral("g-lunch,g-a"));
        QCOMPARE(list->prefetchRuns(), runs + 2);
    }

    void aRoundBackAtTheListRebuildsItAndReloadsItsGroup_data()
    {
        QTest::addColumn<QString>("groupId"); // "": a solo round
        QTest::newRow("the crew's round") << "g-lunch";
        QTest::newRow("a solo round") << "";
    }
    void aRoundBackAtTheListRebuildsItAndReloadsItsGroup()
    {
        QFETCH(QString, groupId);
        Fixture f;
        Tab tab(f);
        QPointer<SocialsListModel> first = tab.screen->list();
        QTRY_VERIFY(first->soloIdsLoaded());
        first->setEditorTarget(QStringLiteral("new"));
        // The crew's page had read 20 lunches.
        waitForTask(tab.screen->history()->load(QStringLiteral("g-lunch"), 20, false, f.app->api()));
        QSignalSpy rebuilt(tab.screen.get(), &SocialsScreen::listChanged);
        std::optional<GroupDTO> group;
        for (const GroupDTO &candidate : f.app->groups())
            if (candidate.id == groupId)
                group = candidate;
        waitForTask(tab.lunch.start(group, *f.app));
        QCOMPARE(tab.lunch.phase(), FoodSessionModel::Phase::swiping);
        QCOMPARE(rebuilt.count(), 0);
        const int before = f.lunchRequests();

        tab.lunch.reset();
        QCOMPARE(rebuilt.count(), 1);
        QVERIFY(!first); // the old list went with its state
        QCOMPARE(tab.screen->list()->editorTarget(), QString());
        if (groupId.isEmpty()) {
            QTRY_VERIFY(tab.screen->list()->soloIdsLoaded());
            QCOMPARE(f.lunchRequests(), before);
            return;
        }
        QTRY_COMPARE(f.lunchRequests(), before + 1);
        QTRY_VERIFY(tab.screen->history()->inflight().isEmpty());
        QCOMPARE(tab.screen->history()->depth().value(groupId), 20);
    }

    void theTabsEndStopsTheLiveUpdates()
    {
        Fixture f;
        Tab tab(f);
        waitForTask(tab.lunch.start(std::nullopt, *f.app));
        QVERIFY(tab.lunch.realtimeChannel());
        tab.screen->end();
        QVERIFY(!tab.lunch.realtimeChannel());
        QVERIFY(!tab.lunch.isPolling());
    }

    void noVisibleGroupsLoadNothing()
    {
        Fixture f(false);
        auto list = f.list();
        QTRY_VERIFY(list->soloIdsLoaded());
        QCOMPARE(list->prefetchKey(), QString());
        QCOMPARE(f.lunchRequests(), 0);
    }
};

QTEST_MAIN(TestSocialsListModel)
#include "tst_socialslistmodel.moc"
