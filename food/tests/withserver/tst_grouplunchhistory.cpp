// SPDX-License-Identifier: MIT
// The past-lunch cache against the dev server: when it fetches, what it keeps on failure, and
// that it may be destroyed while its requests run.
#include "core/waitfortask.h"
#include "food/grouplunchhistory.h"
#include "tools/devserver/devserverthread.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

// Blocks until the coroutine finishes and hands back its result, so each test reads as
// straight-line code. It also serves Task<void>, since a template may return a void expression.
template <typename T> T run(QCoro::Task<T> task)
{
    return waitForTask(std::move(task));
}

const QString kGroup = QStringLiteral("g-lunch");

} // namespace

class TestGroupLunchHistory : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so no row sees the server or
    // client of an earlier one.
    void init()
    {
        m_ownRequests = 0;
        m_server.emplace();
        AppConfig config;
        config.baseURL = m_server->baseURL();
        m_api = std::make_unique<APIClient>(config);
        m_server->grantAdmin(*m_api);
        // The server runs in its own thread and shares this state, so the mutex is held while the
        // token is issued. It is released when init() returns, before the test sends its requests.
        QMutexLocker lock(&m_server->server().state().mutex);
        m_api->setToken(m_server->server().state().issueToken(QStringLiteral("u-ada")));
    }
    void cleanup()
    {
        // The client goes first because it was set up with the address of this server.
        m_api.reset();
        m_server.reset();
    }

    void whenALoadFetches_data()
    {
        QTest::addColumn<QStringList>("before"); // "prefetch", "load:N", "pending:N" (still running)
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("sent"); // the limit on the wire; empty: no request
        QTest::addColumn<int>("depth"); // -1: none
        QTest::newRow("after a prefetch, deeper fetches")
            << QStringList { "prefetch" } << 20 << false << "20" << 20;
        QTest::newRow("same depth again: nothing") << QStringList { "load:20" } << 20 << false << "" << 20;
        QTest::newRow("same depth forced: fetches") << QStringList { "load:20" } << 20 << true << "20" << 20;
        // The limit sent is capped at 50 but the depth keeps the 80 asked for. That is why a later
        // 60 counts as covered, while a forced 60 fetches again and lowers the depth to 60.
        QTest::newRow("80 asks 50, records 80") << QStringList {} << 80 << false << "50" << 80;
        QTest::newRow("then 60: nothing") << QStringList { "load:80" } << 60 << false << "" << 80;
        QTest::newRow("then 60 forced: fetches") << QStringList { "load:80" } << 60 << true << "50" << 60;
        QTest::newRow("0 without depth: nothing") << QStringList {} << 0 << false << "" << -1;
        QTest::newRow("0 forced: asks 1, records 0") << QStringList {} << 0 << true << "1" << 0;
        // The second load is dropped, not queued: the depth ends at the 5 of the running load, not
        // at 20.
        QTest::newRow("in flight: nothing, even forced")
            << QStringList { "pending:5" } << 20 << true << "" << 5;
    }
    void whenALoadFetches()
    {
        QFETCH(QStringList, before);
        QFETCH(int, limit);
        QFETCH(bool, force);
        QFETCH(QString, sent);
        QFETCH(int, depth);
        GroupLunchHistory history;
        std::optional<QCoro::Task<void>> pending;
        for (const QString &step : before) {
            // "load:20" gives 20; "prefetch" has no second section, so it gives 0, which that
            // branch doesn't use.
            const int n = step.section(u':', 1).toInt();
            if (step == u"prefetch")
                run(history.prefetch({ kGroup }, *m_api));
            else if (step.startsWith(u"load:"))
                run(history.load(kGroup, n, false, *m_api));
            else
                pending.emplace(history.load(kGroup, n, false, *m_api)); // sent, not yet answered
        }
        const int requestsBefore = historyRequests();
        QSignalSpy changed(&history, &GroupLunchHistory::byGroupChanged);
        run(history.load(kGroup, limit, force, *m_api));
        QCOMPARE(historyRequests() - requestsBefore, sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty()) {
            QCOMPARE(lastQuery(), QStringLiteral("group_id=g-lunch&limit=") + sent);
            // The list length follows the limit sent, not the one requested: a load of 80 leaves
            // 50 entries with a depth of 80.
            QCOMPARE(history.byGroup().value(kGroup).size(), sent.toInt());
            QCOMPARE(changed.size(), 1);
        }
        // The earlier load has to finish before the checks below, which expect its depth and an
        // empty in-flight set.
        if (pending)
            run(std::move(*pending));
        QCOMPARE(history.depth().value(kGroup, -1), depth);
        QVERIFY(history.inflight().isEmpty());
    }

    void aFailedLoadKeepsWhatWasThere()
    {
        GroupLunchHistory history;
        run(history.load(kGroup, 5, false, *m_api));
        const auto before = history.byGroup();
        // From here on history requests answer 500. The first load had to come earlier, so that
        // there is something to keep.
        setHooks({ { "faults", QJsonObject { { "history", QJsonObject { { "status", 500 } } } } } });
        QSignalSpy changed(&history, &GroupLunchHistory::byGroupChanged);
        run(history.load(kGroup, 10, true, *m_api));
        QCOMPARE(history.byGroup(), before);
        // Staying at 5 matters: recording 10 would make the cache claim entries it never received.
        QCOMPARE(history.depth().value(kGroup), 5);
        QVERIFY(history.inflight().isEmpty());
        QCOMPARE(changed.size(), 0);
    }

    // One group's 404 must neither stop the other group from being stored nor leave a trace of its
    // own in the cache.
    void prefetchWithAFailingChild()
    {
        GroupLunchHistory history;
        const QList<QString> groups = { kGroup, QStringLiteral("g-missing") }; // the second answers 404
        run(history.prefetch(groups, *m_api));
        // The extra parentheses keep the commas inside the braces from being read as macro
        // argument separators.
        QCOMPARE(history.depth(), (QHash<QString, int> { { kGroup, 1 } }));
        QCOMPARE(history.byGroup().value(kGroup).size(), 1);
        QVERIFY(!history.byGroup().contains("g-missing"));
        QVERIFY(history.inflight().isEmpty());

        // Only the failed group is tried again; with every group known nothing is sent.
        int before = historyRequests();
        run(history.prefetch(groups, *m_api));
        QCOMPARE(historyRequests() - before, 1);
        QCOMPARE(lastQuery(), QStringLiteral("group_id=g-missing&limit=1"));
        before = historyRequests();
        run(history.prefetch({ kGroup }, *m_api));
        QCOMPARE(historyRequests() - before, 0);
    }

    void destroyedWhileLoading()
    {
        auto *history = new GroupLunchHistory;
        // QCoro tasks start running when called, so both operations are under way before the
        // delete.
        QCoro::Task<void> load = history->load(kGroup, 5, false, *m_api);
        QCoro::Task<void> prefetch = history->prefetch({ QStringLiteral("g-solo-u-grace"), kGroup }, *m_api);
        delete history; // the answers arrive later and must not touch it
        run(std::move(load));
        run(std::move(prefetch));
        // A lower bound is enough: the load needs one request and the prefetch of the other group
        // another. Whether the prefetch asks for kGroup again is left open.
        QVERIFY(historyRequests() >= 2);
    }

private:
    // Subtracts the test's own calls to "/__dev/food". After one load and one lastQuery() the
    // server's count is up by 2 and m_ownRequests by 1, leaving 1.
    int historyRequests()
    {
        // Every history request is a GET of "/api/food/sessions"; the server counts them all.
        return m_server->server().requestCount() - m_ownRequests;
    }
    // Asks the server for the query string it recorded last, so call it before another history
    // request replaces that.
    QString lastQuery()
    {
        ++m_ownRequests;
        return run(m_api->getJSON<QJsonObject>(QStringLiteral("/__dev/food")))
            .value("last")
            .toObject()
            .value("query")
            .toString();
    }
    void setHooks(const QJsonObject &hooks)
    {
        // Each helper that calls the server outside the cache must count itself here, or
        // historyRequests() would come out too high.
        ++m_ownRequests;
        run(m_api->sendJSON("POST", QStringLiteral("/__dev/food"), hooks));
    }

    // Optional, so that init() and cleanup() can replace the server while the test object lives
    // on. Declared before m_api, so the client is also destroyed first at the end.
    std::optional<DevServerThread> m_server;
    std::unique_ptr<APIClient> m_api;
    int m_ownRequests = 0;
};

QTEST_GUILESS_MAIN(TestGroupLunchHistory)
#include "tst_grouplunchhistory.moc"
