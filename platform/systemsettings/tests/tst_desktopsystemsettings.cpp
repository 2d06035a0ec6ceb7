// SPDX-License-Identifier: MIT
#include "platform/systemsettings/desktopsystemsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;

// Fills a temporary folder with fake settings programs and checks which one DesktopSystemSettings
// picks. The data rows name the files to create and the one expected.
class TestDesktopSystemSettings : public QObject
{
    Q_OBJECT
private slots:
    void findsTheFirstInstalledSettingsProgram_data();
    void findsTheFirstInstalledSettingsProgram();
};

void TestDesktopSystemSettings::findsTheFirstInstalledSettingsProgram_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList {} << QString();
    QTest::newRow("one") << QStringList { QStringLiteral("xfce4-settings-manager") }
                         << QStringLiteral("xfce4-settings-manager");
    QTest::newRow("the known order wins") << QStringList { QStringLiteral("lxqt-config"),
        QStringLiteral("systemsettings") } << QStringLiteral("systemsettings");
    // The leading "!" is this test's own mark for a file created without the executable bit, which
    // the search must pass over.
    QTest::newRow("not executable") << QStringList { QStringLiteral("!gnome-control-center") } << QString();
}

void TestDesktopSystemSettings::findsTheFirstInstalledSettingsProgram()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    for (QString name : installed) {
        const bool executable = !name.startsWith(u'!');
        name.remove(u'!');
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        // Adds the owner's execute bit to the permissions the file already has; a newly created
        // file has none.
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
    }
    // Searching only the temporary folder keeps programs installed on the test machine out of the
    // result.
    const DesktopSystemSettings settings({ dir.path() });
    // An empty name is compared as such, since filePath would turn it into the folder's path.
    QCOMPARE(settings.program(), expected.isEmpty() ? QString() : dir.filePath(expected));
}

QTEST_GUILESS_MAIN(TestDesktopSystemSettings)
#include "tst_desktopsystemsettings.moc"
