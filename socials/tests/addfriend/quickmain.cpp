// SPDX-License-Identifier: MIT
// Qt Quick tests of the socials tab's add-a-friend sheet on a whole app against the in-process
// dev server: the demo user, recorded feedback, a manual clock, a scripted camera permission,
// a camera replaying pictures on that clock and, when a test asks, Ada's sample presence week. QML sees
// `friends` (the server's invite and friend side, the camera, the sharing service) and `friendFixes`
// (friends' positions on the manual clock) besides the harness.
#include "core/appmodel.h"
#include "core/async.h"
#include "platform/camera/cameraaccess.h"
#include "platform/camera/replaycameraframes.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/notifications/recordingnotifications.h"
#include "platform/qrcode/qrencoder.h"
#include "platform/share/desktoplinksharing.h"
#include "platform/share/recordingurlopener.h"
#include "sharing/service/vismoservice.h"
#include "sharing/vismokeys.h"
#include "socials/socialsscreen.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/manualfriendfixes.h"
#include "tools/screentest/samplepresence.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screentestenv.h"
#include "venue/location/testsupport/scriptedownposition.h"

#include <QJsonObject>
#include <QMutexLocker>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTransform>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_FoodPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_SocialsPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_ProfilePlugin)

namespace {

/// The server's friend side and the camera as the tests set them (QML: `friends`).
class FriendSide : public QObject
{
    Q_OBJECT

public:
    qvn::testing::ScreenTestEnv *env = nullptr;

    /// The next views see a camera whose permission is `status` ("notDetermined", "denied",
    /// "restricted", "authorized") and that replays the pictures made by `showEmmysInvite`.
    Q_INVOKABLE void useCamera(const QString &status)
    {
        using S = qvn::CameraAccess::Status;
        const S value = status == u"notDetermined" ? S::NotDetermined
            : status == u"denied"                  ? S::Denied
            : status == u"restricted"              ? S::Restricted
                                                   : S::Authorized;
        m_access = std::make_unique<qvn::ScriptedCameraAccess>(value);
        install();
    }
    /// The user answers the permission question.
    Q_INVOKABLE void answerCamera(bool granted) { m_access->answer(granted); }
    Q_INVOKABLE bool cameraRunning() const { return m_frames && m_frames->running(); }

    /// Emmy's invite link as pictures the camera replays: turned and shrunk, with a Wi-Fi code
    /// before it; answers the link.
    Q_INVOKABLE QString showEmmysInvite()
    {
        QString code;
        {
            qvn::dev::DevState &state = env->server().server().state();
            QMutexLocker lock(&state.mutex);
            code = state.makeInvite(QStringLiteral("u-emmy")).value(QStringLiteral("code")).toString();
        }
        const QString link = QStringLiteral("quorvane://invite?code=") + code;
        m_folder = std::make_unique<QTemporaryDir>();
        const QImage wifi = qvn::qrCodeImage(QStringLiteral("WIFI:T:WPA;S:campus;P:secret;;"), 8);
        wifi.save(m_folder->filePath(QStringLiteral("0-wifi.png")));
        QImage invite
            = qvn::qrCodeImage(link, 6).transformed(QTransform().rotate(12), Qt::SmoothTransformation);
        invite.save(m_folder->filePath(QStringLiteral("1-invite.png")));
        m_frames = std::make_unique<qvn::ReplayCameraFrames>(m_folder->path(), env->clock());
        install();
        return link;
    }
    /// Ada and Emmy are no friends (the seed's state).
    Q_INVOKABLE void unfriendEmmy()
    {
        qvn::dev::DevState &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        state.friends[QStringLiteral("u-ada")].remove(QStringLiteral("u-emmy"));
        state.friends[QStringLiteral("u-emmy")].remove(QStringLiteral("u-ada"));
    }
    /// Ada and Grace are friends again (the seed's state).
    Q_INVOKABLE void befriendGrace()
    {
        qvn::dev::DevState &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        state.friends[QStringLiteral("u-ada")].insert(QStringLiteral("u-grace"));
        state.friends[QStringLiteral("u-grace")].insert(QStringLiteral("u-ada"));
    }
    /// The next request under `pathPrefix` fails with `status`.
    Q_INVOKABLE void failNext(const QString &pathPrefix, int status)
    {
        qvn::dev::DevFaults faults;
        faults.errorStatus = status;
        faults.count = 1;
        faults.pathPrefix = pathPrefix;
        env->server().server().setFaults(faults);
    }
    Q_INVOKABLE int requests(const QString &path) const { return env->server().server().requests(path); }
    Q_INVOKABLE void loadFriends() { qvn::detach(env->app().refreshSocial(), "test friends"); }
    Q_INVOKABLE bool isFriend(const QString &id) const
    {
        for (const qvn::UserDTO &user : env->app().friends())
            if (user.id == id)
                return true;
        return false;
    }
    /// New invites wait for `releaseInvites`.
    Q_INVOKABLE void holdInvites()
    {
        env->server().server().holdAnswers(QStringLiteral("/api/friends/invites"));
    }
    Q_INVOKABLE int releaseInvites()
    {
        env->server().server().stopHolding();
        return env->server().server().releaseHeld();
    }
    /// Answers under `pathPrefix` wait for `releaseAll`.
    Q_INVOKABLE void hold(const QString &pathPrefix) { env->server().server().holdAnswers(pathPrefix); }
    Q_INVOKABLE int releaseAll() { return releaseInvites(); }
    Q_INVOKABLE int held() const { return env->server().server().heldCount(); }
    Q_INVOKABLE void loadProfile()
    {
        if (!env->app().me())
            qvn::detach(env->app().refreshMe(), "test profile");
    }
    Q_INVOKABLE bool hasProfile() const { return env->app().me().has_value(); }

    /// The next views run with a started sharing service, sharing on (`on`), or without one.
    /// A test that starts it ends it again: the service must go before the harness's app.
    Q_INVOKABLE void useSharing(bool on)
    {
        if (m_vismo) {
            m_vismo->stop();
            m_vismo.reset();
        }
        if (on) {
            if (!m_keys)
                m_keys = qvn::VismoKeys::load(m_store).value();
            m_vismo = std::make_unique<qvn::VismoService>(qvn::VismoServiceDeps {
                env->clock(), *m_keys, m_store, m_notifications, env->settings(), m_own });
            m_vismo->setSharingEnabled(true);
            m_vismo->start(env->app());
        }
        install();
    }
    /// What the server holds of Ada sharing with `id`: true, false, or undefined.
    Q_INVOKABLE QVariant serverShares(const QString &id) const
    {
        qvn::dev::DevState &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        const QMap<QString, bool> targets = state.vismo.targets.value(QStringLiteral("u-ada"));
        const auto at = targets.constFind(QStringLiteral("user:") + id);
        return at == targets.cend() ? QVariant() : QVariant(*at);
    }
    /// Back to the seed's sharing record (Ada shares with nobody) and no requests counted, for
    /// a test that changed both.
    Q_INVOKABLE void forgetSharingAndRequests()
    {
        {
            qvn::dev::DevState &state = env->server().server().state();
            QMutexLocker lock(&state.mutex);
            state.vismo.targets.remove(QStringLiteral("u-ada"));
        }
        env->server().server().resetRequestCounts();
    }
    /// Ada's friends are the first `count` of Grace, Linus, Emmy and made-up users "x1", "x2", …
    Q_INVOKABLE void setFriendCount(int count)
    {
        qvn::dev::DevState &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        for (const QString &id : state.friends.value(QStringLiteral("u-ada")))
            state.friends[id].remove(QStringLiteral("u-ada"));
        state.friends[QStringLiteral("u-ada")].clear();
        for (int i = 0; i < count; ++i) {
            const QString id = i == 0 ? QStringLiteral("u-grace")
                : i == 1              ? QStringLiteral("u-linus")
                : i == 2              ? QStringLiteral("u-emmy")
                                      : QStringLiteral("u-x%1").arg(i - 2);
            if (!state.users.contains(id)) {
                qvn::dev::DevUser user;
                user.id = id;
                user.username = id.mid(2);
                state.users.insert(id, user);
            }
            state.friends[QStringLiteral("u-ada")].insert(id);
            state.friends[id].insert(QStringLiteral("u-ada"));
        }
    }
    /// The next views read the week's figures from Ada's sample presence log (`on`), or have
    /// none.
    Q_INVOKABLE void usePresence(bool on)
    {
        m_presence = on;
        install();
    }
    /// Made with each engine; outlive the services installed with them.
    std::unique_ptr<qvn::testing::SamplePresence> presence;
    std::unique_ptr<qvn::testing::ManualFriendFixes> fixes;

private:
    void install()
    {
        m_services.app = &env->app();
        m_services.feedback = &env->feedback();
        m_services.clock = &env->clock();
        m_services.cameraAccess = m_access.get();
        m_services.cameraFrames = m_frames.get();
        m_services.urls = &m_urls;
        m_services.sharing = &m_sharing;
        m_services.shareSheet = &m_sharing;
        m_services.campusEmailDomain = QStringLiteral("qhv.example");
        m_services.vismo = m_vismo.get();
        m_services.settings = &env->settings();
        m_services.positions = fixes.get();
        m_services.presence = m_presence && presence ? presence->log() : nullptr;
        qvn::SocialsScreen::install(&m_services);
    }

    qvn::SocialsScreen::Services m_services;
    qvn::RecordingUrlOpener m_urls;
    qvn::DesktopLinkSharing m_sharing { &m_urls };
    std::unique_ptr<qvn::ScriptedCameraAccess> m_access;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<qvn::ReplayCameraFrames> m_frames;
    qvn::MemoryKeychainStore m_store;
    qvn::RecordingNotifications m_notifications;
    qvn::testing::ScriptedOwnPosition m_own;
    std::optional<qvn::VismoKeys> m_keys;
    std::unique_ptr<qvn::VismoService> m_vismo;
    bool m_presence = false;
};

} // namespace

int main(int argc, char **argv)
{
    FriendSide friends;
    return qvn::testing::runScreenQuickTests(
        argc, argv, "socials_addfriend", [&](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            friends.env = &env;
            friends.fixes = std::make_unique<qvn::testing::ManualFriendFixes>(env.clock());
            friends.presence = std::make_unique<qvn::testing::SamplePresence>(env.app());
            engine.rootContext()->setContextProperty(QStringLiteral("friendFixes"), friends.fixes.get());
            friends.useCamera(QStringLiteral("authorized"));
            engine.rootContext()->setContextProperty(QStringLiteral("friends"), &friends);
        });
}

#include "quickmain.moc"
