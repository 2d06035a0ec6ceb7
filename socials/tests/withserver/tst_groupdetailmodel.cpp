// SPDX-License-Identifier: MIT
// A group's page against the dev server and its relay on a manual clock pinned to the server's
// day: today's lunch found in the history and followed live, reloads that never pile up, a
// failed reload, a follow that ends with a late answer, leaving and coming back, and the
// past lunches with the crew's verdict.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/processuntil.h"
#include "core/realtime/realtimeclient.h"
#include "core/waitfortask.h"
#include "food/grouplunchhistory.h"
#include "socials/groupdetailmodel.h"
#include "socials/rules/groupdetailrules.h"
#include "tools/devserver/devlunch.h"
#include "tools/devserver/devstate.h"
#include "tools/devserver/testsupport/signedinapp.h"

#include <QSignalSpy>
#include <QTimeZone>
#include <QtTest>

using namespace qvn;

namespace {

/// 2026-07-01 10:00 in Zurich (summer time).
const QDateTime kStart(QDate(2026, 7, 1), QTime(8, 0), Qt::UTC);

QString sessionPath(const QString &id)
{
    return QStringLiteral("/api/food/sessions/") + id;
}

/// Ada signed in, connected to the relay, with a fresh group of her and Grace (no past lunches)
/// and the server's day pinned to the clock's. The page model shows that group.
struct Fixture : testing::SignedInApp
{
    std::unique_ptr<GroupLunchHistory> history;
    std::unique_ptr<GroupDetailModel> page;
    GroupDTO group;
    QString canteenId;
    QString canteenName;

    Fixture()
        : SignedInApp({ QStringLiteral("u-ada"), double(kStart.toSecsSinceEpoch()),
            [](AppSettings &, dev::DevState &state) {
                state.lunch.hooks.today = kStart.toTimeZone(QTimeZone("Europe/Zurich")).date();
            } })
    {
        waitForTask(app->refreshMe());
        group = waitForTask(api->createGroup(QStringLiteral("Page crew"), { QStringLiteral("u-grace") }));
        waitForTask(app->refreshSocial());
        const FoodCanteensAnswer canteens = waitForTask(api->foodCanteens());
        canteenId = canteens.canteens.first().id;
        canteenName = canteens.canteens.first().name;
        realtime->connect();
        QVERIFY(processUntil([this] { return realtime->isConnected(); }));
        GroupLunchHistory::DaySource days;
        days.clock = &clock;
        history = std::make_unique<GroupLunchHistory>(days);
        GroupDetailModel::Services s;
        s.app = app.get();
        s.history = history.get();
        s.clock = &clock;
        page = std::make_unique<GroupDetailModel>(s);
        page->setGroupId(group.id);
    }

    /// Starts a lunch of the group and decides it at once: nobody said yes, so no destination.
    QString decideLunch()
    {
        const QByteArray started = waitForTask(api->startFoodSession(group.id));
        const QString id = APIClient::decodeSnapshot(started).dto.id;
        waitForTask(api->decide(id));
        return id;
    }
    /// Messages on the lunch's channel that reach a listener (the page's follow).
    int publish(const QString &lunchId)
    {
        return server.server().publish(QStringLiteral("food:session_") + lunchId, "{}");
    }
    /// Shows the page and waits until today's lunch is followed on the relay.
    bool showAndListen()
    {
        QSignalSpy listening(page.get(), &GroupDetailModel::followListening);
        page->setShowing(true);
        return processUntil([&] { return !listening.isEmpty(); });
    }
};

} // namespace

class TestGroupDetailModel : public QObject
{
    Q_OBJECT
private slots:
    // Today is the server's day in Zurich: the lunch of the 15th is today's from 00:00 there,
    // which is 22:00 UTC of the 14th in summer and 23:00 in winter.
    void todayIsZurichsDay_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("today");
        QTest::newRow("summer, a second before")
            << QDateTime(QDate(2026, 7, 14), QTime(21, 59, 59), Qt::UTC) << false;
        QTest::newRow("summer, at midnight") << QDateTime(QDate(2026, 7, 14), QTime(22, 0), Qt::UTC) << true;
        QTest::newRow("winter, a second before")
            << QDateTime(QDate(2026, 1, 14), QTime(22, 59, 59), Qt::UTC) << false;
        QTest::newRow("winter, at midnight") << QDateTime(QDate(2026, 1, 14), QTime(23, 0), Qt::UTC) << true;
    }
    void todayIsZurichsDay()
    {
        QFETCH(QDateTime, now);
        QFETCH(bool, today);
        FoodLunchDTO lunch;
        lunch.id = QStringLiteral("l-15");
        lunch.date = now.date().addDays(1).toString(Qt::ISODate);
        QCOMPARE(todayLunchId({ lunch }, APIClient::dayString(now)).has_value(), today);
    }

    void noLunchTodayNoSubscription()
    {
        Fixture f;
        f.page->setShowing(true);
        QVERIFY(processUntil([&] { return f.history->depth().contains(f.group.id); }));
        QVERIFY(!f.page->todayLunchId());
        QVERIFY(!f.page->hasDestination());
        for (auto it = f.realtime->handlers().cbegin(); it != f.realtime->handlers().cend(); ++it)
            QVERIFY(!it.key().startsWith(u"food:session_"));
    }

    void followsTodaysLunchUntilItsDestination()
    {
        Fixture f;
        const QString id = f.decideLunch();
        QVERIFY(f.showAndListen());
        QCOMPARE(f.page->todayLunchId(), id);
        QVERIFY(f.page->today()); // loaded, but no destination: no block
        QVERIFY(!f.page->hasDestination());

        QSignalSpy changed(f.page.get(), &GroupDetailModel::todayChanged);
        waitForTask(f.api->setDestination(id, f.canteenId)); // the server publishes
        QVERIFY(processUntil([&] { return f.page->hasDestination(); }));
        QCOMPARE(f.page->destinationName(), f.canteenName);
        QCOMPARE(changed.size(), 1);

        // A failed reload takes the block away; the next good one brings it back.
        {
            QMutexLocker lock(&f.server.server().state().mutex);
            dev::DevLunchHooks::RouteFault fault;
            fault.status = 500;
            fault.count = 1;
            f.server.server().state().lunch.hooks.faults.insert(QStringLiteral("session"), fault);
        }
        QCOMPARE(f.publish(id), 1);
        QVERIFY(processUntil([&] { return !f.page->hasDestination(); }));
        QVERIFY(!f.page->today());
        QCOMPARE(f.publish(id), 1);
        QVERIFY(processUntil([&] { return f.page->hasDestination(); }));

        // Guide me there: the navigate tab with the canteen.
        f.page->guideMeThere();
        QCOMPARE(f.app->selectedTab(), AppTab::navigate);
        QVERIFY(f.app->pendingDestination());
        QCOMPARE(f.app->pendingDestination()->title, f.canteenName);
    }

    void aBurstCostsAtMostTwoLoads()
    {
        Fixture f;
        const QString id = f.decideLunch();
        QVERIFY(f.showAndListen());
        // A second listener on the channel tells when every message has arrived.
        int heard = 0;
        const QUuid counter = QUuid::createUuid();
        const QString channel = QStringLiteral("food:session_") + id;
        f.realtime->addHandler(channel, counter, [&heard](const QByteArray &) { ++heard; });

        QSignalSpy loads(f.page.get(), &GroupDetailModel::todayLoaded);
        f.server.server().holdAnswers(sessionPath(id));
        for (int i = 0; i < 20; ++i)
            f.publish(id);
        QVERIFY(processUntil([&] { return heard == 20 && f.server.server().heldCount() == 1; }));
        f.server.server().stopHolding();
        QCOMPARE(f.server.server().releaseHeld(), 1);
        QVERIFY(processUntil([&] { return loads.size() == 2; }));
        // One more message is one more load: the burst cost two.
        f.server.server().resetRequestCounts();
        f.publish(id);
        QVERIFY(processUntil([&] { return loads.size() == 3; }));
        QCOMPARE(f.server.server().requests(sessionPath(id)), 1);
        f.realtime->removeHandler(channel, counter);
    }

    void anEndedFollowWritesNothing()
    {
        Fixture f;
        const QString first = f.decideLunch();
        waitForTask(f.api->setDestination(first, f.canteenId));
        QVERIFY(f.showAndListen());
        QVERIFY(processUntil([&] { return f.page->hasDestination(); }));

        // The first lunch's reload waits at the server while the next day's lunch takes over.
        f.server.server().holdAnswers(sessionPath(first));
        QCOMPARE(f.publish(first), 1);
        QVERIFY(processUntil([&] { return f.server.server().heldCount() == 1; }));
        f.server.server().stopHolding();
        f.clock.advance(24 * 3600);
        {
            QMutexLocker lock(&f.server.server().state().mutex);
            f.server.server().state().lunch.hooks.today
                = kStart.addDays(1).toTimeZone(QTimeZone("Europe/Zurich")).date();
        }
        const QString second = f.decideLunch();
        f.page->refresh();
        const QString secondChannel = QStringLiteral("food:session_") + second;
        QVERIFY(processUntil([&] {
            return !f.page->refreshing() && f.page->today() && f.page->today()->dto.id == second
                && f.realtime->handlers().contains(secondChannel);
        }));
        QCOMPARE(f.page->todayLunchId(), second);
        QVERIFY(!f.page->hasDestination());
        // The old follow's handler is gone, and with it the channel.
        QVERIFY(!f.realtime->handlers().contains(QStringLiteral("food:session_") + first));
        QVERIFY(processUntil([&] { return f.publish(first) == 0; }));

        QSignalSpy answered(&f.api->network(), &QNetworkAccessManager::finished);
        QCOMPARE(f.server.server().releaseHeld(), 1);
        QVERIFY(processUntil([&] { return !answered.isEmpty(); }));
        QCoreApplication::processEvents();
        QVERIFY(!f.page->hasDestination());
        QCOMPARE(f.page->today()->dto.id, second);
        QSignalSpy loads(f.page.get(), &GroupDetailModel::todayLoaded);
        // The day the clock skipped had the relay silent, so the client reconnects: the second
        // lunch's channel counts its listener again once it has subscribed anew.
        QVERIFY(processUntil([&] { return f.publish(second) == 1; }));
        QVERIFY(processUntil([&] { return !loads.isEmpty(); }));
        QVERIFY(!f.page->hasDestination());
        QCOMPARE(f.page->today()->dto.id, second);
    }

    void leavingUnsubscribesAndComingBackSubscribes()
    {
        Fixture f;
        const QString id = f.decideLunch();
        QVERIFY(f.showAndListen());
        QCOMPARE(f.publish(id), 1);
        f.page->setShowing(false);
        QVERIFY(!f.page->today());
        QVERIFY(processUntil([&] { return f.publish(id) == 0; }));
        QVERIFY(f.showAndListen());
        QCOMPARE(f.publish(id), 1);
        f.page.reset(); // the page goes: its handler with it
        QVERIFY(processUntil([&] { return f.publish(id) == 0; }));
    }
};

QTEST_GUILESS_MAIN(TestGroupDetailModel)
#include "tst_groupdetailmodel.moc"
