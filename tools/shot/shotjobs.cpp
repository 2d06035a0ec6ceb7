// SPDX-License-Identifier: MIT
#include "tools/shot/shotjobs.h"

#include "tools/shot/shotstderr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTextStream>
#include <algorithm>

namespace qvn::shot {
namespace {

// Turns a screen's command line into a list of pictures and gets them drawn. The states come from
// JSON in the program's resources; planShots() checks the options against them and gives back
// either jobs, each with its state, look and path, or an exit code. runShots() then draws the jobs
// in this process through a callback, while runStatesApart() starts the program again once for
// each state name.
const QStringList kThemes { QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("parchment") };

QString fileName(const QString &screen, const QString &state, const QString &theme)
{
    // The three values go in together, so a %1 inside a state's name is left as it is; "socials",
    // "empty" and "dark" give socials-empty-dark.png.
    return QStringLiteral("%1-%2-%3.png").arg(screen, state, theme);
}

bool makeFolder(const QString &path)
{
    if (QDir().mkpath(path))
        return true;
    err() << "qvn-shot: cannot make " << path << Qt::endl;
    return false;
}

} // namespace

QJsonArray loadStates(const QString &screen)
{
    QFile file(QStringLiteral(":/qvn/shot/%1.states.json").arg(screen));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Malformed JSON or a missing "states" key ends in an empty array too, and then any --state is
    // refused as unknown.
    return QJsonDocument::fromJson(file.readAll()).object().value("states").toArray();
}

std::variant<QList<ShotJob>, int> planShots(
    const QCommandLineParser &parser, const QString &screen, const QJsonArray &states)
{
    QStringList names;
    for (const QJsonValue &state : states)
        names.append(state.toObject().value("name").toString());
    if (parser.isSet("list")) {
        for (const QString &name : std::as_const(names))
            QTextStream(stdout) << name << Qt::endl;
        return 0;
    }
    const QString theme = parser.value("theme").isEmpty() ? QStringLiteral("light") : parser.value("theme");
    if (!kThemes.contains(theme)) {
        err() << "qvn-shot: unknown theme " << theme << " (known: " << kThemes.join(", ") << ")" << Qt::endl;
        return 2;
    }
    const QStringList wanted = parser.values("state");
    // Checked before --all is looked at, so a misspelt state stops the run instead of quietly
    // leaving pictures out.
    for (const QString &name : wanted) {
        if (!names.contains(name)) {
            err() << "qvn-shot: unknown state " << name << " (known: " << names.join(", ") << ")" << Qt::endl;
            return 2;
        }
    }
    QList<ShotJob> jobs;
    if (parser.isSet("all")) {
        const QDir dir(parser.value("all"));
        if (!makeFolder(dir.path()))
            return 1;
        // --theme with --all: every state in that look only.
        const QStringList themes = parser.isSet("theme") ? QStringList { theme } : kThemes;
        for (const QJsonValue &state : states) {
            if (!wanted.isEmpty() && !wanted.contains(state.toObject().value("name").toString()))
                continue;
            for (const QString &look : themes)
                jobs.append({ state.toObject(), look,
                    dir.filePath(fileName(screen, state.toObject().value("name").toString(), look)) });
        }
        return jobs;
    }
    const QString out = parser.value("out");
    if (out.isEmpty() || wanted.isEmpty()) {
        err() << "qvn-shot: the " << screen << " screen wants --state NAME and --out PNG (or a folder), "
              << "or --all DIR" << Qt::endl;
        return 2;
    }
    // Two states with --out a.png make a.png a folder, since one file cannot hold both; a single
    // state also goes into a folder that already bears that name.
    const bool oneFile = wanted.size() == 1 && out.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)
        && !QFileInfo(out).isDir();
    if (!oneFile && !makeFolder(out))
        return 1;
    for (const QString &name : wanted)
        jobs.append({ states.at(int(names.indexOf(name))).toObject(), theme,
            oneFile ? out : QDir(out).filePath(fileName(screen, name, theme)) });
    return jobs;
}

int runShots(const QList<ShotJob> &jobs, const std::function<bool(const ShotJob &)> &shoot)
{
    int failed = 0;
    for (const ShotJob &job : jobs) {
        if (shoot(job)) {
            QTextStream(stdout) << job.path << Qt::endl;
        } else {
            err() << "qvn-shot: " << job.path << " was not drawn" << Qt::endl;
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

bool severalStates(const QList<ShotJob> &jobs)
{
    // An empty list has nothing to test, so jobs.first() is not reached and the answer is false.
    return std::any_of(jobs.cbegin(), jobs.cend(),
        [&jobs](const ShotJob &job) { return job.state.value("name") != jobs.first().state.value("name"); });
}

int runStatesApart(const QCommandLineParser &parser, const QString &screen, const QList<ShotJob> &jobs)
{
    // One name may stand in several jobs, one for each look; it is run once, in the order first
    // met, as the child works out the looks itself.
    QStringList order;
    for (const ShotJob &job : jobs)
        if (const QString name = job.state.value("name").toString(); !order.contains(name))
            order.append(name);
    QStringList common { QStringLiteral("--screen"), screen };
    if (parser.isSet("all"))
        common << QStringLiteral("--all") << parser.value("all");
    else
        common << QStringLiteral("--out") << parser.value("out");
    if (parser.isSet("theme"))
        common << QStringLiteral("--theme") << parser.value("theme");
    int failed = 0;
    for (const QString &name : std::as_const(order)) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // The child plans again from these options. With --out a.png and several states, the
        // folder planShots() made beforehand is what keeps the child from taking a.png as its one
        // file.
        child.start(QCoreApplication::applicationFilePath(),
            common + QStringList { QStringLiteral("--state"), name });
        // There is no time limit; a child that could not start or crashed counts as one failure,
        // and the others still run.
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
            err() << "qvn-shot: the run for " << name << " did not finish: " << child.errorString()
                  << Qt::endl;
            ++failed;
            continue;
        }
        if (child.exitCode() == 2)
            return 2;
        if (child.exitCode() != 0)
            ++failed;
    }
    return failed == 0 ? 0 : 1;
}

} // namespace qvn::shot
