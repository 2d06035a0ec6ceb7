// SPDX-License-Identifier: MIT
// The map screen's states: "floor", "route", "markers", "heading-up-follow", "no-base-map" of the
// sample campus (tools/mapscenes), in the themes light, dark, parchment and parchmentNight. The
// vector back end (`--backend vector`) draws "floor", "route", "markers", "pitch-45" (tilted,
// rooms standing up), "route-dimmed" (on into another building, that leg dimmed) and
// "stack-pills" (the main building's floors raised as a stack with its floor pills).
#include "tools/shot/mapshots.h"

#include "map/mapkitmapview.h"
#include "map/maplibremapview.h"
#include "map/mapscenesnapshot.h"
#include "platform/clock/manualclock.h"
#include "platform/frameticker/manualframeticker.h"
#include "platform/map/mapview.h"
#include "platform/vectormap/vectorcameramath.h"
#include "platform/vectormap/vectormapitem.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devvenuefiles.h"
#include "tools/mapscenes/samplemapscene.h"
#include "tools/shot/shotstderr.h"
#include "tools/shot/shotwait.h"
#include "ui/themestore.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTextStream>

namespace qvn {
namespace {

// Both the check of --theme and the --all loop use this list. A name added here is accepted at
// once, but lookOf draws it as plain light unless it is taught the name or the name begins with
// "parchment".
const QStringList kMapThemes { QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("parchment"),
    QStringLiteral("parchmentNight") };

using shot::err;

struct Look
{
    bool dark = false;
    bool parchment = false;
};

// The two flags are independent, so four themes give four looks: "parchment" is {false, true}, and
// "parchmentNight" is {true, true} because the prefix test catches it too. An unknown name falls
// through to {false, false}, so callers check the theme first.
Look lookOf(const QString &theme)
{
    return { theme == u"dark" || theme == u"parchmentNight", theme.startsWith(u"parchment") };
}

// A failed picture is counted and the run goes on, while softwareRenderer ends the run, since the
// next picture would meet the same renderer.
enum class Drawn { ok, failed, softwareRenderer };

const QStringList kVectorStates { QStringLiteral("floor"), QStringLiteral("route"), QStringLiteral("markers"),
    QStringLiteral("pitch-45"), QStringLiteral("route-dimmed"), QStringLiteral("stack-pills") };

/// The scene of a vector state; nothing when the campus lacks what it shows.
std::optional<MapSceneState> vectorState(const SampleMapScene &sample, const QString &name, Look look)
{
    if (name == u"route-dimmed")
        return sample.routeIntoAnotherBuilding(look.dark, look.parchment);
    if (name == u"stack-pills")
        return sample.floorStack(look.dark, look.parchment);
    // "pitch-45" has no scene of its own: it borrows the one of "floor", and drawVector tilts the
    // camera once the style is loaded.
    return sample.state(name == u"pitch-45" ? QStringLiteral("floor") : name, look.dark, look.parchment);
}

// Scene, clock, window and view are locals, so a picture inherits none of them from the one
// before. The view refers to the scene, clock and ticker and is declared after them, so it is
// destroyed first; keep that order.
Drawn drawVector(const MapSceneState &state, double pitch, Look look, QSize size, const QUrl &tileBase,
    const QString &path)
{
    // The theme store is shared by all pictures of a run. Both setters are called even for the
    // plain values, or a light picture after a parchmentNight one would keep its look.
    ThemeStore::shared()->setAppearance(
        look.dark ? ThemeStore::Appearance::Dark : ThemeStore::Appearance::Light);
    ThemeStore::shared()->setMarauder(look.parchment);
    MapScene scene(state.visibleCenter);
    scene.applyState(state);
    ManualClock clock(0);
    ManualFrameTicker ticker;
    QQuickWindow window;
    // Comes before show(), which makes the native surface; a surface format changed after that has
    // no effect.
    map::MapView::requestMultisampling(&window);
    window.resize(size);
    MapLibreMapView view(scene, clock, ticker, nullptr, window.contentItem());
    view.setSize(size);
    view.setDark(look.dark);
    QTemporaryDir cache;
    // Blocks in a nested event loop until the load ends. The cache folder is new for each picture,
    // so tiles cached for an earlier one are not reused.
    QCoro::waitFor(view.loadBaseMap(MapKitMapView::planetURL(tileBase), cache.path()));
    window.show();
    shot::runFor(150);
    // Asked only after the window has been shown and events have run, because the scene graph
    // picks its graphics API as it starts up.
    if (window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        return Drawn::softwareRenderer;
    view.flush();
    // The tilt and the stack's frames below work on a loaded style. If it takes longer than 5 s
    // the picture fails, and a file already at the path stays untouched.
    if (!shot::runUntil([&] { return view.styleLoaded(); }, 5000))
        return Drawn::failed;
    if (pitch > 0) {
        // Tilted as a gesture would: the back end's pitch rule stands the rooms up.
        vectormap::VectorMapItem &map = view.mapView();
        vectormap::VectorCamera camera = map.camera();
        camera.pitch = pitch;
        // The altitude is worked out again from the current zoom level and the new pitch, so the
        // tilt keeps the zoom instead of the old height.
        camera.altitude = vectormap::VectorCameraMath::altitudeForZoom(
            map.zoomLevel(), pitch, camera.centre.latitude, map.viewSize());
        map.setCamera(camera, 0);
    }
    if (!state.floorStack.isEmpty()) {
        // The stack's camera eases in over 2.2 s of the view's frames: one frame starts it, the
        // next, later than that, ends it.
        ticker.fire(10, 10.016);
        // 12.5 is 2.5 s after the first frame at 10, more than the 2.2 s of the ease. A shorter
        // gap would catch the camera on its way.
        ticker.fire(12.5, 12.516);
    }
    shot::runFor(700); // camera moves and label placement end
    const QImage image = window.grabWindow();
    // A null grab and a file that cannot be written both end as failed; the caller's message does
    // not tell them apart.
    return !image.isNull() && image.save(path, "PNG") ? Drawn::ok : Drawn::failed;
}

// The system back end's counterpart of drawVector. It neither waits for a style nor tilts the
// camera nor fires the ticker, and it can leave out the base map.
Drawn draw(const MapSceneState &state, bool baseMap, Look look, QSize size, const QUrl &tileBase,
    const QString &path)
{
    ThemeStore::shared()->setAppearance(
        look.dark ? ThemeStore::Appearance::Dark : ThemeStore::Appearance::Light);
    ThemeStore::shared()->setMarauder(look.parchment);
    MapScene scene(state.visibleCenter);
    scene.applyState(state);
    ManualClock clock(0);
    ManualFrameTicker ticker;
    QQuickWindow window;
    map::MapView::requestMultisampling(&window);
    window.resize(size);
    // The window's colour shows wherever the view paints nothing, as without a base map, so it has
    // to match the land colour of the look.
    window.setColor(MapPalette::Base::forLook(look.parchment, look.dark).land);
    MapKitMapView view(scene, clock, ticker, nullptr, window.contentItem());
    view.setSize(size);
    view.setDark(look.dark);
    QTemporaryDir cache;
    if (baseMap)
        QCoro::waitFor(view.loadBaseMap(MapKitMapView::planetURL(tileBase), cache.path()));
    window.show();
    shot::runFor(150);
    if (window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        return Drawn::softwareRenderer;
    view.flush();
    shot::runFor(700); // the follow camera's recentre animates
    const QImage image = window.grabWindow();
    return !image.isNull() && image.save(path, "PNG") ? Drawn::ok : Drawn::failed;
}

// "390x844" splits into two parts and becomes QSize(390, 844). "390" gives one part and "1x2x3"
// three, and both are refused, as is a capital X, since the split heeds case.
std::optional<QSize> parseSize(const QString &text)
{
    const QStringList parts = text.split(u'x');
    bool w = false, h = false;
    if (parts.size() != 2)
        return std::nullopt;
    const QSize size(parts[0].toInt(&w), parts[1].toInt(&h));
    // toInt returns 0 for text that is no number, and the flags tell why. Each side may be 50 to
    // 4000, both ends included.
    if (!w || !h || size.width() < 50 || size.height() < 50 || size.width() > 4000 || size.height() > 4000)
        return std::nullopt;
    return size;
}

} // namespace

// The arguments are checked first, then turned into a list of jobs, and only then is anything
// drawn. A state the campus cannot supply therefore ends even an --all run before its first
// picture is written.
int runMapShots(const QCommandLineParser &parser)
{
    const QString backEnd
        = parser.value("backend").isEmpty() ? QStringLiteral("system") : parser.value("backend");
    if (backEnd != u"system" && backEnd != u"vector") {
        err() << "qvn-shot: unknown back end " << backEnd << " (known: system, vector)" << Qt::endl;
        return 2;
    }
    const bool vector = backEnd == u"vector";
    const QStringList states = vector ? kVectorStates : SampleMapScene::stateNames();
    // Answered before the theme, size and campus are looked at, so listing works without a build
    // folder. The names are those of the chosen back end.
    if (parser.isSet("list")) {
        for (const QString &state : states)
            QTextStream(stdout) << state << Qt::endl;
        return 0;
    }
    const QString theme = parser.value("theme").isEmpty() ? QStringLiteral("light") : parser.value("theme");
    if (!kMapThemes.contains(theme)) {
        err() << "qvn-shot: unknown theme " << theme << " (known: " << kMapThemes.join(", ") << ")"
              << Qt::endl;
        return 2;
    }
    const std::optional<QSize> size
        = parseSize(parser.value("size").isEmpty() ? "390x844" : parser.value("size"));
    if (!size) {
        err() << "qvn-shot: --size wants WxH, e.g. 390x844" << Qt::endl;
        return 2;
    }
    // Every --state is checked, even where --all or --scene goes on to ignore it.
    for (const QString &name : parser.values("state")) {
        if (!states.contains(name)) {
            err() << "qvn-shot: unknown state " << name << " (known: " << states.join(", ") << ")"
                  << Qt::endl;
            return 2;
        }
    }
    std::optional<MapSceneState> fromFile;
    if (parser.isSet("scene")) {
        QFile file(parser.value("scene"));
        // This reason stands if the file does not open; read() gets the pointer so that it can put
        // its own reason there.
        QString why = QStringLiteral("cannot open it");
        if (file.open(QIODevice::ReadOnly))
            fromFile = MapSceneSnapshot::read(file.readAll(), &why);
        if (!fromFile) {
            err() << "qvn-shot: the scene " << parser.value("scene") << " does not read: " << why << Qt::endl;
            return 2;
        }
    }
    // With the variable unset the QDir is the working directory, so "campus" is looked for there.
    const QString campus = QDir(qEnvironmentVariable("QVN_BUILD_DIR")).filePath(QStringLiteral("campus"));
    QString why;
    const std::optional<SampleMapScene> sample = SampleMapScene::load(campus, &why);
    // A scene file brings its own state, so a missing campus ends the run here only when no such
    // file was read.
    if (!sample && !fromFile) {
        err() << "qvn-shot: " << why << " (set QVN_BUILD_DIR to a build folder with the sample campus)"
              << Qt::endl;
        return 1;
    }
    // One server feeds all pictures of the run and has to live until the last is drawn, as
    // tileBase points at it.
    dev::DevServerThread server;
    dev::DevVenueFiles::of(server.server())->setRoot(campus);
    const QUrl tileBase(server.baseURL().toString() + QStringLiteral("/tiles"));

    struct Job
    {
        QString path;
        MapSceneState state;
        bool baseMap = true;
        Look look;
        double pitch = 0;
    };
    // Past this point a vector run has no scene file, and so surely a loaded campus, which add
    // relies on when it dereferences sample.
    if (vector && fromFile) {
        err() << "qvn-shot: the vector map draws the sample campus's states only" << Qt::endl;
        return 2;
    }
    QList<Job> jobs;
    // Queues one picture, or prints why not and returns false, on which the callers return 1. Only
    // drawVector reads the pitch and only draw reads baseMap, though both are filled in for either
    // back end.
    const auto add = [&](const QString &state, const QString &t, const QString &path) {
        const Look look = lookOf(t);
        const std::optional<MapSceneState> scene
            = vector ? vectorState(*sample, state, look) : sample->state(state, look.dark, look.parchment);
        if (!scene) {
            err() << "qvn-shot: the sample campus has nothing for " << state << Qt::endl;
            return false;
        }
        jobs.append(
            { path, *scene, SampleMapScene::wantsBaseMap(state), look, state == u"pitch-45" ? 45.0 : 0.0 });
        return true;
    };
    // --all is tested first, so it wins over --out, --state and --scene.
    if (parser.isSet("all")) {
        const QDir dir(parser.value("all"));
        if (!QDir().mkpath(dir.path())) {
            err() << "qvn-shot: cannot make " << dir.path() << Qt::endl;
            return 1;
        }
        const QString prefix = vector ? QStringLiteral("vector") : QStringLiteral("map");
        // The six vector states in four themes make 24 jobs, from vector-floor-light.png to
        // vector-stack-pills-parchmentNight.png.
        for (const QString &state : states) {
            for (const QString &t : kMapThemes) {
                if (!add(state, t, dir.filePath(QStringLiteral("%1-%2-%3.png").arg(prefix, state, t))))
                    return 1;
            }
        }
    } else if (parser.value("out").isEmpty() || (!fromFile && parser.values("state").size() != 1)) {
        err() << "qvn-shot: the map screen wants --state NAME (or --scene FILE) and --out PNG, or --all DIR"
              << Qt::endl;
        return 2;
    } else {
        // --out names the picture, or a folder it goes into under the name --all gives it.
        QString path = parser.value("out");
        // "shots" becomes shots/map-floor-light.png, and so does the folder case of an existing
        // directory whose name ends in .png. For a plain file path no folder is made, so a missing
        // parent shows up later as a failed save.
        if (QFileInfo(path).isDir() || !path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
            if (!QDir().mkpath(path)) {
                err() << "qvn-shot: cannot make " << path << Qt::endl;
                return 1;
            }
            const QString state
                = fromFile ? QFileInfo(parser.value("scene")).baseName() : parser.values("state").value(0);
            // The three-argument arg() fills all places in one pass, so a percent sign in a scene
            // file's name is not taken for a placeholder.
            path = QDir(path).filePath(
                QStringLiteral("%1-%2-%3.png")
                    .arg(vector ? QStringLiteral("vector") : QStringLiteral("map"), state, theme));
        }
        if (fromFile)
            jobs.append({ path, *fromFile, true, lookOf(theme) });
        else if (!add(parser.values("state").value(0), theme, path))
            return 1;
    }
    int failed = 0;
    for (const Job &job : std::as_const(jobs)) {
        const Drawn drawn = vector ? drawVector(job.state, job.pitch, job.look, *size, tileBase, job.path)
                                   : draw(job.state, job.baseMap, job.look, *size, tileBase, job.path);
        switch (drawn) {
        case Drawn::softwareRenderer:
            err() << "qvn-shot: the software renderer draws no map; run under a display with OpenGL "
                     "(xvfb-run with Mesa)"
                  << Qt::endl;
            // Returns at once and leaves the remaining jobs undrawn.
            return 2;
        case Drawn::failed:
            err() << "qvn-shot: " << job.path << " was not drawn" << Qt::endl;
            ++failed;
            break;
        case Drawn::ok:
            QTextStream(stdout) << job.path << Qt::endl;
            break;
        }
    }
    return failed == 0 ? 0 : 1;
}

} // namespace qvn
