// SPDX-License-Identifier: MIT
#include "tools/shot/huntshots.h"

#include "contribute/screens/contributeenvironmentholder.h"
#include "core/async.h"
#include "hunt/beaconhuntscreen.h"
#include "hunt/beaconknownpointmodel.h"
#include "hunt/beaconleaderboardmodel.h"
#include "hunt/beaconmanualplacemodel.h"
#include "hunt/beaconplacescreen.h"
#include "hunt/huntmapview.h"
#include "platform/ar/syntheticarsession.h"
#include "platform/replay/replayclock.h"
#include "platform/replay/sensorreplay.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/screentestenv.h"
#include "tools/shot/shotcontributeapi.h"
#include "tools/shot/shotitems.h"
#include "tools/shot/shotjobs.h"
#include "tools/shot/shotstderr.h"
#include "tools/shot/shotwait.h"
#include "ui/kitfeedback.h"
#include "ui/qmlservices.h"
#include "ui/systemprefs.h"
#include "ui/themestore.h"
#include "venue/store/venuestore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QtMath>
#include <algorithm>
#include <memory>

namespace qvn {
namespace {

using shot::err;

using shot::findItem;
using shot::ShotContributeAPI;

/// The steps taken before the screen is made; the others run on the screen.
constexpr const char *kBeforeSteps[] = { "position", "auth", "answer", "hold", "cameraScene" };

/// What one picture works with, made afresh for each.
struct HuntVisit
{
    ReplayClock clock { 1.8e9 };
    SensorReplay replay { SensorTrace {}, &clock };
    std::shared_ptr<ShotContributeAPI> api;
    ContributeEnvironmentHolder entry;
    std::optional<PositionSnapshot> position;
    BeaconHuntScreen::Services services;
    // The camera placement's synthetic camera: where the steps stand it, and its scene's
    // depth sensor, limited tracking from a scene time on, and whether floors load at all.
    std::shared_ptr<SyntheticCameraPose> camera
        = std::make_shared<SyntheticCameraPose>(SyntheticCameraPose { { 0.5f, 1.35f, -2 }, 0, 0 });
    SyntheticArSession *session = nullptr;
    bool sceneDepth = true;
    std::optional<double> limitedFrom;
    bool floorsHeld = false;
};

/// A 500 with the server's error body, as a failing path answers.
ContributeAPI::Answer serverError()
{
    return { QByteArray(R"({"error": "internal error"})"), 500 };
}

/// A floor that comes only after a long time on `clock`: the wait ends (with nothing) when
/// the door finder that asked goes.
QCoro::Task<QList<NavFeature>> heldFloor(Clock &clock, CancelToken cancel)
{
    co_await sleep(clock, 1e6, std::move(cancel));
    co_return QList<NavFeature> {};
}

/// Every item of `type` at or under `root`, down the visual tree.
template <typename T> void collect(QQuickItem *root, QList<T *> &found)
{
    if (!root)
        return;
    if (auto *item = qobject_cast<T *>(root))
        found.append(item);
    for (QQuickItem *child : root->childItems())
        collect(child, found);
}

class HuntShots
{
public:
    HuntShots() { KitFeedback::install(&m_env.feedback()); }
    ~HuntShots() { close(); }
    HuntShots(const HuntShots &) = delete;
    HuntShots &operator=(const HuntShots &) = delete;

    bool shoot(const QJsonObject &state, const QString &theme, const QString &path)
    {
        // The screen a state's steps left takes the next look as it is, without walking the
        // steps again: the pages, sheets and maps recolour when the look changes. Parchment
        // swaps items of the screen rather than recolouring them: it starts afresh.
        const bool parchment = theme == u"parchment";
        const bool again = m_engine && state == m_liveState && parchment == m_liveParchment;
        // The last screen goes before the look changes, so that none of it starts loading
        // for the new look.
        if (!again)
            close();
        ThemeStore::shared()->setAppearance(
            theme == u"dark" ? ThemeStore::Appearance::Dark : ThemeStore::Appearance::Light);
        ThemeStore::shared()->setMarauder(parchment);
        SystemPrefs::shared()->setReduceMotion(true);
        if (again)
            return grab(path);
        const QJsonArray steps = state.value("steps").toArray();
        resetServer();
        if (!prepare(steps))
            return false;
        m_engine = std::make_unique<QQmlApplicationEngine>();
        QQmlApplicationEngine &engine = *m_engine;
        QmlServices::put(engine, &m_visit->services);
        engine.rootContext()->setContextProperty(QStringLiteral("shotEntry"), &m_visit->entry);
        engine.loadData(QByteArrayLiteral(
            "import QtQuick\nimport QtQuick.Controls\nimport Quorvane.Ui\nimport Quorvane.Hunt\n"
            "PhoneWindow { visible: true; content: Component { StackView { objectName: \"huntStack\"\n"
            "  initialItem: BeaconHuntView { screen: shotEntry } } } }\n"));
        m_window = engine.rootObjects().isEmpty()
            ? nullptr
            : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QQuickItem *page = m_window ? view() : nullptr;
        m_screen
            = page ? qobject_cast<BeaconHuntScreen *>(page->property("hunt").value<QObject *>()) : nullptr;
        m_controller = m_screen ? m_screen->controller() : nullptr;
        bool drawn = false;
        if (!m_screen || !m_screen->ready())
            err() << "qvn-shot: the hunt screen did not come up" << Qt::endl;
        else if (!runSteps(steps))
            err() << "qvn-shot: a step of the state did not finish" << Qt::endl;
        else if (!waitForMaps())
            err() << "qvn-shot: a hunt map did not show its base map" << Qt::endl;
        else
            drawn = grab(path);
        if (drawn) {
            m_liveState = state;
            m_liveParchment = parchment;
        } else
            close();
        return drawn;
    }

private:
    bool grab(const QString &path)
    {
        shot::runFor(300);
        const QImage image = shot::grabSettled(*m_window);
        return !image.isNull() && image.save(path, "PNG");
    }

    /// Ends the screen of the last state: nothing is left waiting on the server, and the
    /// hunt's last upload (which outlives the page) ends before the clock and sensors it uses.
    void close()
    {
        if (!m_visit)
            return;
        if (m_visit->api)
            m_visit->api->release();
        shot::runFor(100);
        m_screen = nullptr;
        m_window = nullptr;
        m_engine.reset();
        shot::runUntil([this] { return m_controller.isNull(); }, 5000);
        m_visit.reset();
        m_liveState = {};
    }

    void resetServer()
    {
        dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        state.beacons.reset();
    }

    bool prepare(const QJsonArray &steps)
    {
        m_visit = std::make_unique<HuntVisit>();
        HuntVisit &v = *m_visit;
        v.api = std::make_shared<ShotContributeAPI>(m_env.api());
        v.replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        for (const QJsonValue &value : steps) {
            const QJsonObject step = value.toObject();
            if (step.contains("position")) {
                const QJsonObject p = step.value("position").toObject();
                v.position = PositionSnapshot { p.value("level").toString(), 0, 0, p.value("lon").toDouble(),
                    p.value("lat").toDouble(), p.value("spread").toDouble() };
            }
            if (step.contains("auth")) {
                const QString auth = step.value("auth").toString();
                if (auth != u"denied" && auth != u"whenInUse")
                    return false;
                v.replay.setAuthorization(auth == u"denied" ? AuthorizationStatus::Denied
                                                            : AuthorizationStatus::AuthorizedWhenInUse);
            }
            if (step.contains("answer")) {
                const QJsonObject answer = step.value("answer").toObject();
                const QJsonValue body = answer.value("body");
                v.api->canned.insert(answer.value("path").toString(),
                    { body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                     : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact),
                        answer.value("status").toInt(200) });
            }
            if (step.contains("hold"))
                v.api->held.append(step.value("hold").toString());
        }
        HuntVisit *visit = &v;
        v.entry.setEnvironment({ v.api, [visit] { return visit->position; } });
        BeaconHuntScreen::Services &s = v.services;
        s.locationManagers = v.replay.locationManagerFactory();
        s.motionSensors = v.replay.motionSensorsFactory();
        s.clock = &v.clock;
        s.feedback = &m_env.feedback();
        s.defaultBuildingCode = QStringLiteral("HG");
        s.tileBaseURL = QUrl(m_env.server().baseURL().toString() + QStringLiteral("/tiles"));
        return prepareCamera(steps);
    }

    /// The camera placement's services: a synthetic corridor (the hunt scene's walls and
    /// plate) whose camera stands where the steps put it, and the sample campus's floors.
    bool prepareCamera(const QJsonArray &steps)
    {
        HuntVisit &v = *m_visit;
        for (const QJsonValue &value : steps) {
            const QJsonObject scene = value.toObject().value("cameraScene").toObject();
            if (scene.contains("depth"))
                v.sceneDepth = scene.value("depth").toBool();
            if (scene.contains("limitedFrom"))
                v.limitedFrom = scene.value("limitedFrom").toDouble();
            if (scene.contains("floorsHeld"))
                v.floorsHeld = scene.value("floorsHeld").toBool();
        }
        HuntVisit *visit = &v;
        v.services.makeArSession = [visit]() -> std::unique_ptr<ArSession> {
            SyntheticArScene scene = SyntheticArScene::huntPlacement();
            scene.track = [camera = visit->camera](double) { return *camera; };
            // The turned picture (960 × 1280) fills the 780 × 1688 window at 1.3×; the device's
            // full size draws 2.25 times the pixels for a picture that looks the same.
            scene.imageSize = QSize(1280, 960);
            scene.sceneDepth = visit->sceneDepth;
            if (visit->limitedFrom)
                scene.tracking = { { *visit->limitedFrom, 1e9, ArTrackingState::Limited,
                    ArTrackingReason::ExcessiveMotion } };
            auto session = std::make_unique<SyntheticArSession>(visit->clock, std::move(scene));
            visit->session = session.get();
            return session;
        };
        v.services.venueStore
            = [this] { return std::make_unique<VenueStore>(m_env.api(), m_env.settings()); };
        if (v.floorsHeld) {
            // A floor that never comes: the door list stays on its placeholders.
            v.services.doorLoader = [visit](const QString &, CancelToken cancel) {
                return heldFloor(visit->clock, std::move(cancel));
            };
        }
        return true;
    }

    [[nodiscard]] bool held(const QString &prefix) const
    {
        return std::any_of(m_visit->api->held.cbegin(), m_visit->api->held.cend(),
            [&prefix](const QString &h) { return prefix.startsWith(h); });
    }

    [[nodiscard]] BeaconHuntController &controller() const { return *m_screen->controller(); }

    bool runSteps(const QJsonArray &steps)
    {
        // The session's first list, unless it is held for the picture.
        if (!held(QStringLiteral("/api/beacons/hunt")) && !waitIdle())
            return false;
        for (const QJsonValue &step : steps) {
            if (!run(step.toObject())) {
                err() << "qvn-shot: step " << QJsonDocument(step.toObject()).toJson(QJsonDocument::Compact)
                      << " did not run" << Qt::endl;
                return false;
            }
            shot::runFor(30);
        }
        return true;
    }

    bool waitIdle()
    {
        return shot::runUntil(
            [this] {
                auto *model = modelOf<BeaconManualPlaceModel>("beaconManualPlaceView");
                BeaconPlaceScreen *place = cameraScreen();
                return !controller().loading() && !(model && model->sending())
                    && !(place && place->sending());
            },
            // The first list of a process comes slowly in a sanitizer build on a busy machine.
            30000);
    }

    /// Every hunt map shows its base map, so no picture has a bare ground where the map goes.
    bool waitForMaps()
    {
        return shot::runUntil(
            [this] {
                QList<HuntMapView *> maps;
                collect(m_window->contentItem(), maps);
                return std::all_of(
                    maps.cbegin(), maps.cend(), [](const HuntMapView *m) { return m->baseMapShown(); });
            },
            // A sanitizer build on a busy machine reads the base map slowly.
            30000);
    }

    /// One scan window, one second after the last: `heard` as the step describes it.
    bool scanWindow(const QJsonValue &heard)
    {
        QList<std::pair<QString, double>> readings;
        if (heard.isDouble()) {
            if (!controller().selected())
                return false;
            readings.append({ controller().selected()->key, heard.toDouble() });
        } else if (heard.isArray()) {
            const QList<BeaconHuntItemDTO> &items = controller().items();
            const QJsonArray rows = heard.toArray();
            for (qsizetype i = 0; i < rows.size() && i < items.size(); ++i) {
                if (rows.at(i).isDouble())
                    readings.append({ items.at(i).key, rows.at(i).toDouble() });
            }
        } else if (!heard.isNull()) {
            return false;
        }
        HuntVisit &v = *m_visit;
        v.clock.advance(1.0);
        RangingBatch batch { v.clock.now(), {} };
        for (const auto &[key, rssi] : readings) {
            const qsizetype colon = key.indexOf(u':');
            batch.beacons.append(RangedBeacon { key.left(colon).toInt(), key.mid(colon + 1).toInt(),
                int(rssi), 2.0, RangedBeacon::Proximity::Near });
        }
        v.replay.injectRanging(batch);
        shot::runFor(20);
        return true;
    }

    bool award(const QJsonArray &points)
    {
        m_visit->api->canned.insert(QStringLiteral("/api/beacons/sightings"),
            { QJsonDocument(QJsonObject { { "accepted", 1 }, { "points", points } })
                    .toJson(QJsonDocument::Compact),
                200 });
        if (controller().items().isEmpty() || !scanWindow(QJsonArray { -70 }))
            return false;
        bool sent = false;
        detach(
            [](BeaconHuntController *c, bool *done) -> QCoro::Task<> {
                co_await c->flushSightings();
                *done = true;
            }(&controller(), &sent),
            "shot sightings");
        return shot::runUntil([&sent] { return sent; }, 10000);
    }

    [[nodiscard]] QQuickItem *view() const { return findItem(m_window->contentItem(), "beaconHuntView"); }

    /// The model of the page named `name` (a pushed page or a sheet's content); null while
    /// that page is not there.
    template <typename T> [[nodiscard]] T *modelOf(const char *name) const
    {
        QQuickItem *page = findItem(m_window->contentItem(), QLatin1String(name));
        return page ? qobject_cast<T *>(page->property("model").value<QObject *>()) : nullptr;
    }
    [[nodiscard]] BeaconLeaderboardModel *leaderboard() const
    {
        return modelOf<BeaconLeaderboardModel>("beaconLeaderboardView");
    }

    bool trophy()
    {
        QQuickItem *stack = findItem(m_window->contentItem(), "huntStack");
        if (!stack || !QMetaObject::invokeMethod(view(), "openLeaderboard"))
            return false;
        return shot::runUntil(
            [this, stack] {
                BeaconLeaderboardModel *model = leaderboard();
                return stack->property("depth").toInt() == 2 && model
                    && (!model->loading() || held(QStringLiteral("/api/beacons/leaderboard")));
            },
            10000);
    }

    bool scrollTo(const QString &name)
    {
        QQuickItem *item = findItem(m_window->contentItem(), name);
        QQuickItem *flickable = item ? item->parentItem() : nullptr;
        while (flickable && !flickable->inherits("QQuickFlickable"))
            flickable = flickable->parentItem();
        if (!flickable)
            return false;
        auto *content = flickable->property("contentItem").value<QQuickItem *>();
        const double top = item->mapToItem(content, QPointF(0, 0)).y() - 16;
        const double most = flickable->property("contentHeight").toDouble() - flickable->height();
        flickable->setProperty("contentY", std::max(0.0, std::min(top, most)));
        return true;
    }

    /// The placement sheet's model, once the sheet has come up with it.
    BeaconManualPlaceModel *placement()
    {
        BeaconManualPlaceModel *model = nullptr;
        shot::runUntil(
            [this, &model] {
                model = modelOf<BeaconManualPlaceModel>("beaconManualPlaceView");
                return model != nullptr;
            },
            5000);
        return model;
    }

    bool run(const QJsonObject &step)
    {
        for (const char *before : kBeforeSteps) {
            if (step.contains(QLatin1String(before)))
                return true; // taken before the screen was made
        }
        if (step.contains("windows")) {
            const QJsonArray windows = step.value("windows").toArray();
            return std::all_of(
                windows.begin(), windows.end(), [this](const QJsonValue &w) { return scanWindow(w); });
        }
        if (step.contains("select")) {
            const int row = step.value("select").toInt(-1);
            if (row < 0 || row >= m_screen->items()->rowCount())
                return false;
            m_screen->items()->select(row);
            return true;
        }
        if (step.contains("fault")) {
            m_visit->api->canned.insert(step.value("fault").toString(), serverError());
            return true;
        }
        if (step.contains("refresh")) {
            m_screen->refresh();
            return true;
        }
        if (step.contains("award"))
            return award(step.value("award").toArray());
        if (step.contains("trophy"))
            return trophy();
        if (step.contains("period")) {
            BeaconLeaderboardModel *model = leaderboard();
            if (!model)
                return false;
            model->setPeriod(step.value("period").toString());
            return shot::runUntil([model] { return !model->loading(); }, 10000);
        }
        if (step.contains("manual")) {
            if (!controller().selected())
                return false;
            view()->setProperty("showManual", true);
            return placement() != nullptr;
        }
        if (step.contains("pin")) {
            BeaconManualPlaceModel *model = placement();
            const QJsonArray at = step.value("pin").toArray();
            if (!model || at.size() != 2)
                return false;
            model->tapAt(at.at(0).toDouble(), at.at(1).toDouble());
            return true;
        }
        if (step.contains("submit")) {
            BeaconManualPlaceModel *model = placement();
            if (!model || !model->canSubmit())
                return false;
            model->submit();
            return true;
        }
        if (step.contains("advance")) {
            for (double left = step.value("advance").toDouble(); left > 1e-9; left -= 0.25) {
                m_visit->clock.advance(std::min(0.25, left));
                shot::runFor(20);
            }
            return true;
        }
        if (step.contains("idle"))
            return waitIdle();
        if (step.contains("scrollTo"))
            return scrollTo(step.value("scrollTo").toString());
        return runCamera(step);
    }

    /// The camera placement's screen while it is open.
    [[nodiscard]] BeaconPlaceScreen *cameraScreen() const
    {
        QQuickItem *page = m_window ? findItem(m_window->contentItem(), "beaconPlaceView") : nullptr;
        return page ? qobject_cast<BeaconPlaceScreen *>(page->property("place").value<QObject *>()) : nullptr;
    }

    /// Lets the camera's clock run `seconds` in frame-sized slices, the camera's queue and the
    /// screen keeping up. Only queued calls are delivered between slices: the window draws (and
    /// the camera view takes its picture) once the filming is over, not once per slice.
    void film(double seconds)
    {
        for (double left = seconds; left > 1e-9; left -= 0.05) {
            m_visit->clock.advance(std::min(0.05, left));
            if (m_visit->session)
                m_visit->session->drain();
            if (BeaconPlaceScreen *place = cameraScreen(); place && place->model())
                place->model()->tracker().drainQueue();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
        shot::runFor(5);
    }

    /// The known-door sheet's model once its list has come (with floors held, once it shows).
    BeaconKnownPointModel *doorSheet()
    {
        BeaconPlaceScreen *place = cameraScreen();
        if (!place)
            return nullptr;
        place->setShowDoors(true);
        BeaconKnownPointModel *model = nullptr;
        shot::runUntil(
            [this, &model] {
                model = modelOf<BeaconKnownPointModel>("knownPointSheet");
                return model && (!model->loading() || m_visit->floorsHeld);
            },
            10000);
        return model;
    }

    bool runCamera(const QJsonObject &step)
    {
        if (step.contains("camera")) {
            if (!controller().selected())
                return false;
            view()->setProperty("showCamera", true);
            if (!shot::runUntil([this] { return cameraScreen() && cameraScreen()->model(); }, 5000))
                return false;
            film(0.5);
            return true;
        }
        if (step.contains("stand")) {
            // [u, v, yaw°, pitch°]: the AR floor point (x, −z), the heading (0 looks along −z,
            // positive turns left) and the pitch (positive looks up).
            const QJsonArray at = step.value("stand").toArray();
            if (at.size() < 3)
                return false;
            *m_visit->camera
                = SyntheticCameraPose { { float(at.at(0).toDouble()), 1.35f, float(-at.at(1).toDouble()) },
                      float(qDegreesToRadians(at.at(2).toDouble())),
                      float(qDegreesToRadians(at.at(3).toDouble(0))) };
            film(0.6);
            return true;
        }
        if (step.contains("doors"))
            return doorSheet() != nullptr;
        if (step.contains("door")) {
            BeaconKnownPointModel *sheet = doorSheet();
            const int row = step.value("door").toInt(-1);
            if (!sheet || row < 0 || row >= sheet->doors().size())
                return false;
            sheet->pick(row);
            film(0.4);
            return shot::runUntil([this] { return !cameraScreen()->showDoors(); }, 5000);
        }
        if (step.contains("placeHere")) {
            BeaconPlaceScreen *place = cameraScreen();
            if (!place || !place->card().value("canPlace").toBool())
                return false;
            place->placeHere();
            film(0.2);
            return place->sheetOpen();
        }
        if (step.contains("send")) {
            BeaconPlaceScreen *place = cameraScreen();
            if (!place || !place->sheetOpen())
                return false;
            place->submit();
            return held(QStringLiteral("/api/beacons/placements")) || waitIdle();
        }
        if (step.contains("film")) {
            film(step.value("film").toDouble());
            return true;
        }
        return false;
    }

    testing::ScreenTestEnv m_env;
    std::unique_ptr<HuntVisit> m_visit;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    /// The state whose screen is still up, for its next look.
    QJsonObject m_liveState;
    bool m_liveParchment = false;
    QPointer<BeaconHuntController> m_controller;
    BeaconHuntScreen *m_screen = nullptr;
    QQuickWindow *m_window = nullptr;
};

} // namespace

int runHuntShots(const QCommandLineParser &parser)
{
    return shot::runScreenShots<HuntShots>(parser, QStringLiteral("hunt"));
}

} // namespace qvn
