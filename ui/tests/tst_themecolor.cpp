// SPDX-License-Identifier: MIT
#include "ui/apppalette.h"
#include "ui/systemprefs.h"
#include "ui/themecolor.h"
#include "ui/themestore.h"

#include <QtTest>
#include <cmath>

using namespace qvn;
using Token = ThemeColor::Token;

// Checks colours from the table up to the palette. The first tests call ThemeColor with explicit
// flags and compare hex strings; the palette test then drives a ThemeStore and a SystemPrefs and
// watches which changes reach AppPalette as signals. Settings and the theme mirror are shared by
// the whole process, so they are reset at the start and the palette test switches the theme off
// again.
class TstThemeColor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The names decide where a default QSettings is stored. They must be set before the first
        // use, or clear() would act on another application's settings.
        QCoreApplication::setOrganizationName(QStringLiteral("QuorvaneTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_themecolor"));
        QSettings().clear();
        // Comes after clear(), since the mirror starts from the stored setting.
        ThemeStore::resetMirrorForTesting();
    }

    // The flags are dark, then parchment. The rows cover the four combinations, and the amber row
    // expects the ordinary dark value even under parchment.
    void resolve_data()
    {
        QTest::addColumn<Token>("token");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("parchment");
        QTest::addColumn<QString>("hex");
        QTest::newRow("accent light") << Token::accent << false << false << "#337691";
        QTest::newRow("accent dark") << Token::accent << true << false << "#70A0B5";
        QTest::newRow("accent parchment") << Token::accent << false << true << "#6B3F1D";
        QTest::newRow("accent parchment dark") << Token::accent << true << true << "#D9A867";
        QTest::newRow("surface parchment") << Token::surface << false << true << "#F8EFD8";
        QTest::newRow("textPrimary dark") << Token::textPrimary << true << false << "#F2F3F4";
        QTest::newRow("amber keeps its values") << Token::amber << true << true << "#F0B357";
        QTest::newRow("amberTint parchment") << Token::amberTint << false << true << "#FBEFD9";
        QTest::newRow("floorSlab dark") << Token::floorSlab << true << false << "#8D9196";
        QTest::newRow("hairline parchment dark") << Token::hairline << true << true << "#4A3B2A";
    }
    void resolve()
    {
        QFETCH(Token, token);
        QFETCH(bool, dark);
        QFETCH(bool, parchment);
        QFETCH(QString, hex);
        // The overload with an explicit parchment flag keeps the result independent of the theme
        // currently active in the process.
        const QColor c = ThemeColor::resolve(token, dark, parchment);
        QCOMPARE(ThemeColor::hexString(c), hex);
        QCOMPARE(c.alphaF(), 1.0f);
    }

    void hexStringRounds()
    {
        // 0.5 * 255 = 127.5 rounds up to 128, which is 80 in hex; cutting off the fraction would
        // give 7F.
        QCOMPARE(ThemeColor::hexString(QColor::fromRgbF(0.5f, 1.0f, 0.0f)), QStringLiteral("#80FF00"));
        // 25.5 becomes 26 (1A), 51 is 33 in hex and 76.5 becomes 77 (4D). The alpha of 0.2 leaves
        // no trace in the string.
        QCOMPARE(ThemeColor::hexString(QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.2f)), QStringLiteral("#1A334D"));
        // An invalid colour reads as black, so the string alone cannot tell the two apart.
        QCOMPARE(ThemeColor::hexString(QColor()), QStringLiteral("#000000"));
    }

    void namesAndAliases()
    {
        QCOMPARE(ThemeColor::allTokens().size(), 22);
        // The round trip also catches a duplicate name, because fromName() would return the
        // earlier token for the later one.
        for (Token t : ThemeColor::allTokens())
            QCOMPARE(ThemeColor::fromName(ThemeColor::name(t)), std::optional(t));
        QCOMPARE(ThemeColor::fromName(QStringLiteral("accentStrong")), std::optional(Token::accentDeep));
        QCOMPARE(ThemeColor::fromName(QStringLiteral("surfaceMuted")), std::optional(Token::surfaceSunken));
        QCOMPARE(ThemeColor::fromName(QStringLiteral("warningSoft")), std::optional(Token::amberTint));
        QCOMPARE(ThemeColor::fromName(QStringLiteral("Accent")), std::nullopt);
    }

    void brandGradient()
    {
        // The stops at 0.42 and 0.425 lie almost together, which makes a nearly hard edge between
        // the two colours and not a smooth blend.
        const auto stops = ThemeColor::brandGradientStops(false, false);
        QCOMPARE(stops.size(), 4);
        QCOMPARE(stops[1].first, 0.42);
        QCOMPARE(ThemeColor::hexString(stops[1].second), QStringLiteral("#4E95B0"));
        QCOMPARE(stops[2].first, 0.425);
        QCOMPARE(ThemeColor::hexString(stops[2].second), QStringLiteral("#337691"));
    }

    void paletteFollowsStoreAndSystem()
    {
        ThemeStore store(nullptr);
        SystemPrefs prefs(nullptr);
        // Set before the palette exists, so the starting scheme is known whatever the system
        // running the test uses, and the spy counts from zero.
        prefs.setSystemDark(false);
        AppPalette palette(&store, &prefs);
        QSignalSpy changed(&palette, &AppPalette::paletteChanged);
        QCOMPARE(ThemeColor::hexString(palette.surface()), QStringLiteral("#FFFFFF"));

        prefs.setSystemDark(true); // appearance "system" follows the system scheme
        QCOMPARE(changed.count(), 1);
        QCOMPARE(ThemeColor::hexString(palette.surface()), QStringLiteral("#1C1D1F"));

        // The system is dark at this point, so choosing Light changes the visible colours and must
        // notify.
        store.setAppearance(ThemeStore::Appearance::Light);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(ThemeColor::hexString(palette.surfaceMuted()), QStringLiteral("#ECEEF0"));

        prefs.setSystemDark(false); // no visible change under "light": no notification
        QCOMPARE(changed.count(), 2);

        store.setMarauder(true);
        QCOMPARE(changed.count(), 3);
        // The appearance is still Light, so the parchment theme shows its light column.
        QCOMPARE(ThemeColor::hexString(palette.surface()), QStringLiteral("#F8EFD8"));
        QCOMPARE(
            ThemeColor::hexString(palette.named(QStringLiteral("accentSoft"))), QStringLiteral("#E8D4A8"));
        // An unknown name gives an invalid colour, unlike a known name or alias such as
        // accentSoft.
        QVERIFY(!palette.named(QStringLiteral("nope")).isValid());
        // The switch is kept in the settings and the process-wide mirror, so it would outlive this
        // store and leak into later tests.
        store.setMarauder(false);
    }

    void accessibilitySizes()
    {
        QVERIFY(!SystemPrefs::isAccessibilityTextScale(1));
        // 23 / 17 is about 1.35, so the limit lies somewhere above that and no higher than 1.65.
        // NaN counts as an ordinary size.
        QVERIFY(!SystemPrefs::isAccessibilityTextScale(23.0 / 17.0));
        QVERIFY(SystemPrefs::isAccessibilityTextScale(1.65));
        QVERIFY(!SystemPrefs::isAccessibilityTextScale(std::nan("")));
        SystemPrefs prefs(nullptr);
        QSignalSpy changed(&prefs, &SystemPrefs::textScaleChanged);
        prefs.setTextScale(1.65);
        QVERIFY(prefs.accessibilityTextSize());
        prefs.setTextScale(1.2);
        QVERIFY(!prefs.accessibilityTextSize());
        QCOMPARE(changed.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TstThemeColor)
#include "tst_themecolor.moc"
