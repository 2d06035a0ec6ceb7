// SPDX-License-Identifier: MIT
// The captures folder's listing and the recording identifiers of file names.
#include "core/appsettings.h"
#include "motion/motioncaptures.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

// Runs the folder listing against real files in a temporary folder, and the map from file names to
// identifiers against a temporary settings file. Every test makes its own folder, so nothing
// carries over between tests. The identifier tests ask for an identifier, then ask again or reopen
// the settings to see what was kept under the map's key.
class TestMotionCaptures : public QObject
{
    Q_OBJECT
private slots:
    void listsRecordingsNewestFirst()
    {
        QTemporaryDir dir;
        // The names are created out of order, and three of the six must stay out of the list: the
        // .bak copy, the text file and the one ending in upper-case .JSONL.
        for (const char *name : { "20260301-235959-lift-HG-E-2.jsonl", "20260302-080000-stairs-NW-E-1.jsonl",
                 "20260302-080000-stairs-NW-E-1.jsonl.bak", "notes.txt", "20260303-000000-lift-HG-E-2.JSONL",
                 "20260228-120000-lift-FO-1-3.jsonl" }) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Its date is later than that of the expected recordings, so it would head the list if
        // folders got through.
        QDir(dir.path()).mkdir("20260304-000000-lift-HG-E-2.jsonl"); // a folder, not a recording
        QStringList names;
        for (const QString &path : MotionCaptures::listRecordings(dir.path()))
            names << QFileInfo(path).fileName();
        QCOMPARE(names,
            (QStringList { "20260302-080000-stairs-NW-E-1.jsonl", "20260301-235959-lift-HG-E-2.jsonl",
                "20260228-120000-lift-FO-1-3.jsonl" }));
        QVERIFY(MotionCaptures::listRecordings(dir.filePath("missing")).isEmpty());
    }

    void identifiersAreStableAndLowerCase()
    {
        QTemporaryDir dir;
        AppSettings settings(dir.filePath("settings.ini"));
        const QString id = MotionCaptures::recordingId(settings, "a.jsonl");
        QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(id)
                    .hasMatch());
        QCOMPARE(MotionCaptures::recordingId(settings, "a.jsonl"), id);
        QVERIFY(MotionCaptures::recordingId(settings, "b.jsonl") != id);
        // The first settings object is still alive here, so the identifier must be readable
        // through a second one without waiting for the first to be destroyed.
        AppSettings reopened(dir.filePath("settings.ini"));
        QCOMPARE(MotionCaptures::recordingId(reopened, "a.jsonl"), id);
        // A new recording under a used name gets an identifier of its own.
        const QString fresh = MotionCaptures::newRecordingId(reopened, "a.jsonl");
        QVERIFY(fresh != id);
        // The new identifier must also replace the old one in the map, so later lookups of the
        // same name return it.
        QCOMPARE(MotionCaptures::recordingId(reopened, "a.jsonl"), fresh);
    }

    void aCorruptMapIsReplaced_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("a number among texts") << QVariant(
            QVariantMap { { "old.jsonl", "0e7c1a52-3b7e-4d7a-9f55-2a51c1f0a001" }, { "bad.jsonl", 7 } });
        QTest::newRow("not a map") << QVariant(QStringLiteral("garbage"));
    }
    void aCorruptMapIsReplaced()
    {
        QFETCH(QVariant, stored);
        QTemporaryDir dir;
        AppSettings settings(dir.filePath("settings.ini"));
        settings.setValue(MotionCaptures::kIdsKey, stored);
        const QString id = MotionCaptures::recordingId(settings, "new.jsonl");
        // Only the new entry may remain. In the first row the well-formed old.jsonl entry goes
        // too, because one number spoils the whole map.
        QCOMPARE(settings.value(MotionCaptures::kIdsKey).toMap(), (QVariantMap { { "new.jsonl", id } }));
    }
};

QTEST_GUILESS_MAIN(TestMotionCaptures)
#include "tst_motioncaptures.moc"
