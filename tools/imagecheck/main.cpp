// SPDX-License-Identifier: MIT
// qvn-image-check FILE... [--min-size WxH] [--min-colours N]
// Reads each picture and prints "FILE: WxH, N colours". Exits 1 when one cannot be read, is
// smaller than the given size or has fewer distinct colours than asked (default 8): a blank or
// single-colour window then fails, one with text and shapes passes. Every file is checked, and
// each failure names its file; one run checks them all (a drawing test writes dozens).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QImage>
#include <QTextStream>
#include <algorithm>
#include <bit>
#include <vector>

namespace {

struct Limits
{
    int minWidth = 1;
    int minHeight = 1;
    int minColours = 8;
};

/// The number of distinct ARGB values in `image` (Format_ARGB32). A drawn window at scale 2 has
/// over a million pixels, and every test that draws checks dozens: the opaque ones, nearly all of
/// them, are marked in a bitmap of the 2^24 colours; the few translucent ones are sorted.
qsizetype distinctColours(const QImage &image)
{
    std::vector<quint64> opaqueSeen(std::size_t(1) << 18);
    std::vector<QRgb> translucent;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) != 255) {
                translucent.push_back(pixel);
                continue;
            }
            const quint32 rgb = pixel & 0xffffffu;
            opaqueSeen[rgb >> 6] |= quint64(1) << (rgb & 63u);
        }
    }
    qsizetype colours = 0;
    for (const quint64 word : opaqueSeen)
        colours += std::popcount(word);
    std::sort(translucent.begin(), translucent.end());
    return colours + (std::unique(translucent.begin(), translucent.end()) - translucent.begin());
}

/// Checks one picture against `limits`: prints its line on stdout, a failure on stderr.
bool checkPicture(const QString &file, const Limits &limits)
{
    QTextStream err(stderr);
    const QImage image = QImage(file).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        err << "qvn-image-check: " << file << " is not a picture" << Qt::endl;
        return false;
    }
    const qsizetype colours = distinctColours(image);
    QTextStream(stdout) << file << ": " << image.width() << 'x' << image.height() << ", " << colours
                        << " colours" << Qt::endl;
    if (image.width() < limits.minWidth || image.height() < limits.minHeight) {
        err << "qvn-image-check: " << file << " is smaller than " << limits.minWidth << 'x'
            << limits.minHeight << Qt::endl;
        return false;
    }
    if (colours < limits.minColours) {
        err << "qvn-image-check: " << file << " has fewer than " << limits.minColours << " colours (blank)"
            << Qt::endl;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("file"), QStringLiteral("The pictures."), QStringLiteral("file..."));
    parser.addOption({ QStringLiteral("min-size"), QStringLiteral("Smallest width x height."),
        QStringLiteral("WxH"), QStringLiteral("1x1") });
    parser.addOption({ QStringLiteral("min-colours"), QStringLiteral("Fewest distinct colours."),
        QStringLiteral("N"), QStringLiteral("8") });
    parser.process(application);
    if (parser.positionalArguments().isEmpty()) {
        QTextStream(stderr) << "qvn-image-check: give one file or more" << Qt::endl;
        return 2;
    }
    const QStringList size = parser.value(QStringLiteral("min-size")).split(QLatin1Char('x'));
    const Limits limits { size.value(0).toInt(), size.value(1).toInt(),
        parser.value(QStringLiteral("min-colours")).toInt() };
    bool allPass = true;
    for (const QString &file : parser.positionalArguments())
        allPass = checkPicture(file, limits) && allPass;
    return allPass ? 0 : 1;
}
