// SPDX-License-Identifier: MIT
// qvn-mapstyle: the map style engine from the command line.
//
//   qvn-mapstyle eval     reads JSON lines on stdin and writes one answer line per non-empty
//                         line (see styleevalrequest.h); exit 0 whatever the lines hold.
//   qvn-mapstyle --variant light|dark|parchment|parchmentNight [--tile-base URL] [--out FILE]
//                         writes the app's style document for that look, compact JSON, to
//                         FILE or stdout. The tile base defaults to the app configuration's.
//                         An unknown variant (names are case-sensitive), a tile base that is
//                         not an http(s) URL or a FILE that cannot be written: exit 1 with a
//                         message on stderr, and nothing written.
//
// Each mode is one function below; main() only picks it by the first argument.
#include "core/appconfig.h"
#include "map/styledocument.h"
#include "tools/mapstyle/styleevalrequest.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

constexpr const char *kUsage = "usage: qvn-mapstyle eval < requests.jsonl\n"
                               "       qvn-mapstyle --variant light|dark|parchment|parchmentNight "
                               "[--tile-base URL] [--out FILE]\n";

int fail(const QString &message)
{
    std::fprintf(stderr, "qvn-mapstyle: %s\n", qPrintable(message));
    return 1;
}

// Options come as "--name value" pairs; anything else is a usage error (exit 2).
int runVariant(const QStringList &arguments)
{
    QString variantText;
    std::optional<QString> tileBaseText;
    std::optional<QString> outPath;
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size()) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        const QString &name = arguments[i];
        const QString &value = arguments[i + 1];
        if (name == QLatin1String("--variant"))
            variantText = value;
        else if (name == QLatin1String("--tile-base"))
            tileBaseText = value;
        else if (name == QLatin1String("--out"))
            outPath = value;
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    const auto variant = qvn::StyleDocument::variantFromRaw(variantText);
    if (!variant)
        return fail(QStringLiteral("unknown variant \"%1\" (light, dark, parchment, parchmentNight)")
                        .arg(variantText));
    QUrl tileBase = qvn::AppConfig::current().tileBaseURL;
    if (tileBaseText) {
        tileBase = QUrl(*tileBaseText, QUrl::StrictMode);
        const QString scheme = tileBase.scheme();
        if (!tileBase.isValid() || tileBase.host().isEmpty()
            || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return fail(QStringLiteral("--tile-base must be an http(s) URL, not \"%1\"").arg(*tileBaseText));
    }
    const QByteArray document = qvn::StyleDocument::json(*variant, tileBase);
    if (!outPath) {
        std::fwrite(document.constData(), 1, std::size_t(document.size()), stdout);
        std::fputc('\n', stdout);
        return 0;
    }
    // Written whole or not at all: a failed write leaves an existing file as it was.
    QSaveFile file(*outPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() || !file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(*outPath, file.errorString()));
    return 0;
}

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
    if (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--")))
        return runVariant(arguments);
    std::fputs(kUsage, stderr);
    return 2;
}
