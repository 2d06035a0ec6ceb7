// SPDX-License-Identifier: MIT
#include "tools/shot/profileshots.h"

#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/async.h"
#include "platform/clock/manualclock.h"
#include "platform/replay/sensorreplay.h"
#include "profile/foodprefsmodel.h"
#include "profile/profilescreen.h"
#include "sharing/presence/log/presencelog.h"
#include "sharing/service/vismoservice.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/screensharing.h"
#include "tools/screentest/screentestenv.h"
#include "tools/screentest/serverfault.h"
#include "tools/shot/shotitems.h"
#include "tools/shot/shotjobs.h"
#include "tools/shot/shotstderr.h"
#include "tools/shot/shotwait.h"
#include "ui/kitfeedback.h"
#include "ui/systemprefs.h"
#include "ui/themestore.h"
#include "venue/location/locationstack.h"
#include "venue/location/testsupport/scriptedownposition.h"

#include <QAccessible>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimeZone>
#include <algorithm>
#include <functional>
#include <memory>

namespace qvn {
namespace {

using shot::err;
using shot::shownItems;

// An unknown name gives no value, which prepare() turns into a failed state instead of a picture
// with the wrong permission.
std::optional<AuthorizationStatus> authorization(const QString &name)
{
    using A = AuthorizationStatus;
    if (name == u"always")
        return A::AuthorizedAlways;
    if (name == u"whenInUse")
        return A::AuthorizedWhenInUse;
    if (name == u"denied")
        return A::Denied;
    if (name == u"notDetermined")
        return A::NotDetermined;
    return std::nullopt;
}

/// The topmost shown item named `name`: its object name, its screen-reader name or, for a
/// plain text, its text.
QQuickItem *findShownCalled(QQuickWindow &window, const QString &name)
{
    QList<QQuickItem *> items;
    shownItems(window.contentItem(), items);
    QQuickItem *found = nullptr;
    // The loop does not stop at a match, so the last one wins: with matches at positions 2 and 7,
    // the item at 7 is returned. This gives the topmost item as long as shownItems() lists from
    // back to front.
    for (QQuickItem *item : std::as_const(items)) {
        // Items without an accessible interface give null here, so the name is only read behind
        // that test.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
        if (item->objectName() == name || (face && face->text(QAccessible::Name) == name)
            || (item->inherits("QQuickText") && item->property("text").toString() == name))
            found = item;
    }
    return found;
}

/// Ada's presence log over a copy of the sample file, its clock on the sample's last Friday
/// evening: the week the statistics show.
class SamplePresence
{
public:
    explicit SamplePresence(AppModel &app)
    {
        const QString sample = QDir(testing::ScreenTestEnv::campusDir())
                                   .filePath(QStringLiteral("presence/presence-u-ada.json"));
        // The log works on a copy in a temporary directory, so whatever it writes leaves the
        // sample untouched. The copy must be there before the log is made and given its owner.
        QFile::copy(sample, QDir(m_dir.path()).filePath(QStringLiteral("presence-u-ada.json")));
        m_log = std::make_unique<PresenceLog>(
            PresenceLog::Services { m_clock, m_position, m_dir.path(), std::nullopt, nullptr });
        m_log->start(app);
        m_log->setOwner(QStringLiteral("u-ada"));
    }
    [[nodiscard]] PresenceLog *log() const { return m_log.get(); }
    /// A user without a presence file: an empty week.
    void emptyWeek() { m_log->setOwner(QStringLiteral("u-nobody")); }

private:
    QTemporaryDir m_dir;
    // The zone is named so that the week does not depend on the machine's own: 18:00 in Zurich is
    // 16:00 UTC on this summer-time day.
    ManualClock m_clock { double(
        QDateTime(QDate(2026, 4, 3), QTime(18, 0), QTimeZone(QByteArrayLiteral("Europe/Zurich")))
            .toSecsSinceEpoch()) };
    testing::ScriptedOwnPosition m_position;
    // Declared last, so it is destroyed first, while the clock, the position and the directory it
    // was given still exist.
    std::unique_ptr<PresenceLog> m_log;
};

// Holds one app and server for a whole run and draws one state per shoot() call. A state's step
// list is walked several times: prepare(), prepareSharing() and the "beforeOpen" steps set the
// scene before the window exists, then run() plays the rest on it. Each pass acts on its own keys
// and lets the others by.
class ProfileShots
{
public:
    ProfileShots()
    {
        KitFeedback::install(&m_env.feedback());
        // Grace among Ada's sharing choices, so that the switch has someone to send for.
        testing::ScreenSharing::chooseOnServer(m_env, QStringLiteral("u-ada"), QStringLiteral("u-grace"));
        // Made after the choice is on the server, so that the first sync finds it; shoot() waits
        // for a shared user and would give up after 10 s without one.
        m_sharing = std::make_unique<testing::ScreenSharing>(m_env);
        m_services.app = &m_env.app();
        m_services.vismo = &m_sharing->service();
        m_services.location = m_env.location().service().get();
        m_services.presence = m_presence.log();
        m_services.feedback = &m_env.feedback();
        m_services.clock = &m_env.clock();
        m_services.food = &m_food;
        // The screen is handed the address of a member, so this object must stay in place while
        // installed.
        ProfileScreen::install(&m_services);
    }
    // The destructor's body runs before the members go, so the screen lets go of m_services while
    // it is still valid.
    ~ProfileShots() { ProfileScreen::install(nullptr); }

    bool shoot(const QJsonObject &state, const QString &theme, const QString &path)
    {
        // These settings are shared and outlast one picture, so each call starts from the same
        // values; a "reduceMotion" or "appearance" step then overrides them in prepare().
        SystemPrefs::shared()->setReduceMotion(true);
        ThemeStore::shared()->setAppearance(
            theme == u"dark" ? ThemeStore::Appearance::Dark : ThemeStore::Appearance::Light);
        ThemeStore::shared()->setMarauder(theme == u"parchment");
        // Clears the faults of the previous picture, and does so before prepare(), which may set
        // the one for a missing profile.
        m_env.server().server().setFaults({});
        const QJsonArray steps = state.value("steps").toArray();
        for (const QJsonValue &step : steps) {
            if (!prepare(step.toObject()))
                return false;
        }
        if (!m_noProfile) {
            // Loading comes after the first pass, so that the profile already carries the "food"
            // values written to the server. The refresh runs detached and gets its turns while
            // runUntil() polls.
            detach(m_env.app().refreshMe(), "shot profile");
            if (!shot::runUntil([this] { return m_env.app().me().has_value(); }, 10000))
                return false;
            // The sharing service started with the profile; its first sync takes Grace over.
            if (!shot::runUntil([this] { return !m_sharing->service().sharedUserIds().isEmpty(); }, 10000))
                return false;
        }
        for (const QJsonValue &step : steps) {
            if (!prepareSharing(step.toObject()))
                return false;
        }
        for (const QJsonValue &step : steps) {
            // These steps wait until the profile and sharing have loaded, so that their faults and
            // held answers meet the sheet's requests and not the preparation's. A step without the
            // key gives an empty object and is passed over.
            const QJsonObject beforeOpen = step.toObject().value("beforeOpen").toObject();
            if (!beforeOpen.isEmpty() && !serverStep(beforeOpen))
                return false;
        }
        QQmlApplicationEngine engine;
        engine.loadData(
            QByteArrayLiteral("import QtQuick\nimport Quorvane.Ui\nimport Quorvane.Profile\n"
                              "PhoneWindow { visible: true; content: Component { ProfileView {} } }\n"));
        auto *window = engine.rootObjects().isEmpty()
            ? nullptr
            : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        if (!window)
            return false;
        // Time for the first frames: a "tap" step looks for its item just once.
        shot::runFor(300);
        for (const QJsonValue &step : steps) {
            // A failed step ends the state without a picture, since the window would show
            // something other than what the state describes.
            if (!run(step.toObject(), *window)) {
                err() << "qvn-shot: step " << QJsonDocument(step.toObject()).toJson(QJsonDocument::Compact)
                      << " did not run" << Qt::endl;
                return false;
            }
        }
        shot::runFor(400);
        // A pushed page wholly in view, not halfway in.
        const QImage image = shot::grabSettled(*window);
        const bool drawn = !image.isNull() && image.save(path, "PNG");
        // Held answers stay back until the picture is taken. Holding ends before the release,
        // because the other way round a request arriving between the two calls would be held
        // again.
        m_env.server().server().stopHolding();
        m_env.server().server().releaseHeld();
        return drawn;
    }

private:
    /// The steps that set the scene before the sheet is made.
    bool prepare(const QJsonObject &step)
    {
        // The first matching key decides, so a step carries one setting. Steps with other keys
        // count as prepared; run() is the one to refuse an unknown key.
        AppSettings &settings = m_env.app().settings();
        if (step.contains("noProfile")) {
            m_noProfile = true;
            // The key's presence counts, not its value. With /api/me answering 503, shoot() also
            // skips its waits for the profile and the first sync.
            testing::setServerFault(m_env.server(), 503, {}, -1, QStringLiteral("/api/me"));
        } else if (step.contains("reduceMotion")) {
            SystemPrefs::shared()->setReduceMotion(step.value("reduceMotion").toBool());
        } else if (step.contains("emptyWeek")) {
            m_presence.emptyWeek();
        } else if (step.contains("authorization")) {
            const auto status = authorization(step.value("authorization").toString());
            SensorReplay *replay = m_env.location().replay();
            // Fails for an unknown name and also when the location stack has no sensor replay to
            // take the status.
            if (!status || !replay)
                return false;
            replay->setAuthorization(*status);
        } else if (step.contains("ssoActive")) {
            settings.setSsoActive(step.value("ssoActive").toBool());
        } else if (step.contains("stepFree")) {
            settings.setStepFree(step.value("stepFree").toBool());
        } else if (step.contains("appearance")) {
            ThemeStore::shared()->setAppearance(step.value("appearance").toString() == u"dark"
                    ? ThemeStore::Appearance::Dark
                    : ThemeStore::Appearance::Light);
        } else if (step.contains("food")) {
            dev::DevState &state = m_env.server().server().state();
            // The server's state is shared, and `profile` refers into it, so the lock is held
            // until the end of this branch.
            QMutexLocker lock(&state.mutex);
            QJsonObject &profile = state.users[QStringLiteral("u-ada")].profile;
            const QJsonObject food = step.value("food").toObject();
            // Merged key by key: a "food" object with one key changes that key and leaves the rest
            // of the profile alone.
            for (auto it = food.begin(); it != food.end(); ++it)
                profile.insert(it.key(), it.value());
        }
        return true;
    }

    /// The sharing steps, once the service has started for the loaded profile (or, without a
    /// profile, on the stored choices).
    bool prepareSharing(const QJsonObject &step)
    {
        VismoService &sharing = m_sharing->service();
        if (step.contains("sharing")) {
            sharing.setSharingEnabled(step.value("sharing").toBool());
        } else if (step.contains("sharingError")) {
            // A change the server refuses: the service keeps its reason until a later call
            // succeeds.
            testing::setServerFault(m_env.server(), 500, {}, -1, QStringLiteral("/api/vismo/sharing"));
            sharing.setSharingEnabled(step.value("sharingError").toBool());
            // The refusal must have arrived before the fault is cleared, or the request could
            // still succeed.
            const bool failed = shot::runUntil([&sharing] { return !sharing.lastError().isEmpty(); }, 10000);
            // This empties the whole fault list, so a fault meant for the sheet belongs in a
            // "beforeOpen" step, which runs later.
            m_env.server().server().setFaults({});
            return failed;
        }
        return true;
    }

    /// The server steps that may also run before the sheet is made ("beforeOpen"), so that the
    /// sheet's first requests meet them.
    bool serverStep(const QJsonObject &step)
    {
        if (step.contains("fault")) {
            const QJsonObject f = step.value("fault").toObject();
            const QString prefix = f.value("path").toString();
            // With only a "path" given, the answer is status 500 with an empty body and the count
            // is -1. An empty path makes the step fail.
            testing::setServerFault(m_env.server(), f.value("status").toInt(500),
                f.value("body").toString().toUtf8(), f.value("count").toInt(-1), prefix);
            return !prefix.isEmpty();
        }
        if (step.contains("holdAnswers")) {
            const QString prefix = step.value("holdAnswers").toString();
            m_env.server().server().holdAnswers(prefix);
            return !prefix.isEmpty();
        }
        // Reached by a "beforeOpen" object holding neither key, which ends the state.
        return false;
    }

    // Moves the app's virtual clock, then gives the event loop 50 ms of real time so that what
    // became due can reach the window.
    void advance(double seconds)
    {
        m_env.advance(seconds);
        shot::runFor(50);
    }

    // Plays one step by its first matching key, in the order of the tests below; false makes
    // shoot() report the step and stop.
    bool run(const QJsonObject &step, QQuickWindow &window)
    {
        // This list must name each key that the passes before the window handle. One left out
        // would fall through to the final false, and a step already carried out would be reported
        // as not run.
        for (const char *key : { "noProfile", "sharing", "sharingError", "authorization", "ssoActive",
                 "stepFree", "appearance", "food", "reduceMotion", "emptyWeek", "beforeOpen" })
            if (step.contains(QLatin1String(key)))
                return true; // set before the sheet was made
        if (step.contains("fault") || step.contains("holdAnswers"))
            return serverStep(step);
        // Given in seconds: 1.5 runs the event loop for 1500 ms and leaves the virtual clock
        // alone.
        if (step.contains("wait")) {
            // Wall time for animations that run on the window's own clock (the rings' springs).
            shot::runFor(int(step.value("wait").toDouble() * 1000));
            return true;
        }
        if (step.contains("textScale")) {
            SystemPrefs::shared()->setTextScale(step.value("textScale").toDouble(1));
            shot::runFor(100);
            return true;
        }
        if (step.contains("advance")) {
            advance(step.value("advance").toDouble());
            return true;
        }
        if (step.contains("tap")) {
            // The item must be shown already; a "shows" step before this one waits for an item
            // that comes late.
            QQuickItem *item = findShownCalled(window, step.value("tap").toString());
            if (!item)
                return false;
            // The click takes window coordinates: an item of 80 by 40 at (10, 100) in the scene is
            // hit at (50, 120).
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
            shot::runFor(100);
            return true;
        }
        if (step.contains("scrollTo"))
            return scrollTo(window, step.value("scrollTo").toString());
        if (step.contains("shows")) {
            const QString name = step.value("shows").toString();
            // Searches again at each poll for up to 10 s, so the step serves both as a check and
            // as a wait.
            return shot::runUntil(
                [&window, &name] { return findShownCalled(window, name) != nullptr; }, 10000);
        }
        return false;
    }

    /// The list holding the item scrolls until the item shows whole near the top.
    bool scrollTo(QQuickWindow &window, const QString &name)
    {
        QQuickItem *item = findShownCalled(window, name);
        // The search starts at the parent and ends at the nearest flickable, so in nested lists
        // the inner one scrolls.
        QQuickItem *flick = item ? item->parentItem() : nullptr;
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        if (!flick)
            return false;
        auto *content = flick->property("contentItem").value<QQuickItem *>();
        // Measured within the content item, the position does not depend on how far the list is
        // scrolled now.
        const double y = item->mapToItem(content, QPointF(0, 0)).y();
        // The lower bound of 0 covers content shorter than the view; std::clamp() below needs its
        // upper limit not to fall under its lower one.
        const double most = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
        // Leaves 60 points above the item where the list allows it. With content 900 high in a
        // view of 600 the limit is 300: an item at 200 scrolls to 140, one at 500 only to 300,
        // which puts it 200 below the top.
        flick->setProperty("contentY", std::clamp(y - 60, 0.0, most));
        shot::runFor(100);
        return true;
    }

    // Must stay the first member: m_presence and m_food are initialised from it, and it is
    // destroyed after them.
    testing::ScreenTestEnv m_env;
    SamplePresence m_presence { m_env.app() };
    std::unique_ptr<testing::ScreenSharing> m_sharing;
    FoodPrefsModel m_food { { &m_env.app(), &m_env.clock(), &m_env.feedback() } };
    ProfileScreen::Services m_services;
    // Not reset between pictures. That holds because a run draws a single state, if in several
    // themes.
    bool m_noProfile = false;
};

} // namespace

int runProfileShots(const QCommandLineParser &parser)
{
    // Planning gives either an exit code, when there is nothing to draw here, or the list of
    // pictures.
    const auto planned
        = shot::planShots(parser, QStringLiteral("profile"), shot::loadStates(QStringLiteral("profile")));
    if (const int *exitCode = std::get_if<int>(&planned))
        return *exitCode;
    const QList<shot::ShotJob> &jobs = std::get<QList<shot::ShotJob>>(planned);
    // A loaded profile stays for the rest of a run, and a state may need none: each state in a
    // run of its own.
    if (shot::severalStates(jobs))
        return shot::runStatesApart(parser, QStringLiteral("profile"), jobs);
    // Built only now, so that a run which ends in planning or hands its states to other runs
    // starts no server or app of its own.
    ProfileShots shots;
    return shot::runShots(
        jobs, [&shots](const shot::ShotJob &job) { return shots.shoot(job.state, job.theme, job.path); });
}

} // namespace qvn
