// SPDX-License-Identifier: MIT
// Where the sign-in browser plugin is loaded from: beside the program or in the install
// layout, never from a folder above.
#include "shell/signin/portalbrowserpath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

// Builds small folder trees in a temporary directory and asks for the import path of a program
// folder inside them. Each row lists the folders that get a plugin marker and the one that must be
// found, so a lookup that climbs too far shows up as a path where none is expected. The last test
// covers a marker of the wrong kind.
class TestPortalBrowserPath : public QObject
{
    Q_OBJECT
private slots:
    void layouts_data()
    {
        QTest::addColumn<QString>("program"); // the program's folder
        QTest::addColumn<QStringList>("plugins"); // "qml" folders that hold the plugin
        QTest::addColumn<QString>("found"); // empty: none
        QTest::newRow("beside the program")
            << "build/shell" << QStringList { "build/shell/qml" } << "build/shell/qml";
        // The second place is relative to the program: from usr/bin it is ../lib/quorvane/qml.
        QTest::newRow("install layout")
            << "usr/bin" << QStringList { "usr/lib/quorvane/qml" } << "usr/lib/quorvane/qml";
        QTest::newRow("beside wins over the install layout")
            << "usr/bin" << QStringList { "usr/bin/qml", "usr/lib/quorvane/qml" } << "usr/bin/qml";
        QTest::newRow("the build's top folder, above the program")
            << "build/shell" << QStringList { "build/qml" } << QString();
        QTest::newRow("three folders up") << "a/b/c/d" << QStringList { "a/qml" } << QString();
        // From usr/tools the same relative step would reach the plugin, so this row holds only if
        // the folder's name is checked too.
        QTest::newRow("install layout of a folder not named bin")
            << "usr/tools" << QStringList { "usr/lib/quorvane/qml" } << QString();
        // Here the step leads to usr/local/lib/quorvane/qml, which does not exist; the search must
        // not go on to usr/lib.
        QTest::newRow("install layout one level too high")
            << "usr/local/bin" << QStringList { "usr/lib/quorvane/qml" } << QString();
        QTest::newRow("nowhere") << "build/shell" << QStringList {} << QString();
    }
    void layouts()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, plugins);
        QFETCH(QString, found);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath(program));
        for (const QString &qml : plugins) {
            // A qmldir file in the module's folder is all that marks a plugin here; no library is
            // built or loaded.
            const QString module = root.filePath(qml + QStringLiteral("/Quorvane/SignIn/Web"));
            QVERIFY(QDir().mkpath(module));
            QFile qmldir(module + QStringLiteral("/qmldir"));
            QVERIFY(qmldir.open(QIODevice::WriteOnly));
            qmldir.write("module Quorvane.SignIn.Web\n");
        }
        // An empty name must stay empty: joined to the root it would give the temporary folder
        // itself instead of "none".
        const QString expected = found.isEmpty() ? QString() : QDir::cleanPath(root.filePath(found));
        QCOMPARE(portalBrowserImportPathFor(root.filePath(program)), expected);
    }

    void aFolderNamedLikeTheModuleIsNotThePlugin()
    {
        QTemporaryDir root;
        // mkpath makes qmldir a folder, so a check for mere existence would wrongly accept it.
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin/qml/Quorvane/SignIn/Web/qmldir")));
        QCOMPARE(portalBrowserImportPathFor(root.filePath(QStringLiteral("bin"))), QString());
    }
};

QTEST_GUILESS_MAIN(TestPortalBrowserPath)
#include "tst_portalbrowserpath.moc"
