// SPDX-License-Identifier: MIT
// The add-a-friend page against the dev server on a manual clock: reloads while shown, the
// delayed search and its stale answers, "Add", a scanned invite and the e-mail hand-off.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/processuntil.h"
#include "core/realtime/realtimeclient.h"
#include "core/realtimehooks.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/share/recordingurlopener.h"
#include "socials/addfriendmodel.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/testsupport/signedinapp.h"

#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

// Drives an AddFriendModel against a private dev server while a manual clock decides when its
// timers run. Fixture signs Ada in, builds the page and offers helpers to show it, type a search
// and plant server answers; each test makes its own. Advancing the clock only makes a timer due,
// while network answers arrive through the event loop, so tests advance first and then wait with
// processUntil(). Holding answers back on the server, or planting faults, lets a test look at the
// page between a request and its outcome. This helper reduces the result list to usernames for
// those checks.
QStringList usernames(const AddFriendModel &page)
{
    QStringList out;
    for (const UserDTO &user : page.resultUsers())
        out << user.username;
    return out;
}

/// Ada signed in on a private dev server, her add-a-friend page on a manual clock.
struct Fixture : testing::SignedInApp
{
    RecordingUrlOpener urls;
    // Declared after urls, so it is destroyed first and its pointer to the opener stays valid for
    // its whole life; the base's app, clock and feedback outlive it too.
    std::unique_ptr<AddFriendModel> page;

    Fixture()
    {
        // The signed-in user is loaded before the page exists, so tests start with Ada known.
        waitForTask(app->refreshMe());
        AddFriendModel::Services s;
        s.app = app.get();
        s.clock = &clock;
        s.feedback = &feedback;
        s.urls = &urls;
        s.campusEmailDomain = QStringLiteral("qhv.example");
        page = std::make_unique<AddFriendModel>(s);
    }

    void show()
    {
        page->setShowing(true);
        // A QtTest check would only return from this helper and let the test run on without an
        // invite, so a missing one aborts the run instead.
        if (!processUntil([this] { return !page->inviteURL().isEmpty(); }))
            qFatal("no invite arrived");
    }
    /// Types `text` and lets the search delay pass.
    void search(const QString &text)
    {
        page->setQuery(text);
        // The delay passes at once on the manual clock, but the answer is still on its way, so
        // callers wait for searching() to end.
        clock.advance(AddFriendModel::kSearchDelayS);
    }
    int requests(const QString &path) { return server.server().requests(path); }
    // Plants an answer for paths that begin with `prefix`. With status 200 and a body it serves as
    // a canned success, which the search tests use; an empty body leaves the default of DevFaults
    // in place.
    void fail(const QString &prefix, int status = 500, const QByteArray &body = {})
    {
        dev::DevFaults faults;
        faults.errorStatus = status;
        if (!body.isEmpty())
            faults.errorBody = body;
        faults.pathPrefix = prefix;
        server.server().setFaults(faults);
    }
};

} // namespace

class TestAddFriendModel : public QObject
{
    Q_OBJECT
private slots:
    void reloadsEveryThreeSecondsWhileShownOnly()
    {
        Fixture f;
        // The manual clock stands still while show() waits for the invite, so the first reload is
        // due exactly kReloadS after this moment.
        const double shownAt = f.clock.now();
        f.show();
        QCOMPARE(f.clock.nextDue(), std::optional<double>(shownAt + AddFriendModel::kReloadS));
        const int before = f.requests(QStringLiteral("/api/friends"));
        f.clock.advance(AddFriendModel::kReloadS);
        // The first wait sees a groups request reach the server, the second sees loading end; only
        // then is the friends count compared.
        QVERIFY(processUntil([&] { return f.requests(QStringLiteral("/api/groups")) > 0; }));
        QVERIFY(processUntil([&] { return !f.app->isLoadingSocial(); }));
        QCOMPARE(f.requests(QStringLiteral("/api/friends")), before + 1);
        QVERIFY(f.clock.nextDue()); // the next reload waits
        f.page->setShowing(false);
        // Nothing at all is left on the clock, so a hidden page keeps no timer running.
        QCOMPARE(f.clock.nextDue(), std::nullopt);
    }

    // The invite's own link wins, a server path is resolved, and without a link the app's own.
    void theInviteLinkFollowsTheServersForm_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("prefix"); // "BASE": the server's base URL
        QTest::newRow("web link") << "web"
                                  << "https://quorvane.example/invite/";
        QTest::newRow("server path") << "path"
                                     << "BASE/invite/";
        QTest::newRow("no link") << "none"
                                 << "quorvane://invite?code=";
    }
    void theInviteLinkFollowsTheServersForm()
    {
        QFETCH(QString, form);
        QFETCH(QString, prefix);
        Fixture f;
        // A second client on the same configuration receives the admin grant, so the page's own
        // client is not the one passed to it.
        APIClient admin(f.api->config());
        f.server.grantAdmin(admin);
        // The form has to be set before show(), which waits for the invite to load. For "web" the
        // body is {"url_form":"web"}.
        const auto answer = waitForTask(admin.rawRequest("POST", QStringLiteral("/__dev/invites"),
            QByteArray(R"({"url_form":")" + form.toUtf8() + R"("})"),
            { { "Content-Type", "application/json" } }));
        QCOMPARE(answer.status, 200);
        QSignalSpy changed(f.page.get(), &AddFriendModel::inviteURLChanged);
        f.show();
        QCOMPARE(changed.size(), 1);
        // Only the "server path" row contains BASE; the other prefixes pass through unchanged.
        prefix.replace(QStringLiteral("BASE"), f.server.baseURL().toString());
        QCOMPARE(f.page->inviteURL(), prefix + f.page->invite()->code);
    }

    void searchWaitsForQuietAndSendsTheTrimmedText_data()
    {
        QTest::addColumn<QStringList>("keystrokes"); // the field's text after each, 0.1 s apart
        QTest::addColumn<QString>("sent"); // the one query sent; empty: nothing
        // Three characters typed, but one letter after trimming, which is too short to search for.
        QTest::newRow("one letter") << QStringList { " e " } << "";
        QTest::newRow("two letters, spaces and case kept") << QStringList { " E", " Em", " Em " } << "q=Em";
        QTest::newRow("a leading @ as typed") << QStringList { "@e", "@em" } << "q=%40em";
    }
    void searchWaitsForQuietAndSendsTheTrimmedText()
    {
        QFETCH(QStringList, keystrokes);
        QFETCH(QString, sent);
        Fixture f;
        f.show();
        // Held answers keep the search pending, so its query and the placeholder can be checked
        // before results replace them.
        f.server.server().holdAnswers(QStringLiteral("/api/users/search"));
        for (const QString &text : keystrokes) {
            f.page->setQuery(text);
            f.clock.advance(0.1);
        }
        // The last keystroke has already had 0.1 s, so this stops 1 ms short of the delay counted
        // from it. A delay counted from an earlier keystroke would have run out by now, so even a
        // change that only adds a space must restart the wait.
        f.clock.advance(AddFriendModel::kSearchDelayS - 0.1 - 0.001);
        QCOMPARE(f.page->searching(), false);
        f.clock.advance(0.001);
        QCOMPARE(f.page->searching(), !sent.isEmpty());
        // No request goes out in this case, so waiting for a held answer would time out.
        if (sent.isEmpty()) {
            QCOMPARE(f.page->searchState(), QString());
            return;
        }
        QVERIFY(processUntil([&] { return f.server.server().heldCount() == 1; }));
        QCOMPARE(f.server.server().heldAnswers().value(0).query, sent);
        QCOMPARE(f.page->searchState(), QStringLiteral("placeholder"));
    }

    // An old query's answer is dropped and does not end the search for the newer one; the
    // nobody-found line waits for the answer to the field's own text.
    void onlyTheNewestSearchCounts()
    {
        Fixture f;
        f.show();
        f.server.server().holdAnswers(QStringLiteral("/api/users/search"));
        f.search(QStringLiteral("em"));
        f.search(QStringLiteral("zz"));
        // Both searches are now in flight, the older one first in the held queue.
        QVERIFY(processUntil([&] { return f.server.server().heldCount() == 2; }));
        QCOMPARE(f.page->searchState(), QStringLiteral("placeholder"));
        f.server.server().releaseHeld(1); // "em": Emmy, but no longer asked for
        // Its reply is let go once its answer was handled.
        QVERIFY(processUntil([&] { return f.api->network().findChildren<QNetworkReply *>().size() == 1; }));
        // Had the late answer been taken, Emmy would be listed here.
        QCOMPARE(usernames(*f.page), QStringList {});
        QCOMPARE(f.page->searching(), true);
        QCOMPARE(f.page->searchState(), QStringLiteral("placeholder"));
        // The answer for "zz" has no hits, and since it belongs to the field's current text it
        // ends the search.
        f.server.server().releaseHeld();
        QVERIFY(processUntil([&] { return !f.page->searching(); }));
        QCOMPARE(f.page->searchState(), QStringLiteral("nobody"));
    }

    void theSignedInUserIsLeftOutAndHostileNamesArePlainValues()
    {
        Fixture f;
        f.show();
        // The canned answer ignores the query and includes Ada herself, which lets the page's own
        // filtering show.
        f.fail(QStringLiteral("/api/users/search"), 200,
            R"({"results":[{"id":"u-ada","username":"ada"},{"id":"u-x","username":"<b>x</b>"},)"
            R"({"id":"u-emmy","username":"emmy"}]})");
        f.search(QStringLiteral("em"));
        QVERIFY(processUntil([&] { return !f.page->searching(); }));
        // Ada is dropped, the others keep the server's order, and the markup stays as literal
        // characters.
        QCOMPARE(usernames(*f.page), (QStringList { "<b>x</b>", "emmy" }));
        QCOMPARE(f.page->results().value(0).toMap().value("handle").toString(), QStringLiteral("@<b>x</b>"));
    }

    void tenThousandHitsArePlainRows()
    {
        Fixture f;
        f.show();
        QByteArray body = "{\"results\":[";
        for (int i = 0; i < 10000; ++i) {
            const QByteArray n = QByteArray::number(i);
            // The comma goes before every entry but the first. The ids run from u0 to u9999 and
            // none is Ada's, so no row is filtered out and all 10000 must appear.
            body += (i ? "," : "") + QByteArray("{\"id\":\"u") + n + "\",\"username\":\"em" + n + "\"}";
        }
        f.fail(QStringLiteral("/api/users/search"), 200, body + "]}");
        f.search(QStringLiteral("em"));
        QVERIFY(processUntil([&] { return !f.page->searching(); }));
        QCOMPARE(f.page->results().size(), 10000);
        QCOMPARE(f.page->searchState(), QStringLiteral("results"));
    }

    void addShowsThePillAtOnce_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void addShowsThePillAtOnce()
    {
        QFETCH(bool, refused);
        Fixture f;
        f.show();
        f.search(QStringLiteral("em"));
        QVERIFY(processUntil([&] { return !f.page->searching(); }));
        QCOMPARE(usernames(*f.page), QStringList { "emmy" });
        // Planted after the search has finished, so only the add meets the refusal. The clock does
        // not move from here on, so no timed reload runs into it.
        if (refused)
            f.fail(QStringLiteral("/api/friends"), 409, R"({"detail":"Not allowed"})");
        // Drops earlier haptics so that the log below holds only what add() plays.
        f.feedback.clear();
        f.page->add(QStringLiteral("u-emmy"));
        // No events have been processed since add(), so the row changes before the server can have
        // answered.
        QCOMPARE(f.page->results().value(0).toMap().value("isFriend").toBool(), true);
        QCOMPARE(f.feedback.log(), QStringList { "impact light" });
        QVERIFY(processUntil([&] { return !f.page->note().isEmpty() || !f.page->error().isEmpty(); }));
        // A refusal takes the early change back; an acceptance leaves it standing.
        QCOMPARE(f.page->results().value(0).toMap().value("isFriend").toBool(), !refused);
        if (refused) {
            QVERIFY2(f.page->error().startsWith(QStringLiteral("Couldn't add @emmy: ")),
                qPrintable(f.page->error()));
            QCOMPARE(f.page->note(), QString());
        } else {
            QCOMPARE(f.page->note(), QStringLiteral("Added @emmy."));
        }
    }

    // The page shows the acceptance's own outcome, whatever the reload after it does.
    void aScanClosesTheScannerThenShowsTheOutcome_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("reloadFails");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("errorStart");
        QTest::newRow("accepted") << "EMMY2345" << false << "Friend added."
                                  << "";
        QTest::newRow("accepted, reload fails") << "EMMY2345" << true << "Friend added."
                                                << "";
        QTest::newRow("unknown code") << "NOSUCHCODE" << false << ""
                                      << "Couldn't accept invite: ";
    }
    void aScanClosesTheScannerThenShowsTheOutcome()
    {
        QFETCH(QString, code);
        QFETCH(bool, reloadFails);
        QFETCH(QString, note);
        QFETCH(QString, errorStart);
        Fixture f;
        {
            // The server works on its own thread, so its state is changed under its mutex. The
            // block releases the lock before show() needs the server to answer.
            QMutexLocker lock(&f.server.server().state().mutex);
            f.server.server().state().invites.insert(QStringLiteral("EMMY2345"), QStringLiteral("u-emmy"));
        }
        f.show();
        f.page->startScan();
        QVERIFY(f.page->showScanner());
        // The fault covers the groups request alone, so the acceptance itself succeeds and only
        // the reload after it fails.
        if (reloadFails)
            f.fail(QStringLiteral("/api/groups"));
        f.page->handleScannedCode(code);
        // The scanner closes within the call, before any answer is in.
        QVERIFY(!f.page->showScanner());
        QVERIFY(processUntil([&] { return !f.page->note().isEmpty() || !f.page->error().isEmpty(); }));
        // The note can appear while the reload is still running, and the friend check below
        // depends on how that reload ended.
        QVERIFY(processUntil([&] { return !f.app->isLoadingSocial(); }));
        QCOMPARE(f.page->note(), note);
        // Friendship is read from the reloaded lists: an accepted invite with a failed reload
        // shows its note but not yet the friend, and an unknown code never adds one.
        QCOMPARE(f.page->isFriend(QStringLiteral("u-emmy")), note.isEmpty() ? false : !reloadFails);
        QVERIFY2(errorStart.isEmpty() ? f.page->error().isEmpty() : f.page->error().startsWith(errorStart),
            qPrintable(f.page->error()));
    }

    void emailDraftsTheInviteInTheMailApp_data()
    {
        QTest::addColumn<bool>("mailApp");
        QTest::newRow("a mail app") << true;
        QTest::newRow("none") << false;
    }
    void emailDraftsTheInviteInTheMailApp()
    {
        QFETCH(bool, mailApp);
        Fixture f;
        f.page->setEmail(QStringLiteral(" Emmy "));
        QVERIFY(!f.page->canEmail()); // no invite link yet
        f.show();
        f.page->setEmail(QStringLiteral(" Emmy "));
        QVERIFY(f.page->canEmail());
        // Sets whether opening a link succeeds; the link is recorded in both cases, so the URL
        // checks below hold for both rows.
        f.urls.setOpens(mailApp);
        f.page->emailInvite();
        QVERIFY(processUntil([&] { return !f.page->note().isEmpty() || !f.page->error().isEmpty(); }));
        QCOMPARE(f.urls.opened().size(), 1);
        // The link is encoded whole, so "://" becomes "%3A%2F%2F" and its own "?" or "&" cannot be
        // read as part of the mailto query.
        const QString link = QString::fromLatin1(QUrl::toPercentEncoding(f.page->inviteURL()));
        // The address shows the typed " Emmy " trimmed, in lower case and completed with the
        // campus domain.
        QCOMPARE(f.urls.opened().value(0).toString(QUrl::FullyEncoded),
            QStringLiteral(
                "mailto:emmy@qhv.example?subject=Join%20me%20on%20Quorvane&body=Add%20me%20on%20Quorvane"
                "%20so%20we%20can%20find%20each%20other%20and%20food%20on%20campus%3A%0A%0A")
                + link + QStringLiteral("%0A"));
        if (mailApp) {
            QCOMPARE(f.page->note(), QStringLiteral("Invite drafted to emmy@qhv.example."));
            QCOMPARE(f.page->email(), QString());
        } else {
            QCOMPARE(f.page->error(),
                QStringLiteral("No mail app on this device \u2014 use \u201CShare link\u201D instead."));
            // After a failure the field keeps the text exactly as typed, spaces included, so it
            // can be tried again.
            QCOMPARE(f.page->email(), QStringLiteral(" Emmy "));
        }
    }
};

QTEST_GUILESS_MAIN(TestAddFriendModel)
#include "tst_addfriendmodel.moc"
