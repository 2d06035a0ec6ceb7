// SPDX-License-Identifier: MIT
// The GUI thread while one picked screenshot goes its whole way: the file read, the venue's
// building codes, Tesseract, and the review sheet's catalogue lookups against the in-process
// dev server. Target: the longest stall of the GUI thread (the largest gap between two turns
// of its event loop) ≤ 50 ms; an error when over. Beside it, the GUI thread's own processor
// time in its busiest gap: on a loaded machine a gap also holds the time the thread waited for
// a processor, which the second figure leaves out.
#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/appsettings.h"
#include "platform/clock/manualclock.h"
#include "platform/filepicker/scriptedfilepicker.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/textrecognition/tesseracttextrecognizer.h"
#include "timetable/scheduleimports.h"
#include "timetable/schedulereviewmodel.h"
#include "timetable/scheduleweekmodel.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devvenuefiles.h"
#include "venue/store/venuestore.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>

using namespace qvn;

namespace {

/// The calling thread's processor time in milliseconds.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QString campusDir()
{
    return qEnvironmentVariable("QVN_BUILD_DIR", QStringLiteral("build/release")) + QStringLiteral("/campus");
}

void BM_ScreenshotFlowStall(benchmark::State &state)
{
    const QString picture = campusDir() + QStringLiteral("/timetable/shots/light-de.png");
    if (!QFileInfo::exists(picture)) {
        state.SkipWithError("no sample screenshot (build the campus first)");
        return;
    }
    setKeychainStore(std::make_shared<MemoryKeychainStore>());
    dev::DevServerThread server;
    dev::DevVenueFiles::of(server.server())->setRoot(campusDir());
    QTemporaryDir dir;
    AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    AppConfig config;
    config.baseURL = server.baseURL();
    APIClient api(config);
    api.setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
    ManualClock clock(1'742'980'000);
    ScheduleWeekModel model(api, settings, clock);
    ScriptedFilePicker picker;
    ScheduleImportServices services;
    services.filePicker = &picker;
    services.recognizer = std::make_shared<TesseractTextRecognizer>();
    services.venueStore = [&api, &settings] { return std::make_unique<VenueStore>(api, settings); };
    ScheduleImports imports(model, api, clock, nullptr, services);

    double worstMs = 0;
    double worstBusyMs = 0;
    for (auto _ : state) {
        picker.enqueue(FilePick::picked(picture));
        QElapsedTimer sinceTurn;
        double longest = 0;
        double busiest = 0;
        double cpuAtTurn = threadCpuMs();
        QTimer beat;
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTurn.nsecsElapsed() / 1e6);
            sinceTurn.restart();
            const double cpu = threadCpuMs();
            busiest = std::max(busiest, cpu - cpuAtTurn);
            cpuAtTurn = cpu;
        });
        bool done = false;
        QObject::connect(&imports, &ScheduleImports::reviewChanged, [&] {
            if (auto *review = imports.review()) {
                QObject::connect(
                    review, &timetable::ScheduleReviewModel::loadingChanged, [&] { done = true; });
                review->start();
            }
        });
        sinceTurn.start();
        beat.start();
        imports.scanScreenshot();
        QElapsedTimer limit;
        limit.start();
        while (!done && limit.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        beat.stop();
        QObject::disconnect(&imports, &ScheduleImports::reviewChanged, nullptr, nullptr);
        imports.closeReview();
        if (!done) {
            state.SkipWithError("the screenshot's flow did not end");
            return;
        }
        worstMs = std::max(worstMs, longest);
        worstBusyMs = std::max(worstBusyMs, busiest);
    }
    state.counters["longest_stall_ms"] = worstMs;
    state.counters["busiest_gap_cpu_ms"] = worstBusyMs;
    state.counters["budget_ms"] = 50;
    if (worstMs > 50) {
        std::fprintf(stderr,
            "longest GUI stall %.1f ms (its own processor time in its busiest gap %.1f ms)\n", worstMs,
            worstBusyMs);
        state.SkipWithError("GUI thread stalled over 50 ms");
    }
}
BENCHMARK(BM_ScreenshotFlowStall)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
