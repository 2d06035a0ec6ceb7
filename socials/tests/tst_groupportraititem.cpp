// SPDX-License-Identifier: MIT
// The painted group pictures in the light, dark and parchment looks, against golden images
// (socials/tests/data): one strip of every symbol row, the solo picture and a fallback.
#include "platform/map/tests/goldenimage.h"
#include "socials/groupportraititem.h"
#include "ui/appfonts.h"
#include "ui/themecolor.h"

#include <QPainter>
#include <QtTest>

using namespace qvn;

namespace {

// Paints one portrait per table entry side by side into a single image and compares that image
// with a stored picture, once for each look. strip() builds the image, looks_data() names the
// looks, and looks() turns the row's tag into the name of the picture to compare with. The icon
// font has to be registered before a strip is painted, which initTestCase() does ahead of the
// tests. One further test checks the choice of symbol without painting.
constexpr int kSide = 64;

struct Tile
{
    const char *id;
    const char *name;
};

// One of each symbol row, the campus's sports club by name, the solo picture and two ids whose
// names match no row.
constexpr Tile kTiles[] = {
    { "g-coffee", "Coffee & lunch" },
    { "g-brunch", "Brunch crew" },
    { "g-minds", "Great minds" },
    { "g-math", "MATH 101" },
    { "g-cafe", "Café" },
    { "g-club", "Zuvo Tuesdays" },
    { "solo", "Just me" },
    { "a", "" },
    { "", "Zzz" },
};

QImage strip(bool dark, bool parchment)
{
    // The width follows the table: nine entries at 64 pixels give 576 × 64, so adding or removing
    // a tile changes the size and calls for new golden images.
    QImage image(kSide * int(std::size(kTiles)), kSide, QImage::Format_RGB32);
    image.fill(ThemeColor::resolve(ThemeColor::Token::background, dark, parchment));
    QPainter painter(&image);
    for (int i = 0; i < int(std::size(kTiles)); ++i) {
        GroupPortraitItem item;
        item.setSize(QSizeF(kSide, kSide));
        item.setGroupId(QString::fromUtf8(kTiles[i].id));
        item.setName(QString::fromUtf8(kTiles[i].name));
        item.setSportsClub(QStringLiteral("Zuvo"));
        item.setAccent(ThemeColor::resolve(ThemeColor::Token::accent, dark, parchment));
        item.setWedge(ThemeColor::resolve(ThemeColor::Token::accentBright, dark, parchment));
        item.setGlyph(ThemeColor::resolve(ThemeColor::Token::onAccent, dark, parchment));
        item.setIconFamily(AppFonts::shared()->iconFamily());
        painter.save();
        // Tile 3 starts at x = 192; the save and restore around it keep the shifts from adding up.
        painter.translate(i * kSide, 0);
        item.paint(&painter);
        painter.restore();
    }
    return image;
}

} // namespace

class TestGroupPortraitItem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(AppFonts::registerBundledFonts()); }

    void looks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("parchment");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << false;
        QTest::newRow("parchment") << false << true;
    }
    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, parchment);
        // The tag is part of the file name: row "dark" is compared with "portraits-dark", so
        // renaming a row also changes its golden.
        testing::compareWithGolden(strip(dark, parchment),
            QStringLiteral("portraits-") + QString::fromLatin1(QTest::currentDataTag()),
            QStringLiteral("socials/tests/data"));
    }

    void theSportsClubIsAKeywordOnlyWhenNamed()
    {
        GroupPortraitItem item;
        item.setGroupId(QStringLiteral("g-club"));
        item.setName(QStringLiteral("Zuvo Tuesdays"));
        // Id and name stay the same for both readings, so only the club's name can account for a
        // different symbol.
        const QString unnamed = item.symbol();
        item.setSportsClub(QStringLiteral("Zuvo"));
        QVERIFY(item.symbol() != unnamed);
    }
};

QTEST_MAIN(TestGroupPortraitItem)
#include "tst_groupportraititem.moc"
