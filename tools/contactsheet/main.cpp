// SPDX-License-Identifier: MIT
// qvn-contact-sheet --screen S --out SHEET.png [--width W] [--rows N] FILE.png...
// Lays the screenshot tool's pictures of one screen out as a contact sheet: a row per state, a
// column per look (light, dark, parchment, parchmentNight, then any other), to look over every
// state at once. With --rows N a page holds N states: SHEET-1.png, SHEET-2.png and so on. Exits 1 when no
// picture could be read or the sheet cannot be written.
#include "tools/contactsheet/contactsheet.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    // Painting text needs a QGuiApplication; no window is opened.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("files"), QStringLiteral("The pictures."), QStringLiteral("FILE..."));
    parser.addOption({ QStringLiteral("screen"),
        QStringLiteral("The screen the pictures show (their names' prefix)."), QStringLiteral("S") });
    parser.addOption({ QStringLiteral("out"), QStringLiteral("Where the sheet is written (PNG)."),
        QStringLiteral("FILE") });
    parser.addOption(
        { QStringLiteral("width"), QStringLiteral("Width of one picture on the sheet, in pixels."),
            QStringLiteral("W"), QStringLiteral("240") });
    parser.addOption({ QStringLiteral("rows"), QStringLiteral("States on one page (0: all on one)."),
        QStringLiteral("N"), QStringLiteral("0") });
    parser.process(application);
    QTextStream err(stderr);
    const QString out = parser.value(QStringLiteral("out"));
    if (out.isEmpty() || parser.positionalArguments().isEmpty()) {
        err << "qvn-contact-sheet: give --out and at least one picture" << Qt::endl;
        return 2;
    }
    const QString screen = parser.value(QStringLiteral("screen"));
    const QStringList lookOrder { QStringLiteral("light"), QStringLiteral("dark"),
        QStringLiteral("parchment"), QStringLiteral("parchmentNight") };
    const int width = parser.value(QStringLiteral("width")).toInt();
    QList<qvn::ContactSheet::Cell> cells;
    QStringList states;
    for (const QString &file : parser.positionalArguments()) {
        QImage picture(file);
        if (picture.isNull()) {
            err << "qvn-contact-sheet: " << file << " is not a picture, left out" << Qt::endl;
            continue;
        }
        qvn::ContactSheet::Cell cell
            = qvn::ContactSheet::nameOf(QFileInfo(file).completeBaseName(), screen, lookOrder);
        cell.picture = std::move(picture);
        if (!states.contains(cell.state))
            states.append(cell.state);
        cells.append(std::move(cell));
    }
    if (cells.isEmpty()) {
        err << "qvn-contact-sheet: no picture to lay out" << Qt::endl;
        return 1;
    }
    const int rows = parser.value(QStringLiteral("rows")).toInt();
    const int perPage = rows > 0 ? rows : int(states.size());
    const int pages = int((states.size() + perPage - 1) / perPage);
    const QFileInfo outInfo(out);
    const QString title = screen.isEmpty() ? outInfo.completeBaseName() : screen;
    for (int page = 0; page < pages; ++page) {
        const QStringList pageStates = states.mid(page * perPage, perPage);
        qvn::ContactSheet sheet(width);
        for (const qvn::ContactSheet::Cell &cell : std::as_const(cells)) {
            if (pageStates.contains(cell.state))
                sheet.add(cell);
        }
        const QString path = pages == 1 ? out
                                        : outInfo.path() + QLatin1Char('/') + outInfo.completeBaseName()
                + QLatin1Char('-') + QString::number(page + 1) + QLatin1Char('.') + outInfo.suffix();
        const QString pageTitle
            = pages == 1 ? title : QStringLiteral("%1 (%2 of %3)").arg(title).arg(page + 1).arg(pages);
        if (!sheet.render(pageTitle, lookOrder).save(path)) {
            err << "qvn-contact-sheet: cannot write " << path << Qt::endl;
            return 1;
        }
        QTextStream(stdout) << path << ": " << pageStates.size() << " states" << Qt::endl;
    }
    return 0;
}
