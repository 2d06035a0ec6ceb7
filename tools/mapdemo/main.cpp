// SPDX-License-Identifier: MIT
// qvn-map-demo [--seconds N] [--screenshot PNG]
//
// The system map in a 390×844 window over the sample campus (tools/mapscenes, "route"): the own
// position walks the sample route one point a second, the camera following it, over the base map
// from an in-process dev server. With --seconds it quits after that long; with --screenshot it
// saves the window then. Needs the sample campus in $QVN_BUILD_DIR/campus.
#include "map/mapkitmapview.h"
#include "platform/clock/systemclock.h"
#include "platform/map/mapview.h"
#include "platform/quickframeticker/quickwindowframeticker.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devvenuefiles.h"
#include "tools/mapscenes/samplemapscene.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>
#include <QUuid>

using namespace qvn;

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qvn-map-demo"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({ { "seconds", "Quit after this many seconds (0: stay open).", "N", "0" },
        { "screenshot", "Save the window to this PNG when quitting.", "file" } });
    parser.process(application);

    const QString campus = QDir(qEnvironmentVariable("QVN_BUILD_DIR")).filePath(QStringLiteral("campus"));
    QString why;
    const std::optional<SampleMapScene> sample = SampleMapScene::load(campus, &why);
    if (!sample) {
        QTextStream(stderr) << "qvn-map-demo: " << why << Qt::endl;
        return 1;
    }
    dev::DevServerThread server;
    dev::DevVenueFiles::of(server.server())->setRoot(campus);

    MapSceneState state = sample->state(QStringLiteral("route"), false, false);
    MapScene scene(state.visibleCenter);
    scene.applyState(state);
    QQuickWindow window;
    map::MapView::requestMultisampling(&window);
    window.resize(390, 844);
    window.setTitle(QStringLiteral("Quorvane map"));
    window.setColor(MapPalette::Base::light().land);
    SystemClock clock;
    QuickWindowFrameTicker ticker(&window);
    MapKitMapView view(scene, clock, ticker, nullptr, window.contentItem());
    view.setSize({ 390, 844 });
    view.loadBaseMap(MapKitMapView::planetURL(QUrl(server.baseURL().toString() + QStringLiteral("/tiles"))));
    window.show();

    // The walk: one point of the route a second, followed heading up from the second step on.
    const QList<NavLonLat> walk = sample->walk();
    qsizetype step = 0;
    QTimer walker;
    QObject::connect(&walker, &QTimer::timeout, &scene, [&] {
        const NavLonLat at = walk[step % walk.size()];
        const NavLonLat next = walk[(step + 1) % walk.size()];
        const double bearing = std::fmod(
            std::atan2((next.lon - at.lon) * std::cos(at.lat * M_PI / 180), next.lat - at.lat) * 180 / M_PI
                + 360,
            360);
        scene.updateMe(
            NavMe { at, bearing, 4, QString::fromLatin1(SampleMapScene::kLevel), clock.now(), false });
        if (step == 1)
            scene.setFollow(NavFollow { 0, 19.5, 0.3, QUuid::createUuid(), {} });
        ++step;
    });
    walker.start(1000);

    const int seconds = parser.value("seconds").toInt();
    if (seconds > 0) {
        QTimer::singleShot(seconds * 1000, &application, [&] {
            if (parser.isSet("screenshot")) {
                const QImage image = window.grabWindow();
                if (image.isNull() || !image.save(parser.value("screenshot"), "PNG"))
                    QTextStream(stderr) << "qvn-map-demo: the window was not saved" << Qt::endl;
                else
                    QTextStream(stdout) << parser.value("screenshot") << Qt::endl;
            }
            QCoreApplication::quit();
        });
    }
    return QCoreApplication::exec();
}
