// SPDX-License-Identifier: MIT
// The map style's shown names against the stored texts: a settings file holding the text is
// read, the name shown for it, and a choice written back keeps its stored text.
#include "map/mapstylelabel.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

// Checks the map style in its three forms: the text in a settings file, the value AppSettings
// returns for it and the name shown to the user. One test starts from a stored text and follows it
// to the name and back to a raw text, the other starts from a choice and looks at what reaches the
// file. Each works on an ini file in its own temporary directory.
class TestMapStyleLabel : public QObject
{
    Q_OBJECT

private slots:
    void storedTextGivesLabel_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("raw");
        // Only the exact text "apple" gives "Standard". The rows with nothing stored, another
        // case, padding or the shown name all end at olvex.
        QTest::newRow("system map") << "apple"
                                    << "Standard"
                                    << "apple";
        QTest::newRow("vector map") << "olvex"
                                    << "OLVEX"
                                    << "olvex";
        QTest::newRow("nothing stored") << ""
                                        << "OLVEX"
                                        << "olvex";
        QTest::newRow("other case") << "Apple"
                                    << "OLVEX"
                                    << "olvex";
        QTest::newRow("the shown name is no stored text") << "Standard"
                                                          << "OLVEX"
                                                          << "olvex";
        QTest::newRow("padded") << " apple"
                                << "OLVEX"
                                << "olvex";
    }
    void storedTextGivesLabel()
    {
        QFETCH(QString, stored);
        QFETCH(QString, label);
        QFETCH(QString, raw);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        // For the empty row no file is written, so AppSettings meets a missing key and not an
        // empty value.
        if (!stored.isEmpty()) {
            // QSettings writes pending changes when it is destroyed, so the scope has to end
            // before AppSettings opens the path.
            QSettings file(path, QSettings::IniFormat);
            file.setValue(QString::fromLatin1(AppSettings::kMapStyle), stored);
        }
        AppSettings settings(path);
        QCOMPARE(mapStyleLabel(settings.mapStyle()), label);
        // The direct conversion has to agree with the settings for unknown and empty texts too.
        QCOMPARE(mapStyleFromRaw(stored), settings.mapStyle());
        QCOMPARE(mapStyleRaw(settings.mapStyle()), raw);
    }

    // A choice made by its shown name is stored as its own text, not as the name.
    void choiceIsStoredAsRawText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        {
            AppSettings settings(path);
            settings.setMapStyle(AppSettings::MapStyle::apple);
            // Brings the choice into the file before a separate QSettings reads the plain text
            // below.
            settings.sync();
        }
        QSettings file(path, QSettings::IniFormat);
        QCOMPARE(file.value(QString::fromLatin1(AppSettings::kMapStyle)).toString(), QStringLiteral("apple"));
        QCOMPARE(mapStyleLabel(AppSettings(path).mapStyle()), QStringLiteral("Standard"));
    }
};

QTEST_GUILESS_MAIN(TestMapStyleLabel)
#include "tst_mapstylelabel.moc"
