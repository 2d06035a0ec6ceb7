// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <QTextStream>

namespace qvn {

/// The qvn-guide-replay command line:
///   qvn-guide-replay --graph FILE [--from LON,LAT[,LEVEL]] [--to LON,LAT[,LEVEL[,ROOM]]]
///                    --trace FILE [--noise M] [--seed S] [--step-free]
///                    [--vertical any|stairs|lift] [--avoid ID,...] [--bundle DIR] [--venue DIR]
///                    [--dest-name TEXT]
/// Without --from or --to the trace's first or last fix stands in for it. Routes on the walk graph, then
/// replays the trace's fixes (ground truth plus Gaussian noise of M metres per axis, default 3, drawn from S,
/// default 1; --noise 0 takes the fixes as they stand) — or, with --bundle, the positions the positioning
/// engine works out from the trace's sensor records, measured against its ground truth when it has any — and
/// writes one JSON line per fix and a summary line to `out`. Returns the exit code: 0 done, 1 no route or
/// unreadable input, 2 bad arguments; messages go to `err`.
class ReplayCommand
{
public:
    static int run(const QStringList &arguments, QTextStream &out, QTextStream &err);
    /// The synopsis, printed with argument errors.
    static QString usage();
    /// The synopsis, every flag and the output keys (--help).
    static QString help();
};

} // namespace qvn
