// SPDX-License-Identifier: MIT
// The lunch session model against the dev server and its relay over loopback, on a manual
// clock: a whole journey, start and deck rules, swipe saves in order, live updates, and the
// faults (failed start, double taps, late answers, bursts, destruction mid-flight).
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/processuntil.h"
#include "core/realtime/realtimeclient.h"
#include "core/realtimehooks.h"
#include "core/waitfortask.h"
#include "food/foodsessionmodel.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "tools/devserver/devserverthread.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

// Drives the lunch session model as the app would, through its public calls and relay messages,
// while a private dev server answers over loopback. A second client with admin rights sets faults,
// plays the other members and reads back what the server stored, so a test can compare the model's
// view with the server's. Time passes when a test advances the manual clock, and held answers
// arrive when it releases them, which lets it choose the order of events. Requests are counted
// with the test's own left out, so costs can be checked exactly.
template <typename T> T run(QCoro::Task<T> task)
{
    return waitForTask(std::move(task));
}

// Lets a test start a task, go on while it is suspended and see later whether it ended. A QCoro
// task runs at once up to its first real suspension, so the flag can be set before this returns.
// The bool must outlive the task.
QCoro::Task<void> flagWhenDone(QCoro::Task<void> task, bool *done)
{
    co_await std::move(task);
    *done = true;
}

// Keeps the order and any duplicates, so the result can be compared with a deck as shown.
QStringList ids(const QList<DishDTO> &dishes)
{
    QStringList out;
    for (const DishDTO &dish : dishes)
        out << dish.id;
    return out;
}

const QString kGroup = QStringLiteral("g-lunch");

// Longitude comes first, and both are doubles, so swapped arguments would compile.
MyLocation position(double lon, double lat)
{
    MyLocation location;
    location.lon = lon;
    location.lat = lat;
    return location;
}

/// Ada signed in to an app model on a private dev server, its relay client connected, and a
/// lunch model on a manual clock with recording feedback.
struct Fixture
{
    // The order of the members is the order of destruction reversed: the model goes first, then
    // the app, the relay client and the API clients, and the server last. The model and the app
    // hold pointers or references to members above them.
    DevServerThread server;
    QTemporaryDir dir;
    ManualClock clock;
    RecordingFeedback feedback;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<APIClient> admin; ///< hooks and server-side checks, outside the model's client
    std::unique_ptr<RealtimeClient> realtime;
    std::unique_ptr<AppModel> app;
    std::unique_ptr<FoodSessionModel> model;
    // Read through a lambda when the model asks, so a test can move or clear the position after
    // the model was built.
    std::optional<MyLocation> here = position(8.5470, 47.3760);
    // A fixed seed gives the same sequence of random numbers on every run.
    QRandomGenerator random { 7 };
    // Kept by hand: a test that sends through the admin client directly, and not through the
    // helpers below, has to add its own requests if it compares counts.
    int adminRequests = 0;

    Fixture()
    {
        setKeychainStore(std::make_shared<MemoryKeychainStore>());
        // The settings live in a temporary directory, so a run neither reads nor changes the
        // user's own.
        settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
        api = client(QStringLiteral("u-ada"));
        admin = client(QStringLiteral("u-ada"));
        server.grantAdmin(*admin);
        realtime = std::make_unique<RealtimeClient>(realtimeHooks(*api), RealtimeClient::Options {}, clock);
        AppServices services;
        services.fillMissingWithNull();
        app = std::make_unique<AppModel>(*api, *settings, *realtime, feedback, services);
        // The user has to be known before a lunch starts, since isHost() compares the signed-in
        // user with the creator and the owner.
        run(app->refreshMe());
        realtime->connect();
        // QVERIFY would merely return from the constructor and leave the model null, so a missing
        // connection ends the run instead.
        if (!processUntil([this] { return realtime->isConnected(); }))
            qFatal("the relay did not connect");
        model = makeModel();
    }

    std::unique_ptr<APIClient> client(const QString &userId)
    {
        AppConfig config;
        config.baseURL = server.baseURL();
        auto made = std::make_unique<APIClient>(config);
        // The server thread uses the same state, so its mutex is held while the token is issued.
        QMutexLocker lock(&server.server().state().mutex);
        made->setToken(server.server().state().issueToken(userId));
        return made;
    }

    // The services point into this fixture and the lambdas capture it, so a model made here must
    // not outlive it.
    std::unique_ptr<FoodSessionModel> makeModel()
    {
        FoodSessionModel::Services services;
        services.feedback = &feedback;
        services.clock = &clock;
        services.currentLocation = [this] { return here; };
        services.random = [this](quint32 bound) { return random.bounded(bound); };
        return std::make_unique<FoodSessionModel>(services);
    }

    // Returns when the start has ended, well or badly; a test that wants to act during the start
    // calls the model itself. The group belongs to Ada, and calling this again starts over.
    void startLunch()
    {
        std::optional<GroupDTO> group = GroupDTO { kGroup, QStringLiteral("Lunch crew"), {}, {}, "u-ada" };
        run(model->start(group, *app));
    }

    /// Requests the server answered, without the test's own admin requests.
    int requests() { return server.server().requestCount() - adminRequests; }

    void hooks(const QJsonObject &body)
    {
        // Counted before the request goes out, so requests() does not take it for one of the
        // model's while it is under way.
        ++adminRequests;
        run(admin->sendJSON("POST", QStringLiteral("/__dev/food"), body));
    }
    // Sets how the server treats a route: "status" and "body" replace the answer, "count" limits
    // how many requests are affected, with -1 for no limit, and "hold_ms" 0 holds the answer until
    // releaseHeld().
    void fault(const QString &route, const QJsonObject &fault)
    {
        hooks({ { "faults", QJsonObject { { route, fault } } } });
    }
    /// The last lunch request as the server saw it.
    QJsonObject last()
    {
        ++adminRequests;
        return run(admin->getJSON<QJsonObject>(QStringLiteral("/__dev/food"))).value("last").toObject();
    }
    // The relay's own account of a channel, which shows whether a subscription has arrived there
    // and not just that the client asked for it.
    QJsonObject relay(const QString &channel)
    {
        ++adminRequests;
        const QMap<QString, QString> query { { QStringLiteral("channel"), channel } };
        return run(admin->getJSON<QJsonObject>(QStringLiteral("/__dev/relay"), query));
    }
    // What the server has stored for Ada, read past the model, so a test can tell a saved swipe
    // from one the model merely shows as done.
    FoodSessionSnapshot serverView(const QString &id)
    {
        ++adminRequests;
        return run(admin->foodSession(id));
    }
};

} // namespace

class TestFoodSessionModel : public QObject
{
    Q_OBJECT
private slots:
    // Server, relay client and model are built anew for each test, so faults, sessions and
    // feedback do not leak into the next.
    void init() { f.emplace(); }
    void cleanup() { f.reset(); }

    void journey()
    {
        f->startLunch();
        FoodSessionModel &m = *f->model;
        QCOMPARE(m.phase(), FoodSessionModel::Phase::swiping);
        QCOMPARE(m.eligibleCount(), 7); // Mensa Nord is closed today
        QCOMPARE(m.deck().size(), 7);
        QCOMPARE(m.progressText(), QStringLiteral("1 / 7"));
        QVERIFY(!m.isLoading());
        const QString id = m.session()->id;
        const QString channel = QStringLiteral("food:session_") + id;
        // Subscribing takes a round trip after the start has returned. Without this wait the bots'
        // publication could go out before anyone listens.
        QVERIFY(processUntil([&] { return f->relay(channel).value("subscribers").toInt() == 1; }));

        // Three swipes; every save is held at the server until released, and the next one
        // only goes out after it: one in flight, in swipe order.
        f->fault("swipes", { { "hold_ms", 0 }, { "count", 3 } });
        // Copied before swiping, because the deck loses a card with every swipe.
        const QList<DishDTO> cards = m.deck().mid(0, 3);
        m.swipe(cards[0], true);
        m.swipe(cards[1], false);
        m.swipe(cards[2], true);
        // The progress counts a swipe when it is cast: three are gone although no save has been
        // answered yet.
        QCOMPARE(m.progressText(), QStringLiteral("4 / 7"));
        QStringList reached;
        for (const DishDTO &card : cards) {
            // The server has handled exactly the saves so far (its answer to the last is held).
            QVERIFY(processUntil([&] { return f->server.server().heldCount() == 1; }));
            reached << card.id;
            // Sorted because the test compares which dishes were saved; the order of the saves
            // shows in the set growing by the right card in each round.
            reached.sort();
            QCOMPARE(f->serverView(id).extras.me->swipedDishIds, reached);
            // Exactly one answer was waiting, so the next save had not been sent ahead of this
            // one.
            QCOMPARE(f->server.server().releaseHeld(), 1);
        }

        // Finish: one batch of the four left (keeping the likes), done, refresh, live.
        run(m.finishSwiping());
        QCOMPARE(m.phase(), FoodSessionModel::Phase::recommendation);
        const FoodSessionSnapshot mine = f->serverView(id);
        QVERIFY(mine.extras.me->done);
        // Seven in all: the three saved one by one and the four from the batch.
        QCOMPARE(mine.extras.me->swipedDishIds.size(), 7);
        QStringList liked = mine.extras.me->likedDishIds;
        liked.sort();
        QStringList expectedLikes { cards[0].id, cards[2].id };
        expectedLikes.sort();
        QCOMPARE(liked, expectedLikes);
        // The bots have not voted, so the round stays open after Ada is done, and there is nothing
        // to celebrate yet.
        QCOMPARE(m.session()->status, QStringLiteral("open"));
        QVERIFY(!m.celebrate());

        // The bots finish; the publication reaches the model, which celebrates once.
        f->hooks({ { "bots_act", QJsonObject { { "session_id", id } } } });
        // Nothing here asks for a refresh; the change has to come in through the subscription
        // checked above. The manual clock stands still, so the poll cannot bring it.
        QVERIFY(processUntil([&] { return m.session()->status == u"decided"; }));
        QVERIFY(m.celebrate());
        QCOMPARE(f->feedback.log(), QStringList { "notify success" });
        const RecommendationOptionDTO top = *m.session()->recommendation->top;
        QVERIFY(m.canteen(top));
        const auto walk = m.walk(top, f->here);
        QVERIFY(walk);
        QVERIFY(walkText(walk->metres, walk->seconds).endsWith(u" m"));

        // A new round: unsubscribed from the old channel, subscribed to the new one.
        run(m.newRound());
        // The id is copied, since the model's session is replaced by later updates.
        const QString next = m.session()->id;
        QVERIFY(next != id);
        QCOMPARE(m.phase(), FoodSessionModel::Phase::swiping);
        QVERIFY(!m.celebrate());
        QCOMPARE(m.realtimeChannel(), std::optional(QStringLiteral("food:session_") + next));
        // Leaving the old channel and joining the new one are separate messages to the relay, so
        // both counts are awaited together.
        QVERIFY(processUntil([&] {
            return f->relay(channel).value("subscribers").toInt() == 0
                && f->relay(QStringLiteral("food:session_") + next).value("subscribers").toInt() == 1;
        }));
        // Still one entry: the new round must not repeat the feedback of the old one.
        QCOMPARE(f->feedback.log(), QStringList { "notify success" });
    }

    // A start can end on the deck or on the result, depending on which canteens are open and what
    // the server already knows of the user.
    void startStates_data()
    {
        QTest::addColumn<QString>("setup"); // hooks JSON, or "done" / "swiped" / "none-eligible"
        QTest::addColumn<FoodSessionModel::Phase>("phase");
        QTest::addColumn<bool>("noCanteensOpen");
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("eligible");
        QTest::addColumn<bool>("serverDone");
        // The canned canteen answer goes in as a string inside the fault. The result begins with a
        // brace, by which startStates() tells it from the keyword setups.
        const auto canteens = [](const char *json) {
            return QString::fromUtf8(QJsonDocument(
                QJsonObject { { "faults",
                    QJsonObject { { "canteens", QJsonObject { { "status", 200 }, { "body", json } } } } } })
                                         .toJson(QJsonDocument::Compact));
        };
        using P = FoodSessionModel::Phase;
        // An empty list does not count as "all closed": the dishes stay eligible and the round
        // goes live.
        QTest::newRow("no canteens") << canteens("[]") << P::swiping << false << true << 7 << false;
        // Canteens are known and all are closed, so there is nothing to vote on: no eligible dish
        // and no live updates, though the session exists.
        QTest::newRow("all closed") << canteens(
            "[{\"id\":\"mensa-nord\",\"name\":\"Nord\",\"open_today\":false}]")
                                    << P::swiping << true << false << 0 << false;
        // A canteen that does not say whether it is open must not be taken for closed, or its
        // dishes would vanish.
        QTest::newRow("an extra with neither flag") << canteens("[{\"id\":\"bistro-see\",\"name\":\"See\"}]")
                                                    << P::swiping << false << true << 7 << false;
        QTest::newRow("done user") << "done" << P::recommendation << false << true << 0 << true;
        // Nothing is left to swipe but the server has not been told "done", so the start itself
        // has to send it.
        QTest::newRow("all swiped: one finish")
            << "swiped" << P::recommendation << false << true << 7 << true;
        // An empty deck alone must not finish the round: nobody swiped anything, so the server
        // must not record this user as done.
        QTest::newRow("none eligible: no finish")
            << "none-eligible" << P::swiping << false << true << 0 << false;
    }
    void startStates()
    {
        QFETCH(QString, setup);
        QFETCH(FoodSessionModel::Phase, phase);
        QFETCH(bool, noCanteensOpen);
        QFETCH(bool, live);
        QFETCH(int, eligible);
        QFETCH(bool, serverDone);
        if (setup.startsWith(u'{')) {
            f->hooks(QJsonDocument::fromJson(setup.toUtf8()).object());
        } else {
            // The session is opened for the same group before the model starts, so the model meets
            // one that already has a history.
            const QString id = APIClient::decodeSnapshot(run(f->admin->startFoodSession(kGroup))).dto.id;
            if (setup == u"done")
                (void)run(f->admin->markDone(id));
            // The seven dishes of the open canteens; d-nord-1 is left out because Mensa Nord is
            // closed today.
            if (setup == u"swiped")
                run(f->admin->swipeBatch(id,
                    { "d-forum-1", "d-forum-2", "d-forum-3", "d-linde-1", "d-linde-2", "d-see-1",
                        "d-see-2" }));
            if (setup == u"none-eligible") {
                QJsonObject never;
                // All eight dishes are marked, the closed canteen's too, so no dish is left
                // eligible whichever canteens count.
                for (const char *dish : { "d-forum-1", "d-forum-2", "d-forum-3", "d-linde-1", "d-linde-2",
                         "d-nord-1", "d-see-1", "d-see-2" })
                    never.insert(QLatin1String(dish), false);
                f->hooks({ { "compatibility", QJsonObject { { "u-ada", never } } } });
            }
            f->adminRequests += 2;
        }
        f->startLunch();
        FoodSessionModel &m = *f->model;
        QVERIFY(m.session());
        QCOMPARE(m.phase(), phase);
        QCOMPARE(m.noCanteensOpen(), noCanteensOpen);
        QCOMPARE(m.realtimeChannel().has_value(), live);
        QCOMPARE(m.eligibleCount(), eligible);
        QVERIFY(!m.isLoading());
        QVERIFY(!m.startFailed());
        // Asked of the server, which shows whether a finish was really sent or rightly left out.
        QCOMPARE(f->serverView(m.session()->id).extras.me->done, serverDone);
        if (noCanteensOpen)
            QVERIFY(m.pending().isEmpty());
    }

    // Celebrating needs a change into a decided state, seen while the result is on screen, with a
    // dish to celebrate. Each refused row breaks one of these conditions.
    void celebrateRule_data()
    {
        QTest::addColumn<QString>("before"); // status applied first; empty: no session
        QTest::addColumn<FoodSessionModel::Phase>("phase");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("celebrates");
        QTest::addColumn<bool>("noTopPick"); // the answer's recommendation names no top pick
        using P = FoodSessionModel::Phase;
        QTest::newRow("open to decided on the result")
            << "open" << P::recommendation << "decided" << true << false;
        // A first snapshot that is already final counts as a change, since there was no status
        // before it.
        QTest::newRow("none to final on the result") << "" << P::recommendation << "final" << true << false;
        QTest::newRow("open to decided on the deck") << "open" << P::swiping << "decided" << false << false;
        // Decided to closed is no new decision, so the user is not congratulated twice for one
        // lunch.
        QTest::newRow("closed again") << "decided" << P::recommendation << "closed" << false << false;
        QTest::newRow("case counts") << "open" << P::recommendation << "Decided" << false << false;
        QTest::newRow("decided with no dish liked")
            << "open" << P::recommendation << "decided" << false << true;
    }
    void celebrateRule()
    {
        QFETCH(QString, before);
        QFETCH(FoodSessionModel::Phase, phase);
        QFETCH(QString, after);
        QFETCH(bool, celebrates);
        QFETCH(bool, noTopPick);
        FoodSessionModel &m = *f->model;
        FoodSessionSnapshot snapshot;
        // Snapshots are applied directly, with no start and no server, so the rule is tested apart
        // from the network.
        snapshot.dto.id = QStringLiteral("s");
        if (!before.isEmpty()) {
            snapshot.dto.status = before;
            m.apply(snapshot);
        }
        // Set after the first status, so that applying "decided" as the starting point is not
        // itself seen on the result screen.
        m.setPhase(phase);
        snapshot.dto.status = after;
        // A recommendation that is present but has no top pick. The other rows leave it out
        // altogether and may still celebrate, so absent and empty are not the same here.
        if (noTopPick)
            snapshot.dto.recommendation = RecommendationDTO {};
        m.apply(snapshot);
        QCOMPARE(m.celebrate(), celebrates);
        // The flag and the feedback must agree: one success, or none at all.
        QCOMPARE(f->feedback.log(), celebrates ? QStringList { "notify success" } : QStringList {});
    }

    // Without a session or without an app these calls must return before they touch anything,
    // which the unchanged error and request count show.
    void refreshNeedsSessionAndApp()
    {
        FoodSessionModel &m = *f->model;
        m.setError(QStringLiteral("earlier"));
        const int before = f->requests();
        run(m.refresh()); // no session, no app
        f->startLunch();
        const int started = f->requests();
        // The app is destroyed while the model still has its session, so the model must notice
        // that it is gone and not use the old object.
        f->app.reset(); // the app goes
        m.setError(QStringLiteral("earlier"));
        run(m.refresh());
        run(m.decide());
        run(m.newRound());
        QCOMPARE(f->requests(), started);
        QVERIFY(started > before);
        // A refresh that ran would have cleared the error, so its survival shows that none did.
        QCOMPARE(m.error(), std::optional<QString>("earlier"));
    }

    void refreshClearsErrorAndSetDestinationLeavesIt()
    {
        f->startLunch();
        FoodSessionModel &m = *f->model;
        // The route fails, so a model that reported this error would replace the text, and one
        // that cleared errors first would lose it.
        f->fault("destination", { { "status", 500 } });
        m.setError(QStringLiteral("shown"));
        run(m.setDestination(QStringLiteral("mensa-forum")));
        QCOMPARE(m.error(), std::optional<QString>("shown"));
        // Shows that the destination request did go out; otherwise the unchanged error would prove
        // nothing.
        QCOMPARE(f->last().value("route").toString(), QStringLiteral("destination"));
        run(m.refresh());
        QVERIFY(!m.error());
    }

    void resetKeepsFiltersAndCounts()
    {
        f->startLunch();
        FoodSessionModel &m = *f->model;
        m.setFilterVegan(true);
        m.swipe(m.deck().first(), true);
        const QString id = m.session()->id;
        // The save must be on the server before the reset, because the second start learns from
        // there that this dish has been swiped.
        QVERIFY(processUntil([&] { return f->serverView(id).extras.me->swipedDishIds.size() == 1; }));
        const qint64 eligible = m.eligibleCount();
        m.reset();
        QCOMPARE(m.phase(), FoodSessionModel::Phase::groups);
        QVERIFY(!m.session() && !m.extras() && m.pending().isEmpty() && !m.realtimeChannel());
        QVERIFY(m.filterVegan());
        // A reset drops the session and the cards but leaves both counts; a new start replaces
        // them.
        QCOMPARE(m.eligibleCount(), eligible);
        QCOMPARE(m.swipedVisible(), 1);
        f->startLunch();
        QVERIFY(m.filterVegan());
        QCOMPARE(m.deck().size(), 3); // four vegan dishes, one already swiped
    }

    // Two dishes share an id. A vote goes by id, so one swipe must take both, and the counts must
    // treat them as one dish.
    void equalIdsLeaveOnOneSwipe()
    {
        f->fault("dishes",
            { { "status", 200 },
                { "body",
                    "[{\"id\":\"d-x\",\"canteen_id\":\"mensa-forum\",\"name\":\"A\"},"
                    "{\"id\":\"d-x\",\"canteen_id\":\"mensa-forum\",\"name\":\"B\"},"
                    "{\"id\":\"d-y\",\"canteen_id\":\"mensa-forum\",\"name\":\"C\"}]" } });
        f->startLunch();
        FoodSessionModel &m = *f->model;
        QCOMPARE(m.pending().size(), 3);
        // The deck's order is not fixed. With two d-x among three cards, the last is a d-x
        // whenever the first is not.
        m.swipe(m.pending().first().id == u"d-x" ? m.pending().first() : m.pending().last(), true);
        QCOMPARE(ids(m.pending()), QStringList { "d-y" });
        QCOMPARE(m.swipedVisible(), 1);
        // Two distinct ids, one of them swiped, so the second of two is on show, not the third of
        // three.
        QCOMPARE(m.progressText(), QStringLiteral("2 / 2"));
    }

    // A conflict means the round has moved on, so the model goes to the result. A server error is
    // retried, and the card comes back once the retries are used up.
    void swipeFailures_data()
    {
        using P = FoodSessionModel::Phase;
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("failures"); // how many saves the server fails; -1: every one
        QTest::addColumn<bool>("wholeDeck"); // swipe every card, so the finish runs
        QTest::addColumn<bool>("saved");
        QTest::addColumn<P>("phase");
        QTest::newRow("409: to the result") << 409 << 1 << false << false << P::recommendation;
        QTest::newRow("503 twice, then saved") << 503 << 2 << false << true << P::swiping;
        QTest::newRow("503 for good: the card comes back") << 503 << -1 << false << false << P::swiping;
        // The finish has to wait for the retried save, or the round would be reported done with a
        // vote missing.
        QTest::newRow("last card, 503 twice: done") << 503 << 2 << true << true << P::recommendation;
        QTest::newRow("last card, 503 for good: the round stays open")
            << 503 << -1 << true << false << P::swiping;
    }
    void swipeFailures()
    {
        QFETCH(int, status);
        QFETCH(int, failures);
        QFETCH(bool, wholeDeck);
        QFETCH(bool, saved);
        QFETCH(FoodSessionModel::Phase, phase);
        f->startLunch();
        FoodSessionModel &m = *f->model;
        const QString id = m.session()->id;
        f->fault("swipes", { { "status", status }, { "count", failures } });
        // The whole list is copied, since swiping shortens the deck that is being walked.
        const QList<DishDTO> cards = wholeDeck ? m.deck() : m.deck().mid(0, 1);
        for (const DishDTO &card : cards)
            m.swipe(card, true);
        // The retries wait on the manual clock: step it until every save is settled and, when
        // the result shows, its live updates run (the last step of a finish or an advance).
        // The result shows before a finish has sent its "done" (the poll of the deck runs on
        // all along), so a finish is settled only once the model has the server's answer to it.
        const bool finishes = wholeDeck && saved;
        QVERIFY(processUntil([&] {
            // The condition is evaluated repeatedly, and each time the clock moves by the last
            // retry delay in the list, so a waiting retry comes due.
            f->clock.advance(FoodSessionModel::kSwipeRetrySeconds.back());
            // Both the extras and the user's part of them can be absent, so they are tested before
            // "done" is read.
            const bool markedDone = m.extras() && m.extras()->me && m.extras()->me->done;
            return !m.isSavingSwipes() && m.phase() == phase
                && (phase == FoodSessionModel::Phase::swiping || m.isPolling()) && markedDone == finishes;
        }));
        QStringList swiped = ids(cards);
        swiped.sort();
        const FoodSessionExtras::Me mine = *f->serverView(id).extras.me;
        QStringList reached = mine.swipedDishIds;
        reached.sort();
        // A 409 leaves nothing stored either; it differs from a lost vote in what the user sees,
        // not in what the server keeps.
        QCOMPARE(reached, saved ? swiped : QStringList {});
        QCOMPARE(mine.done, wholeDeck && saved);
        // After a 409 the round has gone on without this vote, so there is no card to give back
        // and no message to show.
        const bool lost = !saved && status != 409;
        // A sentence after the heading, never the status or the body.
        const bool lostShown = m.errorText().startsWith(u"Swipe not saved: ") && m.errorText().size() > 17
            && !m.errorText().contains(QString::number(status));
        QVERIFY2(lostShown == lost, qPrintable(m.errorText()));
        if (lost) {
            // Every card is back, the last one lost on top, and none counts as swiped.
            QCOMPARE(ids(m.deck()).value(0), cards.last().id);
            QStringList shown = ids(m.deck());
            // std::includes needs both ranges sorted by the same order; swiped was sorted above.
            shown.sort();
            QVERIFY(std::includes(shown.begin(), shown.end(), swiped.begin(), swiped.end()));
            QCOMPARE(m.swipedVisible(), 0);
            // A refresh that works says nothing of the lost vote: the message stays...
            const QString message = m.errorText();
            run(m.refresh());
            QCOMPARE(m.errorText(), message);
            // ...until the card on top is cast again and saved.
            f->fault("swipes", {});
            // The lost card is on top, so this casts that vote again; a saved retry then clears
            // its message.
            m.swipe(m.deck().first(), true);
            QVERIFY(processUntil([&] { return !m.isSavingSwipes(); }));
            QCOMPARE(m.errorText(), QString());
        } else if (!wholeDeck) {
            // Whether saved or overtaken by the result, a card that was not lost must not return
            // to the pile.
            QVERIFY(!ids(m.pending()).contains(cards.first().id));
        }
    }

    // A swipe can still come from a card on screen after the session is gone. It counts locally,
    // but there is no session to save it to.
    void swipeWithoutSessionSendsNothing()
    {
        FoodSessionModel &m = *f->model;
        f->startLunch();
        // Kept before the reset, which empties the deck.
        const DishDTO card = m.deck().first();
        m.reset();
        const int before = f->requests();
        const qint64 swiped = m.swipedVisible();
        m.swipe(card, true);
        QCOMPARE(m.swipedVisible(), swiped + 1);
        // One turn of the event loop gives a wrongly queued request the chance to go out and be
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(f->requests(), before);
    }

    void finishTwiceSendsOneBatchAndOneDone()
    {
        f->startLunch();
        FoodSessionModel &m = *f->model;
        // With a filter on, the deck is smaller than the pending dishes, so a finish that sent
        // everything would show up in the ids below.
        m.setFilterVegetarian(true);
        m.stopLive(); // only the finish's own requests count here (the done request publishes)
        const QStringList shown = ids(m.deck());
        const int before = f->requests();
        bool firstDone = false;
        bool secondDone = false;
        // The first call runs up to its first wait and has left the swiping phase by then, which
        // is what turns the second call away.
        auto first = flagWhenDone(m.finishSwiping(), &firstDone);
        auto second = flagWhenDone(m.finishSwiping(), &secondDone);
        QVERIFY(secondDone); // returned at once: the phase had moved on
        QVERIFY(processUntil([&] { return firstDone; }));
        QCOMPARE(f->requests() - before, 3); // batch, done, one refresh
        // Only the vegetarian or vegan dishes went as dislikes; the hidden ones were not sent.
        QStringList sent = f->serverView(m.session()->id).extras.me->swipedDishIds;
        sent.sort();
        QStringList expected = shown;
        expected.sort();
        QCOMPARE(sent, expected);
    }

    void liveHandlerAndPoll()
    {
        f->startLunch();
        FoodSessionModel &m = *f->model;
        const QString channel = *m.realtimeChannel();
        // The start has already gone live, so these are the second and third calls; neither may
        // add a handler or a poll.
        m.startLive();
        m.startLive();
        QCOMPARE(f->realtime->handlers().value(channel).size(), 1);
        // One poll: a tick makes exactly one refresh (three loops would make two requests).
        const int before = f->requests();
        f->clock.advance(FoodSessionModel::kPollSeconds);
        // Waits for the refresh to end as well, so that a second one queued behind it would be in
        // the count below.
        QVERIFY(processUntil([&] { return f->requests() >= before + 1 && !m.isRefreshing(); }));
        QCOMPARE(f->requests(), before + 1);

        m.stopLive();
        m.stopLive();
        QVERIFY(!f->realtime->handlers().contains(channel));
        QVERIFY(!m.isPolling());
        f->clock.advance(FoodSessionModel::kPollSeconds * 3);
        run(m.refresh()); // would queue behind a stray poll's request
        // Two in all since the count was taken: the one poll and the refresh just made. The three
        // poll intervals after stopLive() added none.
        QCOMPARE(f->requests(), before + 2);

        // A model built without services, which also shows that going live without a session
        // returns before it uses the clock or the relay.
        FoodSessionModel empty;
        empty.startLive(); // without a session: nothing
        QVERIFY(!empty.realtimeChannel() && !empty.isPolling());
    }

    void pollEndsAfterDecidedWhileMessagesRefresh()
    {
        f->startLunch();
        FoodSessionModel &m = *f->model;
        m.setPhase(FoodSessionModel::Phase::recommendation);
        f->adminRequests += 1;
        // Decided by the admin client, so the model hears of it from the relay, not from an answer
        // of its own.
        run(f->admin->decide(m.session()->id));
        QVERIFY(processUntil([&] { return m.session()->status == u"decided"; })); // through the relay
        QVERIFY(m.isPolling());
        f->clock.advance(FoodSessionModel::kPollSeconds); // the next tick ends the poll
        QVERIFY(!m.isPolling());
        // The relay's message may still have a refresh running; it has to end before the count is
        // taken.
        QVERIFY(processUntil([&] { return !m.isRefreshing(); }));
        const int before = f->requests();
        // Four more intervals pass without a request, so the poll has really ended and not just
        // skipped a turn.
        f->clock.advance(FoodSessionModel::kPollSeconds * 4);
        QVERIFY(!m.isRefreshing());
        QCOMPARE(f->requests(), before);
        // Messages still refresh.
        f->server.server().publish(*m.realtimeChannel(), "changed");
        QVERIFY(processUntil([&] { return f->requests() == before + 1; }));
    }

    void messages()
    {
        f->startLunch();
        FoodSessionModel &m = *f->model;
        const QString id = m.session()->id;
        // Naming the current session: nothing at all.
        int before = f->requests();
        m.handleRealtime("{\"type\":\"round.new\",\"session_id\":\"" + id.toUtf8() + "\"}");
        // If the message had started a refresh, this one would come on top of it and the count
        // would rise by more than one.
        run(m.refresh());
        QCOMPARE(f->requests(), before + 1);
        // An empty id refreshes the session, never the history collection.
        m.handleRealtime("{\"type\":\"round.new\",\"session_id\":\"\"}");
        QVERIFY(processUntil([&] { return f->requests() == before + 2; }));
        // An empty id put into the path would ask for the whole collection, so the path must end
        // in the current session's id.
        QCOMPARE(f->last().value("path").toString(), QStringLiteral("/api/food/sessions/") + id);
        // Another session: followed, on its channel.
        const FoodSessionSnapshot next = run(f->client(QStringLiteral("u-grace"))->newRound(id));
        f->adminRequests += 1;
        m.handleRealtime("{\"type\":\"round.new\",\"session_id\":\"" + next.dto.id.toUtf8() + "\"}");
        // Following takes a request for the new session, so the id changes some time after the
        // message was handled.
        QVERIFY(processUntil([&] { return m.session()->id == next.dto.id; }));
        QCOMPARE(m.phase(), FoodSessionModel::Phase::swiping);
        QCOMPARE(m.realtimeChannel(), std::optional(QStringLiteral("food:session_") + next.dto.id));
    }

    // ---- faults ----

    void failedStartStates()
    {
        f->startLunch();
        FoodSessionModel &m = *f->model;
        // A swipe gives the counts values above zero, which the check below confirms, so the zeros
        // after the failure are the failed start's doing.
        m.swipe(m.deck().first(), false);
        m.setFilterPriceCap(true);
        QVERIFY(m.eligibleCount() > 0 && m.swipedVisible() > 0);
        f->fault("canteens", { { "status", 503 } });
        f->startLunch();
        QVERIFY(m.startFailed());
        QVERIFY(m.error());
        QCOMPARE(m.phase(), FoodSessionModel::Phase::swiping);
        // Cards of the earlier round must not stay on screen after a failed start, as they would
        // belong to a session the user has left.
        QVERIFY(m.pending().isEmpty());
        QCOMPARE(m.eligibleCount(), 0); // never "Counting the votes…"
        QCOMPARE(m.swipedVisible(), 0);
        QVERIFY(!m.isLoading());
        QVERIFY(m.filterPriceCap()); // the filters stay
        m.reset();
        // The failure belongs to the attempt, so leaving the deck clears it.
        QVERIFY(!m.startFailed());
    }

    void doubleStartPostsOnce_data()
    {
        QTest::addColumn<bool>("byScreen");
        QTest::newRow("two starts") << false;
        QTest::newRow("a start, then the screens' start by id") << true;
    }
    void doubleStartPostsOnce()
    {
        QFETCH(bool, byScreen);
        FoodSessionModel &m = *f->model;
        // The first start's post is held, which keeps that start running until the test releases
        // it.
        f->fault("start", { { "hold_ms", 0 }, { "count", 1 } });
        bool firstDone = false;
        bool secondDone = false;
        const int before = f->requests();
        std::optional<GroupDTO> group = GroupDTO { kGroup, QStringLiteral("Lunch crew"), {}, {}, "u-ada" };
        auto first = flagWhenDone(m.start(group, *f->app), &firstDone);
        // Busy is set before the start first waits, so a second tap in the same turn already finds
        // it.
        QCOMPARE(m.busy(), FoodSessionModel::Busy::start);
        if (byScreen) {
            m.startWith(kGroup); // a double tap on the card while the first start runs
            // startWith() gives no task to wait for, so the flag is set by hand to satisfy the
            // shared check below.
            secondDone = true;
        } else {
            auto second = flagWhenDone(m.start(group, *f->app), &secondDone);
        }
        QVERIFY(secondDone); // ignored
        QCOMPARE(m.errorText(), QString());
        QVERIFY(processUntil([&] { return f->server.server().heldCount() == 1; }));
        f->server.server().releaseHeld();
        QVERIFY(processUntil([&] { return firstDone; }));
        // A second start that got past the check would have added requests of its own.
        QCOMPARE(f->requests() - before, 3); // canteens, dishes, one start
        QCOMPARE(m.busy(), FoodSessionModel::Busy::none);
    }

    void lateAnswerNeverUndecides()
    {
        f->startLunch();
        FoodSessionModel &m = *f->model;
        const QString id = m.session()->id;
        QStringList statuses;
        // Records the status at every change, so a brief return to "open" is caught even if the
        // final state is right.
        connect(&m, &FoodSessionModel::sessionChanged, [&] { statuses << m.session()->status; });
        // A refresh whose answer (still "open") the server holds back…
        f->fault("session", { { "hold_ms", 0 }, { "count", 1 } });
        bool refreshed = false;
        auto slow = flagWhenDone(m.refresh(), &refreshed);
        QVERIFY(processUntil([&] { return f->server.server().heldCount() == 1; }));
        // …while the bots and the user finish: the done answer decides the session.
        f->hooks({ { "bots_act", QJsonObject { { "session_id", id } } } });
        bool finished = false;
        auto finish = flagWhenDone(m.finishSwiping(), &finished);
        // The decision comes with the finish's answers while the older refresh is still held,
        // which makes the held "open" out of date.
        QVERIFY(processUntil([&] { return m.session()->status == u"decided"; }));
        f->server.server().releaseHeld(); // the old answer arrives last
        QVERIFY(processUntil([&] { return refreshed && finished; }));
        QCOMPARE(m.session()->status, QStringLiteral("decided"));
        // An overtaken answer has to be dropped; going back to "open" and then to "decided" would
        // also set off the celebration twice.
        QVERIFY(!statuses.contains(QStringLiteral("open")));
        QCOMPARE(f->feedback.log(), QStringList { "notify success" });
    }

    void restartWinsOverARefreshAnsweredFirst()
    {
        f->startLunch();
        FoodSessionModel &m = *f->model;
        const QString id = m.session()->id;
        // With the bots done first, Ada's finish completes the vote and the restart begins from
        // the result screen.
        f->hooks({ { "bots_act", QJsonObject { { "session_id", id } } } });
        run(m.finishSwiping());
        QCOMPARE(m.phase(), FoodSessionModel::Phase::recommendation);
        // The restart is done on the server but its answer held back, while a later refresh
        // (the restart's own message, say) already shows the open round.
        f->fault("restart", { { "hold_ms", 0 }, { "count", 1 } });
        bool restarted = false;
        auto restart = flagWhenDone(m.restart(), &restarted);
        QVERIFY(processUntil([&] { return f->server.server().heldCount() == 1; }));
        // This refresh shows the open round before the restart's own answer arrives, so by then
        // the status no longer changes. The restart must still bring back the deck.
        run(m.refresh());
        f->server.server().releaseHeld();
        QVERIFY(processUntil([&] { return restarted; }));
        QCOMPARE(m.phase(), FoodSessionModel::Phase::swiping);
        QVERIFY(!m.deck().isEmpty());
    }

    void burstOfMessagesCostsTwoRequests()
    {
        f->startLunch();
        FoodSessionModel &m = *f->model;
        m.stopLive(); // only the messages below ask for refreshes
        const int before = f->requests();
        // The first message starts a refresh, the second marks one to follow, and the other
        // eighteen are covered by that one, since it begins after them all.
        for (int i = 0; i < 20; ++i)
            m.handleRealtime("changed");
        QVERIFY(m.isRefreshing());
        QVERIFY(processUntil([&] { return !m.isRefreshing(); }));
        QCOMPARE(f->requests(), before + 2); // one in flight, one queued for the rest
    }

    void destroyedMidFlight()
    {
        f->startLunch();
        FoodSessionModel *m = f->model.get();
        // Both routes are held, so a save and a refresh are each waiting for an answer when the
        // model is destroyed.
        f->fault("swipes", { { "hold_ms", 0 }, { "count", 1 } });
        f->fault("session", { { "hold_ms", 0 }, { "count", 1 } });
        m->swipe(m->deck().at(0), true);
        // The first swipe has already removed its card, so position 0 is now the next one. Its
        // save queues behind the held one.
        m->swipe(m->deck().at(0), false);
        m->handleRealtime("changed");
        bool finished = false;
        auto finish = flagWhenDone(m->finishSwiping(), &finished);
        // Two, not three: the second save has not been sent, because saves go out one at a time.
        QVERIFY(processUntil([&] { return f->server.server().heldCount() == 2; }));
        // Copied now, because the channel is still needed after the model is gone.
        const QString channel = *m->realtimeChannel();
        f->model.reset(); // the shell goes at sign-out
        // The handler must be gone as soon as the destructor returns, or a later message would
        // call into a destroyed model.
        QVERIFY(!f->realtime->handlers().contains(channel));
        f->server.server().releaseHeld();
        f->clock.advance(FoodSessionModel::kPollSeconds * 2);
        // A task that was waiting when the model went must still come to its end, or whoever
        // awaits it would hang.
        QVERIFY(processUntil([&] { return finished; }));
        f->server.server().publish(channel, "changed");
        // Gives the released answers, the clock's timers and the published message time to arrive;
        // the test passes if none of them touches the destroyed model.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    void destroyedWhileFollowing()
    {
        f->startLunch();
        f->fault("session", { { "hold_ms", 0 }, { "count", 1 } });
        // The session need not exist: the test needs the request for it to be under way, not a
        // useful answer.
        f->model->handleRealtime("{\"type\":\"round.new\",\"session_id\":\"s-next\"}");
        QVERIFY(processUntil([&] { return f->server.server().heldCount() == 1; }));
        QCOMPARE(f->last().value("path").toString(), QStringLiteral("/api/food/sessions/s-next"));
        f->model.reset();
        f->server.server().releaseHeld(); // the answer finds the model gone
        QVERIFY(processUntil([&] { return f->server.server().heldCount() == 0; }));
        // The held count falls when the answer leaves the server, so the event loop runs on until
        // the client has received it.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The session's creator decides if there is one. Without a creator it is the group's owner,
    // and a lunch without a group belongs to the user alone.
    void isHost_data()
    {
        QTest::addColumn<QString>("createdBy"); // "-" none
        QTest::addColumn<QString>("owner"); // "-" none, "solo": no group
        QTest::addColumn<bool>("host");
        QTest::newRow("creator is me") << "u-ada"
                                       << "u-grace" << true;
        // Owning the group does not help when the session names another creator.
        QTest::newRow("creator is another") << "u-grace"
                                            << "u-ada" << false;
        QTest::newRow("no creator, I own the group") << "-"
                                                     << "u-ada" << true;
        // With neither a creator nor an owner nobody is host; a missing owner must not be taken
        // for the user.
        QTest::newRow("no creator, group without owner") << "-"
                                                         << "-" << false;
        QTest::newRow("solo without creator") << "-"
                                              << "solo" << true;
    }
    void isHost()
    {
        QFETCH(QString, createdBy);
        QFETCH(QString, owner);
        QFETCH(bool, host);
        FoodSessionModel &m = *f->model;
        QVERIFY(!m.isHost()); // no session, no app
        std::optional<GroupDTO> group;
        // For "solo" the optional stays empty, which is not the same as a group whose owner is
        // missing.
        if (owner != u"solo")
            group = GroupDTO { kGroup, QStringLiteral("Lunch crew"), {}, {},
                owner == u"-" ? std::nullopt : std::optional(owner) };
        f->fault("start", { { "status", 500 } }); // keeps the group and app, no session
        run(m.start(group, *f->app));
        FoodSessionSnapshot snapshot;
        snapshot.dto.id = QStringLiteral("s");
        if (createdBy != u"-")
            snapshot.dto.createdBy = createdBy;
        // The failed start left no session, so this snapshot supplies one with just the creator
        // under test.
        m.apply(snapshot);
        QCOMPARE(m.isHost(), host);
    }

private:
    // Optional so that cleanup() can destroy the whole fixture between tests, since the test
    // object itself lives through all of them.
    std::optional<Fixture> f;
};

// The model needs an event loop for its network traffic but no window, so a core application is
// enough.
QTEST_GUILESS_MAIN(TestFoodSessionModel)
#include "tst_foodsessionmodel.moc"
