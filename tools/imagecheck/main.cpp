// SPDX-License-Identifier: MIT
// qvn-image-check FILE [--min-size WxH] [--min-colours N]
// Reads a picture and prints "FILE: WxH, N colours". Exits 1 when it cannot be read, is
// smaller than the given size or has fewer distinct colours than asked (default 8): a blank or
// single-colour window then fails, one with text and shapes passes.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QImage>
#include <QSet>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The picture."));
    parser.addOption({ QStringLiteral("min-size"), QStringLiteral("Smallest width x height."),
        QStringLiteral("WxH"), QStringLiteral("1x1") });
    parser.addOption({ QStringLiteral("min-colours"), QStringLiteral("Fewest distinct colours."),
        QStringLiteral("N"), QStringLiteral("8") });
    parser.process(application);
    QTextStream err(stderr);
    if (parser.positionalArguments().size() != 1) {
        err << "qvn-image-check: give one file" << Qt::endl;
        return 2;
    }
    const QString file = parser.positionalArguments().constFirst();
    const QImage image = QImage(file).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        err << "qvn-image-check: " << file << " is not a picture" << Qt::endl;
        return 1;
    }
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            colours.insert(line[x]);
    }
    const QStringList size = parser.value(QStringLiteral("min-size")).split(QLatin1Char('x'));
    const int minWidth = size.value(0).toInt();
    const int minHeight = size.value(1).toInt();
    const int minColours = parser.value(QStringLiteral("min-colours")).toInt();
    QTextStream(stdout) << file << ": " << image.width() << 'x' << image.height() << ", " << colours.size()
                        << " colours" << Qt::endl;
    if (image.width() < minWidth || image.height() < minHeight) {
        err << "qvn-image-check: smaller than " << minWidth << 'x' << minHeight << Qt::endl;
        return 1;
    }
    if (colours.size() < minColours) {
        err << "qvn-image-check: fewer than " << minColours << " colours (blank)" << Qt::endl;
        return 1;
    }
    return 0;
}
