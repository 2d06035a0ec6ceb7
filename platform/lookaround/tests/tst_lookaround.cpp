// SPDX-License-Identifier: MIT
// The Look Around services: none on this platform; the still stand-in answers, waits while held,
// and fails or refuses bad coordinates with nothing.
#include "platform/lookaround/lookaroundservice.h"
#include "platform/lookaround/stilllookaround.h"

#include <QtTest>
#include <limits>

using namespace qvn;

// Runs each service's coroutine and checks what it answers. Requests that end by themselves go
// through `waitFor`, which blocks until the result is in. The held one is started as a task of its
// own, since blocking on it would leave no chance to call `release`.
class TestLookAround : public QObject
{
    Q_OBJECT

private slots:
    void platformHasNoImagery()
    {
        QVERIFY(!QCoro::waitFor(LookAroundService::platformDefault().sceneAt(46.95, 7.44)));
    }

    void still_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("scene");
        QTest::newRow("a place") << 46.95 << false << true;
        QTest::newRow("a failure") << 46.95 << true << false;
        QTest::newRow("not finite") << std::numeric_limits<double>::quiet_NaN() << false << false;
    }
    void still()
    {
        QFETCH(double, latitude);
        QFETCH(bool, failing);
        QFETCH(bool, scene);
        StillLookAround service;
        service.setFailing(failing);
        const std::optional<LookAroundScene> answer = QCoro::waitFor(service.sceneAt(latitude, 7.44));
        QCOMPARE(answer.has_value(), scene);
        if (answer) {
            QCOMPARE(answer->still.size(), QSize(390, 260));
            // y = 200 lies in the ground, which starts at 150; a pixel above that would show the
            // sky.
            QCOMPARE(answer->still.pixelColor(10, 200), service.color());
        }
    }

    void heldAnswersWaitForRelease()
    {
        StillLookAround service;
        service.setHeld(true);
        // The outer level tells whether the request has ended, the inner one whether it brought a
        // scene.
        std::optional<std::optional<LookAroundScene>> answer;
        auto task
            = [](StillLookAround &s, std::optional<std::optional<LookAroundScene>> &out) -> QCoro::Task<> {
            out = co_await s.sceneAt(46.95, 7.44);
        };
        // Runs at once up to the wait inside `sceneAt`; it holds references, so `service` and
        // `answer` must outlive it.
        auto running = task(service, answer);
        QCoreApplication::processEvents();
        QVERIFY(!answer);
        service.release();
        QTRY_VERIFY(answer.has_value());
        QVERIFY(answer->has_value());
    }
};

QTEST_MAIN(TestLookAround)
#include "tst_lookaround.moc"
