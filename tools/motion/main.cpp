// SPDX-License-Identifier: MIT
// qvn-motion: lift and stairs recordings without the screen.
//
//   qvn-motion record --trace FILE --kind lift|stairs --building CODE --from LEVEL --to LEVEL
//                     [--unit ID] [--note TEXT] [--mark S:LABEL[:LEVEL]]... [--marks-from-activity]
//                     --out DIR
//       The recorder on a replay of FILE, as fast as it runs; marks at S seconds after the
//       trace's start, or from the trace's activity; the unit at the trace's lift on the start
//       level. No fused position (no positioning runs). Prints the recording's path.
//   qvn-motion upload --api URL --user NAME [--password PW] --dir DIR
//       One upload pass over DIR's recordings; a line "<file> <status>" per file.
//   qvn-motion check FILE
//       The recording's summary as one JSON line.
//   qvn-motion stored --api URL
//       What a dev server holds (its admin route; the secret from QVN_DEVSERVER_ADMIN_SECRET):
//       one JSON line per recording.
//
// The recording identifiers and the uploaded files are kept in DIR/qvn-motion.ini, so a record
// and a later upload agree, and a file is sent once. Exit 1 with the reason, 2 for usage.
#include "core/apiclient.h"
#include "core/appsettings.h"
#include "core/waitfortask.h"
#include "motion/engine/motionrecordingheader.h"
#include "motion/engine/motionrecordingreader.h"
#include "motion/motioncapturerecorder.h"
#include "motion/motioncaptures.h"
#include "motion/motionuploader.h"
#include "platform/clock/systemclock.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/replay/sensorreplay.h"
#include "sharing/passwordsignin.h"
#include "tools/devserver/devadminsecret.h"
#include "tools/devserver/devdemoaccount.h"
#include "tools/motion/activitymarks.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

using namespace qvn;

namespace {

// Four commands share one program: main() takes the command word off the arguments and hands the
// rest to that command's function, whose return value becomes the exit code. Those functions end
// early through usage() or fail(), which print to stderr, while results go to stdout through
// printLine(). The record command drives a recorder by moving a replay clock by hand, whereas
// upload waits in an event loop for a real pass. Both open the same settings file in the
// recordings' folder, which is what links a recording to its later upload.
constexpr const char *kUsage
    = "usage: qvn-motion record --trace FILE --kind lift|stairs --building CODE --from LEVEL --to LEVEL "
      "[--unit ID] [--note TEXT] [--mark S:LABEL[:LEVEL]]... [--marks-from-activity] --out DIR\n"
      "       qvn-motion upload --api URL --user NAME [--password PW] --dir DIR\n"
      "       qvn-motion check FILE\n"
      "       qvn-motion stored --api URL\n";

/// How far the replay moves at a time: marks and fused readings fall between the records.
constexpr double kStepS = 0.02;

// Returns the exit code so that a caller can report and leave in one statement; fail() works the
// same way with 1.
int usage(const QString &why)
{
    std::fprintf(stderr, "qvn-motion: %s\n%s", qPrintable(why), kUsage);
    return 2;
}

int fail(const QString &why)
{
    std::fprintf(stderr, "qvn-motion: %s\n", qPrintable(why));
    return 1;
}

// Flushed per line, so a program reading from a pipe gets each result as it is printed.
void printLine(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

/// "--name value" options and bare words; repeatable options keep every value.
struct Arguments
{
    // With a repeated option, value() gives the one inserted last, so "--to 1 --to 2" means 2;
    // values() gives them all, newest first.
    QMultiHash<QString, QString> options;
    QSet<QString> flags;
    QStringList words;

    [[nodiscard]] QString value(const QString &name) const { return options.value(name); }
};

// Options must match exactly, so "--name=value" is unknown. A valued option takes the next
// argument whatever it looks like: "--note --mark" makes "--mark" the note. On failure *why holds
// the reason; bare words are only collected, and it is up to the caller to refuse them.
std::optional<Arguments> parse(
    const QStringList &args, const QStringList &valued, const QStringList &flags, QString *why)
{
    Arguments parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (flags.contains(arg)) {
            parsed.flags.insert(arg);
        } else if (valued.contains(arg)) {
            if (i + 1 >= args.size()) {
                *why = arg + QStringLiteral(" needs a value");
                return std::nullopt;
            }
            parsed.options.insert(arg, args.at(++i));
        } else if (arg.startsWith(u"--")) {
            *why = QStringLiteral("unknown option ") + arg;
            return std::nullopt;
        } else {
            parsed.words << arg;
        }
    }
    return parsed;
}

/// The unit `id` at `level`; its position is the trace's lift on that level, when it names one.
MotionCaptureUnit unitOf(const QByteArray &traceBytes, const QString &id, const QString &level)
{
    // The position stays 0, 0 when the trace's first line lists no lift on this level; otherwise
    // the first match wins.
    MotionCaptureUnit unit { id, id, level, 0, 0, id };
    const QJsonObject header = QJsonDocument::fromJson(traceBytes.left(traceBytes.indexOf('\n'))).object();
    for (const QJsonValue &lift : header.value(QStringLiteral("lifts")).toArray()) {
        if (lift.toObject().value(QStringLiteral("levelId")).toString() == level) {
            unit.lon = lift.toObject().value(QStringLiteral("lon")).toDouble();
            unit.lat = lift.toObject().value(QStringLiteral("lat")).toDouble();
            break;
        }
    }
    return unit;
}

// Arguments and trace are checked before the output folder is created, so a refused call leaves
// nothing behind. After that the order is fixed: start the recorder, schedule the marks, move the
// clock to the end, stop.
int record(const QStringList &args)
{
    QString why;
    const auto parsed = parse(args,
        { "--trace", "--kind", "--building", "--from", "--to", "--unit", "--note", "--mark", "--out" },
        { "--marks-from-activity" }, &why);
    if (!parsed)
        return usage(why);
    // An option given with an empty value counts as missing.
    for (const char *required : { "--trace", "--kind", "--building", "--from", "--to", "--out" }) {
        if (parsed->value(QString::fromLatin1(required)).isEmpty())
            return usage(QString::fromLatin1(required) + QStringLiteral(" is required"));
    }
    if (!parsed->words.isEmpty())
        return usage(QStringLiteral("unexpected ") + parsed->words.first());
    const auto kind = motionCaptureKindFromName(parsed->value("--kind"));
    if (!kind)
        return usage(QStringLiteral("--kind is lift or stairs"));
    const QString from = parsed->value("--from");
    const QString to = parsed->value("--to");

    QFile traceFile(parsed->value("--trace"));
    if (!traceFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(traceFile.fileName(), traceFile.errorString()));
    const QByteArray traceBytes = traceFile.readAll();
    QString error;
    auto trace = SensorTrace::parse(traceBytes, &error);
    // The parser leaves no error text for a trace that is valid but has no records, so that case
    // gets its own wording. The first() and last() calls below depend on this check.
    if (!trace || trace->records.isEmpty())
        return fail(QStringLiteral("cannot replay %1: %2")
                        .arg(traceFile.fileName(), error.isEmpty() ? "no records" : error));
    // Without a start time of its own, the trace starts at its first record.
    const double t0 = trace->t0 > 0 ? trace->t0 : trace->records.first().t;
    const double end = trace->records.last().t;

    QList<TimedMark> marks;
    // "12.5:arrived:2" becomes the label "arrived" with level "2" at 12.5 seconds after t0, and
    // "12.5:arrived" has no level. The list need not be in time order, as each mark is scheduled
    // separately.
    for (const QString &mark : parsed->options.values("--mark")) {
        const QStringList parts = mark.split(u':');
        bool ok = false;
        const double at = parts.value(0).toDouble(&ok);
        if (!ok || parts.size() < 2 || parts.size() > 3 || parts.at(1).isEmpty())
            return usage(QStringLiteral("--mark is S:LABEL[:LEVEL], not \"%1\"").arg(mark));
        marks.append({ t0 + at, parts.at(1), parts.size() == 3 ? std::optional(parts.at(2)) : std::nullopt });
    }
    // These are added to the marks given by hand and do not replace them.
    if (parsed->flags.contains("--marks-from-activity"))
        marks += activityMarks(traceBytes, *kind, to);

    const QString out = parsed->value("--out");
    if (!QDir().mkpath(out))
        return fail(QStringLiteral("cannot create %1").arg(out));
    AppSettings settings(QDir(out).filePath(QStringLiteral("qvn-motion.ini")));
    // Declared before the replay and the recorder, which hold its address; locals are destroyed in
    // reverse order, so the clock outlives both.
    ReplayClock clock(t0);
    // The trace is moved away here, so t0 and the end time had to be read earlier, and later code
    // works from traceBytes.
    SensorReplay replay(std::move(*trace), &clock);
    // Nobody can answer a permission prompt in a replay, so the authorization is given up front.
    replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
    MotionCaptureRecorder::Services services;
    services.motionSensors = replay.motionSensorsFactory();
    services.locationManagers = replay.locationManagerFactory();
    services.clock = &clock;
    services.settings = &settings;
    services.folder = out;
    services.appBuild = MotionRecordingHeader::appBuildText(QCoreApplication::applicationVersion(), {});
    MotionCaptureRecorder recorder(services);

    std::optional<MotionCaptureUnit> unit;
    if (const QString id = parsed->value("--unit"); !id.isEmpty())
        unit = unitOf(traceBytes, id, from);
    recorder.start(*kind, parsed->value("--building"), from, to, unit, parsed->value("--note"));
    // start() reports a failure only through the recorder's state, so it is checked before any
    // mark is scheduled.
    if (!recorder.isRecording())
        return fail(recorder.lastError());
    // The delay counts from the clock's present time, so this has to happen before the loop below
    // moves the clock.
    for (const TimedMark &mark : std::as_const(marks)) {
        clock.callAfter(mark.t - clock.now(), [&recorder, mark] { recorder.mark(mark.label, mark.level); });
    }
    // Nothing sleeps here: a trace of 60 seconds is about 3000 steps, run as fast as the work in
    // them allows.
    for (double t = t0; t < end; t += kStepS)
        clock.setNow(t);
    // The steps stop short of the end, so this last move brings the clock exactly to the final
    // record before the recorder stops.
    clock.setNow(end);
    const auto file = recorder.stop();
    // Checked before the path is dereferenced, since a failed recording may have none.
    if (!recorder.lastError().isEmpty())
        return fail(recorder.lastError());
    printLine(*file);
    return 0;
}

int check(const QStringList &args)
{
    if (args.size() != 1 || args.first().startsWith(u"--"))
        return usage(QStringLiteral("check takes one file"));
    QFile file(args.first());
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (file.size() > MotionRecordingReader::kMaxBytes)
        return fail(QStringLiteral("%1 is larger than %2 bytes")
                        .arg(file.fileName())
                        .arg(MotionRecordingReader::kMaxBytes));
    QString error;
    const auto summary = MotionRecordingReader::read(file.readAll(), &error);
    if (!summary)
        return fail(QStringLiteral("%1: %2").arg(file.fileName(), error));
    QJsonObject lines;
    for (auto it = summary->linesPerType.cbegin(); it != summary->linesPerType.cend(); ++it)
        lines.insert(it.key(), it.value());
    const QJsonObject result {
        { QStringLiteral("file"), QFileInfo(file).fileName() },
        { QStringLiteral("recording_id"), summary->recordingId },
        { QStringLiteral("bytes"), double(summary->bytes) },
        { QStringLiteral("lines"), lines },
        { QStringLiteral("footer"), summary->footer },
    };
    printLine(QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)));
    return 0;
}

// Signs in, runs one upload pass and then asks the uploader for each file's status. The exit code
// comes from those statuses, not from the end of the pass, which says nothing about success.
int upload(const QStringList &args)
{
    QString why;
    const auto parsed = parse(args, { "--api", "--user", "--password", "--dir" }, {}, &why);
    if (!parsed)
        return usage(why);
    for (const char *required : { "--api", "--user", "--dir" }) {
        if (parsed->value(QString::fromLatin1(required)).isEmpty())
            return usage(QString::fromLatin1(required) + QStringLiteral(" is required"));
    }
    // Strict mode refuses a malformed address instead of repairing it. The scheme test also
    // catches a forgotten prefix: "localhost:8080" parses with "localhost" as its scheme.
    const QUrl base(parsed->value("--api"), QUrl::StrictMode);
    if (!base.isValid() || (base.scheme() != u"http" && base.scheme() != u"https") || base.host().isEmpty())
        return usage(QStringLiteral("--api needs an http or https address"));
    const QString dir = parsed->value("--dir");
    if (!QFileInfo(dir).isDir())
        return fail(QStringLiteral("%1 is not a folder").arg(dir));
    // Tests for presence, not for content, so an empty password given on the command line is used
    // as it is. Without the option the environment variable decides, and the demo password comes
    // last.
    const QString password = parsed->options.contains("--password")
        ? parsed->value("--password")
        : qEnvironmentVariable("QVN_DEMO_PASSWORD", QString::fromLatin1(dev::kDemoPassword));

    setKeychainStore(std::make_shared<MemoryKeychainStore>()); // the token never leaves memory
    AppConfig config;
    config.baseURL = base;
    APIClient api(config);
    api.setExtraHeader(dev::kAdminSecretHeader, qgetenv(dev::kAdminSecretVariable));
    try {
        (void)waitForTask(PasswordSignIn::signIn(
            api, parsed->value("--user"), password, KeyDerivation::kRounds, QStringLiteral("cHVi")));
    } catch (const std::exception &error) {
        return fail(QStringLiteral("cannot sign in: ") + userText(error));
    }
    // The same file that record writes in this folder, so identifiers and the list of sent files
    // carry over between runs.
    AppSettings settings(QDir(dir).filePath(QStringLiteral("qvn-motion.ini")));
    SystemClock clock;
    MotionUploader uploader(api, settings, clock, dir);
    QEventLoop loop;
    // Connected before the pass starts, so its end cannot be missed. The signal has to arrive once
    // exec() is running, because quitting a loop that has not started has no effect.
    QObject::connect(&uploader, &MotionUploader::passFinished, &loop, &QEventLoop::quit);
    uploader.uploadPending();
    loop.exec();
    int notSent = 0;
    for (const QString &path : MotionCaptures::listRecordings(dir)) {
        const QString name = QFileInfo(path).fileName();
        const MotionUploader::Status status = uploader.status(name);
        printLine(name + u' ' + MotionUploader::statusName(status));
        // An empty recording is listed with its status but does not make the command fail.
        if (status != MotionUploader::Status::Uploaded && QFileInfo(path).size() > 0)
            ++notSent;
    }
    if (notSent > 0)
        return fail(QStringLiteral("%1 recording(s) not uploaded").arg(notSent));
    return 0;
}

// Prints each recording the server lists as one line of compact JSON, passing its fields on
// unchanged.
int stored(const QStringList &args)
{
    QString why;
    const auto parsed = parse(args, { "--api" }, {}, &why);
    if (!parsed)
        return usage(why);
    const QUrl base(parsed->value("--api"), QUrl::StrictMode);
    if (!base.isValid() || (base.scheme() != u"http" && base.scheme() != u"https") || base.host().isEmpty())
        return usage(QStringLiteral("--api needs an http or https address"));
    // Replaced before the client is created, so this command keeps its credentials in memory as
    // upload does.
    setKeychainStore(std::make_shared<MemoryKeychainStore>());
    AppConfig config;
    config.baseURL = base;
    APIClient api(config);
    api.setExtraHeader(dev::kAdminSecretHeader, qgetenv(dev::kAdminSecretVariable));
    try {
        const auto answer
            = waitForTask(api.rawRequest("GET", QStringLiteral("/__dev/motion"), std::nullopt, {}));
        // An HTTP error arrives as a status and not as an exception, so it needs its own check
        // beside the catch below.
        if (answer.status != 200)
            return fail(QStringLiteral("the server answered %1").arg(answer.status));
        // A body without a "recordings" array gives an empty list: nothing is printed and the exit
        // code is 0.
        const QJsonArray recordings
            = QJsonDocument::fromJson(answer.body).object().value("recordings").toArray();
        for (const QJsonValue &recording : recordings)
            printLine(QString::fromUtf8(QJsonDocument(recording.toObject()).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &error) {
        return fail(userText(error));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qvn-motion"));
    // Set before a command runs, because record writes this version into the recording's header.
    QCoreApplication::setApplicationVersion(QStringLiteral(QVN_VERSION));
    QStringList args = QCoreApplication::arguments().mid(1);
    // takeFirst() below needs a non-empty list.
    if (args.isEmpty())
        return usage(QStringLiteral("no command"));
    const QString command = args.takeFirst();
    if (command == u"record")
        return record(args);
    if (command == u"upload")
        return upload(args);
    if (command == u"check")
        return check(args);
    if (command == u"stored")
        return stored(args);
    return usage(QStringLiteral("unknown command \"%1\"").arg(command));
}
