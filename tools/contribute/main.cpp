// SPDX-License-Identifier: MIT
// qvn-contribute: the map contribution's server calls and records, read by the app's code.
//
//   qvn-contribute --api URL --user NAME [--password PW] COMMAND
//     plan [--level L] [--minutes N] [--near LON,LAT,LEVEL] [--to-level L]
//                                     the walk the server plans, one line per stop
//     leaderboard                     one line per row
//     coverage [CODE]                 one line per floor (default building: --building or HG)
//     decode mission|summary|leaderboard FILE
//                                     a stored answer decoded, no server needed
//     upload --root DIR --chunks N [--fail-first K]
//                                     a synthetic walk session through the real chunk
//                                     uploader, one line per pass; the first K requests are
//                                     answered 503 as a server that is down would (virtual time:
//                                     the back-off is stepped, not waited)
//     status --root DIR               chunks still waiting in DIR
//
// Network commands sign in with the user's password (--password, else $QVN_DEMO_PASSWORD, else
// the dev server's demo password) as the app does. A failure prints its user text on stderr
// and exits 1; usage errors exit 2.
#include "contribute/api/apiclientcontributeapi.h"
#include "contribute/api/contributejson.h"
#include "contribute/records/contributesummary.h"
#include "contribute/upload/chunkuploader.h"
#include "core/apiclient.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "positioning/gzip.h"
#include "sharing/passwordsignin.h"
#include "tools/devserver/devdemoaccount.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <cstdio>
#include <variant>

using namespace qvn;

namespace {

// Runs one contribution command from the command line and prints its result as plain text. parse()
// turns the arguments into Options or an error text, and main() then picks the way: decode reads a
// stored file, status counts what waits in a folder, and the other commands go through online(),
// which signs in before it does anything else. upload() is called from there and drives its own
// event loop on a clock it moves by hand. Usage errors end in exit code 2, and exceptions from the
// network commands are turned into user text and exit code 1 in main().
constexpr const char *kUsage = "usage: qvn-contribute --api URL --user NAME [--password PW] "
                               "plan|leaderboard|coverage|decode|upload|status …";

// Flushed line by line, so progress shows at once even when stdout is a pipe, which is otherwise
// buffered in blocks.
void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QString metres(double m)
{
    return QString::number(m, 'f', 1) + QStringLiteral(" m");
}

// Reads checkpointS by the index of the checkpoint, so the walk has to hold a distance for each of
// its stops.
void printWalk(const ContributeMission &walk)
{
    say(QStringLiteral("walk %1 on %2 (building %3): %4 stops, %5")
            .arg(walk.id, walk.levelLabel(), walk.buildingCode(QStringLiteral("HG")))
            .arg(walk.checkpoints.size())
            .arg(metres(walk.route.length())));
    for (size_t k = 0; k < walk.checkpoints.size(); ++k) {
        const ContributeCheckpoint &stop = walk.checkpoints[k];
        QStringList left;
        QStringList right;
        for (const RoomRef &room : stop.leftRooms)
            left.append(room.name);
        for (const RoomRef &room : stop.rightRooms)
            right.append(room.name);
        // Stops are numbered from 1 for the reader, while k counts from 0.
        QString line
            = QStringLiteral("  %1. %2 at %3").arg(k + 1).arg(stop.label, metres(walk.checkpointS[k]));
        // The side, the rooms and the floor change are added just when the stop has them, so a
        // plain stop ends after its distance.
        if (stop.stopSide)
            line += QStringLiteral(", door on the ") + *stop.stopSide;
        if (!left.isEmpty())
            line += QStringLiteral(", passing on the left ") + left.join(QStringLiteral(", "));
        if (!right.isEmpty())
            line += QStringLiteral(", passing on the right ") + right.join(QStringLiteral(", "));
        if (stop.floorChange)
            line += QStringLiteral(" - ") + stop.floorChange->instruction();
        say(line);
    }
}

void printLeaderboard(const std::vector<LeaderboardEntry> &rows)
{
    for (const LeaderboardEntry &row : rows) {
        // Each missing part is filled with an empty string, because its marker would otherwise
        // stay in the line. The test is for presence and not for size, so a row with 0 walks still
        // prints ", 0 walks".
        say(QStringLiteral("#%1 %2%3%4%5")
                .arg(row.rank)
                .arg(row.name)
                .arg(row.missions ? QStringLiteral(", %1 walks").arg(*row.missions) : QString())
                .arg(row.coverageM ? QStringLiteral(", ") + metres(*row.coverageM) : QString())
                .arg(row.isMe ? QStringLiteral(" (you)") : QString()));
    }
}

/// The inner API with its first `failures` requests answered 503 without being sent.
class FailingFirst : public ContributeAPI
{
public:
    FailingFirst(std::shared_ptr<ContributeAPI> inner, int failures)
        : m_inner(std::move(inner))
        , m_failures(failures)
    {
    }
    // The arguments are taken by value, so they live in the coroutine's frame and stay valid while
    // the inner request is awaited.
    QCoro::Task<Answer> rawRequest(
        QByteArray method, QString path, std::optional<QByteArray> body, Headers headers) override
    {
        // Counts requests whatever their method or path. With 2 failures the first two get an
        // empty 503 here and the third is the first to reach the inner API.
        if (m_failures > 0) {
            --m_failures;
            co_return Answer { {}, 503 };
        }
        co_return co_await m_inner->rawRequest(method, path, body, headers);
    }

private:
    std::shared_ptr<ContributeAPI> m_inner;
    int m_failures;
};

// The number goes into the tap as well, so chunks differ in content: chunk 2 holds the taps
// [[1700000002, 2]].
QByteArray syntheticChunkJson(const QString &session, int seq)
{
    return QJsonDocument(QJsonObject { { "session_id", session }, { "seq", seq },
                             { "taps", QJsonArray { QJsonValue(QJsonArray { 1.7e9 + seq, seq }) } } })
        .toJson(QJsonDocument::Compact);
}

// The values set here hold when an option is not given. `words` collects the command and its own
// arguments, in order.
struct Options
{
    QString api, user, password, root, near, level, toLevel;
    int minutes = 10;
    int chunks = 3;
    int failFirst = 0;
    QStringList words;
};

// Returns the exit code: 0 when the walk was finished with a summary, 1 when finishing ended
// without one.
int upload(const Options &options, std::shared_ptr<ContributeAPI> api)
{
    // Starts at the present second and then moves only through advanceTo below, so a back-off
    // costs no real waiting.
    ManualClock clock(QDateTime::currentSecsSinceEpoch());
    ChunkUploader uploader(clock, options.root);
    auto sending = options.failFirst > 0 ? std::make_shared<FailingFirst>(api, options.failFirst) : api;
    // A new identifier for each run keeps this walk apart from sessions that an earlier run left
    // in the same folder.
    const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    int pass = 0;
    bool finishedShown = false;
    QObject::connect(&uploader, &ChunkUploader::passEnded, [&] {
        // Looked up again after each pass, since the progress is read from the manifest. Without a
        // manifest the line reports 0 chunks.
        const auto manifest = uploader.manifest(session);
        if (finishedShown)
            return; // later passes have nothing of this walk left to do
        QString line = QStringLiteral("pass %1: %2 of %3 chunks on the server")
                           .arg(++pass)
                           .arg(manifest ? manifest->doneChunks() : 0)
                           .arg(options.chunks);
        // A finished walk is checked first, so an error still noted in the manifest is not shown
        // next to "walk finished".
        if (manifest && manifest->finishedOnServer) {
            line += QStringLiteral(", walk finished");
            finishedShown = true;
        } else if (manifest && manifest->lastError)
            line += QStringLiteral(", ") + *manifest->lastError
                + QStringLiteral(", next try after the back-off");
        say(line);
    });
    // The session is begun first, then all its chunks are appended, and only then does start()
    // hand over the API to send with.
    uploader.begin(
        session, std::nullopt, std::nullopt, QByteArray(R"({"kind":"free","tool":"qvn-contribute"})"));
    // Chunks are numbered from 0, so 3 chunks are 0, 1 and 2, and finish() below is told the total
    // of 3.
    for (int n = 0; n < options.chunks; ++n)
        uploader.append(session, n, Gzip::compress(syntheticChunkJson(session, n)));
    uploader.start(sending);
    std::optional<UploadFinishResult> result;
    // The lambda captures nothing on purpose of its lifetime: it is a temporary that is gone after
    // this statement, while the coroutine may still be suspended. Parameters are kept in the
    // coroutine's frame, so the task and the pointer to `result` stay usable.
    auto waiter
        = [](QCoro::Task<UploadFinishResult> task, std::optional<UploadFinishResult> *out) -> QCoro::Task<> {
        *out = co_await std::move(task);
    }(uploader.finish(session, R"({"status":"done"})", options.chunks, 120), &result);
    // Alternates between real events and virtual time until finish() has delivered. While the
    // uploader is busy, events are processed; when it is idle without a result, the clock moves on
    // to wake it.
    while (!result) {
        // WaitForMoreEvents sleeps until something arrives, so it is used only while the uploader
        // is busy. In an idle spell there might be no event to end the sleep.
        while (!result && uploader.busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Jumps straight to the next due time, so a retry due in 30 seconds comes at once. With
        // nothing due the clock still moves by half a second, which keeps the loop from standing
        // still in time.
        if (!result)
            clock.advanceTo(clock.nextDue().value_or(clock.now() + 0.5));
    }
    // Without a summary the walk is not finished, so the count of waiting chunks and the last
    // error go to stderr.
    if (!result->summary) {
        std::fputs(qPrintable(QStringLiteral("qvn-contribute: %1 chunks still waiting: %2\n")
                                  .arg(result->pendingChunks)
                                  .arg(result->lastError.value_or(QString()))),
            stderr);
        return 1;
    }
    say(QStringLiteral("finished %1: %2")
            .arg(session, ContributeSummary::fromJson(*result->summary).headline()));
    return 0;
}

// Gives nullopt when the file cannot be opened; an empty file gives an empty array instead.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

int decode(const QString &kind, const QString &path)
{
    const auto bytes = readFile(path);
    // A file that cannot be opened and one that does not parse both end up as an empty `json`, and
    // so share one message.
    const auto json = bytes ? CJSON::parse(*bytes) : std::nullopt;
    if (!json) {
        std::fputs(qPrintable(QStringLiteral("qvn-contribute: %1 is not a JSON file\n").arg(path)), stderr);
        return 1;
    }
    if (kind == u"summary") {
        say(ContributeSummary::fromJson(*json).headline());
    } else if (kind == u"leaderboard") {
        printLeaderboard(LeaderboardEntry::list(*json));
    } else {
        // Accepts the walk either wrapped in a "mission" member or as the top-level value. This
        // branch serves the kind "mission", the only one left after the two above, since parse()
        // refuses others.
        const CJSON *inner = json->member("mission");
        const auto walk = ContributeMission::fromJson(inner ? *inner : *json);
        if (!walk) {
            std::fputs("qvn-contribute: no walk in the file (an identifier and one usable stop are needed)\n",
                stderr);
            return 1;
        }
        printWalk(*walk);
    }
    return 0;
}

// Takes the options by value so that they live in the coroutine's frame. The client is only
// referenced and has to outlive the task, which main() ensures by waiting for the task while it
// holds the client.
QCoro::Task<int> online(Options options, APIClient &client)
{
    (void)co_await PasswordSignIn::signIn(
        client, options.user, options.password, KeyDerivation::kRounds, QStringLiteral("cHVi"));
    auto api = std::make_shared<APIClientContributeAPI>(client);
    const QString verb = options.words.value(0);
    if (verb == u"plan") {
        ContributeAPI::PlanRequest request;
        // An option left empty does not touch its field in the request, so "no level given" stays
        // different from a level with an empty name.
        request.minutes = options.minutes;
        if (!options.level.isEmpty())
            request.levelOverride = options.level;
        if (!options.toLevel.isEmpty())
            request.toLevel = options.toLevel;
        if (!options.near.isEmpty()) {
            const QStringList parts = options.near.split(u',');
            // The level comes last on the command line but first in the snapshot: "8.5,47.3,E"
            // gives level "E", longitude 8.5 and latitude 47.3.
            request.position = PositionSnapshot { parts.value(2), 0, 0, parts.value(0).toDouble(),
                parts.value(1).toDouble(), 5 };
        }
        // An answer without a walk is a valid result: its message is printed and the exit code
        // stays 0.
        const auto plan = co_await api->planMission(request);
        if (plan.mission)
            printWalk(*plan.mission);
        else
            say(QStringLiteral("no walk: ") + plan.message.value_or(QString()));
    } else if (verb == u"leaderboard") {
        printLeaderboard(co_await api->leaderboard());
    } else if (verb == u"coverage") {
        const QString code = options.words.value(1, QStringLiteral("HG"));
        const FloorCoverage coverage = co_await fetchCoverage(code, api);
        for (const FloorCoverageLevel &level : coverage.levels) {
            // In "%3%" the first sign belongs to the marker and the second is printed, so 42 reads
            // "42% covered".
            say(QStringLiteral("floor %1 (%2): %3% covered, %4 m open%5")
                    .arg(level.name, level.id)
                    .arg(level.pct)
                    .arg(level.openM)
                    .arg(level.transitionsTo.isEmpty()
                            ? QString()
                            : QStringLiteral(", stairs to ") + level.transitionsTo.join(u' ')));
        }
        say(QStringLiteral("most needed: ") + coverage.autoLevel.value_or(QStringLiteral("-")));
    } else {
        // Only "upload" gets this far, because main() handles decode and status itself and parse()
        // refuses unknown commands. The call does not suspend this coroutine but blocks in its own
        // event loop until the upload ends.
        co_return upload(options, api);
    }
    co_return 0;
}

// Stops at the first problem and returns its text in place of the options. The checks after the
// loop rely on this order: the command and its word count are settled before single words are read
// by index.
std::variant<Options, QString> parse(const QStringList &args)
{
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString arg = args[i];
        if (arg.startsWith(u"--")) {
            if (i + 1 >= args.size())
                return arg + QStringLiteral(" needs a value");
            // An option takes the next argument as its value whatever it looks like, so negative
            // numbers get through to the checks.
            const QString value = args[++i];
            bool ok = true;
            if (arg == u"--api")
                options.api = value;
            else if (arg == u"--user")
                options.user = value;
            else if (arg == u"--password")
                options.password = value;
            else if (arg == u"--root")
                options.root = value;
            else if (arg == u"--near")
                options.near = value;
            else if (arg == u"--level")
                options.level = value;
            else if (arg == u"--to-level")
                options.toLevel = value;
            else if (arg == u"--minutes")
                options.minutes = value.toInt(&ok);
            else if (arg == u"--chunks")
                options.chunks = value.toInt(&ok);
            else if (arg == u"--fail-first")
                options.failFirst = value.toInt(&ok);
            else
                return QStringLiteral("unknown option ") + arg;
            // `ok` can only turn false for the options read as numbers; the text options leave it
            // true.
            if (!ok)
                return arg + QStringLiteral(" wants a whole number");
            continue;
        }
        options.words.append(arg);
    }
    if (options.api.isEmpty() || options.user.isEmpty())
        return QStringLiteral("--api and --user are required");
    // Without a command this is an empty string, which fits no command below and is refused there.
    const QString verb = options.words.value(0);
    const qsizetype given = options.words.size();
    // The count includes the command itself, so coverage may have one argument and decode has
    // exactly two. Passing this check is what makes words[1] and words[2] safe to index for
    // decode, and words[0] in main().
    const bool fits = ((verb == u"plan" || verb == u"leaderboard" || verb == u"status" || verb == u"upload")
                          && given == 1)
        || (verb == u"coverage" && given <= 2) || (verb == u"decode" && given == 3);
    if (!fits)
        return QStringLiteral("unknown command or wrong arguments: ") + options.words.join(u' ');
    if ((verb == u"upload" || verb == u"status") && options.root.isEmpty())
        return verb + QStringLiteral(" needs --root DIR");
    // 0 chunks are allowed, which begins and finishes a walk that has no data.
    if (verb == u"upload" && (options.chunks < 0 || options.chunks > 1000 || options.failFirst < 0))
        return QStringLiteral("--chunks wants 0 to 1000, --fail-first 0 or more");
    if (verb == u"decode"
        && !(options.words[1] == u"mission" || options.words[1] == u"summary"
            || options.words[1] == u"leaderboard"))
        return QStringLiteral("decode wants mission, summary or leaderboard");
    // An empty --password counts as not given. The environment is asked next, and the demo
    // password is used only when the variable is not set.
    if (options.password.isEmpty())
        options.password = qEnvironmentVariable("QVN_DEMO_PASSWORD", QString::fromLatin1(dev::kDemoPassword));
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const auto parsed = parse(application.arguments());
    if (const auto *error = std::get_if<QString>(&parsed)) {
        std::fprintf(stderr, "qvn-contribute: %s\n%s\n", qPrintable(*error), kUsage);
        return 2;
    }
    // Refers into `parsed`, which therefore has to stay alive for the rest of main().
    const Options &options = std::get<Options>(parsed);
    const QString verb = options.words[0];
    if (verb == u"decode")
        return decode(options.words[1], options.words[2]);
    // Only asks the uploader for its count: it is given no API here, so nothing is sent.
    if (verb == u"status") {
        ManualClock clock(QDateTime::currentSecsSinceEpoch());
        ChunkUploader uploader(clock, options.root);
        say(QStringLiteral("%1 chunks waiting").arg(waitForTask(uploader.status())));
        return 0;
    }
    AppConfig config;
    config.baseURL = QUrl(options.api);
    // Created outside the try block, so it is still there for the coroutine that refers to it and
    // for the time an error is handled.
    APIClient client(config);
    try {
        return waitForTask(online(options, client));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qvn-contribute: %s\n", qPrintable(userText(error)));
        return 1;
    }
}
