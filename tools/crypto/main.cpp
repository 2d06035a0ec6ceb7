// SPDX-License-Identifier: MIT
// qvn-crypto: the sharing-key engine from the command line (see CryptoTool for the contract).
#include "tools/crypto/cryptotool.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <openssl/crypto.h>

namespace {

QByteArray readAll(std::FILE *stream)
{
    QByteArray bytes;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        bytes.append(buffer, qsizetype(got));
    OPENSSL_cleanse(buffer, sizeof buffer); // may have held a password
    return bytes;
}

void writeAll(std::FILE *stream, const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // Commands that take no input do not wait for stdin.
    const bool readsInput = !arguments.isEmpty()
        && (arguments.first() == QLatin1String("seal") || arguments.first() == QLatin1String("open")
            || arguments.first() == QLatin1String("derive") || arguments.first() == QLatin1String("unwrap"));
    const auto outcome = qvn::CryptoTool::run(arguments, readsInput ? readAll(stdin) : QByteArray());
    writeAll(stdout, outcome.out);
    writeAll(stderr, outcome.err);
    return outcome.exitCode;
}
