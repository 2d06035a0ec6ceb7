// SPDX-License-Identifier: MIT
// What opens the app, end to end: a later launch (a second copy of this program started with
// "--hand-over SOCKET MESSAGE") hands its request to the running instance, whose app model
// acts on it against the dev server.
#include "appfixture.h"
#include "core/pendinginvite.h"
#include "platform/appentry/singleinstance.h"
#include "shell/app/appentryhandler.h"
#include "venue/store/spotlight.h"

#include <QtTest>

using namespace qvn;

namespace {

// A free function, not a capturing lambda: the coroutine frame must outlive the statement.
QCoro::Task<void> awaitThenFlag(QCoro::Task<void> task, bool *done)
{
    // The task is a parameter, so it lives in the coroutine frame until it has finished. If it
    // throws, the flag stays false and the waiting test times out.
    co_await std::move(task);
    *done = true;
}

// The later launch's side: argv[2] is the socket and argv[3] the encoded request. The exit code is
// 0 only if the request decodes and the running instance took it; becoming the primary instance
// counts as a failure.
int runHandOver(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<EntryRequest> request = EntryRequest::decode(QByteArray(argv[3]));
    SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    return request && instance.start(*request) == SingleInstance::Role::HandedOver ? 0 : 1;
}

} // namespace

// Follows entry requests from their arrival to what the app model makes of them. Most tests call
// the handler directly; the first one sends its request through a real second process and the
// socket.
class TstAppEntryHandler : public QObject
{
    Q_OBJECT

private slots:
    void laterLaunchHandsOverAnInvite()
    {
        AppFixture f;
        f.addInvite(QStringLiteral("EMMY2345"), QStringLiteral("u-emmy"));
        // A directory of its own keeps the socket apart from other runs, and is removed with the
        // test.
        QTemporaryDir runtime;
        const QString socket = runtime.filePath(QStringLiteral("quorvane.instance"));
        SingleInstance instance(socket);
        // Must hold the socket before the second process starts; otherwise that process would
        // become the primary itself and exit with 1.
        QCOMPARE(instance.start(EntryRequest()), SingleInstance::Role::Primary);
        AppEntryHandler handler(*f.app);
        connect(
            &instance, &AppEntry::requested, this, [&handler](const EntryRequest &r) { handler.handle(r); });

        QProcess later;
        // The second process's output shows up in this test's own output, which helps when the
        // hand-over fails.
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        // Set up before start(), so that even a quick exit is recorded.
        QSignalSpy finished(&later, &QProcess::finished);
        later.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--hand-over"), socket,
                QString::fromUtf8(
                    EntryRequest::link(QStringLiteral("quorvane://invite?code=EMMY2345")).encode()) });
        QVERIFY(finished.wait(20000)); // this event loop answers the other process meanwhile
        QCOMPARE(later.exitCode(), 0);
        // The link only asks; the user's confirmation makes the friends.
        PendingInvite &invite = f.app->pendingInvite();
        // Polled, because the invite becomes confirmable some time after the request was handed
        // over.
        QTRY_VERIFY_WITH_TIMEOUT(invite.canConfirm(), 20000);
        QCOMPARE(invite.title(), QStringLiteral("Add Emmy Noether as a friend?"));
        // Looked up before confirm(), to prove that opening the link alone makes no friendship on
        // the server.
        QVERIFY(!f.serverFriends(QStringLiteral("u-ada"), QStringLiteral("u-emmy")));
        invite.confirm();
        QTRY_VERIFY_WITH_TIMEOUT(f.serverFriends(QStringLiteral("u-ada"), QStringLiteral("u-emmy")), 20000);
    }

    void searchItemShowsThePlace_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("shown");
        const QString room
            = QStringList { "room", "r-hg-e3", "HG E 3", "Lecture hall", "HG", "HG-E", "8.5481", "47.3763" }
                  .join(spotlight::kSeparator);
        QTest::newRow("room") << room << true;
        QTest::newRow("room code") << "HG E 3" << true;
        QTest::newRow("blank") << " \t" << false;
    }

    void searchItemShowsThePlace()
    {
        QFETCH(QString, identifier);
        QFETCH(bool, shown);
        AppFixture f;
        // Starts from a tab and a profile state that a shown place must change, so the test sees
        // both the switch to the map with the profile closed and, for the blank identifier, that
        // nothing moved.
        f.app->setSelectedTab(AppTab::socials);
        f.app->setShowProfile(true);
        AppEntryHandler handler(*f.app);
        handler.handle(EntryRequest::searchItem(identifier));
        // The expected value comes from spotlight::hit() itself, so this checks that the handler
        // passes the hit on, not how an identifier is parsed.
        QCOMPARE(f.app->pendingFocus(), shown ? std::optional(spotlight::hit(identifier)) : std::nullopt);
        QCOMPARE(f.app->selectedTab(), shown ? AppTab::navigate : AppTab::socials);
        QCOMPARE(f.app->showProfile(), !shown);
        QVERIFY(!f.app->pendingDestination()); // a place to show, not a route target
    }

    void linksOtherThanInvitesChangeNothing_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("tab link") << "quorvane://navigate";
        QTest::newRow("web page") << "https://quorvane.example/help";
        QTest::newRow("foreign host") << "https://evil.example/invite?code=EMMY2345";
        QTest::newRow("foreign scheme") << "evil://invite?code=EMMY2345";
        QTest::newRow("plain text containing invite") << "invite EMMY2345";
    }

    void linksOtherThanInvitesChangeNothing()
    {
        QFETCH(QString, url);
        AppFixture f;
        // The code exists on the server, so a foreign link carrying it would have something to
        // find if it were accepted.
        f.addInvite(QStringLiteral("EMMY2345"), QStringLiteral("u-emmy"));
        AppEntryHandler handler(*f.app);
        handler.handle(EntryRequest::link(url));
        QVERIFY(!f.app->pendingInvite().code());
        QVERIFY(!f.app->pendingInviteCode());
        QCOMPARE(f.app->selectedTab(), AppTab::navigate);
        // A round trip after anything the link could have sent.
        bool done = false;
        // `done` is declared before the watcher because the coroutine writes to it through a
        // pointer.
        auto watcher = awaitThenFlag(f.app->refreshSocial(), &done);
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QStringList sent = f.server.server().requestCountsByPath().keys();
        sent.sort();
        // Compares the distinct paths, sorted so that the order of the container's keys does not
        // matter. A request for an invite would add a third path.
        QCOMPARE(sent, (QStringList { "/api/friends", "/api/groups" })); // the round trip's alone
        QVERIFY(!f.serverFriends(QStringLiteral("u-ada"), QStringLiteral("u-emmy")));
    }

    void inviteBeforeOnboardingIsKept()
    {
        AppFixture f(false);
        AppEntryHandler handler(*f.app);
        handler.handle(EntryRequest::link(QStringLiteral("quorvane://invite?code=EMMY2345")));
        QCOMPARE(f.app->pendingInvite().code(), std::optional<QString>(QStringLiteral("EMMY2345")));
        QVERIFY(!f.app->pendingInvite().asking()); // asked once the user is onboarded
    }
};

// The same binary plays both parts: started with the hand-over arguments it is the later launch,
// otherwise it runs the tests.
int main(int argc, char **argv)
{
    // Four arguments are the program, the flag, the socket and the message. Decided before an
    // application object exists, since runHandOver() creates its own and a process may have only
    // one at a time; QTest would also not know the flag.
    if (argc == 4 && qstrcmp(argv[1], "--hand-over") == 0)
        return runHandOver(argc, argv);
    QCoreApplication app(argc, argv);
    TstAppEntryHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appentryhandler.moc"
