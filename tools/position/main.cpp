// SPDX-License-Identifier: MIT
// qvn-position --building CODE --trace FILE [--seconds N]
// Signs in to the server named by QVNApiBaseURL (QVN_DEMO_USER / QVN_DEMO_PASSWORD, the key
// derived from the password as the app does), starts the
// position provider for the building with the sensors replayed from the trace, and prints one
// JSON line per published window: trace time, status, beacons heard and the shown position.

#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/waitfortask.h"
#include "platform/replay/sensorreplay.h"
#include "positioning/service/positionprovider.h"
#include "positioning/service/requestheaders.h"
#include "sharing/passwordsignin.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <nlohmann/json.hpp>

using namespace qvn;

// Replays a recorded sensor trace through the position provider and prints its output as JSON
// lines on stdout, with errors on stderr. The order is fixed: read the trace, sign in, start the
// provider, then step the clock. The replay and the provider share one clock that begins at the
// trace's start time, so time moves only when the loop advances it. Bad arguments or an unreadable
// trace exit with 2, a failed sign-in or a provider that isn't scanning with 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        { QStringLiteral("building"), QStringLiteral("Building code."), QStringLiteral("code") });
    parser.addOption(
        { QStringLiteral("trace"), QStringLiteral("Sensor trace (NDJSON)."), QStringLiteral("file") });
    parser.addOption({ QStringLiteral("seconds"), QStringLiteral("Seconds to replay."), QStringLiteral("n"),
        QStringLiteral("15") });
    parser.process(app);
    QString error;
    const auto trace = SensorTrace::read(parser.value(QStringLiteral("trace")), &error);
    if (!parser.isSet(QStringLiteral("building")) || !trace) {
        std::fprintf(stderr, "usage: qvn-position --building CODE --trace FILE [--seconds N]  %s\n",
            qPrintable(error));
        return 2;
    }
    const auto env = QProcessEnvironment::systemEnvironment();
    AppConfig config = AppConfig::make(QString(), AppConfig::readConfigKeys(QString(), env));
    APIClient api(config);
    try {
        waitForTask(PasswordSignIn::signIn(
            api, env.value(QStringLiteral("QVN_DEMO_USER")), env.value(QStringLiteral("QVN_DEMO_PASSWORD"))));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qvn-position: sign-in failed: %s\n", e.what());
        return 1;
    }

    // Empty on each run and deleted on return. The directory, clock and replay are declared before
    // the provider, so they are destroyed after it; the provider's time function holds a reference
    // to the clock.
    QTemporaryDir cache;
    ReplayClock clock(trace->t0);
    SensorReplay replay(*trace, &clock);
    replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
    PositionProvider provider(
        BundleStore(config.baseURL, cache.path(), &api.network(), positioningRequestHeaders(&api)),
        { replay.locationManagerFactory(), replay.motionSensorsFactory(), [&clock] { return clock.now(); } });
    waitForTask(provider.start(parser.value(QStringLiteral("building"))));
    // Printed before the scanning check, so stdout carries the status even when the run ends with
    // exit 1.
    std::printf("{\"status\":\"%s\",\"bundle\":\"%s\"}\n", qPrintable(provider.statusName()),
        qPrintable(provider.bundleVersion().value_or(QString())));
    if (!provider.isScanning()) {
        std::fprintf(stderr, "qvn-position: %s\n", qPrintable(provider.status().message));
        return 1;
    }
    // Text that is not a number gives 0, which prints the status line alone and still exits with
    // 0.
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();
    for (int i = 0; i < seconds; ++i) {
        bool published = false;
        QEventLoop loop;
        // Connected before the clock advances, because a window may be published during advance()
        // itself.
        const auto connection = QObject::connect(&provider, &PositionProvider::windowPublished, &loop, [&] {
            published = true;
            loop.quit();
        });
        // Five seconds of real time, not trace time. With the loop as context, a timer still
        // pending at the end of a pass dies with it.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        clock.advance(1.0);
        // A quit() before exec() has no effect, so entering the loop after an early window would
        // wait out the whole timeout.
        if (!published)
            loop.exec();
        QObject::disconnect(connection);
        // A step without a window ends the replay early: with 15 seconds asked and none at the
        // fourth step, three lines are printed.
        if (!published)
            break;
        nlohmann::json line { { "t", clock.now() }, { "status", provider.statusName().toStdString() },
            { "beaconsHeard", provider.beaconsHeard() } };
        // The key is present in each line, null while there is no estimate.
        line["estimate"] = provider.estimate() ? provider.estimate()->toJson() : nlohmann::json();
        std::printf("%s\n", line.dump().c_str());
    }
    provider.stop();
    return 0;
}
