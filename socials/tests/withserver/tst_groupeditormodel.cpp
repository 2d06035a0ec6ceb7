// SPDX-License-Identifier: MIT
// The group editor against the dev server: who can be ticked, when Save is possible, what a
// save sends (a create, or a PATCH then each new member one at a time), failures that keep the
// form, the delete, and the share switch that acts at once.
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/waitfortask.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/notifications/recordingnotifications.h"
#include "sharing/service/vismoservice.h"
#include "sharing/vismokeys.h"
#include "socials/groupeditormodel.h"
#include "socials/socialsharing.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devstate.h"
#include "tools/devserver/testsupport/signedinapp.h"
#include "venue/location/testsupport/scriptedownposition.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace qvn;

namespace {

// Ada is the signed-in user. Grace and Linus are her friends, while Emmy is not, which makes Emmy
// the case of a member or an added person outside the friends list.
const QString kAda = QStringLiteral("u-ada");
const QString kGrace = QStringLiteral("u-grace");
const QString kLinus = QStringLiteral("u-linus");
const QString kEmmy = QStringLiteral("u-emmy");

/// Ada (friends Grace and Linus) with the seed's "Lunch crew" and "Study" (Emmy, who is no
/// friend of hers, and Grace), loaded; with the sharing service running, sharing on.
struct Fixture : testing::SignedInApp
{
    // The service is built from the members above it, and the sharing object points to the
    // service. Destruction runs the other way round, so this order keeps each one alive for as
    // long as it is used.
    RecordingNotifications notifications;
    MemoryKeychainStore store;
    testing::ScriptedOwnPosition own;
    std::optional<VismoKeys> keys;
    std::unique_ptr<VismoService> vismo;
    std::unique_ptr<SocialSharing> sharing;

    explicit Fixture(bool withService = false)
        : SignedInApp({ kAda, 1'800'000'000, [](AppSettings &, dev::DevState &state) {
                           // Ada stands in the middle of the members on purpose of the order
                           // checks: leaving her out must still give Emmy, then Grace.
                           state.groups.insert(QStringLiteral("g-study"),
                               dev::DevGroup { QStringLiteral("g-study"), QStringLiteral("Study"), kAda,
                                   { kEmmy, kAda, kGrace } });
                       } })
    {
        // The editor takes its friends and groups from the app, so both loads finish before a test
        // can open one.
        waitForTask(app->refreshMe());
        waitForTask(app->refreshSocial());
        if (withService) {
            keys = VismoKeys::load(store).value();
            vismo = std::make_unique<VismoService>(
                VismoServiceDeps { clock, *keys, store, notifications, *settings, own });
            // Sharing is on before the service starts, so a test begins with a working share
            // switch.
            vismo->setSharingEnabled(true);
            vismo->start(*app);
        }
        // The pointer is null when the fixture runs without the service; the editor gets a sharing
        // object in both cases.
        sharing = std::make_unique<SocialSharing>(vismo.get(), settings.get());
    }
    ~Fixture()
    {
        // Stopped here, before member destruction begins, while the keys, the store and the app
        // are still there.
        if (vismo)
            vismo->stop();
    }

    std::unique_ptr<GroupEditorModel> editor(const QString &target)
    {
        // The editor gets plain pointers into the fixture, so it must not outlive it. In the tests
        // it is a local declared after the fixture and is therefore destroyed first.
        auto model = std::make_unique<GroupEditorModel>(
            GroupEditorModel::Services { app.get(), &feedback, sharing.get() });
        model->openTarget(target);
        return model;
    }
    [[nodiscard]] QStringList candidateIds(const GroupEditorModel &model) const
    {
        // Keeps the order of the rows, since the tests compare the order as well as the ids.
        QStringList ids;
        for (const QVariant &row : model.candidates())
            ids.append(row.toMap().value(QStringLiteral("id")).toString());
        return ids;
    }
    // Looks up by name because the id of a newly created group isn't known to the test. The group
    // is returned as a copy, so it can be read after the lock is released; no match gives nullopt.
    [[nodiscard]] std::optional<dev::DevGroup> serverGroup(const QString &name)
    {
        dev::DevState &state = server.server().state();
        QMutexLocker lock(&state.mutex);
        for (const dev::DevGroup &group : std::as_const(state.groups))
            if (group.name == name)
                return group;
        return std::nullopt;
    }
    [[nodiscard]] int groupCount()
    {
        QMutexLocker lock(&server.server().state().mutex);
        return int(server.server().state().groups.size());
    }
    /// The one answer held now, as "METHOD path body", after it was released.
    QString releaseNextHeld()
    {
        // Waits for exactly one held answer. If two requests were out at once the count would be
        // 2, the wait would time out and the text "nothing held" would fail the caller's
        // comparison, so this also checks that requests go one by one.
        if (!QTest::qWaitFor([this] { return server.server().heldCount() == 1; }))
            return QStringLiteral("nothing held");
        // Copied before the release, because the method, path and body are still needed
        // afterwards.
        const dev::DevHeldAnswer held = server.server().heldAnswers().constFirst();
        server.server().releaseAnswer(held.id);
        // The body is parsed and written again in compact form. QJsonObject keeps its keys sorted,
        // so "member_ids" comes before "name" however the client wrote them.
        return QString::fromLatin1(held.method) + u' ' + held.path + u' '
            + QString::fromUtf8(QJsonDocument::fromJson(held.requestBody).toJson(QJsonDocument::Compact));
    }
};

// Stands for what the add-a-friend sheet hands over. The server's friends of Ada are not touched,
// so the editor has to list her from this value alone.
UserDTO emmy()
{
    UserDTO user;
    user.id = kEmmy;
    user.username = QStringLiteral("emmy");
    user.displayName = QStringLiteral("Emmy Noether");
    return user;
}

} // namespace

class TestGroupEditorModel : public QObject
{
    Q_OBJECT
private slots:
    void candidates_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("addEmmy"); // from the add-a-friend sheet
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QStringList>("selected");
        // The target "new" opens an empty form, while any other target here is the id of a group
        // to edit.
        QTest::newRow("new: the friends")
            << "new" << false << QStringList { kGrace, kLinus } << QStringList {};
        // Someone who isn't listed yet is appended after the friends and ticked at once.
        QTest::newRow("new, a friend added: last, ticked")
            << "new" << true << QStringList { kGrace, kLinus, kEmmy } << QStringList { kEmmy };
        QTest::newRow("edit: members but the user, ticked")
            << "g-lunch" << false << QStringList { kGrace, kLinus } << QStringList { kGrace, kLinus };
        // The members are Emmy, Ada and Grace. Ada is left out, Emmy is listed although she is no
        // friend, and Linus comes unticked as a friend who is not a member.
        QTest::newRow("edit: a member who is no friend first")
            << "g-study" << false << QStringList { kEmmy, kGrace, kLinus } << QStringList { kEmmy, kGrace };
        // Emmy is already listed and ticked, so adding her again must give no second row and must
        // not move her to the end.
        QTest::newRow("edit: a friend added who is listed stays in place")
            << "g-study" << true << QStringList { kEmmy, kGrace, kLinus } << QStringList { kEmmy, kGrace };
    }
    void candidates()
    {
        QFETCH(QString, target);
        QFETCH(bool, addEmmy);
        QFETCH(QStringList, candidates);
        QFETCH(QStringList, selected);
        Fixture f;
        auto editor = f.editor(target);
        if (addEmmy)
            editor->friendAdded(emmy());
        QCOMPARE(f.candidateIds(*editor), candidates);
        QCOMPARE(editor->selectedIds(), selected);
        QCOMPARE(editor->name(), target == "new" ? QString() : editor->groupName());
    }

    void aSecondOpeningCallKeepsTheChanges()
    {
        Fixture f;
        auto editor = f.editor(QStringLiteral("g-lunch"));
        // Grace starts ticked as a member, so this toggle unticks her and leaves Linus.
        editor->toggle(kGrace);
        editor->setName(QStringLiteral("Crew"));
        editor->openTarget(QStringLiteral("g-lunch"));
        QCOMPARE(editor->selectedIds(), QStringList { kLinus });
        QCOMPARE(editor->name(), QStringLiteral("Crew"));
        // The single entry comes from the toggle; setting the name and opening the same target
        // again give no feedback.
        QCOMPARE(f.feedback.log(), QStringList { "selection" });
    }

    void canSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks") << "   " << false;
        // A no-break space (U+00A0) and an em space (U+2003) count as blanks, just like a tab.
        QTest::newRow("tab and other spaces") << "\t\u00a0\u2003" << false;
        // A lone line break counts as a name. QString::trimmed() would strip it as well, so a
        // check built on that would turn this row to false.
        QTest::newRow("line break") << "\n" << true;
        QTest::newRow("a name among blanks") << "  Crew " << true;
    }
    void canSave()
    {
        QFETCH(QString, name);
        QFETCH(bool, canSave);
        Fixture f;
        auto editor = f.editor(QStringLiteral("new"));
        QSignalSpy changed(editor.get(), &GroupEditorModel::canSaveChanged);
        editor->setName(name);
        QCOMPARE(editor->canSave(), canSave);
        // A new form starts with Save off, so the signal comes once when a usable name turns it on
        // and not at all for blanks.
        QCOMPARE(changed.size(), canSave ? 1 : 0);
    }

    void aNewGroupIsOneCreateWithTheUser()
    {
        Fixture f;
        const int before = f.groupCount();
        auto editor = f.editor(QStringLiteral("new"));
        QSignalSpy finished(editor.get(), &GroupEditorModel::finished);
        // The blanks around the name are cut by the save: the group is looked up below as "Brunch
        // crew".
        editor->setName(QStringLiteral("  Brunch crew "));
        editor->toggle(kLinus);
        editor->save();
        // The save is marked as running before save() returns, and canSave is off meanwhile, so a
        // second press cannot send another create.
        QVERIFY(editor->saving());
        QVERIFY(!editor->canSave());
        QTRY_COMPARE(finished.size(), 1);
        // The argument tells how the sheet ended: false after a save, true after a delete.
        QCOMPARE(finished.at(0).at(0), false);
        QCOMPARE(f.groupCount(), before + 1);
        // The ticked members come first and Ada last, though she was never in the list to tick.
        QCOMPARE(
            f.serverGroup(QStringLiteral("Brunch crew")).value().memberIds, (QStringList { kLinus, kAda }));
        QCOMPARE(f.feedback.log(), (QStringList { "selection", "notify success" }));
        QVERIFY(!editor->saving());
        // The lists reloaded before the sheet closes.
        QVERIFY(std::any_of(f.app->groups().cbegin(), f.app->groups().cend(),
            [](const GroupDTO &g) { return g.name == QStringLiteral("Brunch crew"); }));
    }

    void anEditIsAPatchThenEachNewMemberInTurn()
    {
        Fixture f;
        {
            // The server must know Kim before a members request can name her. Its state is shared
            // with the server, hence the lock, and the block releases it before any request is
            // made.
            QMutexLocker lock(&f.server.server().state().mutex);
            dev::DevUser kim;
            kim.id = QStringLiteral("u-kim");
            kim.username = QStringLiteral("kim");
            f.server.server().state().users.insert(kim.id, kim);
        }
        auto editor = f.editor(QStringLiteral("g-study"));
        QSignalSpy finished(editor.get(), &GroupEditorModel::finished);
        editor->toggle(kEmmy); // removed: only in the PATCH
        editor->toggle(kLinus);
        UserDTO kim;
        kim.id = QStringLiteral("u-kim");
        kim.username = QStringLiteral("kim");
        // Adding her also ticks her, so she counts as a new member next to Linus.
        editor->friendAdded(kim);
        // The prefix covers both the PATCH and the "/members" path below it, so each step stops
        // until the test releases it. It has to be set before save().
        f.server.server().holdAnswers(QStringLiteral("/api/groups/g-study"));
        editor->save();
        // The PATCH carries the whole new list: Grace stays, Linus and Kim are new, Ada closes it
        // and Emmy is missing. Grace was a member before, so no members request follows for her.
        QCOMPARE(f.releaseNextHeld(),
            R"(PATCH /api/groups/g-study {"member_ids":["u-grace","u-linus","u-kim","u-ada"],"name":"Study"})");
        QTRY_COMPARE(f.server.server().heldCount(), 1);
        // A round trip after the first members request arrived: nothing else was sent meanwhile.
        waitForTask(f.api->friends());
        // Had Kim's request been sent alongside this one, two answers would be held by now and the
        // helper would not return this text.
        QCOMPARE(f.releaseNextHeld(), R"(POST /api/groups/g-study/members {"user_id":"u-linus"})");
        QCOMPARE(f.releaseNextHeld(), R"(POST /api/groups/g-study/members {"user_id":"u-kim"})");
        f.server.server().stopHolding();
        QTRY_COMPARE(finished.size(), 1);
        // Linus and Kim were named in the PATCH and again in their own requests, yet each stands
        // in the stored list once.
        QCOMPARE(f.serverGroup(QStringLiteral("Study")).value().memberIds,
            (QStringList { kGrace, kLinus, QStringLiteral("u-kim"), kAda }));
    }

    void aFailedSaveKeepsTheFormAndASecondSaveGoesThrough()
    {
        Fixture f;
        auto editor = f.editor(QStringLiteral("g-lunch"));
        QSignalSpy finished(editor.get(), &GroupEditorModel::finished);
        editor->setName(QStringLiteral("Crew"));
        editor->toggle(kGrace);
        dev::DevFaults faults;
        faults.errorStatus = 500;
        // One failure: the first save meets it, and the second one finds the server working again.
        faults.count = 1;
        faults.pathPrefix = QStringLiteral("/api/groups/g-lunch");
        f.server.server().setFaults(faults);
        // Drops the "selection" of the toggle above, so the log holds what the save itself adds.
        f.feedback.clear();
        editor->save();
        QTRY_VERIFY(!editor->saving());
        QCOMPARE(editor->error(), QStringLiteral("The server could not save the group right now."));
        QCOMPARE(f.feedback.log(), QStringList { "notify error" });
        QCOMPARE(finished.size(), 0);
        QCOMPARE(editor->name(), QStringLiteral("Crew"));
        QCOMPARE(editor->selectedIds(), QStringList { kLinus });
        QCOMPARE(f.server.server().requests(QStringLiteral("/api/groups/g-lunch/members")), 0);
        // Save must come back on after the failure, as the form still has a valid name.
        QVERIFY(editor->canSave());

        editor->save();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(f.serverGroup(QStringLiteral("Crew")).value().memberIds, (QStringList { kLinus, kAda }));
    }

    void aFailedMembersRequestStillSaves()
    {
        Fixture f;
        auto editor = f.editor(QStringLiteral("g-study"));
        QSignalSpy finished(editor.get(), &GroupEditorModel::finished);
        editor->toggle(kLinus);
        dev::DevFaults faults;
        faults.errorStatus = 500;
        // The longer path leaves the PATCH to "/api/groups/g-study" alone; just the request for
        // the new member fails.
        faults.pathPrefix = QStringLiteral("/api/groups/g-study/members");
        f.server.server().setFaults(faults);
        editor->save();
        QTRY_COMPARE(finished.size(), 1);
        // The failed request is not tried again. The PATCH had already carried the full list, so
        // the save still ends as a success without an error text.
        QCOMPARE(f.server.server().requests(QStringLiteral("/api/groups/g-study/members")), 1);
        QCOMPARE(editor->error(), QString());
        QCOMPARE(f.feedback.log(), (QStringList { "selection", "notify success" }));
    }

    void deleting_data()
    {
        QTest::addColumn<int>("status"); // 0: the server deletes it
        QTest::newRow("deleted") << 0;
        QTest::newRow("server fault") << 500;
    }
    void deleting()
    {
        QFETCH(int, status);
        Fixture f;
        auto editor = f.editor(QStringLiteral("g-lunch"));
        QSignalSpy finished(editor.get(), &GroupEditorModel::finished);
        QSignalSpy errorChanged(editor.get(), &GroupEditorModel::errorChanged);
        if (status != 0) {
            dev::DevFaults faults;
            faults.errorStatus = status;
            faults.count = 1;
            faults.pathPrefix = QStringLiteral("/api/groups/g-lunch");
            f.server.server().setFaults(faults);
        }
        editor->deleteGroup();
        // Waits for whichever outcome comes, and the sum of 1 also demands that the other signal
        // stays away.
        QTRY_COMPARE(finished.size() + errorChanged.size(), 1);
        const bool gone = std::none_of(f.app->groups().cbegin(), f.app->groups().cend(),
            [](const GroupDTO &g) { return g.id == QStringLiteral("g-lunch"); });
        // Looks at the app's own groups, so a successful delete must have updated them by the time
        // the sheet is told to close.
        QCOMPARE(gone, status == 0);
        QCOMPARE(finished.size(), status == 0 ? 1 : 0);
        if (status == 0)
            QCOMPARE(finished.at(0).at(0), true);
        QCOMPARE(editor->error(),
            status == 0 ? QString() : QStringLiteral("The server could not delete the group right now."));
        // Neither outcome gives feedback from the editor, unlike a save, which reports success or
        // error.
        QCOMPARE(f.feedback.log(), QStringList {});
    }

    void theShareSwitchActsAtOnceAndStays()
    {
        Fixture f(true);
        auto editor = f.editor(QStringLiteral("g-lunch"));
        QVERIFY(editor->sharingEnabled());
        QVERIFY(!editor->shared());
        QSignalSpy shared(editor.get(), &GroupEditorModel::sharedChanged);
        editor->setShared(true);
        QVERIFY(editor->shared());
        QCOMPARE(shared.size(), 1);
        // Cancel: the sheet goes without a save; the choice stays and reaches the server.
        editor.reset();
        QVERIFY(f.vismo->sharedGroupIds().contains(QStringLiteral("g-lunch")));
        // The lambda is run again on each try, taking the lock and giving it back when it returns,
        // so the server can write between two tries.
        QTRY_VERIFY([&] {
            dev::DevState &state = f.server.server().state();
            QMutexLocker lock(&state.mutex);
            // Groups are keyed with a "group:" prefix. An entry that hasn't arrived yet reads as
            // false, so the wait goes on.
            return state.vismo.targets.value(kAda).value(QStringLiteral("group:g-lunch"), false);
        }());
    }

    void aNewGroupHasNoShareSwitchOrDelete()
    {
        Fixture f(true);
        const int groups = f.groupCount();
        auto editor = f.editor(QStringLiteral("new"));
        QVERIFY(!editor->isEdit());
        // Neither call has a group to act on before the first save, so both must leave everything
        // as it was.
        editor->setShared(true);
        editor->deleteGroup();
        QVERIFY(!editor->shared());
        QVERIFY(f.vismo->sharedGroupIds().isEmpty());
        // A full round trip to the server before counting, so a delete sent by mistake would have
        // had time to show in the count.
        waitForTask(f.api->friends());
        QCOMPARE(f.groupCount(), groups);
    }
};

// The editor is tested without any window, so a core application without the GUI is enough.
QTEST_GUILESS_MAIN(TestGroupEditorModel)
#include "tst_groupeditormodel.moc"
