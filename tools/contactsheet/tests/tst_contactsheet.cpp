// SPDX-License-Identifier: MIT
#include "tools/contactsheet/contactsheet.h"

#include <QTest>

using qvn::ContactSheet;

namespace {

// Checks how file names split into state and look, and where the sheet puts its pictures. The
// naming test runs once per row of its data table. The layout test adds plain pictures in four
// different colours, renders them and finds each one again by its colour, so it needs no stored
// reference image. The looks listed here leave out "sepia" on purpose of the tests that need an
// unknown look.
const QStringList kLooks { QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("parchment") };

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

ContactSheet::Cell cell(const QString &state, const QString &look, const QImage &picture)
{
    return { state, look, picture };
}

} // namespace

class TestContactSheet : public QObject
{
    Q_OBJECT

private slots:
    void namesSplitIntoStateAndLook_data()
    {
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("look");
        QTest::newRow("state with dashes") << "navigate-route-panel-dark"
                                           << "navigate"
                                           << "route-panel"
                                           << "dark";
        QTest::newRow("no screen given") << "hunt-list-light"
                                         << ""
                                         << "hunt-list"
                                         << "light";
        // "sepia" is not a known look, so the dash before it does not split the name.
        QTest::newRow("unknown look stays in the state") << "map-floor-sepia"
                                                         << "map"
                                                         << "floor-sepia"
                                                         << "";
        // The given screen does not start this name, so nothing is cut off, yet the look is still
        // split from the end.
        QTest::newRow("other screen's prefix kept") << "hunt-list-light"
                                                    << "navigate"
                                                    << "hunt-list"
                                                    << "light";
        // Once "shell-" is gone the last part is "navigate", which is no look, so the whole rest
        // is the state.
        QTest::newRow("one look only") << "shell-tab-navigate"
                                       << "shell"
                                       << "tab-navigate"
                                       << "";
    }
    void namesSplitIntoStateAndLook()
    {
        QFETCH(QString, baseName);
        QFETCH(QString, screen);
        const ContactSheet::Cell named = ContactSheet::nameOf(baseName, screen, kLooks);
        QTEST(named.state, "state");
        QTEST(named.look, "look");
    }

    void rowsFollowTheStatesAndColumnsTheLookOrder()
    {
        // With cells 100 wide the three columns start at x = 192, 304 and 416. Row "b" starts at y
        // = 68 and is 200 high, so row "a" starts at 68 + 200 + 12 = 280.
        ContactSheet sheet(100);
        // Added out of look order, with a look the order does not know.
        sheet.add(cell("b", "dark", filled(200, 400, Qt::blue)));
        sheet.add(cell("a", "sepia", filled(100, 100, Qt::green)));
        sheet.add(cell("b", "light", filled(200, 400, Qt::red)));
        sheet.add(cell("a", "light", filled(50, 50, Qt::magenta)));
        // "b" leads because it was added first; the states are not sorted.
        QCOMPARE(sheet.states(), (QStringList { "b", "a" }));
        // "parchment" has no picture and so no column, and "sepia" follows the known looks.
        QCOMPARE(sheet.looks(kLooks), (QStringList { "light", "dark", "sepia" }));

        const QImage image = sheet.render("navigate", kLooks);
        QVERIFY(!image.isNull());
        // Find each picture's colour and check where it sits: light's column left of dark's,
        // row "b" above row "a"; a 200x400 picture scaled to 100 wide (200 tall), a 50 wide
        // one left at its size, the missing cell ("a", "dark") left white.
        const auto boundsOf = [&image](QColor colour) {
            // Starts as a null rectangle, which takes on the first matching pixel and then grows.
            // A colour that is nowhere on the sheet leaves it null, and the size checks then fail.
            QRect bounds;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // An exact match works because scaling a picture of one colour keeps that
                    // colour, and the grey frame lies outside the picture.
                    if (image.pixelColor(x, y) == colour)
                        bounds |= QRect(x, y, 1, 1);
                }
            }
            return bounds;
        };
        const QRect redBox = boundsOf(Qt::red);
        const QRect blueBox = boundsOf(Qt::blue);
        const QRect magentaBox = boundsOf(Qt::magenta);
        const QRect greenBox = boundsOf(Qt::green);
        QCOMPARE(redBox.size(), QSize(100, 200));
        QCOMPARE(blueBox.size(), QSize(100, 200));
        QCOMPARE(magentaBox.size(), QSize(50, 50));
        QCOMPARE(greenBox.size(), QSize(100, 100));
        QCOMPARE(redBox.top(), blueBox.top());
        QVERIFY(redBox.right() < blueBox.left());
        QVERIFY(blueBox.right() < greenBox.left());
        // A picture narrower than its cell sits at the cell's left edge and is not centred.
        QCOMPARE(magentaBox.left(), redBox.left());
        QVERIFY(redBox.bottom() < magentaBox.top());
        // Takes the column from the blue picture and the row from the magenta one, then looks 10
        // pixels into that cell, past where a frame would be.
        QCOMPARE(image.pixelColor(blueBox.left() + 10, magentaBox.top() + 10), QColor(Qt::white));
    }

    // A sheet without cells gives no image at all, not a page with just its title.
    void nothingAddedGivesNoSheet() { QVERIFY(ContactSheet().render("empty", kLooks).isNull()); }
};

QTEST_MAIN(TestContactSheet)
#include "tst_contactsheet.moc"
