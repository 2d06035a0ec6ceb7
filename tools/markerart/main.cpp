// SPDX-License-Identifier: MIT
// qvn-marker-art --out DIR [--scale X]: draws every marker image of the map in the four looks
// (light, dark, parchment, parchmentNight) as one PNG each, "<look>-<marker>.png", plus a
// contact sheet "sheet.png" with one row per look. A folder that cannot be written ends the
// program with exit code 1 and a message on stderr.
#include "map/markerart.h"
#include "ui/appfonts.h"
#include "ui/themecolor.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>
#include <functional>

using namespace qvn;

namespace {

// Each marker is drawn once per look and written out at once, and a pointer to its image is kept
// so that a second pass can lay all of them side by side on one sheet. A Marker hides the
// differing MarkerArt signatures behind one function that takes a Look, so the loops in main()
// treat all entries alike. The screen scale and the fonts have to be set before the first draw.
// Layout is measured in points, and the scale enters only when the sheet's pixels are allocated.
// The first failed save() ends the run and leaves the files already written.
struct Look
{
    const char *name;
    bool dark;
    bool parchment;
};

struct Marker
{
    const char *name;
    // Returns a reference, so the lambdas spell out their return type: with a deduced type they
    // would return a copy, and the reference would dangle.
    std::function<const QImage &(const Look &)> draw;
};

// The list is built on the first call and then shared. Its order is the left-to-right order on the
// sheet, and each name becomes part of a file name, so two equal names would overwrite each
// other's PNG.
const QList<Marker> &markers()
{
    static const QList<Marker> list {
        { "pin",
            [](const Look &l) -> const QImage & {
                return MarkerArt::pinMarkerImage("fork.knife", l.dark, false, l.parchment);
            } },
        { "selected",
            [](const Look &l) -> const QImage & {
                return MarkerArt::pinMarkerImage("mappin", l.dark, true, l.parchment);
            } },
        { "route-end",
            [](const Look &l) -> const QImage & {
                return MarkerArt::pinMarkerImage("flag.checkered", l.dark, true, l.parchment);
            } },
        { "me",
            [](const Look &l) -> const QImage & {
                return MarkerArt::meDotMarkerImage(l.dark, l.parchment);
            } },
        { "friend",
            [](const Look &l) -> const QImage & {
                // Only the dark flag is passed, so light and parchment make the same call, as do
                // dark and parchmentNight.
                return MarkerArt::friendNameMarkerImage("Ada Lovelace", l.dark);
            } },
        { "footstep-left",
            [](const Look &l) -> const QImage & {
                return MarkerArt::footstepMarkerImage(
                    true, ThemeColor::resolve(ThemeColor::Token::accent, l.dark, l.parchment), 14);
            } },
        { "footstep-right",
            [](const Look &l) -> const QImage & {
                return MarkerArt::footstepMarkerImage(
                    false, ThemeColor::resolve(ThemeColor::Token::accent, l.dark, l.parchment), 14);
            } },
        { "transition-lift-up",
            [](const Look &l) -> const QImage & {
                return MarkerArt::transitionMarkerImage(true, true, "2", l.dark, l.parchment);
            } },
        { "transition-stairs-down",
            [](const Look &l) -> const QImage & {
                return MarkerArt::transitionMarkerImage(false, false, "EG", l.dark, l.parchment);
            } },
        { "transition-stairs",
            [](const Look &l) -> const QImage & {
                // The empty optional is the third case beside true (up) and false (down): stairs
                // without a direction, here also without a level text.
                return MarkerArt::transitionMarkerImage(false, std::nullopt, "", l.dark, l.parchment);
            } },
    };
    return list;
}

bool save(const QImage &image, const QString &path, QTextStream &err)
{
    if (image.save(path, "PNG"))
        return true;
    err << "qvn-marker-art: cannot write " << path << Qt::endl;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QGuiApplication, which loads the platform plugin in its constructor. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // no window is ever shown
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Draws every map marker image in the four looks.");
    parser.addHelpOption();
    parser.addOption({ "out", "Folder for the PNG files.", "dir" });
    parser.addOption({ "scale", "Pixels per point.", "x", "2" });
    parser.process(app);
    QTextStream err(stderr);
    const QString out = parser.value("out");
    if (out.isEmpty()) {
        err << "qvn-marker-art: --out DIR is required" << Qt::endl;
        return 1;
    }
    bool scaleOk = false;
    const double scale = parser.value("scale").toDouble(&scaleOk);
    // Written as a negated range so that "nan", which parses as a number, is refused too: every
    // comparison with it is false.
    if (!scaleOk || !(scale > 0 && scale <= 8)) {
        err << "qvn-marker-art: --scale takes a number above 0, at most 8" << Qt::endl;
        return 1;
    }
    // mkpath also creates missing parents and succeeds when the folder is already there.
    if (!QDir().mkpath(out)) {
        err << "qvn-marker-art: cannot create the folder " << out << Qt::endl;
        return 1;
    }
    MarkerArt::setScreenScale(scale);
    AppFonts::registerBundledFonts();

    const Look looks[] = { { "light", false, false }, { "dark", true, false }, { "parchment", false, true },
        { "parchmentNight", true, true } };
    // The sheet: one row per look on that look's own ground, markers side by side.
    const qreal gap = 12;
    QList<QList<const QImage *>> rows;
    qreal sheetWidth = 0, sheetHeight = 0;
    for (const Look &look : looks) {
        QList<const QImage *> row;
        // The width starts with the left margin and each marker adds its own width plus a gap:
        // markers 20 and 30 wide give 12 + 20 + 12 + 30 + 12 = 86.
        qreal width = gap, height = 0;
        for (const Marker &marker : markers()) {
            const QImage &image = marker.draw(look);
            if (!save(
                    image, QDir(out).filePath(QStringLiteral("%1-%2.png").arg(look.name, marker.name)), err))
                return 1;
            // The pointer is used again in the second pass, so the image must stay alive and in
            // place while the others are drawn.
            row.append(&image);
            width += image.deviceIndependentSize().width() + gap;
            height = std::max(height, image.deviceIndependentSize().height());
        }
        rows.append(row);
        sheetWidth = std::max(sheetWidth, width);
        sheetHeight += height + 2 * gap;
    }
    // Rounded up so that the last partial pixel is not cut off: 100.3 points at scale 2 become 201
    // pixels.
    QImage sheet(
        int(std::ceil(sheetWidth * scale)), int(std::ceil(sheetHeight * scale)), QImage::Format_ARGB32);
    // Set before the painter is opened, so that all painting below uses points and not pixels.
    sheet.setDevicePixelRatio(scale);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    qreal y = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        qreal rowHeight = 0;
        for (const QImage *image : rows[r])
            rowHeight = std::max(rowHeight, image->deviceIndependentSize().height());
        // Rows were appended in the order of looks, so one index serves both.
        const Look &look = looks[r];
        painter.fillRect(QRectF(0, y, sheetWidth, rowHeight + 2 * gap),
            ThemeColor::resolve(ThemeColor::Token::background, look.dark, look.parchment));
        qreal x = gap;
        for (const QImage *image : rows[r]) {
            const QSizeF size = image->deviceIndependentSize();
            // Centres the marker in its row: with a row height of 40, a marker 20 high starts 12 +
            // 10 below the row's top.
            painter.drawImage(QPointF(x, y + gap + (rowHeight - size.height()) / 2), *image);
            x += size.width() + gap;
        }
        y += rowHeight + 2 * gap;
    }
    painter.end();
    if (!save(sheet, QDir(out).filePath("sheet.png"), err))
        return 1;
    // The 4 is the number of entries in looks and has to change with it. Ten markers give 40
    // images, with the sheet not counted.
    QTextStream(stdout) << "qvn-marker-art: " << 4 * markers().size() << " images and sheet.png in " << out
                        << Qt::endl;
    return 0;
}
