// SPDX-License-Identifier: MIT
// The map screen's states: "floor", "route", "markers", "heading-up-follow", "no-base-map" of the
// sample campus (tools/mapscenes), in the themes light, dark, parchment and parchmentNight.
#include "tools/shot/mapshots.h"

#include "map/mapkitmapview.h"
#include "map/mapscenesnapshot.h"
#include "platform/clock/manualclock.h"
#include "platform/frameticker/manualframeticker.h"
#include "platform/map/mapview.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devvenuefiles.h"
#include "tools/mapscenes/samplemapscene.h"
#include "tools/shot/shotwait.h"
#include "ui/themestore.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTextStream>

namespace qvn {
namespace {

const QStringList kThemes { QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("parchment"),
    QStringLiteral("parchmentNight") };

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

struct Look
{
    bool dark = false;
    bool parchment = false;
};

Look lookOf(const QString &theme)
{
    return { theme == u"dark" || theme == u"parchmentNight", theme.startsWith(u"parchment") };
}

enum class Drawn { ok, failed, softwareRenderer };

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

std::optional<QSize> parseSize(const QString &text)
{
    const QStringList parts = text.split(u'x');
    bool w = false, h = false;
    if (parts.size() != 2)
        return std::nullopt;
    const QSize size(parts[0].toInt(&w), parts[1].toInt(&h));
    if (!w || !h || size.width() < 50 || size.height() < 50 || size.width() > 4000 || size.height() > 4000)
        return std::nullopt;
    return size;
}

} // namespace

int runMapShots(const QCommandLineParser &parser)
{
    const QStringList states = SampleMapScene::stateNames();
    if (parser.isSet("list")) {
        for (const QString &state : states)
            QTextStream(stdout) << state << Qt::endl;
        return 0;
    }
    if (parser.isSet("backend") && parser.value("backend") != u"system") {
        err() << "qvn-shot: unknown back end " << parser.value("backend") << " (known: system)" << Qt::endl;
        return 2;
    }
    const QString theme = parser.value("theme").isEmpty() ? QStringLiteral("light") : parser.value("theme");
    if (!kThemes.contains(theme)) {
        err() << "qvn-shot: unknown theme " << theme << " (known: " << kThemes.join(", ") << ")" << Qt::endl;
        return 2;
    }
    const std::optional<QSize> size
        = parseSize(parser.value("size").isEmpty() ? "390x844" : parser.value("size"));
    if (!size) {
        err() << "qvn-shot: --size wants WxH, e.g. 390x844" << Qt::endl;
        return 2;
    }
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
        QString why = QStringLiteral("cannot open it");
        if (file.open(QIODevice::ReadOnly))
            fromFile = MapSceneSnapshot::read(file.readAll(), &why);
        if (!fromFile) {
            err() << "qvn-shot: the scene " << parser.value("scene") << " does not read: " << why << Qt::endl;
            return 2;
        }
    }
    const QString campus = QDir(qEnvironmentVariable("QVN_BUILD_DIR")).filePath(QStringLiteral("campus"));
    QString why;
    const std::optional<SampleMapScene> sample = SampleMapScene::load(campus, &why);
    if (!sample && !fromFile) {
        err() << "qvn-shot: " << why << " (set QVN_BUILD_DIR to a build folder with the sample campus)"
              << Qt::endl;
        return 1;
    }
    dev::DevServerThread server;
    dev::DevVenueFiles::of(server.server())->setRoot(campus);
    const QUrl tileBase(server.baseURL().toString() + QStringLiteral("/tiles"));

    struct Job
    {
        QString path;
        MapSceneState state;
        bool baseMap = true;
        Look look;
    };
    QList<Job> jobs;
    if (parser.isSet("all")) {
        const QDir dir(parser.value("all"));
        if (!QDir().mkpath(dir.path())) {
            err() << "qvn-shot: cannot make " << dir.path() << Qt::endl;
            return 1;
        }
        for (const QString &state : states) {
            for (const QString &t : kThemes) {
                const Look look = lookOf(t);
                jobs.append({ dir.filePath(QStringLiteral("map-%1-%2.png").arg(state, t)),
                    sample->state(state, look.dark, look.parchment), SampleMapScene::wantsBaseMap(state),
                    look });
            }
        }
    } else {
        if (parser.value("out").isEmpty() || (!fromFile && parser.values("state").size() != 1)) {
            err()
                << "qvn-shot: the map screen wants --state NAME (or --scene FILE) and --out PNG, or --all DIR"
                << Qt::endl;
            return 2;
        }
        const Look look = lookOf(theme);
        const QString state = parser.values("state").value(0);
        jobs.append(
            { parser.value("out"), fromFile ? *fromFile : sample->state(state, look.dark, look.parchment),
                fromFile || SampleMapScene::wantsBaseMap(state), look });
    }
    int failed = 0;
    for (const Job &job : std::as_const(jobs)) {
        switch (draw(job.state, job.baseMap, job.look, *size, tileBase, job.path)) {
        case Drawn::softwareRenderer:
            err() << "qvn-shot: the software renderer draws no map; run under a display with OpenGL "
                     "(xvfb-run with Mesa)"
                  << Qt::endl;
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
