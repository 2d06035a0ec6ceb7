// SPDX-License-Identifier: MIT
// qvn-marker-art as a user runs it: a folder of images and a sheet, or exit 1 with a message.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the tool as a separate process, found through QVN_MARKER_ART, and judges it by exit code,
// error text and the files it leaves. Both tests go through run(), which turns a timeout, a failed
// start or a crash into -1, so none of these can pass for the expected 0 or 1.
class TestMarkerArtTool : public QObject
{
    Q_OBJECT

    static int run(const QStringList &arguments, QByteArray *err = nullptr)
    {
        QProcess process;
        process.start(qEnvironmentVariable("QVN_MARKER_ART"), arguments);
        if (!process.waitForFinished(60000))
            return -1;
        if (err)
            *err = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private slots:
    void writesEveryImageAndTheSheet()
    {
        QTemporaryDir dir;
        QCOMPARE(run({ "--out", dir.path() }), 0);
        const QStringList files = QDir(dir.path()).entryList({ "*.png" }, QDir::Files);
        QVERIFY(files.contains("sheet.png"));
        QVERIFY(files.contains("parchmentNight-transition-lift-up.png"));
        QCOMPARE(files.filter(QRegularExpression("^light-")).size(),
            files.filter(QRegularExpression("^dark-")).size());
        // Derives the total from one look, so a new marker needs no change here: ten markers make
        // 1 + 4 * 10 = 41 files.
        QCOMPARE(files.size(), 1 + 4 * files.filter(QRegularExpression("^light-")).size());
    }

    void unwritableFolderExitsWithAMessage()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QByteArray err;
        // The parent of the requested folder is a plain file, so creating it fails whatever rights
        // the user has.
        QCOMPARE(run({ "--out", dir.filePath("file/images") }, &err), 1);
        QVERIFY(err.contains("cannot create the folder"));
        QCOMPARE(run({}, &err), 1);
        QVERIFY(err.contains("--out"));
    }
};

QTEST_GUILESS_MAIN(TestMarkerArtTool)
#include "tst_markerarttool.moc"
