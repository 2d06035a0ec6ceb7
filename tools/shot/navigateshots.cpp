// SPDX-License-Identifier: MIT
// The navigate screen's states (tools/shot/navigate*.states.json) in the light, dark and
// parchment looks, drawn on a whole app with the map under OpenGL.
#include "tools/shot/navigateshots.h"

#include "core/appconfig.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/waitfortask.h"
#include "guidance/guidestate.h"
#include "map/mapstylelabel.h"
#include "navigate/navigatemodel.h"
#include "navigate/navigatescreen.h"
#include "navigate/navmapcanvas.h"
#include "platform/appstate/manualapplicationstate.h"
#include "platform/map/mapview.h"
#include "profile/profilephotostore.h"
#include "tools/devserver/devfaults.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"
#include "tools/screentest/manualfriendfixes.h"
#include "tools/screentest/screentestenv.h"
#include "tools/screentest/serverfault.h"
#include "tools/screentest/steppedwalk.h"
#include "tools/shot/shotcampus.h"
#include "tools/shot/shotitems.h"
#include "tools/shot/shotjobs.h"
#include "tools/shot/shotstderr.h"
#include "tools/shot/shotwait.h"
#include "ui/kitfeedback.h"
#include "ui/qmlservices.h"
#include "ui/systemprefs.h"
#include "ui/themestore.h"
#include "venue/location/locationservice.h"
#include "venue/location/locationstack.h"
#include "venue/store/venuestore.h"

#include <QAccessible>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <algorithm>

namespace qvn {
namespace {

using shot::accessibleName;
using shot::err;
using shot::findShown;
using shot::tap;

/// The states of every file `navigate*.states.json` among the resources, in file-name order
/// (the browse and place states, the route panel's, guidance's).
QJsonArray loadStates()
{
    QJsonArray states;
    const QDir dir(QStringLiteral(":/qvn/shot"));
    const QStringList files
        = dir.entryList({ QStringLiteral("navigate*.states.json") }, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError) {
            err() << "qvn-shot: " << name << " does not read at " << error.offset << ": "
                  << error.errorString() << Qt::endl;
            continue;
        }
        const QJsonArray more = document.object().value("states").toArray();
        for (const QJsonValue &state : more)
            states.append(state);
    }
    return states;
}

/// The app the states run on: the screen's services over a whole app, made once.
class NavigateShots
{
public:
    NavigateShots()
    {
        KitFeedback::install(&m_env.feedback());
        m_services = shot::navigateServices(m_env, m_appState, m_friends, m_venueCache.path());
    }

    /// Draws `state` in `theme` into `path`: 0 written, 1 not, 2 the software renderer.
    int shoot(const QJsonObject &state, const QString &theme, const QString &path)
    {
        ThemeStore::shared()->setAppearance(
            theme == u"dark" ? ThemeStore::Appearance::Dark : ThemeStore::Appearance::Light);
        ThemeStore::shared()->setMarauder(theme == u"parchment");
        m_env.app().settings().setMapStyle(AppSettings::MapStyle::olvex);
        setFault(state.value("failBefore").toString());
        {
            // The server's present (occupancy and live-data times) is the screen's clock.
            dev::DevState &server = m_env.server().server().state();
            QMutexLocker lock(&server.mutex);
            server.fixedNow = QDateTime::fromMSecsSinceEpoch(qint64(m_env.clock().now() * 1000), Qt::UTC);
        }
        resetRoutePlanning();
        // A fresh venue cache per state: a failing server then shows its error.
        QTemporaryDir cache;
        const QString campus = testing::ScreenTestEnv::campusDir();
        const QString cacheDir = cache.path();
        testing::ScreenTestEnv &env = m_env;
        m_services.venue = [&env, campus, cacheDir] {
            auto store = std::make_unique<VenueStore>(env.api(), env.settings());
            store->setCacheDirectory(cacheDir);
            store->setFootprintsFile(campus + QStringLiteral("/venue/qhv-footprints.json"));
            return store;
        };
        // "setPosition": the own position is what the steps set, not the replayed walk. A state
        // that neither sets one nor locates has none, as on a fresh start: the replayed walk
        // holds its last position once an earlier state has played it.
        m_walk.reset();
        m_walkNext = 0;
        if (state.value("setPosition").toBool() || !locates(state))
            m_walk = std::make_unique<testing::SteppedWalk>(m_env);
        m_services.location = m_walk ? &m_walk->service() : m_env.location().service().get();
        QQmlApplicationEngine engine;
        ProfilePhotoStore::attach(engine, &m_env.photos());
        QmlServices::put(engine, &m_services);
        engine.loadData(QByteArrayLiteral(
            "import QtQuick\nimport Quorvane.Ui\nimport Quorvane.Navigate\nimport Quorvane.Socials\n"
            "PhoneWindow { visible: true; content: Component { NavigateView {\n"
            "    friendQRSheet: Component { FriendQRSheet {} } } } }\n"));
        auto *window = engine.rootObjects().isEmpty()
            ? nullptr
            : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        int result = 1;
        if (window) {
            shot::runFor(200);
            if (window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
                result = 2;
            } else if (auto *screen = window->findChild<NavigateScreen *>()) {
                // The venue settles (or fails), then the state's steps run.
                shot::runUntil(
                    [screen] {
                        return screen->model()->levelFeatureCount() > 0 || !screen->venueError().isEmpty();
                    },
                    10000);
                advance(0.5);
                bool ok = true;
                QJsonObject failed; // the first step that did not run, named in the error
                for (const QJsonValue &step : state.value("steps").toArray())
                    if (ok && !(ok = runStep(step.toObject(), *window, *screen)))
                        failed = step.toObject();
                if (!ok)
                    err() << "qvn-shot: a step of " << state.value("name").toString()
                          << " did not run: " << QJsonDocument(failed).toJson(QJsonDocument::Compact)
                          << Qt::endl;
                shot::runFor(700); // sheets, menus and fades play on the window's time
                // A pushed page wholly in view, not halfway in.
                const QImage image = shot::grabSettled(*window);
                result = ok && !image.isNull() && image.save(path, "PNG") ? 0 : 1;
            }
        }
        setFault({});
        for (const auto &undo : std::exchange(m_undo, {}))
            undo();
        m_walk.reset();
        return result;
    }

private:
    static bool locates(const QJsonObject &state)
    {
        const QJsonArray steps = state.value("steps").toArray();
        return std::any_of(steps.begin(), steps.end(),
            [](const QJsonValue &step) { return step.toObject().contains("locate"); });
    }

    void setFault(const QString &pathPrefix)
    {
        dev::DevFaults faults;
        if (!pathPrefix.isEmpty()) {
            faults.errorStatus = 500;
            faults.pathPrefix = pathPrefix;
        }
        m_env.server().server().setFaults(faults);
    }

    /// Each state plans with the app's own route settings, holds no answers and counts the
    /// server's requests from zero (a state's steps wait for its own requests).
    void resetRoutePlanning()
    {
        AppSettings &settings = m_env.app().settings();
        settings.setRoutingMode(AppSettings::RoutingMode::onDevice);
        settings.setStepFree(false);
        settings.setRouteVerticalText(QStringLiteral("any"));
        m_env.server().stopHolding();
        m_env.server().server().releaseHeld();
        m_env.server().server().resetRequestCounts();
    }

    void advance(double seconds)
    {
        for (double t = 0; t < seconds - 1e-9; t += 0.1) {
            m_env.advance(0.1);
            shot::runFor(5);
        }
    }

    bool runStep(const QJsonObject &step, QQuickWindow &window, NavigateScreen &screen)
    {
        NavigateModel &model = *screen.model();
        if (step.contains("locate")) {
            m_env.location().service()->start();
            QQuickItem *locate = findShown(
                window.contentItem(), [](QQuickItem *item) { return item->objectName() == u"locateButton"; });
            // A tap before the first fix would only show a toast: the walk's first fix first.
            LocationService &location = *m_env.location().service();
            for (int i = 0; i < 60 && !location.current(); ++i)
                advance(0.5);
            for (int i = 0; i < 10 && model.followState() == 0; ++i) {
                tap(window, locate);
                advance(0.2);
            }
            const bool following = model.followState() != 0;
            advance(1); // the follow camera arrives and the floor shows
            return following;
        }
        if (step.contains("tap")) {
            const QString name = step.value("tap").toString();
            return tap(window, findShown(window.contentItem(), [&name](QQuickItem *item) {
                return accessibleName(item) == name;
            }));
        }
        if (step.contains("shows")) {
            // A check rather than an action: the state draws what its name says.
            // A plain text is read out by its text (Qt names it so once a screen reader runs).
            const QString name = step.value("shows").toString();
            return findShown(window.contentItem(), [&name](QQuickItem *item) {
                return accessibleName(item) == name
                    || (item->inherits("QQuickText") && item->property("text").toString() == name);
            });
        }
        if (step.contains("tapObject")) {
            const QString name = step.value("tapObject").toString();
            return tap(window, findShown(window.contentItem(), [&name](QQuickItem *item) {
                return item->objectName() == name;
            }));
        }
        if (step.contains("type")) {
            for (const QChar c : step.value("type").toString())
                QTest::keyClick(&window, c.toLatin1());
            return true;
        }
        if (step.contains("key")) {
            const QString key = step.value("key").toString();
            QTest::keyClick(&window, key == u"Escape" ? Qt::Key_Escape : Qt::Key_Return);
            return true;
        }
        if (step.contains("advance")) {
            advance(step.value("advance").toDouble());
            return true;
        }
        if (step.contains("inkReveal")) {
            // {"inkReveal": p}: the map's ink reveal replayed and held at progress p (0.02..1),
            // where its own 1.6 s sweep would pass on the window's time.
            QQuickItem *reveal = findShown(
                window.contentItem(), [](QQuickItem *item) { return item->objectName() == u"mapInkReveal"; });
            QObject *sweep = reveal ? reveal->findChild<QObject *>(QStringLiteral("inkSweep")) : nullptr;
            if (!sweep || !QMetaObject::invokeMethod(reveal, "replay")
                || !QMetaObject::invokeMethod(sweep, "stop"))
                return false;
            return reveal->setProperty("progress", step.value("inkReveal").toDouble());
        }
        if (step.contains("search")) {
            advance(0.5);
            return shot::runUntil([&model] { return !model.searching(); }, 20000);
        }
        if (step.contains("permitSpeech"))
            return m_env.speech().answerSpeech(true) && m_env.speech().answerMicrophone(true);
        if (step.contains("refuseSpeech")) {
            const bool answered = m_env.speech().answerSpeech(false);
            advance(0.2);
            return answered;
        }
        if (step.contains("speech")) {
            shot::runUntil([this] { return m_env.speech().isCapturing(); }, 2000);
            return m_env.speech().deliver(step.value("speech").toString(), false);
        }
        if (step.contains("drag")) {
            const QJsonArray d = step.value("drag").toArray();
            const QPoint from(d.at(0).toInt(), d.at(1).toInt());
            const QPoint to(d.at(2).toInt(), d.at(3).toInt());
            QTest::mousePress(&window, Qt::LeftButton, {}, from);
            for (int i = 1; i <= 8; ++i)
                QTest::mouseMove(&window, from + (to - from) * i / 8, 16);
            QTest::mouseRelease(&window, Qt::LeftButton, {}, to);
            advance(0.5);
            return true;
        }
        if (step.contains("mapStyle")) {
            m_env.app().settings().setMapStyle(mapStyleFromRaw(step.value("mapStyle").toString()));
            return true;
        }
        if (step.contains("toast")) {
            model.setToastText(step.value("toast").toString());
            return true;
        }
        // Guidance on a position set step by step ("setPosition" states): a fix, the walk along
        // the planned route (fix i every 1.2 m, one a second), off it to the north until the
        // route is left, up to a floor change, no fix; the route planned by the server, whose
        // next route answer can be a given failure; a wait until something is shown.
        // Each fix finds the camera at rest: a fix taken while the camera still moves would not
        // move it, and how far the animation got would depend on the frame rate. Queued work
        // (a fix reaching the camera) runs first.
        const auto settled = [&window] {
            shot::runFor(30);
            auto *map = window.findChild<map::MapView *>();
            shot::runUntil([map] { return !map || !map->isAnimating(); }, 5000);
        };
        if (step.contains("positionAt") && m_walk) {
            const QJsonArray at = step.value("positionAt").toArray();
            m_walk->at(at.at(0).toDouble(), at.at(1).toDouble(), at.at(2).toString());
            return true;
        }
        if (step.contains("followRoute") && m_walk) {
            const bool planned = shot::runUntil(
                [&model] {
                    return model.hasRoute() && !model.routeLoading()
                        && !(model.guide() && model.guide()->rerouting);
                },
                20000);
            m_walkNext = 0;
            return planned && model.routeSession() && m_walk->follow(model.routeSession()->route) > 1;
        }
        if (step.contains("walkTo") && m_walk) {
            const int last = int(m_walk->fixes().size()) - 1;
            const bool toEnd = step.value("walkTo").toString() == u"end";
            const int to = toEnd ? last : std::min(step.value("walkTo").toInt(), last);
            for (; m_walkNext <= to; ++m_walkNext) {
                settled();
                m_walk->step(m_walkNext);
            }
            if (toEnd) { // standing at the end a moment longer: arrival
                m_env.advance(1);
                m_walk->step(last);
            }
            settled();
            return to >= 0;
        }
        if (step.contains("walkOffRoute") && m_walk) {
            const double north = step.value("walkOffRoute").toDouble();
            const auto off = [&model] {
                return model.guide() && model.guide()->state.kind() == GuideState::Kind::OffRoute;
            };
            for (; m_walkNext < m_walk->fixes().size() && !off(); ++m_walkNext) {
                settled();
                m_walk->step(m_walkNext, north);
            }
            settled();
            return off();
        }
        if (step.contains("beforeLevelChange") && m_walk) {
            settled();
            const bool placed = model.guide()
                && m_walk->beforeLevelChange(
                    model.guide()->tracker.path(), step.value("beforeLevelChange").toDouble());
            settled();
            return placed;
        }
        if (step.contains("losePosition") && m_walk) {
            m_walk->lose();
            return true;
        }
        if (step.contains("until")) {
            const QString name = step.value("until").toString();
            return shot::runUntil(
                [&] {
                    return findShown(window.contentItem(),
                        [&name](QQuickItem *item) { return accessibleName(item) == name; });
                },
                20000);
        }
        if (step.contains("screen")) {
            const QJsonObject props = step.value("screen").toObject();
            for (auto it = props.begin(); it != props.end(); ++it)
                if (!screen.setProperty(it.key().toUtf8().constData(), it.value().toVariant()))
                    return false;
            return true;
        }
        // Places: server answers, the sample's menu, friends and their fixes, a tap on a map
        // marker or room, the detail sheet dragged up, the text size. What a step changes
        // beyond the screen is undone after the picture (`m_undo`).
        if (step.contains("fault")) {
            // {"fault": {"path": "/api/…", "status": 500, "body": text or JSON, "count": n}}:
            // the next n requests under the path (no count: all) get that answer instead.
            const QJsonObject f = step.value("fault").toObject();
            const QJsonValue body = f.value("body");
            const QByteArray bytes = body.isString() ? body.toString().toUtf8()
                : body.isArray() || body.isObject()
                ? QJsonDocument::fromVariant(body.toVariant()).toJson(QJsonDocument::Compact)
                : QByteArray();
            const QString path = f.value("path").toString();
            testing::setServerFault(
                m_env.server(), f.value("status").toInt(500), bytes, f.value("count").toInt(-1), path);
            return !path.isEmpty();
        }
        if (step.contains("holdAnswers")) { // answers under the path wait: the list stays loading
            const QString prefix = step.value("holdAnswers").toString();
            m_env.server().server().holdAnswers(prefix);
            m_undo.append([this, prefix] {
                m_env.server().server().stopHolding(prefix);
                m_env.server().server().releaseHeld();
            });
            return !prefix.isEmpty();
        }
        if (step.contains("campusMenu")) { // the sample campus's canteens and dishes
            dev::DevState &state = m_env.server().server().state();
            QMutexLocker lock(&state.mutex);
            m_undo.append([&state, before = state.lunch] {
                QMutexLocker relock(&state.mutex);
                state.lunch = before;
            });
            return state.lunch.useMenuFrom(testing::ScreenTestEnv::campusDir());
        }
        if (step.contains("loadFriends")) {
            try {
                waitForTask(m_env.app().refreshSocial());
            } catch (...) {
                return false;
            }
            return true;
        }
        if (step.contains("friendFix")) {
            // {"friendFix": {"user", "age" (s before the clock's now), "building", "level",
            // "lon", "lat", "pose" (optional)}}
            const QJsonObject f = step.value("friendFix").toObject();
            m_friends.shareAt(f.value("user").toString(), f.value("age").toDouble(),
                f.value("building").toString(), f.value("level").toString(), f.value("lon").toDouble(),
                f.value("lat").toDouble(), f.value("pose").toString());
            m_undo.append([this] { m_friends.clear(); });
            return true;
        }
        if (step.contains("markerTap")) { // as the map reports a tap on a marker: "friend-<id>"
            model.handleMarkerTap(step.value("markerTap").toString());
            return true;
        }
        if (step.contains("tapRoom")) { // the room of that feature id where the map draws it
            const QString id = step.value("tapRoom").toString();
            auto *canvas = qobject_cast<NavMapCanvas *>(findShown(
                window.contentItem(), [](QQuickItem *item) { return item->objectName() == u"mapCanvas"; }));
            QVariantMap room;
            const bool drawn = canvas
                && shot::runUntil(
                    [canvas, &id, &room] {
                        canvas->flush();
                        room = canvas->tappableRoom(200, id);
                        return !room.isEmpty();
                    },
                    10000);
            if (drawn)
                QTest::mouseClick(&window, Qt::LeftButton, {},
                    canvas->mapToScene(QPointF(room.value("x").toDouble(), room.value("y").toDouble()))
                        .toPoint());
            advance(0.5);
            return drawn;
        }
        if (step.contains("dragSheetUp")) { // the presented sheet of that object name, 300 up
            const QString name = step.value("dragSheetUp").toString();
            QQuickItem *sheet = findShown(
                window.contentItem(), [&name](QQuickItem *item) { return item->objectName() == name; });
            auto *panel = sheet ? sheet->property("panel").value<QQuickItem *>() : nullptr;
            if (!panel)
                return false;
            const QPoint from = panel->mapToScene(QPointF(panel->width() / 2, 6)).toPoint();
            QTest::mousePress(&window, Qt::LeftButton, {}, from);
            for (int i = 1; i <= 10; ++i)
                QTest::mouseMove(&window, from - QPoint(0, 30 * i), 16);
            QTest::mouseRelease(&window, Qt::LeftButton, {}, from - QPoint(0, 300));
            advance(0.5);
            return true;
        }
        if (step.contains("settle")) { // wall-clock ms for animations (a panel's rise) to end
            shot::runFor(step.value("settle").toInt());
            return true;
        }
        if (step.contains("textScale")) {
            SystemPrefs::shared()->setTextScale(step.value("textScale").toDouble(1));
            m_undo.append([] { SystemPrefs::shared()->setTextScale(1); });
            return true;
        }
        // ---- route planning and reports: settings, server answers, the panel, the drawn route ----
        if (step.contains("serverRouting")) {
            m_env.app().settings().setRoutingMode(step.value("serverRouting").toBool()
                    ? AppSettings::RoutingMode::server
                    : AppSettings::RoutingMode::onDevice);
            return true;
        }
        if (step.contains("stepFree")) {
            m_env.app().settings().setStepFree(step.value("stepFree").toBool());
            return true;
        }
        if (step.contains("answered")) {
            // The server has answered that path in this state (the model's start fetches the
            // avoided spots under "/api/route": a fault or hold armed later meets the route).
            const QString path = step.value("answered").toString();
            return shot::runUntil([this, &path] { return m_env.server().requests(path) > 0; }, 10000);
        }
        if (step.contains("route")) {
            // Planning ends: a route shown, an error, or its answer held.
            return shot::runUntil(
                [this, &model] {
                    return (model.hasRoute() && !model.routeLoading()) || !model.routeErrorText().isEmpty()
                        || (model.routeLoading() && !m_env.server().heldAnswers().isEmpty());
                },
                20000);
        }
        if (step.contains("panel")) {
            // "collapsed", "half" or "full": the route panel moves there and comes to rest.
            QQuickItem *panel = findShown(
                window.contentItem(), [](QQuickItem *item) { return item->objectName() == u"routePanel"; });
            const QString detent = step.value("panel").toString();
            const int value = detent == u"full" ? 2 : detent == u"half" ? 1 : 0;
            if (!panel || !panel->setProperty("detent", value))
                return false;
            advance(0.5);
            return shot::runUntil(
                [panel] {
                    auto *controller = panel->property("controller").value<QObject *>();
                    return controller && !controller->property("animating").toBool();
                },
                3000);
        }
        if (step.contains("scrollTo")) {
            // The scrolling form or list holding that control scrolls until it shows whole.
            const QString name = step.value("scrollTo").toString();
            QQuickItem *item = findShown(
                window.contentItem(), [&name](QQuickItem *i) { return accessibleName(i) == name; });
            QQuickItem *flick = item ? item->parentItem() : nullptr;
            while (flick && !flick->inherits("QQuickFlickable"))
                flick = flick->parentItem();
            if (!flick)
                return false;
            auto *content = flick->property("contentItem").value<QQuickItem *>();
            const double y = item->mapToItem(content, QPointF(0, 0)).y();
            const double most = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
            flick->setProperty("contentY", std::clamp(y + item->height() + 20 - flick->height(), 0.0, most));
            advance(0.2);
            return true;
        }
        if (step.contains("tapRoute")) {
            // Taps the middle of the longest drawn stretch of the route on the shown floor that
            // nothing covers.
            auto *canvas = qobject_cast<NavMapCanvas *>(findShown(
                window.contentItem(), [](QQuickItem *item) { return item->objectName() == u"mapCanvas"; }));
            if (!canvas || !model.routeSession())
                return false;
            canvas->flush();
            // Clear of the map's control column too, which takes the taps on it.
            QQuickItem *controls = findShown(
                window.contentItem(), [](QQuickItem *item) { return item->objectName() == u"mapControls"; });
            const QRectF covered = controls
                ? controls->mapRectToScene(controls->boundingRect()).adjusted(-8, -8, 8, 8)
                : QRectF();
            std::optional<QPointF> best;
            double bestLength = 0;
            for (const RouteLegDTO &leg : model.routeSession()->route.legs) {
                if (leg.levelId && leg.levelId != model.levelId())
                    continue;
                for (qsizetype i = 0; i + 1 < leg.coords.size(); ++i) {
                    if (leg.coords[i].size() < 2 || leg.coords[i + 1].size() < 2)
                        continue;
                    const QVariantMap a = canvas->viewPoint(leg.coords[i][0], leg.coords[i][1]);
                    const QVariantMap b = canvas->viewPoint(leg.coords[i + 1][0], leg.coords[i + 1][1]);
                    if (a.isEmpty() || b.isEmpty())
                        continue;
                    const QPointF pa(a.value("x").toDouble(), a.value("y").toDouble());
                    const QPointF pb(b.value("x").toDouble(), b.value("y").toDouble());
                    const QPointF mid = canvas->mapToScene((pa + pb) / 2);
                    const double length = QLineF(pa, pb).length();
                    // Clear of the top bar and the bottom card.
                    if (length > bestLength && mid.x() > 10 && mid.x() < window.width() - 10 && mid.y() > 160
                        && mid.y() < window.height() - 220 && !covered.contains(mid)) {
                        best = mid;
                        bestLength = length;
                    }
                }
            }
            if (!best)
                return false;
            QTest::mouseClick(&window, Qt::LeftButton, {}, best->toPoint());
            advance(0.5);
            return true;
        }
        return false;
    }

    testing::ScreenTestEnv m_env;
    testing::ManualFriendFixes m_friends { m_env.clock() };
    QList<std::function<void()>> m_undo; ///< what steps changed beyond the screen, undone after it
    /// The own position of a "setPosition" state, or none for a state that does not locate
    std::unique_ptr<testing::SteppedWalk> m_walk;
    int m_walkNext = 0; ///< the walk's next fix
    ManualApplicationState m_appState;
    QTemporaryDir m_venueCache; ///< replaced per state by a fresh one (see shoot)
    NavigateScreen::Services m_services;
};

int shootJobs(const QList<shot::ShotJob> &jobs);

} // namespace

int runNavigateShots(const QCommandLineParser &parser)
{
    const auto planned = shot::planShots(parser, QStringLiteral("navigate"), loadStates());
    if (const int *exitCode = std::get_if<int>(&planned))
        return *exitCode;
    const QList<shot::ShotJob> &jobs = std::get<QList<shot::ShotJob>>(planned);
    if (const QString missing = shot::missingCampus(); !missing.isEmpty()) {
        err() << "qvn-shot: " << missing << Qt::endl;
        return 1;
    }
    // Every state in this one process, on one app: its replayed walk holds its last position
    // once played, and each state resets what the one before it changed.
    try {
        return shootJobs(jobs);
    } catch (const std::exception &e) {
        err() << "qvn-shot: " << e.what() << Qt::endl;
        return 1;
    }
}

namespace {

int shootJobs(const QList<shot::ShotJob> &jobs)
{
    NavigateShots shots;
    int failed = 0;
    for (const shot::ShotJob &job : jobs) {
        switch (shots.shoot(job.state, job.theme, job.path)) {
        case 2:
            err() << "qvn-shot: the software renderer draws no map; run under a display with OpenGL "
                     "(xvfb-run with Mesa)"
                  << Qt::endl;
            return 2;
        case 0:
            QTextStream(stdout) << job.path << Qt::endl;
            break;
        default:
            err() << "qvn-shot: " << job.path << " was not drawn" << Qt::endl;
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

} // namespace

} // namespace qvn
