// SPDX-License-Identifier: MIT
// Qt Quick journeys through the profile sheet on a whole app against the in-process dev
// server, with the location side replayed. `profileServer` reads what the server holds and
// holds answers back; `presence` is Ada's presence log over the sample file on a manual clock in
// the sample's last week; `sharing` is the location sharing service the sheet works with,
// started with Grace among Ada's choices (switched off).
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/replay/sensorreplay.h"
#include "profile/profilescreen.h"
#include "sharing/presence/log/presencelog.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screensharing.h"
#include "tools/screentest/screentestenv.h"
#include "ui/kitfeedback.h"
#include "venue/location/locationstack.h"
#include "venue/location/testsupport/scriptedownposition.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorvane_ProfilePlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)

namespace {

class ProfileServer : public QObject
{
    Q_OBJECT
public:
    explicit ProfileServer(qvn::testing::ScreenTestEnv &env, QObject *parent)
        : QObject(parent)
        , m_env(env)
    {
    }
    /// The signed-in user's stairs-or-lift choice as the server holds it.
    Q_INVOKABLE QString routeVertical(const QString &userId) const
    {
        auto &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        return state.users[userId].profile.value(QStringLiteral("route_vertical")).toString();
    }

    /// Ada's photo on the server: a small picture uploaded as her, its address answered.
    Q_INVOKABLE QString uploadPhoto()
    {
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(QColor(0x2E, 0x8B, 0x57));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return qvn::waitForTask(m_env.api().uploadProfilePhoto(bytes));
    }
    /// Ada has no photo on the server any more (whatever the app was answered).
    Q_INVOKABLE void dropPhoto()
    {
        auto &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        auto &user = state.users[QStringLiteral("u-ada")];
        user.photo.clear();
        user.photoType.clear();
        user.seedPhoto.clear();
        user.profile.remove(QStringLiteral("photo_url"));
    }
    /// The photo address of the app's own profile; empty without a photo or a profile.
    Q_INVOKABLE QString appPhotoUrl() const
    {
        const auto &me = m_env.app().me();
        return me && me->photoUrl ? *me->photoUrl : QString();
    }
    /// The display name of the app's own profile; empty without one.
    Q_INVOKABLE QString appDisplayName() const
    {
        const auto &me = m_env.app().me();
        return me ? me->displayName.value_or(QString()) : QString();
    }
    /// The app forgets its profile and keeps a session: it has no profile until it loads one.
    Q_INVOKABLE void forgetProfile()
    {
        m_env.app().signOut(false);
        m_env.signIn();
    }

    /// A field of the user's profile as the server answers it.
    Q_INVOKABLE QVariant stored(const QString &userId, const QString &key) const
    {
        auto &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        return state.meJson(userId).value(key).toVariant();
    }
    /// The diet flags of the app's own profile, as the rest of the app (the lunch deck) reads
    /// them: "vegetarian", "vegan", both or "" (no profile or no diet: null).
    Q_INVOKABLE QVariant appDiet() const
    {
        const auto &me = m_env.app().me();
        if (!me || !me->diet)
            return {};
        QStringList flags;
        if (me->diet->vegetarian)
            flags << QStringLiteral("vegetarian");
        if (me->diet->vegan)
            flags << QStringLiteral("vegan");
        return flags.join(u' ');
    }

    /// The replayed location permission: "always", "whenInUse", "notDetermined" or "denied".
    Q_INVOKABLE void setAuthorization(const QString &name)
    {
        using A = qvn::AuthorizationStatus;
        const A status = name == u"always" ? A::AuthorizedAlways
            : name == u"whenInUse"         ? A::AuthorizedWhenInUse
            : name == u"denied"            ? A::Denied
                                           : A::NotDetermined;
        m_env.location().replay()->setAuthorization(status);
    }
    /// The permission requests the replay received so far, oldest first.
    Q_INVOKABLE QStringList authorizationRequests() const
    {
        return m_env.location().replay()->authorizationRequests();
    }
    /// From now on answers under `pathPrefix` wait for `releaseHeld`.
    Q_INVOKABLE void hold(const QString &pathPrefix) { m_env.server().server().holdAnswers(pathPrefix); }
    Q_INVOKABLE int heldCount() const { return m_env.server().server().heldCount(); }
    Q_INVOKABLE void releaseHeld()
    {
        m_env.server().server().stopHolding();
        m_env.server().server().releaseHeld();
    }
    /// Makes `a` and `b` friends on the server, or ends their friendship (both sides).
    Q_INVOKABLE void setFriends(const QString &a, const QString &b, bool on)
    {
        auto &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        if (on) {
            state.friends[a].insert(b);
            state.friends[b].insert(a);
        } else {
            state.friends[a].remove(b);
            state.friends[b].remove(a);
        }
    }

private:
    qvn::testing::ScreenTestEnv &m_env;
};

/// Ada's presence log over a copy of the sample file, its clock on the sample's last Friday
/// evening; `emptyWeek()` switches to a user without a file, `sampleWeek()` back.
class SamplePresence : public QObject
{
    Q_OBJECT
public:
    SamplePresence(qvn::AppModel &app, QObject *parent)
        : QObject(parent)
    {
        const QString sample
            = QDir(qvn::testing::ScreenTestEnv::campusDir()).filePath("presence/presence-u-ada.json");
        QFile::copy(sample, QDir(m_dir.path()).filePath(QStringLiteral("presence-u-ada.json")));
        m_log = std::make_unique<qvn::PresenceLog>(
            qvn::PresenceLog::Services { m_clock, m_position, m_dir.path(), std::nullopt, nullptr });
        m_log->start(app);
        sampleWeek();
    }
    [[nodiscard]] qvn::PresenceLog *log() const { return m_log.get(); }
    Q_INVOKABLE void emptyWeek() { m_log->setOwner(QStringLiteral("u-nobody")); }
    Q_INVOKABLE void sampleWeek() { m_log->setOwner(QStringLiteral("u-ada")); }

private:
    QTemporaryDir m_dir;
    qvn::ManualClock m_clock { double(
        QDateTime(QDate(2026, 4, 3), QTime(18, 0), QTimeZone(QByteArrayLiteral("Europe/Zurich")))
            .toSecsSinceEpoch()) };
    qvn::testing::ScriptedOwnPosition m_position;
    std::unique_ptr<qvn::PresenceLog> m_log;
};

} // namespace

int main(int argc, char **argv)
{
    return qvn::testing::runScreenQuickTests(
        argc, argv, "profile_screen_quick", [](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            qvn::KitFeedback::install(&env.feedback());
            qvn::ProfileScreen::Services profile;
            profile.app = &env.app();
            profile.location = env.location().service().get();
            profile.feedback = &env.feedback();
            profile.clock = &env.clock();
            profile.food = new qvn::FoodPrefsModel({ &env.app(), &env.clock(), &env.feedback() }, &engine);
            {
                // Ada on the beacon hunt's all-time board, second with 15 points.
                auto &state = env.server().server().state();
                QMutexLocker lock(&state.mutex);
                const auto award = [](const char *user, int points) {
                    return QJsonObject { { "user_id", user }, { "kind", "placement" }, { "points", points } };
                };
                state.beacons.seed(QJsonObject { { "beacons", QJsonArray {} },
                    { "points", QJsonArray { award("u-grace", 35), award("u-ada", 15) } } });
            }
            auto *presence = new SamplePresence(env.app(), &engine);
            profile.presence = presence->log();
            engine.rootContext()->setContextProperty(QStringLiteral("presence"), presence);
            qvn::testing::ScreenSharing::chooseOnServer(
                env, QStringLiteral("u-ada"), QStringLiteral("u-grace"));
            auto *sharing = new qvn::testing::ScreenSharing(env, &engine);
            profile.vismo = &sharing->service();
            engine.rootContext()->setContextProperty(QStringLiteral("sharing"), &sharing->service());
            qvn::ProfileScreen::install(&profile);
            engine.rootContext()->setContextProperty(
                QStringLiteral("profileServer"), new ProfileServer(env, &engine));
        });
}

#include "quickmain.moc"
