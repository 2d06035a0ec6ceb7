// SPDX-License-Identifier: MIT
#include "ui/appfonts.h"
#include "ui/symboltable.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QRawFont>
#include <QRegularExpression>
#include <QtTest>

using namespace qvn;

class TstSymbolTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppFonts::registerBundledFonts()); }

    // Every symbol name written in the app's QML (AppIcon names and the `systemImage` /
    // `symbol` properties of kit components) must be in the table.
    void everySymbolUsedInQmlIsMapped()
    {
        const QRegularExpression uses(QStringLiteral(
            "(?:\\bAppIcon\\s*\\{[^}]*?\\bname|\\bsystemImage|\\bsymbol)\\s*:\\s*\"([^\"]+)\""));
        QStringList missing;
        int seen = 0;
        QDirIterator it(qEnvironmentVariable("QVN_SOURCE_DIR"), { QStringLiteral("*.qml") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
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
        QCOMPARE(raw.familyName(), AppFonts::shared()->iconFamily());
        QVERIFY(raw.supportsCharacter(SymbolTable::kFallbackCodepoint));
        for (const QString &name : SymbolTable::names())
            QVERIFY2(raw.supportsCharacter(SymbolTable::codepoint(name)), qPrintable(name));
    }

    void lookups()
    {
        QVERIFY(SymbolTable::contains(QStringLiteral("fork.knife")));
        QVERIFY(SymbolTable::contains(QStringLiteral("location.fill")));
        QVERIFY(!SymbolTable::contains(QStringLiteral("Fork.Knife")));
        QCOMPARE(SymbolTable::glyph(QStringLiteral("no.such.symbol")), SymbolTable::fallbackGlyph());
        QCOMPARE(SymbolTable::glyph(QString()), SymbolTable::fallbackGlyph());
        QVERIFY(SymbolTable::glyph(QStringLiteral("fork.knife")) != SymbolTable::fallbackGlyph());
        const QStringList names = SymbolTable::names();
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
        QVERIFY(std::abs(fonts->screenTitle().letterSpacing() + 0.2) < 0.02);
        QCOMPARE(fonts->screenTitleParchment().pixelSize(), 24);
        QCOMPARE(fonts->screenTitleParchment().family(), fonts->serifFamily());
    }
};

QTEST_MAIN(TstSymbolTable)
#include "tst_symboltable.moc"
