// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace qvn {

/// Lays screen pictures out as one page to look over: a row per state, a column per look.
///
/// Pictures are named `<screen>-<state>-<look>.png` by the screenshot tool; `add` files one
/// under its state and look, and `render` draws every row in the order the states were first
/// added, the looks in `lookOrder` first and any other look after them. Each cell is the
/// picture scaled to `cellWidth` (never enlarged), with the state's name at the row's head and
/// the look's name above each column. A missing picture leaves its cell empty. Pure: QtGui
/// painting on images, no window or display.
class ContactSheet
{
public:
    struct Cell
    {
        QString state;
        QString look;
        QImage picture;
    };

    explicit ContactSheet(int cellWidth = 240);

    /// Splits a file's base name into state and look: the look is the part after the last '-'
    /// when it is one of `knownLooks`, else the whole name is the state and the look is "".
    /// The screen prefix (`<screen>-`) is dropped when given.
    static Cell nameOf(const QString &baseName, const QString &screen, const QStringList &knownLooks);

    void add(Cell cell);
    [[nodiscard]] QStringList states() const;
    [[nodiscard]] QStringList looks(const QStringList &lookOrder) const;

    /// The sheet, white, with `title` on top; a null image when nothing was added.
    [[nodiscard]] QImage render(const QString &title, const QStringList &lookOrder) const;

private:
    int m_cellWidth;
    QList<Cell> m_cells;
};

} // namespace qvn
