// SPDX-License-Identifier: MIT
// Start-up benchmark: `quorvane` on the sample campus against an in-process dev server, beside
// a QML window of the same size drawing one rectangle (qvn-empty-window, the floor), each
// started afresh per iteration. Measured per start: the time from process start to the first
// frame on screen and the resident memory then. The demo sign-in derives a key from the password (a cost the
// app pays once per installation; later starts use the kept token), so its step is taken out
// of the program's time. Targets: first frame ≤ floor + 150 ms, memory ≤ floor + 30 MB.
// Needs a display (scripts/run-benchmarks runs it under Xvfb with Mesa's OpenGL).
#include "tools/devserver/devdemoaccount.h"
#include "tools/devserver/devserverthread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

struct Start
{
    double firstFrameS = 0; ///< from process start, the sign-in step taken out
    double rssMB = 0;
};

QString beside(const QString &relative)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../../") + relative);
}

double residentMB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    const auto match = rss.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : 0;
}

/// Starts `program`, reads its log (each line "<seconds since start> <category>: <message>")
/// until the first frame, and stops it. None when it ended or gave no frame within 60 s.
std::optional<Start> startOnce(
    const QString &program, const QStringList &arguments, QProcessEnvironment environment)
{
    environment.insert(
        QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time process} %{category}: %{message}"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
        QStringLiteral("qvn.shell.frames.info=true\nqvn.shell.startup.info=true"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    // The log comes on stderr: waiting on stdout (the default channel) would read the memory up
    // to one wait (100 ms) after the frame, while the program goes on loading behind it.
    process.setReadChannel(QProcess::StandardError);
    std::optional<double> signInFrom;
    double signIn = 0;
    std::optional<Start> start;
    QByteArray pending;
    QDeadlineTimer deadline(60'000);
    while (!start && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        pending += process.readAllStandardError();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            // "%{time process}" is right-aligned: "   0.512 qvn.shell.frames: first frame".
            const double at = line.section(u' ', 0, 0, QString::SectionSkipEmpty).toDouble();
            if (line.endsWith(QStringLiteral("startup: platform layers")))
                signInFrom = at;
            else if (line.endsWith(QStringLiteral("startup: session")) && signInFrom)
                signIn = at - *signInFrom;
            else if (line.endsWith(QStringLiteral("frames: first frame")))
                start = Start { at - signIn, residentMB(process.processId()) };
        }
    }
    process.kill();
    process.waitForFinished(5000);
    return start;
}

/// One start of the program per iteration, timed by its own log; the median memory as a counter.
void measure(benchmark::State &state, const QString &program, const QStringList &arguments,
    const QProcessEnvironment &environment)
{
    if (!QFile::exists(program)) {
        state.SkipWithError("program not built");
        return;
    }
    std::vector<double> memory;
    for (auto _ : state) {
        const auto start = startOnce(program, arguments, environment);
        if (!start) {
            state.SkipWithError("no first frame (is there a display?)");
            return;
        }
        state.SetIterationTime(start->firstFrameS);
        memory.push_back(start->rssMB);
    }
    std::sort(memory.begin(), memory.end());
    state.counters["rss_MB"] = memory[memory.size() / 2];
}

void BM_FirstFrameEmptyWindow(benchmark::State &state)
{
    measure(state, beside(QStringLiteral("bench/startup/qvn-empty-window")), {},
        QProcessEnvironment::systemEnvironment());
}
BENCHMARK(BM_FirstFrameEmptyWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FirstFrameQuorvane(benchmark::State &state)
{
    qputenv("QVN_CAMPUS_DIR", beside(QStringLiteral("campus")).toUtf8());
    qvn::dev::DevServerThread server;
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("QVNApiBaseURL"), server.baseURL().toString());
    environment.insert(QStringLiteral("QVN_CAMPUS_DIR"), beside(QStringLiteral("campus")));
    environment.insert(QStringLiteral("QVN_DEMO_USER"), QStringLiteral("ada"));
    environment.insert(QStringLiteral("QVN_DEMO_PASSWORD"), QString::fromLatin1(qvn::dev::kDemoPassword));
    measure(state, beside(QStringLiteral("shell/quorvane")),
        { QStringLiteral("--seconds"), QStringLiteral("60") }, environment);
}
BENCHMARK(BM_FirstFrameQuorvane)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
