// SPDX-License-Identifier: MIT
// Qt Quick tests of the navigate screen's guidance and route reports on a whole app against the
// in-process dev server: the sample campus, the demo user, recorded feedback, the manual clock,
// and the own position as a test sets it (QML: `walk`): single fixes, a walk along the shown
// route one fix a second, a step off it, no fix; the dev server's fault switch and report
// limit for answers the server gives once.
#include "core/appconfig.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/types/jsoncodec.h"
#include "navigate/navigatemodel.h"
#include "navigate/navigatescreen.h"
#include "navigate/tests/screen/navigatetestservices.h"
#include "platform/appstate/manualapplicationstate.h"
#include "tools/devserver/devserver.h"
#include "tools/screentest/screenquicktest.h"
#include "tools/screentest/screentestenv.h"
#include "tools/screentest/steppedwalk.h"
#include "ui/kitfeedback.h"
#include "ui/qmlservices.h"
#include "venue/location/locationservice.h"
#include "venue/store/venuestore.h"

#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_NavigatePlugin)

namespace {

/// The own position as the tests set it, and the server's one-off answers (QML: `walk`).
class TestWalk : public QObject
{
    Q_OBJECT

public:
    qvn::testing::ScreenTestEnv *env = nullptr;
    std::unique_ptr<qvn::testing::SteppedWalk> walk;

    /// A beacon position on `level` (building from the id), stamped now.
    Q_INVOKABLE void at(double lon, double lat, const QString &level) { walk->at(lon, lat, level); }
    /// No new position comes: the service keeps the last one, which ages.
    Q_INVOKABLE void lose() { walk->lose(); }
    /// The walk along the model's shown route, one fix every 1.2 m (vertical legs on the level
    /// they leave); its length.
    Q_INVOKABLE int follow(qvn::NavigateModel *model)
    {
        return model && model->routeSession() ? walk->follow(model->routeSession()->route) : 0;
    }
    /// A second passes, then fix `i` of the walk, `northM` metres north of the route.
    Q_INVOKABLE void step(int i, double northM = 0) { walk->step(i, northM); }
    Q_INVOKABLE double lonAt(int i) const { return fix(i).lon; }
    Q_INVOKABLE double latAt(int i) const { return fix(i).lat; }
    /// A second passes, then a fix `metres` before the start of the first stairs or lift of
    /// the running guidance's path (measured as the guidance measures it), on that path; false
    /// without guidance or without such a leg.
    Q_INVOKABLE bool beforeLevelChange(qvn::NavigateModel *model, double metres)
    {
        return model && model->guide() && walk->beforeLevelChange(model->guide()->tracker.path(), metres);
    }
    Q_INVOKABLE QString levelAt(int i) const { return fix(i).level; }
    Q_INVOKABLE void advance(double seconds) { env->advance(seconds); }

    /// Routes are planned by the server from now on (true) or on the phone.
    Q_INVOKABLE void serverRouting(bool on)
    {
        env->settings().setRoutingMode(
            on ? qvn::AppSettings::RoutingMode::server : qvn::AppSettings::RoutingMode::onDevice);
    }
    /// The next request under "/api/route" gets `status` and `body` once.
    Q_INVOKABLE void faultNextRoute(int status, const QString &body)
    {
        qvn::dev::DevFaults faults;
        faults.errorStatus = status;
        faults.errorBody = body.toUtf8();
        faults.count = 1;
        faults.pathPrefix = QStringLiteral("/api/route");
        env->server().server().setFaults(faults);
    }
    /// The next request under "/api/route" is answered with the shown route, its duration
    /// replaced by `durationS`.
    Q_INVOKABLE bool faultNextRouteDuration(qvn::NavigateModel *model, double durationS)
    {
        if (!model || !model->routeSession())
            return false;
        qvn::RouteDTO route = model->routeSession()->route;
        route.durationS = durationS;
        faultNextRoute(200, QString::fromUtf8(qvn::encodeJsonBytes(route)));
        return true;
    }
    Q_INVOKABLE void clearFaults() { env->server().server().setFaults(qvn::dev::DevFaults {}); }
    /// Route reports each user may send per day on the server.
    Q_INVOKABLE void reportLimit(int perDay)
    {
        auto &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        state.routeReports.settings.dailyLimit = perDay;
    }
    /// The server forgets every route report and the spots they avoid (a report a journey
    /// sent would change the next journey's routes).
    Q_INVOKABLE void forgetReports()
    {
        auto &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        state.routeReports.reset();
    }
    /// Compares the PNG at `drawnPath` with the committed golden image `name` of this test
    /// (screen/guide/golden/<name>.png): every channel within 8 on at least 99.5 % of the
    /// pixels. Empty when they match, else what differs (the drawn image stays at `drawnPath`).
    /// QVN_UPDATE_GOLDEN=1 writes the drawn image as the golden one.
    Q_INVOKABLE QString golden(const QString &name, const QString &drawnPath) const
    {
        const QString goldenPath = qEnvironmentVariable("QVN_SOURCE_DIR")
            + QStringLiteral("/navigate/tests/screen/guide/golden/") + name + QStringLiteral(".png");
        const QImage drawn = QImage(drawnPath).convertToFormat(QImage::Format_RGB32);
        if (drawn.isNull())
            return QStringLiteral("nothing drawn at ") + drawnPath;
        if (qEnvironmentVariableIntValue("QVN_UPDATE_GOLDEN") == 1)
            return drawn.save(goldenPath) ? QString() : QStringLiteral("cannot write ") + goldenPath;
        const QImage golden = QImage(goldenPath).convertToFormat(QImage::Format_RGB32);
        if (golden.size() != drawn.size())
            return QStringLiteral("no golden image of the drawn size at ") + goldenPath;
        qint64 off = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb g = golden.pixel(x, y);
                if (std::max({ std::abs(qRed(a) - qRed(g)), std::abs(qGreen(a) - qGreen(g)),
                        std::abs(qBlue(a) - qBlue(g)) })
                    > 8)
                    ++off;
            }
        }
        const qint64 allowed = qint64(drawn.width()) * drawn.height() / 200;
        if (off > allowed)
            return QStringLiteral("%1: %2 pixels off by more than 8 (allowed %3); drawn image at %4")
                .arg(name)
                .arg(off)
                .arg(allowed)
                .arg(drawnPath);
        return {};
    }
    /// Route reports the server stored.
    Q_INVOKABLE int reportsStored()
    {
        auto &state = env->server().server().state();
        QMutexLocker lock(&state.mutex);
        return int(state.routeReports.reports().size());
    }

private:
    qvn::testing::SteppedWalk::Fix fix(int i) const
    {
        const auto &fixes = walk->fixes();
        return i >= 0 && i < fixes.size() ? fixes[i] : qvn::testing::SteppedWalk::Fix {};
    }
};

} // namespace

int main(int argc, char **argv)
{
    return qvn::testing::runScreenQuickTests(
        argc, argv, "navigate_guidance", [](qvn::testing::ScreenTestEnv &env, QQmlEngine &engine) {
            static qvn::ManualApplicationState appState;
            static TestWalk walk;
            walk.env = &env;
            walk.walk = std::make_unique<qvn::testing::SteppedWalk>(env);
            engine.rootContext()->setContextProperty(QStringLiteral("walk"), &walk);
            QObject::connect(&engine, &QObject::destroyed, [] { walk.walk.reset(); });
            qvn::KitFeedback::install(&env.feedback());
            // Held for the engine's life: the screens it makes read them from it.
            static qvn::NavigateScreen::Services services;
            services = qvn::testing::navigateTestServices(env, &engine);
            services.location = &walk.walk->service();
            services.applicationState = &appState;
            qvn::QmlServices::put(engine, &services);
        });
}

#include "guidemain.moc"
