// SPDX-License-Identifier: MIT
// The friends list against the dev server on a manual clock: the header and footer, the share
// switches (with the sharing service they reach the server at once; without it they show the
// stored choice and send nothing), removal when the server takes it and when it fails, and
// hostile friend lists.
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/waitfortask.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/notifications/recordingnotifications.h"
#include "sharing/service/vismoservice.h"
#include "sharing/vismokeys.h"
#include "socials/friendslistmodel.h"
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

// The ids carry a two-character "u-" prefix that the fixture cuts off with mid(2) to get a
// username, so "u-grace" becomes "grace". An id in another form would give a wrong name.
const QString kGrace = QStringLiteral("u-grace");
const QString kLinus = QStringLiteral("u-linus");

/// Ada signed in on a private dev server with her friends (Grace, Linus, and `extra` more)
/// loaded; the phone's stored choice shares with Grace. With the service, it runs and sharing
/// is on.
struct Fixture : testing::SignedInApp
{
    // Members are destroyed in reverse order: the list goes before the sharing object it points
    // to, and that one before the service. Keep this order when adding a member that points to
    // another.
    RecordingNotifications notifications;
    MemoryKeychainStore store;
    testing::ScriptedOwnPosition own;
    std::optional<VismoKeys> keys;
    std::unique_ptr<VismoService> vismo;
    std::unique_ptr<SocialSharing> sharing;
    std::unique_ptr<FriendsListModel> list;

    // The lambda captures the friends by copy. An empty list is allowed and gives Ada no friends
    // at all, while the stored choice names Grace in either case.
    explicit Fixture(bool withService, QStringList friendsOfAda = { kGrace, kLinus })
        : SignedInApp({ QStringLiteral("u-ada"), 1'800'000'000,
            [friendsOfAda](AppSettings &settings, dev::DevState &state) {
                settings.setValue(QString::fromLatin1(VismoService::kUsersKey), QStringList { kGrace });
                // The seed's friendships are dropped first, so the row counts depend on the given
                // ids alone.
                state.friends[QStringLiteral("u-ada")].clear();
                for (const QString &id : friendsOfAda) {
                    // A user the seed already has is left as he is, which is how Linus keeps the
                    // full name that the removal error shows. Other ids get a bare user with no
                    // display name.
                    if (!state.users.contains(id)) {
                        dev::DevUser user;
                        user.id = id;
                        user.username = id.mid(2);
                        state.users.insert(id, user);
                    }
                    state.friends[QStringLiteral("u-ada")].insert(id);
                    // The friendship is written on both sides, as the server holds one set of
                    // friends per user.
                    state.friends[id].insert(QStringLiteral("u-ada"));
                }
            } })
    {
        // Both loads are waited for before the service and the list are built, so these start from
        // a loaded account.
        waitForTask(app->refreshMe());
        waitForTask(app->refreshSocial());
        if (withService) {
            keys = VismoKeys::load(store).value();
            vismo = std::make_unique<VismoService>(
                VismoServiceDeps { clock, *keys, store, notifications, *settings, own });
            vismo->setSharingEnabled(true);
            vismo->start(*app);
        }
        // Without the service vismo.get() is null, and the settings are then the sole source of
        // the choices.
        sharing = std::make_unique<SocialSharing>(vismo.get(), settings.get());
        FriendsListModel::Services s;
        s.app = app.get();
        s.clock = &clock;
        s.sharing = sharing.get();
        list = std::make_unique<FriendsListModel>(s);
    }
    ~Fixture()
    {
        // The destructor body runs before any member is destroyed, so the service stops while the
        // list, the store and the keys still exist.
        if (vismo)
            vismo->stop();
    }

    [[nodiscard]] QVariantMap row(const QString &id) const
    {
        // Gives the first row with this id, or an empty map when there is none; the removal test
        // reads that emptiness as "he is gone".
        for (const QVariant &row : list->rows())
            if (row.toMap().value(QStringLiteral("id")) == id)
                return row.toMap();
        return {};
    }
    /// What the server holds of Ada sharing with `id`: true, false, or absent (invalid).
    [[nodiscard]] QVariant serverShares(const QString &id)
    {
        dev::DevState &state = server.server().state();
        // The server works on this state from its own side, so the lock is held while the targets
        // are read.
        QMutexLocker lock(&state.mutex);
        const QMap<QString, bool> targets = state.vismo.targets.value(QStringLiteral("u-ada"));
        // Users are keyed with a "user:" prefix, as in "user:u-grace". An absent key gives an
        // invalid QVariant, so "never sent" can be told from a stored false.
        const auto at = targets.constFind(QStringLiteral("user:") + id);
        return at == targets.cend() ? QVariant() : QVariant(*at);
    }
};

} // namespace

class TestFriendsListModel : public QObject
{
    Q_OBJECT
private slots:
    void header_data()
    {
        QTest::addColumn<QStringList>("friends");
        QTest::addColumn<QString>("header");
        // With no friends the header is the bare word without a number; one friend takes the
        // singular.
        QTest::newRow("none") << QStringList {} << QStringLiteral("Friends");
        QTest::newRow("one") << QStringList { kGrace } << QStringLiteral("1 friend");
        QTest::newRow("four") << QStringList { kGrace, kLinus, QStringLiteral("u-emmy"),
            QStringLiteral("u-kim") }
                              << QStringLiteral("4 friends");
    }
    void header()
    {
        QFETCH(QStringList, friends);
        QFETCH(QString, header);
        Fixture f(false, friends);
        QCOMPARE(f.list->count(), friends.size());
        QCOMPARE(f.list->header(), header);
    }

    void footerFollowsTheMasterSwitch()
    {
        Fixture f(true);
        QVERIFY(f.list->sharingEnabled());
        QVERIFY(f.list->footer().startsWith(QStringLiteral("Each switch decides")));
        // The spy is made after the fixture has switched sharing on, so it counts just the change
        // below.
        QSignalSpy changed(f.list.get(), &FriendsListModel::sharingEnabledChanged);
        f.vismo->setSharingEnabled(false);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.list->footer(),
            QStringLiteral(
                "Location sharing is off, so nobody sees you. Turn it on in Profile \u2192 Privacy."));
        // Off: the stored choice still shows, without the section's mark.
        QCOMPARE(f.row(kGrace).value(QStringLiteral("shared")), true);
        QCOMPARE(f.row(kGrace).value(QStringLiteral("sharedMark")), false);
    }

    void withoutTheServiceSwitchesKeepTheStoredChoice()
    {
        Fixture f(false);
        QVERIFY(!f.list->sharingEnabled());
        QCOMPARE(f.row(kGrace).value(QStringLiteral("shared")), true);
        QCOMPARE(f.row(kLinus).value(QStringLiteral("shared")), false);
        // Both calls ask for the opposite of the stored value, so a call that took effect would
        // flip one of the rows checked next.
        f.list->setShared(kLinus, true);
        f.list->setShared(kGrace, false);
        QCOMPARE(f.row(kGrace).value(QStringLiteral("shared")), true);
        QCOMPARE(f.row(kLinus).value(QStringLiteral("shared")), false);
        QCOMPARE(f.server.server().requests(QStringLiteral("/api/vismo/sharing")), 0);
    }

    void aSwitchReachesTheServerAtOnce()
    {
        Fixture f(true);
        // Grace's stored choice has to arrive first; otherwise the false awaited at the end would
        // not show a switch from on to off.
        QTRY_COMPARE(f.serverShares(kGrace), QVariant(true));
        f.list->setShared(kLinus, true);
        // The row turns at once, before any answer.
        QCOMPARE(f.row(kLinus).value(QStringLiteral("shared")), true);
        QCOMPARE(f.row(kLinus).value(QStringLiteral("sharedMark")), true);
        QTRY_COMPARE(f.serverShares(kLinus), QVariant(true));
        f.list->setShared(kGrace, false);
        QTRY_COMPARE(f.serverShares(kGrace), QVariant(false));
    }

    void removal_data()
    {
        QTest::addColumn<int>("status"); // 0: the server removes him
        QTest::newRow("removed") << 0;
        QTest::newRow("server fault") << 500;
    }
    void removal()
    {
        QFETCH(int, status);
        Fixture f(true);
        f.list->setShared(kLinus, true);
        if (status != 0) {
            dev::DevFaults faults;
            faults.errorStatus = status;
            // One failure is enough, and the prefix names Linus's own path, so the reload of
            // "/api/friends" is not caught by it.
            faults.count = 1;
            faults.pathPrefix = QStringLiteral("/api/friends/u-linus");
            f.server.server().setFaults(faults);
        }
        f.list->remove(kLinus);
        // The flag is already up when remove() returns, and it falls once the attempt is over,
        // whatever its outcome.
        QVERIFY(f.list->removing());
        QTRY_VERIFY(!f.list->removing());
        // Sharing goes off either way; the list reloaded.
        QVERIFY(!f.vismo->sharedUserIds().contains(kLinus));
        // On a fault he is still a friend, so his row must stay although sharing with him has
        // ended.
        QCOMPARE(f.row(kLinus).isEmpty(), status == 0);
        QCOMPARE(f.list->removeError(),
            status == 0
                ? QString()
                : QStringLiteral("Couldn't remove Linus Pauling: The server could not do it right now."));
    }

    void hostileListsGiveOneRowPerId()
    {
        Fixture f(false);
        QJsonArray friends;
        const auto user = [](const QString &id, const QString &name) {
            return QJsonObject { { "id", id }, { "username", id.mid(2) }, { "display_name", name } };
        };
        friends.append(user(kGrace, QStringLiteral("<b>Grace</b>")));
        friends.append(user(kGrace, QStringLiteral("Second Grace")));
        friends.append(user(kLinus, QString(1000, u'L')));
        for (int i = 0; i < 500; ++i)
            friends.append(user(QStringLiteral("u-%1").arg(i), QStringLiteral("Friend %1").arg(i)));
        dev::DevFaults faults;
        // A fault with status 200 serves as a prepared good answer: the app gets this body in
        // place of the server's own list.
        faults.errorStatus = 200;
        faults.errorBody
            = QJsonDocument(QJsonObject { { "friends", friends } }).toJson(QJsonDocument::Compact);
        faults.count = 1;
        faults.pathPrefix = QStringLiteral("/api/friends");
        f.server.server().setFaults(faults);
        waitForTask(f.app->refreshSocial());
        // The answer has 2 + 1 + 500 = 503 entries, and the doubled Grace takes one row, which
        // leaves 502.
        QCOMPARE(f.list->count(), 502);
        QCOMPARE(f.list->header(), QStringLiteral("502 friends"));
        // The first of a doubled id is kept, its name as the text it is.
        QCOMPARE(f.row(kGrace).value(QStringLiteral("name")), QStringLiteral("<b>Grace</b>"));
        // A very long name is passed on whole; the model does not cut it.
        QCOMPARE(f.row(kLinus).value(QStringLiteral("name")).toString().size(), 1000);
    }
};

// The test class is declared in this source file, so its moc output has to be included below.
QTEST_MAIN(TestFriendsListModel)
#include "tst_friendslistmodel.moc"
