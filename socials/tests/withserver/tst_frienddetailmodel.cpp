// SPDX-License-Identifier: MIT
// A friend's page against the dev server on a manual clock: the location rows ageing while the
// page shows, the shown name, the share switch with and without the sharing service, and the
// removal that succeeds or fails.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/friendlocationsource.h"
#include "core/realtime/realtimeclient.h"
#include "core/realtimehooks.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/notifications/recordingnotifications.h"
#include "sharing/service/vismoservice.h"
#include "sharing/vismokeys.h"
#include "socials/frienddetailmodel.h"
#include "socials/socialsharing.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devstate.h"
#include "tools/devserver/testsupport/signedinapp.h"
#include "venue/location/testsupport/scriptedownposition.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

// Drives a FriendDetailModel for Grace against a private dev server, with positions set by hand
// and a manual clock to age them. Fixture loads Ada's friends, builds the sharing service on
// request, puts SocialSharing between it and the page, and points the page at Grace. Location
// tests place a fix of a chosen age and advance the clock; sharing and removal tests look at the
// page and at the service behind it. The service and the page hold on to the fixture's members, so
// the order of construction and teardown matters.
const QString kGrace = QStringLiteral("u-grace");

/// Positions as a test sets them.
class SetFixes : public FriendLocationSource
{
    Q_OBJECT
public:
    // One map answers both lookups, so a friend's location and displayed position are the same
    // here.
    QHash<QString, FriendLocation> fixes;
    [[nodiscard]] QHash<QString, FriendLocation> friendLocations() const override { return fixes; }
    [[nodiscard]] QHash<QString, FriendLocation> friendDisplay() const override { return fixes; }
    void set(const FriendLocation &fix)
    {
        // A later fix for the same user replaces the earlier one, and the map is updated before
        // the signal so that listeners read the new value.
        fixes.insert(fix.userId, fix);
        emit changed();
    }
};

/// Ada signed in on a private dev server with her friends loaded; her sharing service (not
/// started) shares with Grace; Grace's page on a manual clock.
struct Fixture : testing::SignedInApp
{
    RecordingNotifications notifications;
    MemoryKeychainStore store;
    testing::ScriptedOwnPosition own;
    SetFixes fixes;
    std::optional<VismoKeys> keys;
    std::unique_ptr<VismoService> vismo;
    std::unique_ptr<SocialSharing> sharing;
    // Declared last and therefore destroyed first, before the sharing, positions and service it
    // was built on.
    std::unique_ptr<FriendDetailModel> page;

    // The stored choice to share with Grace is handed to the base, which is constructed before the
    // service and SocialSharing. With `withService` false no service exists and that stored choice
    // is all there is.
    explicit Fixture(bool withService = true)
        : SignedInApp({ QStringLiteral("u-ada"), 1'800'000'000, [](AppSettings &settings, dev::DevState &) {
                           settings.setValue(
                               QString::fromLatin1(VismoService::kUsersKey), QStringList { kGrace });
                       } })
    {
        waitForTask(app->refreshMe());
        waitForTask(app->refreshSocial());
        if (withService) {
            // The keys are loaded first because the service's dependencies dereference them in the
            // next step.
            keys = VismoKeys::load(store).value();
            vismo = std::make_unique<VismoService>(
                VismoServiceDeps { clock, *keys, store, notifications, *settings, own });
            vismo->setSharingEnabled(true);
        }
        // Without the service this passes a null pointer, leaving SocialSharing with the settings
        // only.
        sharing = std::make_unique<SocialSharing>(vismo.get(), settings.get());
        FriendDetailModel::Services s;
        s.app = app.get();
        s.clock = &clock;
        s.positions = &fixes;
        s.sharing = sharing.get();
        // fixAt() places Grace at 8.545, 47.375, the middle of this box, so her fresh fixes count
        // as on campus.
        s.campusBox = CampusBox { 8.54, 47.37, 8.55, 47.38 };
        page = std::make_unique<FriendDetailModel>(s);
        page->setFriendId(kGrace);
    }
    ~Fixture()
    {
        // The service is stopped while the clock, store and settings it was given still exist;
        // members are destroyed only after this body.
        if (vismo)
            vismo->stop();
    }

    void fixAt(double ageS, const std::optional<QString> &building)
    {
        FriendLocation fix;
        fix.userId = kGrace;
        fix.lon = 8.545;
        fix.lat = 47.375;
        fix.building = building;
        fix.poseId = QStringLiteral("eating");
        // The age is counted back from the manual clock, so an age of 890 stays 890 until a test
        // advances it.
        fix.timestamp = QDateTime::fromSecsSinceEpoch(qint64(clock.now() - ageS), Qt::UTC);
        fixes.set(fix);
    }
    // Looks at the app's loaded friend list, so it shows a change on the server only after a
    // reload.
    [[nodiscard]] bool graceIsAFriend() const
    {
        return std::any_of(app->friends().cbegin(), app->friends().cend(),
            [](const UserDTO &user) { return user.id == kGrace; });
    }
};

} // namespace

class TestFriendDetailModel : public QObject
{
    Q_OBJECT
private slots:
    void rowsAgeWhileThePageShows()
    {
        Fixture f;
        QCOMPARE(f.page->shownName(), QStringLiteral("Grace Hopper"));
        QCOMPARE(f.page->locationState(), QStringLiteral("none"));
        QCOMPARE(f.page->placeText(), QStringLiteral("Not sharing with you"));
        // 890 s is 14 min 50 s, and the text rounds down to 14 minutes.
        f.fixAt(890, QStringLiteral("HG"));
        QCOMPARE(f.page->placeText(), QStringLiteral("On campus \u00B7 HG"));
        QCOMPARE(f.page->ageText(), QStringLiteral("Updated 14 min ago"));
        QCOMPARE(f.page->pose(), QStringLiteral("eating"));

        // Hidden: nothing counts.
        f.clock.advance(60);
        // The fix is really 950 s old by now, but the hidden page keeps its last text.
        QCOMPARE(f.page->ageText(), QStringLiteral("Updated 14 min ago"));
        f.fixAt(890, QStringLiteral("HG"));
        f.page->setShowing(true);
        // 890 + 10 gives exactly 900 s: the text reaches 15 minutes while the fix still counts as
        // fresh.
        f.clock.advance(10);
        QCOMPARE(f.page->ageText(), QStringLiteral("Updated 15 min ago"));
        QCOMPARE(f.page->locationState(), QStringLiteral("fresh"));
        // At 901 s the fix turns stale, and both the place and the age change their wording.
        f.clock.advance(1);
        QCOMPARE(f.page->locationState(), QStringLiteral("stale"));
        QCOMPARE(f.page->placeText(), QStringLiteral("Last seen HG"));
        QCOMPARE(f.page->ageText(), QStringLiteral("15 min ago"));

        f.page->setShowing(false);
        f.clock.advance(3600);
        QCOMPARE(f.page->ageText(), QStringLiteral("15 min ago"));
    }

    void theUsernameStandsInForAnEmptyName()
    {
        Fixture f(false);
        {
            dev::DevState &state = f.server.server().state();
            // The server thread shares this state, so the new user and the friendship, entered in
            // both directions, go in under its mutex.
            QMutexLocker lock(&state.mutex);
            dev::DevUser blank;
            blank.id = QStringLiteral("u-blank");
            blank.username = QStringLiteral("blank");
            state.users.insert(blank.id, blank);
            state.friends[QStringLiteral("u-ada")].insert(blank.id);
            state.friends[blank.id].insert(QStringLiteral("u-ada"));
        }
        // The app has to load the new friend before the page can look up her name.
        waitForTask(f.app->refreshSocial());
        f.page->setFriendId(QStringLiteral("u-blank"));
        QCOMPARE(f.page->shownName(), QStringLiteral("blank"));
        QCOMPARE(f.page->handle(), QStringLiteral("@blank"));
    }

    void withoutTheServiceTheSwitchShowsTheStoredChoice()
    {
        Fixture f(false);
        QVERIFY(f.page->shared());
        QVERIFY(!f.page->sharingEnabled());
        // With no service to carry it out, switching off changes nothing: the stored choice still
        // shows and no request is sent.
        f.page->setShared(false);
        QVERIFY(f.page->shared());
        QCOMPARE(f.server.server().requests(QStringLiteral("/api/vismo/sharing")), 0);
    }

    void theSwitchGoesToTheService()
    {
        Fixture f;
        QVERIFY(f.page->shared());
        QVERIFY(f.page->sharingEnabled());
        QSignalSpy changed(f.page.get(), &FriendDetailModel::sharingChanged);
        f.page->setShared(false);
        QVERIFY(!f.page->shared());
        // Asking the service itself shows that the switch reached it and did not just change the
        // page.
        QVERIFY(!f.vismo->sharedUserIds().contains(kGrace));
        QVERIFY(!changed.isEmpty());
    }

    void removal_data()
    {
        QTest::addColumn<int>("status"); // 0: the server removes her
        QTest::newRow("removed") << 0;
        QTest::newRow("server fault") << 500;
    }
    void removal()
    {
        QFETCH(int, status);
        Fixture f;
        if (status != 0) {
            dev::DevFaults faults;
            faults.errorStatus = status;
            // One failure only, and only for the removal's own path, so the reload of the lists
            // afterwards goes through.
            faults.count = 1;
            faults.pathPrefix = QStringLiteral("/api/friends/u-grace");
            f.server.server().setFaults(faults);
        }
        QSignalSpy removed(f.page.get(), &FriendDetailModel::removed);
        f.page->remove();
        // The flag is up as soon as the call returns, before the server has answered.
        QVERIFY(f.page->removing());
        QTRY_VERIFY(!f.page->removing());
        // Sharing goes off either way; the lists reloaded.
        QVERIFY(!f.vismo->sharedUserIds().contains(kGrace));
        QCOMPARE(f.graceIsAFriend(), status != 0);
        // The signal is for success only; after a fault the page stays with its error and Grace's
        // name.
        QCOMPARE(removed.size(), status == 0 ? 1 : 0);
        if (status == 0) {
            QCOMPARE(f.page->removeError(), QString());
        } else {
            // The server's body is no sentence: the page says its own.
            QCOMPARE(f.page->removeError(),
                QStringLiteral("Couldn't remove Grace Hopper: The server could not do it right now."));
            QCOMPARE(f.page->shownName(), QStringLiteral("Grace Hopper"));
        }
    }
};

QTEST_MAIN(TestFriendDetailModel)
#include "tst_frienddetailmodel.moc"
