// SPDX-License-Identifier: MIT
// qvn-mapstyle: the map style engine from the command line.
//
//   qvn-mapstyle eval     reads JSON lines on stdin and writes one answer line per non-empty
//                         line (see styleevalrequest.h); exit 0 whatever the lines hold.
//
// Each mode is one function below; main() only picks it by the first argument.
#include "tools/mapstyle/styleevalrequest.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr const char *kUsage = "usage: qvn-mapstyle eval < requests.jsonl\n";

int runEval()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        QByteArray bytes = QByteArray::fromStdString(line);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        if (bytes.trimmed().isEmpty())
            continue;
        const QByteArray answer = qvn::mapstyle::answerStyleEvalRequest(bytes) + '\n';
        std::fwrite(answer.constData(), 1, std::size_t(answer.size()), stdout);
        std::fflush(stdout); // one answer per request as it comes, for callers that talk line by line
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments == QStringList { QStringLiteral("eval") })
        return runEval();
    std::fputs(kUsage, stderr);
    return 2;
}
