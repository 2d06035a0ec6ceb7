// SPDX-License-Identifier: MIT
// qvn-guide-replay: see tools/guidereplay/replaycommand.h.
#include "tools/guidereplay/replaycommand.h"

#include <QCoreApplication>
#include <cstdio>

// Hands the command line, without the program name, to ReplayCommand::run and returns its exit
// code; --help or -h anywhere, even as another option's value, prints the help and returns 0.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        out << qvn::ReplayCommand::help();
        return 0;
    }
    return qvn::ReplayCommand::run(arguments, out, err);
}
