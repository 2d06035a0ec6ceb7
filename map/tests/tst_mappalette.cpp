// SPDX-License-Identifier: MIT
// The map palette: room fills (with and without the parchment theme), occupancy tints,
// symbols, the building blend and the base palettes.
#include "map/mappalette.h"
#include "ui/themecolor.h"
#include "ui/themestore.h"

#include <QtTest>

using namespace qvn;

// Colours are compared as the text ThemeColor::hexString gives, which holds red, green and blue
// only. Wherever transparency matters, alpha is therefore checked in a line of its own.
class TestMapPalette : public QObject
{
    Q_OBJECT

private slots:
    void unitFill_data()
    {
        // Each row holds the light and the dark colour of one key, so one run of the test covers
        // both appearances.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("parchment");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        QTest::newRow("lecture") << "lecture" << false << "#DCE8EE"
                                 << "#23323A";
        QTest::newRow("seminar") << "seminar" << false << "#DCE8EE"
                                 << "#23323A";
        // Keys are case-sensitive. "Lecture" gets the same pair as "other" and the empty key
        // below, not the pair of "lecture".
        QTest::newRow("Lecture is another key") << "Lecture" << false << "#FAFAFA"
                                                << "#1C1D1F";
        QTest::newRow("study") << "study" << false << "#E7E3F4"
                               << "#2B2A3A";
        QTest::newRow("library") << "library" << false << "#E7E3F4"
                                 << "#2B2A3A";
        QTest::newRow("food") << "food" << false << "#FBEFD9"
                              << "#3A2A10";
        QTest::newRow("wc") << "wc" << false << "#E3EEF7"
                            << "#1F2B33";
        // Stairs and lift share a fill with each other in both themes, and it differs from the
        // corridor's, so the ways between floors stand out from the floor itself.
        QTest::newRow("stairs") << "stairs" << false << "#DADCE0"
                                << "#2F2F2F";
        QTest::newRow("lift") << "lift" << false << "#DADCE0"
                              << "#2F2F2F";
        QTest::newRow("corridor") << "corridor" << false << "#F1F2F3"
                                  << "#17181A";
        QTest::newRow("office") << "office" << false << "#FFFFFF"
                                << "#202124";
        QTest::newRow("lab") << "lab" << false << "#FFFFFF"
                             << "#202124";
        // This pair is the fallback for keys without a fill of their own.
        QTest::newRow("other") << "other" << false << "#FAFAFA"
                               << "#1C1D1F";
        QTest::newRow("empty key") << "" << false << "#FAFAFA"
                                   << "#1C1D1F";
        // With parchment, corridor, stairs and lift keep fills of their own.
        QTest::newRow("parchment corridor") << "corridor" << true << "#F3E7CB"
                                            << "#241C12";
        QTest::newRow("parchment stairs") << "stairs" << true << "#E5D3AC"
                                          << "#3A2E21";
        QTest::newRow("parchment lift") << "lift" << true << "#E5D3AC"
                                        << "#3A2E21";
        // Lecture, food and wc have different fills in the plain theme but share one here.
        QTest::newRow("parchment lecture") << "lecture" << true << "#F8EFD8"
                                           << "#2A2017";
        QTest::newRow("parchment food") << "food" << true << "#F8EFD8"
                                        << "#2A2017";
        QTest::newRow("parchment wc") << "wc" << true << "#F8EFD8"
                                      << "#2A2017";
    }
    void unitFill()
    {
        QFETCH(QString, key);
        QFETCH(bool, parchment);
        QFETCH(QString, light);
        QFETCH(QString, dark);
        // The theme is passed as the third argument, so the result does not depend on what
        // ThemeStore holds at that moment.
        QCOMPARE(ThemeColor::hexString(MapPalette::unitFill(key, false, parchment)), light);
        QCOMPARE(ThemeColor::hexString(MapPalette::unitFill(key, true, parchment)), dark);
        // Fills are opaque. The hex text would not show a lost alpha, so it needs this check.
        QCOMPARE(MapPalette::unitFill(key, true, parchment).alpha(), 255);
    }

    void occupancy_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("hex"); // empty: no tint
        // Read only when a tint is expected. The 0.0 in rows without one is never compared.
        QTest::addColumn<double>("alpha");
        // Empty and quiet share one tint. Busy and full differ in colour but have the same,
        // slightly stronger alpha.
        QTest::newRow("empty") << "empty"
                               << "#17763F" << 0.35;
        QTest::newRow("quiet") << "quiet"
                               << "#17763F" << 0.35;
        QTest::newRow("busy") << "busy"
                              << "#E08A00" << 0.4;
        QTest::newRow("full") << "full"
                              << "#C8281E" << 0.4;
        // Bands are case-sensitive as well, and an unknown word gives no tint instead of a default
        // colour.
        QTest::newRow("Full") << "Full"
                              << "" << 0.0;
        QTest::newRow("no word") << ""
                                 << "" << 0.0;
        QTest::newRow("other word") << "crowded"
                                    << "" << 0.0;
    }
    void occupancy()
    {
        QFETCH(QString, band);
        QFETCH(QString, hex);
        QFETCH(double, alpha);
        const auto tint = MapPalette::occupancyColor(band);
        // Checks both directions: a known band must have a tint, and an unknown one must have
        // none.
        QCOMPARE(tint.has_value(), !hex.isEmpty());
        // The optional is empty for unknown bands and must not be dereferenced then.
        if (tint) {
            QCOMPARE(ThemeColor::hexString(*tint), hex);
            // Allows for alpha kept in steps of 1/255: 0.35 × 255 = 89.25, and 89 / 255 is about
            // 0.349, which is 0.001 away.
            QVERIFY(qAbs(tint->alphaF() - alpha) < 0.003);
        }
    }

    void symbols_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("lecture") << "lecture"
                                 << "studentdesk";
        QTest::newRow("seminar") << "seminar"
                                 << "studentdesk";
        QTest::newRow("study") << "study"
                               << "books.vertical.fill";
        QTest::newRow("library") << "library"
                                 << "books.vertical.fill";
        QTest::newRow("food") << "food"
                              << "fork.knife";
        QTest::newRow("wc") << "wc"
                            << "toilet.fill";
        QTest::newRow("stairs") << "stairs"
                                << "figure.stairs";
        QTest::newRow("lift") << "lift"
                              << "arrow.up.arrow.down.square.fill";
        // A corridor has a fill but no symbol, so having one does not imply the other.
        QTest::newRow("corridor") << "corridor"
                                  << "";
        // As with the fills, the capital letter makes this an unknown key.
        QTest::newRow("Food") << "Food"
                              << "";
    }
    void symbols()
    {
        QFETCH(QString, key);
        QFETCH(QString, symbol);
        // A missing symbol is turned into a null QString, which compares equal to the empty text
        // in the rows.
        QCOMPARE(MapPalette::symbol(key).value_or(QString()), symbol);
    }

    void buildingBlend_data()
    {
        QTest::addColumn<bool>("dark");
        // The share of the second colour: 0 gives the first end of the blend unchanged, 1 the
        // other end. Each look has its own pair of ends.
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("parchment");
        QTest::addColumn<QString>("hex");
        QTest::newRow("light 0") << false << 0.0 << false << "#E8E8E8";
        QTest::newRow("light 1") << false << 1.0 << false << "#696E73";
        QTest::newRow("dark 0") << true << 0.0 << false << "#1C1D1F";
        QTest::newRow("dark 1") << true << 1.0 << false << "#8D9196";
        QTest::newRow("parchment 0") << false << 0.0 << true << "#EADBB6";
        QTest::newRow("parchment night 1") << true << 1.0 << true << "#A8936F";
        // 0.1 × #696E73 + 0.9 × #E8E8E8, channel by channel.
        QTest::newRow("light 0.1") << false << 0.1 << false << "#DBDCDC";
        // Values above the range are held at its end. Without that, 7.0 would carry the channels
        // far past the second colour.
        QTest::newRow("amount above 1 is 1") << false << 7.0 << false << "#696E73";
        // NaN compares false with every number, so range checks alone need not catch it. The
        // expected result is the colour at amount 0.
        QTest::newRow("not a number is 0") << false << std::nan("") << false << "#E8E8E8";
    }
    void buildingBlend()
    {
        QFETCH(bool, dark);
        QFETCH(double, amount);
        QFETCH(bool, parchment);
        QFETCH(QString, hex);
        const QColor blend = MapPalette::buildingBlend(dark, amount, parchment);
        // For light at 0.1 the red channel is 0.1 × 105 + 0.9 × 232 = 219.3, so 219 or DB. Green
        // is 0.1 × 110 + 208.8 = 219.8, which rounds up to 220 or DC. Blue is 0.1 × 115 + 208.8 =
        // 220.3, again DC. Cutting off the fraction instead of rounding would turn green into DB.
        QCOMPARE(ThemeColor::hexString(blend), hex);
        QCOMPARE(blend.alpha(), 255);
    }

    void theFlagFormsReadTheThemeAtTheCall()
    {
        // The store is shared by the whole process, so the test sets the state it needs first and
        // does not rely on what ran before.
        ThemeStore::shared()->setMarauder(false);
        QCOMPARE(ThemeColor::hexString(MapPalette::unitFill("food", false)), QStringLiteral("#FBEFD9"));
        ThemeStore::shared()->setMarauder(true);
        // The same call as before the switch must now give the parchment colour, so the short form
        // may not keep an earlier answer.
        QCOMPARE(ThemeColor::hexString(MapPalette::unitFill("food", false)), QStringLiteral("#F8EFD8"));
        QCOMPARE(ThemeColor::hexString(MapPalette::buildingBlend(false, 0)), QStringLiteral("#EADBB6"));
        // Puts the plain theme back for whatever runs next in this process.
        ThemeStore::shared()->setMarauder(false);
    }

    void inkAndBases()
    {
        // The ink's flag is the dark one: dark brown on light parchment, a light tone at night.
        QCOMPARE(ThemeColor::hexString(MapPalette::ink(false)), QStringLiteral("#4A2A12"));
        QCOMPARE(ThemeColor::hexString(MapPalette::ink(true)), QStringLiteral("#D9A867"));
        // One field is sampled from each of the four base palettes, a different one each time, so
        // a mix-up between palettes shows.
        QCOMPARE(ThemeColor::hexString(MapPalette::Base::light().land), QStringLiteral("#F8F7F7"));
        QCOMPARE(ThemeColor::hexString(MapPalette::Base::dark().majorRoad), QStringLiteral("#3A3D41"));
        QCOMPARE(ThemeColor::hexString(MapPalette::Base::parchment().roadCasing), QStringLiteral("#8A6A45"));
        QCOMPARE(ThemeColor::hexString(MapPalette::Base::parchmentNight().label), QStringLiteral("#E3B97E"));
        // The addresses are compared, so forLook must return a reference to the one shared palette
        // and not to a copy. Its first argument is parchment and its second is dark, the reverse
        // of the order in unitFill, where dark comes first.
        QCOMPARE(&MapPalette::Base::forLook(true, true), &MapPalette::Base::parchmentNight());
        QCOMPARE(&MapPalette::Base::forLook(false, true), &MapPalette::Base::dark());
    }
};

// Starts the tests without a GUI application. QColor is a plain value type and works without one.
QTEST_GUILESS_MAIN(TestMapPalette)
#include "tst_mappalette.moc"
