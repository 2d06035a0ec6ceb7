// SPDX-License-Identifier: MIT
// qvn-presence: the presence log's figures from the command line, for checks from outside.
//
//   qvn-presence stats --file FILE --now ISO8601 [--group FILE --lunches FILE --me ID]
//       prints the week's statistics of the presence file FILE at the given time as one JSON
//       object, computed on the log as the app loads it at that time (entries older than 60
//       days dropped); with a group (a group record as the API sends it), its decided lunches (a list
//       of lunch records) and the signed-in user's id, also the group's statistics under "group".
//   qvn-presence shift --file FILE --to-now --out FILE [--now ISO8601]
//       writes the same log moved in time so that its last entry lies at now (the wall clock,
//       or --now), every gap kept: a sample log made once serves a fresh demo profile.
//
// A file that cannot be read or does not decode: its reason on stderr, exit 1. Usage errors:
// exit 2.
#include "core/types/jsoncodec.h"
#include "core/types/lunchrecords.h"
#include "core/types/profilerecords.h"
#include "core/types/serverdate.h"
#include "sharing/presence/presencefile.h"
#include "sharing/presence/presencestats.h"
#include "sharing/stats/groupstats.h"
#include "tools/presence/presencejson.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QSaveFile>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace qvn;

namespace {

constexpr const char *kUsage
    = "usage: qvn-presence stats --file FILE --now ISO8601 [--group FILE --lunches FILE --me ID]\n"
      "       qvn-presence shift --file FILE --to-now --out FILE [--now ISO8601]\n";

struct UsageError
{
};

struct Failure
{
    QString message;
};

// "--name value" options, plus bare flags listed in `flags`.
QHash<QString, QString> options(
    const QStringList &arguments, const QStringList &allowed, const QStringList &flags)
{
    QHash<QString, QString> out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &name = arguments[i];
        if (flags.contains(name)) {
            out.insert(name, QString());
            continue;
        }
        if (!allowed.contains(name) || i + 1 >= arguments.size())
            throw UsageError {};
        out.insert(name, arguments[++i]);
    }
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure { QStringLiteral("%1: %2").arg(path, file.errorString()) };
    if (file.size() > PresenceFile::kMaxBytes)
        throw Failure { QStringLiteral("%1: larger than any presence log").arg(path) };
    return file.readAll();
}

PresenceFile::Contents readLog(const QString &path)
{
    const std::optional<PresenceFile::Contents> contents = PresenceFile::decode(readFile(path));
    if (!contents)
        throw Failure { QStringLiteral("%1: not a presence log").arg(path) };
    return *contents;
}

QDateTime parseNow(const QString &text)
{
    const std::optional<QDateTime> now = parseServerDate(text);
    if (!now)
        throw Failure { QStringLiteral("not a date and time: %1").arg(text) };
    return *now;
}

template <typename T> T readRecord(const QString &path)
{
    try {
        return decodeJsonBytes<T>(readFile(path));
    } catch (const JsonDecodeError &error) {
        throw Failure { QStringLiteral("%1: %2").arg(path, QString::fromStdString(error.what())) };
    }
}

int runStats(const QStringList &arguments)
{
    const auto opts = options(arguments, { "--file", "--now", "--group", "--lunches", "--me" }, {});
    if (!opts.contains("--file") || !opts.contains("--now"))
        throw UsageError {};
    const bool withGroup = opts.contains("--group") || opts.contains("--lunches") || opts.contains("--me");
    if (withGroup && !(opts.contains("--group") && opts.contains("--lunches")))
        throw UsageError {};
    const QDateTime now = parseNow(opts.value("--now"));
    // The log as the app holds it after loading at that moment, so both compute on the same.
    const PresenceFile::Contents log = PresenceFile::withinRetention(
        readLog(opts.value("--file")), double(now.toMSecsSinceEpoch()) / 1000);
    const PresenceStats stats = PresenceStats::compute(log.samples, log.friends, now);
    QJsonObject out = presenceStatsJson(stats);
    if (withGroup) {
        const auto group = readRecord<GroupDTO>(opts.value("--group"));
        const auto lunches = readRecord<QList<FoodLunchDTO>>(opts.value("--lunches"));
        const std::optional<QString> me
            = opts.contains("--me") ? std::optional(opts.value("--me")) : std::nullopt;
        out.insert(QStringLiteral("group"), groupStatsJson(GroupStats::compute(group, lunches, stats, me)));
    }
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
    return 0;
}

int runShift(const QStringList &arguments)
{
    const auto opts = options(arguments, { "--file", "--out", "--now" }, { "--to-now" });
    if (!opts.contains("--file") || !opts.contains("--out") || !opts.contains("--to-now"))
        throw UsageError {};
    PresenceFile::Contents log = readLog(opts.value("--file"));
    const QDateTime now
        = opts.contains("--now") ? parseNow(opts.value("--now")) : QDateTime::currentDateTimeUtc();
    double last = 0;
    for (const PresenceSample &sample : log.samples)
        last = std::max(last, sample.ts);
    for (const FriendSighting &sighting : log.friends)
        last = std::max(last, sighting.ts);
    const double shift
        = log.samples.isEmpty() && log.friends.isEmpty() ? 0 : double(now.toSecsSinceEpoch()) - last;
    for (PresenceSample &sample : log.samples)
        sample.ts += shift;
    for (FriendSighting &sighting : log.friends)
        sighting.ts += shift;
    QSaveFile out(opts.value("--out"));
    const QByteArray data = PresenceFile::encode(log);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        throw Failure { QStringLiteral("%1: %2").arg(opts.value("--out"), out.errorString()) };
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    try {
        if (arguments.isEmpty())
            throw UsageError {};
        const QString mode = arguments.takeFirst();
        if (mode == u"stats")
            return runStats(arguments);
        if (mode == u"shift")
            return runShift(arguments);
        throw UsageError {};
    } catch (const UsageError &) {
        std::fputs(kUsage, stderr);
        return 2;
    } catch (const Failure &failure) {
        std::fprintf(stderr, "qvn-presence: %s\n", qPrintable(failure.message));
        return 1;
    }
}
