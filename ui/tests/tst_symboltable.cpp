// SPDX-License-Identifier: MIT
#include "ui/appfonts.h"
#include "ui/symboltable.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QRawFont>
#include <QRegularExpression>
#include <QtTest>

using namespace qvn;

// Guards the link between symbol names, their code points and the bundled fonts. One test scans
// the QML sources for names the table lacks, another asks the icon font for a glyph for each name
// in the table, so a symbol that passes both can be drawn. The remaining tests fix the lookup
// rules, the text styles and the substitution of lining figures.
class TstSymbolTable : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the tests, which look up the bundled families in the font database and would not
    // find them unregistered.
    void initTestCase() { QVERIFY(AppFonts::registerBundledFonts()); }

    // Every symbol name written in the app's QML (AppIcon names and the `systemImage` /
    // `symbol` properties of kit components) must be in the table.
    void everySymbolUsedInQmlIsMapped()
    {
        // Only string literals directly after the colon are caught, so a name chosen by an
        // expression goes unchecked. For AppIcon the search stops at the first closing brace: in
        // AppIcon { size: 12; name: "fork.knife" } it captures fork.knife.
        const QRegularExpression uses(QStringLiteral(
            "(?:\\bAppIcon\\s*\\{[^}]*?\\bname|\\bsystemImage|\\bsymbol)\\s*:\\s*\"([^\"]+)\""));
        // Misses are collected with their paths, so one run reports them all instead of stopping
        // at the first.
        QStringList missing;
        int seen = 0;
        QDirIterator it(qEnvironmentVariable("QVN_SOURCE_DIR"), { QStringLiteral("*.qml") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Copies of QML files in build output would be scanned twice or be out of date.
            if (path.contains(QLatin1String("/build/")) || path.contains(QLatin1String("/.git/")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (const auto &m : uses.globalMatch(text)) {
                ++seen;
                if (!SymbolTable::contains(m.captured(1)))
                    missing.append(path + QLatin1String(": ") + m.captured(1));
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
        QVERIFY(seen > 0); // the scan found the kit's own uses
    }

    void everyGlyphIsInTheIconFont()
    {
        const QStringList families = QFontDatabase::families();
        QVERIFY(families.contains(AppFonts::shared()->iconFamily()));
        QFont font(AppFonts::shared()->iconFamily());
        font.setPixelSize(24);
        const QRawFont raw = QRawFont::fromFont(font);
        QVERIFY(raw.isValid());
        // Font matching may quietly substitute another family. Without this check the glyph tests
        // below could pass or fail on the wrong font.
        QCOMPARE(raw.familyName(), AppFonts::shared()->iconFamily());
        QVERIFY(raw.supportsCharacter(SymbolTable::kFallbackCodepoint));
        for (const QString &name : SymbolTable::names())
            QVERIFY2(raw.supportsCharacter(SymbolTable::codepoint(name)), qPrintable(name));
    }

    // Lookup is case-sensitive, and unknown or null names give the fallback glyph instead of an
    // empty string. The comparison with a known name shows that real symbols do not end up on the
    // fallback too.
    void lookups()
    {
        QVERIFY(SymbolTable::contains(QStringLiteral("fork.knife")));
        QVERIFY(SymbolTable::contains(QStringLiteral("location.fill")));
        QVERIFY(!SymbolTable::contains(QStringLiteral("Fork.Knife")));
        QCOMPARE(SymbolTable::glyph(QStringLiteral("no.such.symbol")), SymbolTable::fallbackGlyph());
        QCOMPARE(SymbolTable::glyph(QString()), SymbolTable::fallbackGlyph());
        QVERIFY(SymbolTable::glyph(QStringLiteral("fork.knife")) != SymbolTable::fallbackGlyph());
        const QStringList names = SymbolTable::names();
        // Names must come out in QString's own order, which compares code units and so puts
        // capitals before small letters.
        QVERIFY(std::is_sorted(names.begin(), names.end()));
    }

    void bundledFamiliesLoad()
    {
        const QStringList families = QFontDatabase::families();
        const AppFonts *fonts = AppFonts::shared();
        for (const QString &f : { fonts->textFamily(), fonts->displayFamily(), fonts->serifFamily() })
            QVERIFY2(families.contains(f), qPrintable(f));
        QCOMPARE(fonts->buttonLabel().pixelSize(), 15);
        QCOMPARE(fonts->buttonLabel().weight(), QFont::DemiBold);
        QCOMPARE(fonts->captionLabel().pixelSize(), 13);
        QCOMPARE(fonts->screenTitle().pixelSize(), 22);
        // QFont stores letter spacing in steps of 1/64 pixel, so -0.2 does not come back exactly.
        QVERIFY(std::abs(fonts->screenTitle().letterSpacing() + 0.2) < 0.02);
        QCOMPARE(fonts->screenTitleParchment().pixelSize(), 24);
        QCOMPARE(fonts->screenTitleParchment().family(), fonts->serifFamily());
    }

    // The serif's digits drawn as lining figures: each digit reaches the height of a capital,
    // at one width, while letters keep the serif's own glyphs; sans fonts are left alone.
    void figuresFont()
    {
        const AppFonts *fonts = AppFonts::shared();
        QVERIFY(QFontDatabase::families().contains(fonts->figuresFamily()));
        const QFont serif = fonts->brandTitleParchment();
        const QFont lining = fonts->figures(serif);
        // Order matters: the figures family is asked first and supplies the digits, and characters
        // it lacks fall through to the serif. The extra parentheses keep the comma in the braces
        // from splitting the macro's arguments.
        QCOMPARE(lining.families(), (QStringList { fonts->figuresFamily(), fonts->serifFamily() }));
        QCOMPARE(lining.pixelSize(), serif.pixelSize());
        QCOMPARE(fonts->figures(fonts->body()), fonts->body());
        // Applying figures() twice must not add the family a second time.
        QCOMPARE(fonts->figures(lining).families(), lining.families());

        const QFontMetricsF old(serif);
        const QFontMetricsF fig(lining);
        const double capital = fig.tightBoundingRect(QStringLiteral("H")).height();
        // Equal capital heights show that H still comes from the serif, which makes it a fair
        // yardstick for both sets of digits.
        QCOMPARE(capital, old.tightBoundingRect(QStringLiteral("H")).height());
        // Old-style: "1" as short as an "x"; lining: as tall as "H".
        QVERIFY(old.tightBoundingRect(QStringLiteral("1")).height() < 0.8 * capital);
        // The width of "1" is the reference because it is the digit that is usually narrower in
        // proportional figures.
        const double widthOfOne = fig.horizontalAdvance(QStringLiteral("1"));
        for (const QChar digit : QStringLiteral("0123456789")) {
            QVERIFY2(fig.tightBoundingRect(digit).height() > 0.9 * capital, qPrintable(QString(digit)));
            QCOMPARE(fig.horizontalAdvance(digit), widthOfOne);
        }
        QCOMPARE(fig.horizontalAdvance(QStringLiteral("m")), old.horizontalAdvance(QStringLiteral("m")));
    }
};

// Fonts and their metrics need a GUI application, so the guiless main would not do here.
QTEST_MAIN(TstSymbolTable)
#include "tst_symboltable.moc"
