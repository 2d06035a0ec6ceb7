// SPDX-License-Identifier: MIT
#include "tools/shot/socialsshots.h"

#include "core/appmodel.h"
#include "core/async.h"
#include "food/foodscreenservices.h"
#include "platform/camera/cameraaccess.h"
#include "platform/camera/replaycameraframes.h"
#include "platform/qrcode/qrencoder.h"
#include "platform/share/desktoplinksharing.h"
#include "platform/share/recordingurlopener.h"
#include "socials/addfriendmodel.h"
#include "socials/frienddetailmodel.h"
#include "socials/socialsscreen.h"
#include "tools/devserver/devfaults.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/manualfriendfixes.h"
#include "tools/screentest/samplepresence.h"
#include "tools/screentest/screensharing.h"
#include "tools/screentest/screentestenv.h"
#include "tools/shot/shotitems.h"
#include "tools/shot/shotjobs.h"
#include "tools/shot/shotstderr.h"
#include "tools/shot/shotwait.h"
#include "ui/kitfeedback.h"
#include "ui/systemprefs.h"
#include "ui/themestore.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimeZone>
#include <algorithm>
#include <memory>

namespace qvn {
namespace {

using shot::err;

// Draws the Socials tab's states as PNG files in one process, against a development server and a
// clock that is moved by hand. Each job goes through shoot(): it puts the look, services, friends,
// groups and lunches back to a known start, loads the tab in a new QML engine and plays the
// state's JSON steps in order. run() handles a step by the first key it knows and passes what is
// left to runGroupStep(); a step that fails means no picture. The server, the app model and the
// services outlive a state, so what a step changes there has to be reset for the next one.
std::optional<CameraAccess::Status> cameraStatus(const QString &name)
{
    using S = CameraAccess::Status;
    if (name == u"notDetermined")
        return S::NotDetermined;
    if (name == u"denied")
        return S::Denied;
    if (name == u"restricted")
        return S::Restricted;
    // "none" means a camera that may be used but gives no pictures: access is granted here and
    // install() leaves the frames out.
    if (name == u"authorized" || name == u"none")
        return S::Authorized;
    return std::nullopt;
}

using shot::findItem;

// One object draws every job of a run. Pointers to its members are handed out through the static
// install() calls, so it must outlive any tab that uses them.
class SocialsShots
{
public:
    SocialsShots()
    {
        KitFeedback::install(&m_env.feedback());
        detach(m_env.app().refreshMe(), "shot profile");
        detach(m_env.app().refreshSocial(), "shot friends");
        // The profile and friends come by asynchronous calls, and the event loop has to turn for
        // their answers to arrive. Only the profile is waited for here, since shoot() reloads the
        // social data through setGroups().
        shot::runUntil([this] { return m_env.app().me().has_value(); }, 10000);
        // A code before the camera that is no invite (a Wi-Fi code), turned a little as a hand
        // holds a phone: the scanner reads it and stays open.
        const QImage code = qrCodeImage(QStringLiteral("WIFI:T:WPA;S:campus-guest;P:welcome;;"), 9);
        QImage frame(1280, 720, QImage::Format_RGB32);
        frame.fill(QColor(0x5a, 0x63, 0x6e));
        {
            // The origin moves to the middle of the 1280 by 720 frame, (640, 360), so that the
            // turn and the half-size offsets keep the code centred. The block ends the painter
            // before the image is saved.
            QPainter painter(&frame);
            painter.translate(640, 360);
            painter.rotate(8);
            painter.drawImage(-code.width() / 2, -code.height() / 2, code);
        }
        // install() gives this folder to ReplayCameraFrames, so the picture has to be there before
        // the first state.
        frame.save(m_folder.filePath(QStringLiteral("wifi.png")));
        // The seed's groups, put back before every state (a state may empty or add to them).
        {
            dev::DevState &state = m_env.server().server().state();
            QMutexLocker lock(&state.mutex);
            m_seedGroups = state.groups;
        }
        m_food.app = &m_env.app();
        m_food.model.feedback = &m_env.feedback();
        m_food.model.clock = &m_env.clock();
        FoodScreenServices::install(&m_food);
    }
    ~SocialsShots()
    {
        // Uninstalled here, while the members they point to still exist.
        SocialsScreen::install(nullptr);
        FoodScreenServices::install(nullptr);
    }

    bool shoot(const QJsonObject &state, const QString &theme, const QString &path)
    {
        // Parchment is not an appearance of its own but the light one with setMarauder(true), so
        // both values are set for each job and none is left over from the last.
        ThemeStore::shared()->setAppearance(
            theme == u"dark" ? ThemeStore::Appearance::Dark : ThemeStore::Appearance::Light);
        ThemeStore::shared()->setMarauder(theme == u"parchment");
        SystemPrefs::shared()->setReduceMotion(true);
        // Drops the faults that a failPath step of an earlier state set on the shared server.
        m_env.server().server().setFaults({});
        const QJsonArray steps = state.value("steps").toArray();
        QString camera = QStringLiteral("authorized");
        bool sharing = false;
        bool presence = false;
        // A first pass over the steps picks out what install() needs, wherever it stands in the
        // list. The last camera step wins, while one true value is enough for sharing or presence.
        for (const QJsonValue &step : steps) {
            if (step.toObject().contains("camera"))
                camera = step.toObject().value("camera").toString();
            sharing = sharing || step.toObject().value("sharing").toBool();
            presence = presence || step.toObject().value("presence").toBool();
        }
        if (!install(camera, sharing, presence))
            return false;
        // Each state starts from the seed's two friends and groups, whatever the one before changed.
        setFriendCount(2);
        // Comes after setFriendCount(), which changes only the server: the reload in here brings
        // the app up to date with both changes.
        setGroups(m_seedGroups);
        resetLunches();
        for (const QJsonValue &step : steps) {
            // Before the tab is made: its list asks for the solo ids at once.
            if (step.toObject().contains("holdGroups"))
                m_env.server().server().holdAnswers(QStringLiteral("/api/groups"));
        }
        QQmlApplicationEngine engine;
        engine.loadData(QByteArrayLiteral(
            "import QtQuick\nimport Quorvane.Ui\nimport Quorvane.Profile\nimport Quorvane.Socials\n"
            "PhoneWindow { visible: true; content: Component { SocialsView {\n"
            "    weekHoursBars: Component { WeekHoursBars {} }\n"
            "    campusStreakRow: Component { CampusStreakRow {} } } } }\n"));
        auto *window = engine.rootObjects().isEmpty()
            ? nullptr
            : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        if (!window)
            return false;
        shot::runFor(200);
        m_screen = window->findChild<SocialsScreen *>();
        if (!m_screen || !m_screen->ready())
            return false;
        bool ok = true;
        for (const QJsonValue &step : steps) {
            if (!run(step.toObject(), *window)) {
                err() << "qvn-shot: step " << QJsonDocument(step.toObject()).toJson(QJsonDocument::Compact)
                      << " did not run" << Qt::endl;
                ok = false;
                // Later steps build on this one, so they are not tried; the clean-up below still
                // runs.
                break;
            }
        }
        bool drawn = false;
        if (ok) {
            // Gives the last step's change time to reach the window; grabSettled() then waits up
            // to 5 s for page moves and returns a null image if they go on.
            shot::runFor(400);
            // A pushed page wholly in view, not halfway in.
            const QImage image = shot::grabSettled(*window);
            drawn = !image.isNull() && image.save(path, "PNG");
        }
        // The server is shared, so answers held for this state are released here; otherwise the
        // next state's waits on heldCount() could be met at once by old ones.
        m_env.server().server().stopHolding();
        m_env.server().server().releaseHeld();
        m_screen->setShowAddFriend(false);
        // The screen dies with the local engine when this call returns, so the pointer must not be
        // kept.
        m_screen = nullptr;
        return drawn;
    }

private:
    /// The tab's services: the camera as `camera` says; a started sharing service with sharing
    /// on (`sharing`) or none; Ada's sample week (`presence`) or no figures.
    bool install(const QString &camera, bool sharing, bool presence)
    {
        const auto status = cameraStatus(camera);
        if (!status)
            return false;
        // Made anew for each state. Replacing them deletes the old ones, which is why the raw
        // pointers in m_services are taken again below.
        m_access = std::make_unique<ScriptedCameraAccess>(*status);
        m_frames = camera == u"none" ? nullptr
                                     : std::make_unique<ReplayCameraFrames>(m_folder.path(), m_env.clock());
        m_services.app = &m_env.app();
        m_services.feedback = &m_env.feedback();
        m_services.clock = &m_env.clock();
        m_services.cameraAccess = m_access.get();
        m_services.cameraFrames = m_frames.get();
        m_services.urls = &m_urls;
        m_services.sharing = &m_sharing;
        m_services.shareSheet = &m_sharing;
        m_services.campusEmailDomain = QStringLiteral("qhv.example");
        m_services.sportsClubName = QStringLiteral("Zuvo");
        m_fixes.clear();
        m_services.positions = &m_fixes;
        // The box spans 8.54 to 8.56 one way and 47.37 to 47.38 the other: a fix at 8.545, 47.375
        // lies inside, and the "away" one at 8.60 lies outside.
        m_services.campusBox = CampusBox { 8.54, 47.37, 8.56, 47.38 };
        m_services.presence = presence ? m_presence.log() : nullptr;
        m_services.vismo = nullptr;
        // The sharing service is made at the first state that wants it and kept for later ones; a
        // state without sharing gets a null pointer even when the service exists.
        if (sharing) {
            if (!m_vismo) {
                // Grace among Ada's choices, so the switches have someone to show on.
                testing::ScreenSharing::chooseOnServer(
                    m_env, QStringLiteral("u-ada"), QStringLiteral("u-grace"));
                m_vismo = std::make_unique<testing::ScreenSharing>(m_env);
            }
            m_services.vismo = &m_vismo->service();
        }
        SocialsScreen::install(&m_services);
        return true;
    }
    /// Ada's friends are the first `count` of Grace, Linus, Emmy and made-up "u-friend-NN".
    void setFriendCount(int count)
    {
        static const char *const kNames[]
            = { "Anna Ammann", "Bruno Keller", "Chiara Rossi", "Dario Meier", "Elif Yilmaz", "Femi Adeyemi" };
        dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        const QString ada = QStringLiteral("u-ada");
        // value() gives a copy, so changes to the map do not upset the loop. Friendship is kept on
        // both sides, so Ada leaves each friend's set before her own is cleared.
        for (const QString &id : state.friends.value(ada))
            state.friends[id].remove(ada);
        state.friends[ada].clear();
        for (int i = 0; i < count; ++i) {
            // With a count of 5 the ids are the three fixed ones, then u-friend-01 (i = 3) and
            // u-friend-02 (i = 4).
            const QString id = i < 3 ? QStringList { "u-grace", "u-linus", "u-emmy" }.at(i)
                                     : QStringLiteral("u-friend-%1").arg(i - 2, 2, 10, QLatin1Char('0'));
            // A made-up user stays on the server between states, so it is inserted once.
            // u-friend-01 gets the username friend01 and the first name in the list; the names
            // repeat after six.
            if (!state.users.contains(id)) {
                dev::DevUser user;
                user.id = id;
                user.username = id.mid(2).remove(u'-');
                user.displayName = QString::fromLatin1(kNames[(i - 3) % 6]);
                state.users.insert(id, user);
            }
            state.friends[ada].insert(id);
            state.friends[id].insert(ada);
        }
    }
    /// The seed's past lunches of the groups, and no lunch today.
    void resetLunches()
    {
        dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        // Emptied before seeding, so that rounds started in an earlier state do not stay beside
        // the seeded ones.
        state.lunch.reset();
        state.lunch.seed(state);
    }
    /// The group page or the editor sheet on top; the shot's own, as the tab would show them.
    bool runGroupStep(const QJsonObject &step, QQuickWindow &window)
    {
        auto &server = m_env.server().server();
        if (step.contains("group")) {
            // {"group": id, "name": text, "members": n, "unknown": k}: Ada's group with her first
            // n friends and k member ids nobody knows.
            dev::DevState &state = server.state();
            {
                // The lock covers this block only; the reload and the wait below turn the event
                // loop and must not do so with the server's state locked.
                QMutexLocker lock(&state.mutex);
                dev::DevGroup group { step.value("group").toString(), step.value("name").toString(),
                    QStringLiteral("u-ada"), { QStringLiteral("u-ada") } };
                // In id order: a set's order changes from run to run, and so would the picture.
                const QSet<QString> friendSet = state.friends.value(QStringLiteral("u-ada"));
                QStringList friendIds(friendSet.cbegin(), friendSet.cend());
                friendIds.sort();
                // Ada is in the list already, so its size is one more than the friends added: with
                // "members": 2 it grows from 1 to 3 and then stops. Fewer friends than asked for
                // simply give a smaller group.
                for (const QString &id : std::as_const(friendIds))
                    if (group.memberIds.size() <= step.value("members").toInt())
                        group.memberIds.append(id);
                for (int i = 0; i < step.value("unknown").toInt(); ++i)
                    group.memberIds.append(QStringLiteral("u-gone-%1").arg(i));
                state.groups.insert(group.id, group);
            }
            detach(m_env.app().refreshSocial(), "shot groups");
            const QString id = step.value("group").toString();
            return shot::runUntil(
                [this, id] {
                    const auto &groups = m_env.app().groups();
                    return std::any_of(
                        groups.cbegin(), groups.cend(), [&](const GroupDTO &g) { return g.id == id; });
                },
                10000);
        }
        if (step.contains("openGroup")) {
            // The tab's group page pushed onto the list's stack, as a card opens it.
            QQuickItem *list = findItem(window.contentItem(), QStringLiteral("socialsGroupList"));
            QQuickItem *view = findItem(window.contentItem(), QStringLiteral("socialsView"));
            if (!list || !view)
                return false;
            // A child of the list's own context: the expression sees the names the list's QML
            // sees, and the two added values carry the page and the id without being written into
            // the script text.
            QQmlContext context(qmlContext(list));
            context.setContextProperty(QStringLiteral("shotPage"), view->property("groupPage"));
            context.setContextProperty(QStringLiteral("shotGroupId"), step.value("openGroup").toString());
            QQmlExpression push(&context, list, QStringLiteral("push(shotPage, { groupId: shotGroupId })"));
            push.evaluate();
            if (push.hasError())
                return false;
            // The page exists before its move has ended, so the stack's busy flag has to clear as
            // well.
            return shot::runUntil(
                [&window, list] {
                    QQuickItem *page = findItem(window.contentItem(), QStringLiteral("groupDetailPage"));
                    return page && page->isVisible() && !list->property("busy").toBool();
                },
                10000);
        }
        if (step.contains("editor")) {
            // {"editor": "new" or a group id}: the editor's sheet over the tab.
            QQmlEngine *engine = qmlEngine(findItem(window.contentItem(), QStringLiteral("socialsView")));
            if (!engine)
                return false;
            auto *component = new QQmlComponent(engine, &window);
            component->setData(
                QByteArrayLiteral("import QtQuick\nimport Quorvane.Ui\nimport Quorvane.Socials\n"
                                  "PresentedSheet { property QtObject screen; property string target\n"
                                  "  anchors.fill: parent; z: 200; open: true\n"
                                  "  GroupEditorView { objectName: \"shotEditor\"; anchors.fill: parent\n"
                                  "    model: screen.groupEditor(target) } }\n"),
                QUrl::fromLocalFile(QStringLiteral("/shot/editor.qml")));
            if (!component->isReady()) {
                err() << "qvn-shot: " << component->errorString() << Qt::endl;
                return false;
            }
            // The properties are set before the bindings are first evaluated, because the view's
            // model calls screen.groupEditor(target) while the sheet is being created.
            QObject *sheet = component->createWithInitialProperties(
                { { QStringLiteral("screen"), QVariant::fromValue<QObject *>(m_screen) },
                    { QStringLiteral("target"), step.value("editor").toString() } });
            auto *item = qobject_cast<QQuickItem *>(sheet);
            if (!item)
                return false;
            // The object parent gives the sheet an owner that dies with the window; the item
            // parent puts it in the visual tree, where it is drawn and has something to fill.
            item->setParent(&window);
            item->setParentItem(window.contentItem());
            return shot::runUntil(
                [&window] { return findItem(window.contentItem(), QStringLiteral("shotEditor")); }, 5000);
        }
        // Looked up afresh for each step; both stay null without an earlier editor step, and the
        // editor steps below then fail.
        QQuickItem *editorView = findItem(window.contentItem(), QStringLiteral("shotEditor"));
        QObject *editor = editorView ? editorView->property("model").value<QObject *>() : nullptr;
        if (step.contains("editorName"))
            return editor && editor->setProperty("name", step.value("editorName").toString());
        if (step.contains("editorSave")) {
            return editor && QMetaObject::invokeMethod(editor, "save")
                && shot::runUntil(
                    [editor, &server] {
                        // A held answer ends the wait too, so that a picture can show the editor
                        // while it is still saving.
                        return server.heldCount() > 0 || !editor->property("saving").toBool();
                    },
                    10000);
        }
        if (step.contains("hold")) {
            server.holdAnswers(step.value("hold").toString());
            return true;
        }
        if (step.contains("confirmDelete"))
            return editorView && editorView->setProperty("confirmDelete", true);
        if (step.contains("decideToday")) {
            // {"decideToday": canteen id or ""}: Grace's round of the crew today, decided.
            dev::DevState &state = server.state();
            QMutexLocker lock(&state.mutex);
            // The clock counts seconds, hence the factor of 1000. The day is the one in Zurich,
            // not in UTC: 22:30 UTC in July is already 00:30 the next day there.
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(m_env.clock().now() * 1000), Qt::UTC);
            state.lunch.hooks.today = now.toTimeZone(QTimeZone("Europe/Zurich")).date();
            dev::DevLunchSession &session
                = state.lunch.startOrJoin(state, QStringLiteral("g-lunch"), QStringLiteral("u-grace"));
            session.status = QStringLiteral("decided");
            session.decidedBy = QStringLiteral("u-grace");
            if (!step.value("decideToday").toString().isEmpty())
                session.destinationCanteenId = step.value("decideToday").toString();
            return true;
        }
        if (step.contains("near")) {
            // {"near": [ids]}: those friends share a fresh position at Mensa Forum.
            for (const QJsonValue &id : step.value("near").toArray())
                m_fixes.shareAt(
                    id.toString(), 60, QStringLiteral("FO"), {}, 8.5480, 47.3765, QStringLiteral("eating"));
            return true;
        }
        return false;
    }
    /// The server's groups replaced by `groups`, and the app's list reloaded.
    void setGroups(const QMap<QString, dev::DevGroup> &groups)
    {
        {
            dev::DevState &state = m_env.server().server().state();
            QMutexLocker lock(&state.mutex);
            state.groups = groups;
        }
        detach(m_env.app().refreshSocial(), "shot groups");
        // The app lists Ada's groups, so the wait counts those she is a member of and not all that
        // the server has.
        const int mine = int(std::count_if(groups.cbegin(), groups.cend(),
            [](const dev::DevGroup &group) { return group.memberIds.contains(QStringLiteral("u-ada")); }));
        shot::runUntil([this, mine] { return int(m_env.app().groups().size()) == mine; }, 10000);
    }
    QQuickItem *friendsListPage(QQuickWindow &window)
    {
        return findItem(window.contentItem(), QStringLiteral("friendsListPage"));
    }
    void advance(double seconds)
    {
        // The test clock jumps at once; the 50 ms of real time let the event loop deliver what
        // fell due.
        m_env.advance(seconds);
        shot::runFor(50);
    }

    // Runs one step and tells whether it took effect, within a time limit where it has to wait.
    // The keys are tried from top to bottom and the first match decides, so two actions need two
    // steps; the other keys of a step serve as its arguments.
    bool run(const QJsonObject &step, QQuickWindow &window)
    {
        AddFriendModel *page = m_screen->addFriend();
        auto &server = m_env.server().server();
        if (step.contains("camera") || step.contains("presence") || step.contains("holdGroups"))
            return true; // taken before the tab was made
        if (step.contains("noGroups")) {
            setGroups({});
            return true;
        }
        if (step.contains("windowWidth")) {
            // {"windowWidth": points}: a narrower phone (the window's least is 320).
            window.setWidth(step.value("windowWidth").toInt());
            shot::runFor(200);
            return window.width() == step.value("windowWidth").toInt();
        }
        if (step.contains("groupNames")) {
            // {"groupNames": [...]}: Ada's groups are these, each with her, Grace and Linus.
            QMap<QString, dev::DevGroup> groups;
            int i = 0;
            for (const QJsonValue &name : step.value("groupNames").toArray()) {
                // Two digits keep the map's key order the same as the given order: g-shot-02 sorts
                // before g-shot-10, which g-shot-2 would not.
                const QString id = QStringLiteral("g-shot-%1").arg(i++, 2, 10, QLatin1Char('0'));
                groups.insert(id,
                    dev::DevGroup { id, name.toString(), QStringLiteral("u-ada"),
                        { QStringLiteral("u-ada"), QStringLiteral("u-grace"), QStringLiteral("u-linus") },
                        false });
            }
            setGroups(groups);
            return true;
        }
        if (step.contains("startLunch")) {
            // {"startLunch": id}: a round of that group ("" solo), shown once the deck is.
            m_screen->startGroup(step.value("startLunch").toString());
            if (step.value("startLunch").toString().isEmpty())
                m_screen->startSolo();
            return shot::runUntil(
                [&window] {
                    QQuickItem *deck = findItem(window.contentItem(), QStringLiteral("topCard"));
                    return deck && deck->isVisible();
                },
                15000);
        }
        // shoot() has the service installed only for a true value, so {"sharing": false} fails
        // here.
        if (step.contains("sharing")) {
            // The service was installed with the tab; its start takes the server's record, which
            // turns sharing off, so it is switched on once that has arrived.
            if (!m_services.vismo)
                return false;
            shot::runFor(300);
            m_services.vismo->setSharingEnabled(true);
            return shot::runUntil([this] { return m_services.vismo->sharingEnabled(); }, 5000);
        }
        // Needs a sharing step in the same state, which is what gets the service installed.
        if (step.contains("shareWith")) {
            // {"shareWith": id}: Ada shares her position with that friend.
            if (!m_services.vismo)
                return false;
            const QString id = step.value("shareWith").toString();
            m_services.vismo->setShareWithUser(id, true);
            return shot::runUntil(
                [this, id] { return m_services.vismo->sharedUserIds().contains(id); }, 10000);
        }
        if (step.contains("scrollTo")) {
            // {"scrollTo": name}: the page scrolled so that the named item is near its top.
            QQuickItem *item = findItem(window.contentItem(), step.value("scrollTo").toString());
            QQuickItem *flick = item ? item->parentItem() : nullptr;
            // Climbs to the nearest Flickable around the item, which is the one whose scrolling
            // moves it.
            while (flick && !flick->inherits("QQuickFlickable"))
                flick = flick->parentItem();
            if (!flick)
                return false;
            QQuickItem *content = flick->property("contentItem").value<QQuickItem *>();
            const double top = item->mapToItem(content, QPointF(0, 0)).y() - 16;
            const double most = flick->property("contentHeight").toDouble() - flick->height();
            // For an item at 900 in content 1000 high, seen through a view of 700, top is 884 and
            // most is 300, so the page scrolls to 300, its end. Content shorter than the view
            // makes most negative; max() keeps the clamp's upper bound from falling below its
            // lower one.
            flick->setProperty("contentY", std::clamp(top, 0.0, std::max(most, 0.0)));
            return true;
        }
        // To show the page while it loads, this goes before addFriend, whose wait also ends on a
        // held answer; holdSearch goes before query in the same way.
        if (step.contains("holdInvites")) {
            server.holdAnswers(QStringLiteral("/api/friends/invites"));
            return true;
        }
        if (step.contains("holdSearch")) {
            server.holdAnswers(QStringLiteral("/api/users/search"));
            return true;
        }
        if (step.contains("failPath")) {
            // The whole set of faults is replaced, so of two failPath steps the later one holds.
            dev::DevFaults faults;
            faults.errorStatus = 500;
            faults.pathPrefix = step.value("failPath").toString();
            server.setFaults(faults);
            return true;
        }
        if (step.contains("addFriend")) {
            m_screen->presentAddFriend();
            return shot::runUntil(
                [page, &server] { return !page->inviteURL().isEmpty() || server.heldCount() > 0; }, 10000);
        }
        if (step.contains("query")) {
            page->setQuery(step.value("query").toString());
            // The search starts only after a delay on the test clock; moving that clock by
            // kSearchDelayS gets past it without the real wait.
            advance(AddFriendModel::kSearchDelayS);
            return shot::runUntil(
                [page, &server] { return !page->searching() || server.heldCount() > 0; }, 10000);
        }
        if (step.contains("email")) {
            page->setEmail(step.value("email").toString());
            return true;
        }
        if (step.contains("sendEmail")) {
            page->emailInvite();
            // An error ends the wait as well as a note does, so a state may picture the failure.
            return shot::runUntil(
                [page] { return !page->note().isEmpty() || !page->error().isEmpty(); }, 10000);
        }
        if (step.contains("scanned")) {
            page->handleScannedCode(step.value("scanned").toString());
            return shot::runUntil(
                [page] { return !page->note().isEmpty() || !page->error().isEmpty(); }, 10000);
        }
        if (step.contains("scan")) {
            page->startScan();
            return true;
        }
        if (step.contains("frames")) {
            // The value is in seconds and is cut down to whole frames: two and a half intervals
            // give two. The clock moves one interval at a time, so that the event loop gets a turn
            // after each.
            const int count = int(step.value("frames").toDouble() / ReplayCameraFrames::kDefaultIntervalS);
            for (int i = 0; i < count; ++i)
                advance(ReplayCameraFrames::kDefaultIntervalS);
            return true;
        }
        if (step.contains("share")) {
            page->shareLink();
            return true;
        }
        if (step.contains("advance")) {
            advance(step.value("advance").toDouble());
            return true;
        }
        if (step.contains("friends")) {
            detach(m_env.app().refreshSocial(), "shot friends");
            return shot::runUntil([this] { return !m_env.app().friends().isEmpty(); }, 10000);
        }
        if (step.contains("friendCount")) {
            // {"friendCount": n}: Ada's friends, reloaded.
            const int count = step.value("friendCount").toInt();
            setFriendCount(count);
            detach(m_env.app().refreshSocial(), "shot friends");
            // Compared with the screen's own count, so the step ends when the tab has the new
            // list, and a count of 0 works too.
            return shot::runUntil([this, count] { return m_screen->friendCount() == count; }, 10000);
        }
        if (step.contains("freshFixes")) {
            // {"freshFixes": n}: the first n friends share a fresh position in a building.
            static const char *const kBuildings[] = { "HG", "CAB", "ML", "HG", "LEE", "CHN" };
            int i = 0;
            for (const UserDTO &user : m_env.app().friends()) {
                if (i == step.value("freshFixes").toInt())
                    break;
                // The ages grow by 20 s a friend and the activities alternate: the first fix is 30
                // s old, in HG and studying, the second 50 s, in CAB and eating. A number above
                // the friend count just gives each friend a fix.
                m_fixes.shareAt(user.id, 30 + 20 * i, QString::fromLatin1(kBuildings[i % 6]), {}, 8.545,
                    47.375, i % 2 ? QStringLiteral("eating") : QStringLiteral("studying"));
                ++i;
            }
            return true;
        }
        if (step.contains("openList")) {
            QQuickItem *list = findItem(window.contentItem(), QStringLiteral("socialsGroupList"));
            return list && QMetaObject::invokeMethod(list, "openFriendsList")
                && shot::runUntil(
                    [this, &window, list] {
                        QQuickItem *page = friendsListPage(window);
                        return page && page->isVisible() && !list->property("busy").toBool();
                    },
                    10000);
        }
        if (step.contains("swipe")) {
            // {"swipe": id}: the row pulled open on its "Remove" button.
            QQuickItem *page = friendsListPage(window);
            QQuickItem *row = page
                ? findItem(page, QStringLiteral("friendListRow_") + step.value("swipe").toString())
                : nullptr;
            // An offset of minus the action's width opens the row exactly as far as the button is
            // wide. Without an earlier openList there is no page, and the step fails.
            return row && row->setProperty("offset", -row->property("actionWidth").toDouble());
        }
        if (step.contains("askRemove")) {
            QQuickItem *page = friendsListPage(window);
            // A QML function takes its untyped parameters as QVariant, so the id has to be passed
            // as one; the model's remove() below is given a QString.
            return page
                && QMetaObject::invokeMethod(
                    page, "askRemoval", Q_ARG(QVariant, step.value("askRemove").toVariant()));
        }
        if (step.contains("removeFromList")) {
            QQuickItem *page = friendsListPage(window);
            QObject *model = page ? page->property("model").value<QObject *>() : nullptr;
            return model
                && QMetaObject::invokeMethod(
                    model, "remove", Q_ARG(QString, step.value("removeFromList").toString()))
                && shot::runUntil([model] { return !model->property("removing").toBool(); }, 10000);
        }
        if (step.contains("fix")) {
            // {"fix": "u-grace", "age": s, "building": "HG" or "", "away": true}
            const QJsonObject fix = step;
            // A missing age reads as 0 and a missing building as empty text. Only the first
            // coordinate depends on "away": 8.60 is past the campus box's edge at 8.56.
            const bool away = fix.value("away").toBool();
            m_fixes.shareAt(fix.value("fix").toString(), fix.value("age").toDouble(),
                fix.value("building").toString(), {}, away ? 8.60 : 8.545, 47.375,
                QStringLiteral("studying"));
            return true;
        }
        if (step.contains("openFriend")) {
            QQuickItem *list = findItem(window.contentItem(), QStringLiteral("socialsGroupList"));
            return list
                && QMetaObject::invokeMethod(
                    list, "openFriend", Q_ARG(QVariant, step.value("openFriend").toVariant()))
                && shot::runUntil(
                    [&window, list] {
                        QQuickItem *page = findItem(window.contentItem(), QStringLiteral("friendDetailPage"));
                        return page && page->isVisible() && !list->property("busy").toBool();
                    },
                    10000);
        }
        if (step.contains("removeFriend")) {
            QQuickItem *page = findItem(window.contentItem(), QStringLiteral("friendDetailPage"));
            auto *model = page ? qobject_cast<FriendDetailModel *>(page->property("model").value<QObject *>())
                               : nullptr;
            if (!model)
                return false;
            model->remove();
            return shot::runUntil([model] { return !model->removing(); }, 10000);
        }
        // False from here means an unknown key or a group step that failed; without a "shows" key
        // both end in the false at the bottom, which shoot() reports.
        if (runGroupStep(step, window))
            return true;
        if (step.contains("shows")) {
            const QString name = step.value("shows").toString();
            // The wait runs inside this call, so the lambda may hold name by reference. An item
            // that exists but is hidden does not count.
            return shot::runUntil(
                [&window, &name] {
                    QQuickItem *item = findItem(window.contentItem(), name);
                    return item && item->isVisible();
                },
                10000);
        }
        return false;
    }

    // Stands first, so that it is made before the members that take its clock or app and is
    // destroyed after them.
    testing::ScreenTestEnv m_env;
    QTemporaryDir m_folder;
    SocialsScreen::Services m_services;
    FoodScreenServices m_food;
    QMap<QString, dev::DevGroup> m_seedGroups;
    // Declared before m_sharing, which is given its address.
    RecordingUrlOpener m_urls;
    DesktopLinkSharing m_sharing { &m_urls };
    std::unique_ptr<ScriptedCameraAccess> m_access;
    std::unique_ptr<ReplayCameraFrames> m_frames;
    testing::ManualFriendFixes m_fixes { m_env.clock() };
    testing::SamplePresence m_presence { m_env.app() };
    std::unique_ptr<testing::ScreenSharing> m_vismo;
    SocialsScreen *m_screen = nullptr;
};

} // namespace

// SocialsShots, with its server and app, is made only after the plan has produced jobs, so --list
// and usage errors come back without starting either.
int runSocialsShots(const QCommandLineParser &parser)
{
    return shot::runScreenShots<SocialsShots>(parser, QStringLiteral("socials"));
}

} // namespace qvn
