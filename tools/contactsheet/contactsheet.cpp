// SPDX-License-Identifier: MIT
#include "tools/contactsheet/contactsheet.h"

#include <QFont>
#include <QPainter>
#include <algorithm>

namespace qvn {

namespace {

// Turns a flat list of pictures into one grid image. Cells are kept in the order they were added,
// and the grid is worked out from them afresh: states() gives the rows, looks() the columns, and
// render() takes both, measures the rows, then paints the heads and the pictures. A cell finds its
// place by looking up its state and look in those same lists. nameOf() stands apart from the sheet
// and leaves the picture for its caller to fill in.
constexpr int kMargin = 12;
constexpr int kLabelWidth = 180;
constexpr int kHeaderHeight = 28;
constexpr int kTitleHeight = 40;

// The height follows the width: a 200x400 picture at width 100 comes back as 100x200.
QImage scaledToWidth(const QImage &picture, int width)
{
    if (picture.width() <= width)
        return picture;
    return picture.scaledToWidth(width, Qt::SmoothTransformation);
}

} // namespace

// The lower bound of 16 keeps a zero or negative width from reaching the scaling and the sheet's
// size.
ContactSheet::ContactSheet(int cellWidth)
    : m_cellWidth(std::max(16, cellWidth))
{
}

ContactSheet::Cell ContactSheet::nameOf(
    const QString &baseName, const QString &screen, const QStringList &knownLooks)
{
    QString name = baseName;
    // The dash belongs to the match, so the screen "map" does not cut into a name such as
    // "mapper-list".
    if (!screen.isEmpty() && name.startsWith(screen + QLatin1Char('-')))
        name = name.mid(screen.size() + 1);
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    // With a dash at 0 the state would be empty, so "-dark" stays whole as a state.
    if (dash > 0 && knownLooks.contains(name.mid(dash + 1)))
        return { name.left(dash), name.mid(dash + 1), {} };
    return { name, QString(), {} };
}

void ContactSheet::add(Cell cell)
{
    m_cells.append(std::move(cell));
}

QStringList ContactSheet::states() const
{
    QStringList states;
    for (const Cell &cell : m_cells) {
        if (!states.contains(cell.state))
            states.append(cell.state);
    }
    return states;
}

// Looks without a picture get no column, even when `lookOrder` names them.
QStringList ContactSheet::looks(const QStringList &lookOrder) const
{
    QStringList present;
    for (const Cell &cell : m_cells) {
        if (!present.contains(cell.look))
            present.append(cell.look);
    }
    QStringList looks;
    for (const QString &look : lookOrder) {
        if (present.contains(look))
            looks.append(look);
    }
    for (const QString &look : present) {
        if (!looks.contains(look))
            looks.append(look);
    }
    return looks;
}

QImage ContactSheet::render(const QString &title, const QStringList &lookOrder) const
{
    if (m_cells.isEmpty())
        return {};
    const QStringList rows = states();
    const QStringList columns = looks(lookOrder);

    // Every row is as tall as its tallest scaled picture.
    QList<int> rowHeights(rows.size(), 0);
    // The lookup cannot miss, because the rows were collected from these same cells.
    for (const Cell &cell : m_cells) {
        const int row = int(rows.indexOf(cell.state));
        const int height = scaledToWidth(cell.picture, m_cellWidth).height();
        rowHeights[row] = std::max(rowHeights[row], height);
    }
    // These sums have to agree with the positions used for painting below. Rows 200 and 100 high
    // give 40 + 28 + 12 + 212 + 112 = 404.
    int height = kTitleHeight + kHeaderHeight + kMargin;
    for (int rowHeight : rowHeights)
        height += std::max(rowHeight, 20) + kMargin;
    const int width = kMargin + kLabelWidth + int(columns.size()) * (m_cellWidth + kMargin);

    QImage sheet(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = painter.font();
    font.setPixelSize(13);
    QFont titleFont = font;
    titleFont.setPixelSize(20);
    titleFont.setBold(true);

    painter.setPen(Qt::black);
    painter.setFont(titleFont);
    painter.drawText(QRect(kMargin, 0, width - 2 * kMargin, kTitleHeight), Qt::AlignVCenter, title);
    painter.setFont(font);
    for (int column = 0; column < columns.size(); ++column) {
        const int x = kMargin + kLabelWidth + column * (m_cellWidth + kMargin);
        painter.drawText(QRect(x, kTitleHeight, m_cellWidth, kHeaderHeight), Qt::AlignCenter,
            columns[column].isEmpty() ? QStringLiteral("(one look)") : columns[column]);
    }
    QList<int> rowTops;
    int y = kTitleHeight + kHeaderHeight;
    for (int rowHeight : rowHeights) {
        rowTops.append(y);
        y += std::max(rowHeight, 20) + kMargin;
    }
    for (int row = 0; row < rows.size(); ++row) {
        painter.drawText(QRect(kMargin, rowTops[row], kLabelWidth - kMargin, rowHeights[row]),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, rows[row]);
    }
    // Two cells with the same state and look share one place, and the later one is painted on top.
    for (const Cell &cell : m_cells) {
        const int row = int(rows.indexOf(cell.state));
        const int column = int(columns.indexOf(cell.look));
        const QImage picture = scaledToWidth(cell.picture, m_cellWidth);
        const QPoint at(kMargin + kLabelWidth + column * (m_cellWidth + kMargin), rowTops[row]);
        painter.drawImage(at, picture);
        painter.setPen(QColor(0xc0, 0xc0, 0xc0));
        // The frame runs one pixel outside the picture on every side, so it hides none of the
        // picture's own pixels.
        painter.drawRect(QRect(at, picture.size()).adjusted(-1, -1, 0, 0));
        painter.setPen(Qt::black);
    }
    return sheet;
}

} // namespace qvn
