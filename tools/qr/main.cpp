// SPDX-License-Identifier: MIT
// qvn-qr encode TEXT --out PNG [--scale N]   writes TEXT as a QR code (level M), N pixels a module
// qvn-qr decode PNG                          prints the text of each QR code in the picture
#include "platform/qrcode/qrencoder.h"
#include "platform/qrcode/qrreader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QImage>
#include <cstdio>

using namespace qvn;

namespace {

// Command-line access to the app's own QR encoder and reader. main parses the options and picks
// encode or decode by the first positional argument, and what these return becomes the exit code.
// Errors pass through fail, which prints to stderr and yields 1, while decoded texts go to stdout.
int fail(const QString &message)
{
    std::fprintf(stderr, "qvn-qr: %s\n", qPrintable(message));
    return 1;
}

int encode(const QStringList &args, const QCommandLineParser &parser)
{
    // The command word itself is args[0], so two entries mean the command and exactly one operand;
    // a text with spaces must be quoted in the shell.
    if (args.size() != 2 || !parser.isSet(QStringLiteral("out")))
        return fail(QStringLiteral("usage: qvn-qr encode TEXT --out PNG [--scale N]"));
    bool ok = false;
    // Without --scale the parser supplies its default of 10, so ok turns false only for a given
    // value that is not an integer.
    const int scale = parser.value(QStringLiteral("scale")).toInt(&ok);
    if (!ok || scale < 1 || scale > 100)
        return fail(QStringLiteral("--scale wants a whole number from 1 to 100"));
    const QImage image = qrCodeImage(args.at(1), scale);
    if (image.isNull())
        return fail(QStringLiteral("the text does not fit a QR code"));
    // The format is fixed, so the file is a PNG whatever its extension says.
    if (!image.save(parser.value(QStringLiteral("out")), "PNG"))
        return fail(QStringLiteral("cannot write ") + parser.value(QStringLiteral("out")));
    return 0;
}

int decode(const QStringList &args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("usage: qvn-qr decode PNG"));
    const QImage image(args.at(1));
    if (image.isNull())
        return fail(QStringLiteral("cannot read a picture from ") + args.at(1));
    const QList<QrReading> codes = readQrCodes(image);
    for (const QrReading &code : codes)
        std::printf("%s\n", code.text.toUtf8().constData());
    // Code 2 tells a readable picture without any QR code from the errors, which give 1.
    return codes.isEmpty() ? 2 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("QR codes as the app draws and reads them."));
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("out"), QStringLiteral("The PNG to write."), QStringLiteral("PNG") });
    parser.addOption({ QStringLiteral("scale"), QStringLiteral("Pixels per module (default 10)."),
        QStringLiteral("N"), QStringLiteral("10") });
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("encode TEXT | decode PNG"));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // value(0) yields an empty string when no command was given, so that case falls through to the
    // usage message.
    if (args.value(0) == u"encode")
        return encode(args, parser);
    if (args.value(0) == u"decode")
        return decode(args);
    return fail(QStringLiteral("usage: qvn-qr encode TEXT --out PNG [--scale N] | qvn-qr decode PNG"));
}
