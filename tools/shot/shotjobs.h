// SPDX-License-Identifier: MIT
#pragma once

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <variant>

namespace qvn::shot {

/// One picture: a state of a screen in a look, and the PNG file it goes to.
struct ShotJob
{
    QJsonObject state;
    QString theme;
    QString path;
};

/// The states of `screen` from the tool's resources (":/qvn/shot/<screen>.states.json"), empty
/// when the file is missing or unreadable.
QJsonArray loadStates(const QString &screen);

/// The pictures a screen's command line asks for, in the looks "light", "dark" and
/// "parchment":
///   --list                  prints the state names; nothing to draw (exit 0)
///   --all DIR [--theme T]   every state in every look (or only T) as DIR/<screen>-<state>-<look>.png;
///                           with --state NAME…, only those states
///   --state NAME… --out P   each state in --theme (default light): P itself when one state is
///                           asked and P ends in ".png", else P is a folder as for --all
/// Returns the jobs, or the exit code when there is nothing to draw: 0 after --list, 1 when a
/// folder cannot be made, 2 for usage (unknown look or state, no output). Errors go to stderr.
std::variant<QList<ShotJob>, int> planShots(
    const QCommandLineParser &parser, const QString &screen, const QJsonArray &states);

/// Draws each job with `shoot` (true when written), printing each file written to stdout and
/// each failure to stderr. 0 when every picture was written, else 1.
int runShots(const QList<ShotJob> &jobs, const std::function<bool(const ShotJob &)> &shoot);

/// The whole command of a screen whose states all draw in one process: plans the jobs from the
/// screen's states file, makes one `Shots` (anything with `bool shoot(state, theme, path)`,
/// true when the picture was written) and draws every job with it.
template <typename Shots> int runScreenShots(const QCommandLineParser &parser, const QString &screen)
{
    const auto planned = planShots(parser, screen, loadStates(screen));
    if (const int *exitCode = std::get_if<int>(&planned))
        return *exitCode;
    Shots shots;
    return runShots(std::get<QList<ShotJob>>(planned),
        [&shots](const ShotJob &job) { return shots.shoot(job.state, job.theme, job.path); });
}

/// Whether `jobs` draw more than one state.
bool severalStates(const QList<ShotJob> &jobs);

/// Draws `jobs` state by state, each state in a run of this program of its own (the same
/// command line with that one state), its output passed through. For a screen whose states
/// share something that runs out or piles up in one process — a replayed walk that ends, the
/// server's stored reports — so that the hundredth state draws as it does alone. 0 when every
/// child wrote its pictures, 2 when one said the display cannot draw the screen (the rest are
/// not started), else 1.
int runStatesApart(const QCommandLineParser &parser, const QString &screen, const QList<ShotJob> &jobs);

} // namespace qvn::shot
