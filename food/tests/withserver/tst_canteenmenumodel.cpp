// SPDX-License-Identifier: MIT
// A canteen's menu against the dev server over loopback, on a manual clock: its dishes only,
// in answer order; answers kept per day (an empty one too); loads per day, so switching days
// while one is held neither fails nor blocks; a failed day retried by choosing it again.
#include "core/apiclient.h"
#include "core/processuntil.h"
#include "core/waitfortask.h"
#include "food/canteenmenumodel.h"
#include "platform/clock/manualclock.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "tools/devserver/devserverthread.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

// Thursday 2026-12-17, 10:00 in the test's zone: the chips are Thu 17, Fri 18, Mon 21…Wed 23.
const double kThursday = QDateTime(QDate(2026, 12, 17), QTime(10, 0)).toSecsSinceEpoch();
// The path under which the dev server counts and holds menu requests; the admin client's own menu
// requests fall under it too.
const QString kDishes = QStringLiteral("/api/food/dishes");

// Members are destroyed in reverse order, so the menu goes before the client and the clock it was
// given pointers to, and the server goes last.
struct Fixture
{
    DevServerThread server;
    ManualClock clock { kThursday };
    std::unique_ptr<APIClient> api;
    std::unique_ptr<APIClient> admin;
    std::unique_ptr<CanteenMenuModel> menu;

    Fixture()
    {
        // The in-memory store is set first, so both clients are created with it in place.
        setKeychainStore(std::make_shared<MemoryKeychainStore>());
        api = client();
        admin = client();
        server.grantAdmin(*admin);
        menu = std::make_unique<CanteenMenuModel>(api.get(), &clock);
    }
    std::unique_ptr<APIClient> client()
    {
        AppConfig config;
        config.baseURL = server.baseURL();
        auto made = std::make_unique<APIClient>(config);
        // The server runs in its own thread and shares this state, so the token is issued under
        // its mutex.
        QMutexLocker lock(&server.server().state().mutex);
        made->setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
        return made;
    }
    // Includes what answer() asked, so tests that call it compare with a count taken afterwards.
    int menuRequests() { return server.server().requestCountsByPath().value(kDishes); }
    // Gives false if the menu is still loading when the wait runs out. It says nothing of success:
    // a failed day has settled too.
    bool settled()
    {
        return processUntil([this] { return menu->state() != QLatin1String("loading"); });
    }
    QStringList shownIds()
    {
        QStringList ids;
        for (const QVariant &row : menu->dishes())
            ids << row.toMap().value(QStringLiteral("id")).toString();
        return ids;
    }
    /// The whole answer for a date, as any canteen's menu asks for it.
    QList<DishDTO> answer(const QString &date)
    {
        // Noon keeps the moment well away from midnight, where a change of zone could turn it into
        // another date.
        return waitForTask(admin->dishes(QDateTime(QDate::fromString(date, Qt::ISODate), QTime(12, 0))));
    }
};

} // namespace

class TestCanteenMenuModel : public QObject
{
    Q_OBJECT
private slots:
    // A new fixture for each test means a new server, so no request counts, held answers or faults
    // carry over.
    void init() { f.emplace(); }
    void cleanup() { f.reset(); }

    void onlyThisCanteensDishesInAnswerOrder()
    {
        const QList<DishDTO> all = f->answer(QStringLiteral("2026-12-17"));
        // The canteen is taken from the answer, not written down, so the test does not depend on
        // particular seed data.
        const QString canteen = all.last().canteenId;
        QStringList expected;
        for (const DishDTO &dish : all) {
            if (dish.canteenId == canteen)
                expected << dish.id;
        }
        // Two dishes are needed to show the order, and at least one foreign dish to show the
        // filtering.
        QVERIFY(expected.size() >= 2 && expected.size() < all.size());

        f->menu->setCanteenId(canteen);
        QVERIFY(f->settled());
        QCOMPARE(f->menu->state(), QStringLiteral("dishes"));
        QCOMPARE(f->shownIds(), expected);
        QCOMPARE(f->menu->days().first().toMap().value("date").toString(), QStringLiteral("2026-12-17"));
        // The third chip is Monday: the weekend after Friday the 18th is skipped.
        QCOMPARE(f->menu->days().at(2).toMap().value("label").toString(), QStringLiteral("Mon 21"));
    }

    void cachedDaysAreNotAskedAgain()
    {
        // An unknown canteen gives a successful answer without dishes of its own, the case where a
        // cache could mistake "empty" for "not loaded".
        f->menu->setCanteenId(QStringLiteral("no-such-canteen"));
        QVERIFY(f->settled());
        QCOMPARE(f->menu->state(), QStringLiteral("empty"));
        f->menu->select(1);
        QVERIFY(f->settled());
        const int asked = f->menuRequests();
        QCOMPARE(asked, 2);

        f->menu->select(0);
        // There is no wait here: a cached day has to show at once, without passing through
        // loading.
        QCOMPARE(f->menu->state(), QStringLiteral("empty"));
        f->menu->select(1);
        QCOMPARE(f->menu->state(), QStringLiteral("empty"));
        QCOMPARE(f->menuRequests(), asked);
    }

    void switchingDaysDuringAHeldLoad()
    {
        const QString canteen = f->answer(QStringLiteral("2026-12-17")).first().canteenId;
        // Counted after answer(), whose request goes to the same path.
        const int before = f->menuRequests();
        f->server.server().holdAnswers(kDishes);
        f->menu->setCanteenId(canteen);
        // Thursday's request must have reached the server before the day changes, otherwise
        // nothing would be in flight to mix up.
        QVERIFY(processUntil([this] { return f->server.server().heldCount() == 1; }));

        f->menu->select(2); // Monday, while Thursday is held
        QVERIFY(processUntil([this] { return f->server.server().heldCount() == 2; }));
        QCOMPARE(f->menu->state(), QStringLiteral("loading"));
        QVERIFY(!f->menu->failed());

        // Holding is switched off before the release, so a request arriving in between is not held
        // with nobody left to free it.
        f->server.server().stopHolding();
        f->server.server().releaseHeld();
        QVERIFY(f->settled());
        QCOMPARE(f->menu->state(), QStringLiteral("dishes"));
        // Thursday's answer was filed under Thursday, not under the day shown when it came.
        f->menu->select(0);
        QCOMPARE(f->menu->state(), QStringLiteral("dishes"));
        // One request for each of the two days; going back to Thursday used its stored answer.
        QCOMPARE(f->menuRequests(), before + 2);
    }

    void aFailedDayIsRetriedWhenChosenAgain()
    {
        const QString canteen = f->answer(QStringLiteral("2026-12-17")).first().canteenId;
        // The fault is good for one request, so it is set after answer(), which would have used it
        // up.
        waitForTask(f->admin->sendJSON("POST", QStringLiteral("/__dev/food"),
            QJsonObject { { "faults",
                QJsonObject { { "dishes", QJsonObject { { "status", 500 }, { "count", 1 } } } } } }));
        f->menu->setCanteenId(canteen);
        QVERIFY(f->settled());
        QVERIFY(f->menu->failed());

        f->menu->select(1);
        QVERIFY(f->settled());
        QCOMPARE(f->menu->state(), QStringLiteral("dishes"));
        // The failure must not have been stored as Thursday's answer; the fault is spent, so this
        // new request succeeds.
        f->menu->select(0);
        QVERIFY(f->settled());
        QCOMPARE(f->menu->state(), QStringLiteral("dishes"));
    }

private:
    std::optional<Fixture> f;
};

QTEST_GUILESS_MAIN(TestCanteenMenuModel)
#include "tst_canteenmenumodel.moc"
