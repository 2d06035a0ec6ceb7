// SPDX-License-Identifier: MIT
// The licence list written beside the program covers what the build really loads: every
// library `readelf -d` names as NEEDED by the program and by the sign-in browser plugin is in
// some row's files, and no package or file is listed twice. The paths come from the
// environment: QVN_LICENCES_JSON, and QVN_LICENCE_PROGRAMS (paths joined by ':').
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TestLicences : public QObject
{
    Q_OBJECT

    QJsonArray m_rows;

    /// The libraries the dynamic section of `program` names as NEEDED.
    static QStringList needed(const QString &program)
    {
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), { QStringLiteral("-d"), program });
        if (!readelf.waitForFinished(60'000) || readelf.exitCode() != 0)
            return {};
        static const QRegularExpression entry(QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])"));
        QStringList libraries;
        auto it = entry.globalMatch(QString::fromUtf8(readelf.readAllStandardOutput()));
        while (it.hasNext())
            libraries << it.next().captured(1);
        return libraries;
    }

private slots:
    void initTestCase()
    {
        QFile file(qEnvironmentVariable("QVN_LICENCES_JSON"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        QVERIFY(document.isArray());
        m_rows = document.array();
        QVERIFY(!m_rows.isEmpty());
    }

    void nothingTwice()
    {
        QSet<QString> names;
        QSet<QString> files;
        for (const QJsonValue &row : std::as_const(m_rows)) {
            const QString name = row[QStringLiteral("name")].toString();
            QVERIFY2(!name.isEmpty() && !names.contains(name), qPrintable(name));
            names.insert(name);
            for (const QJsonValue &file : row[QStringLiteral("files")].toArray()) {
                QVERIFY2(!files.contains(file.toString()), qPrintable(file.toString()));
                files.insert(file.toString());
            }
        }
    }

    void everyNeededLibraryIsListed_data()
    {
        QTest::addColumn<QString>("library");
        const QStringList programs
            = qEnvironmentVariable("QVN_LICENCE_PROGRAMS").split(u':', Qt::SkipEmptyParts);
        QVERIFY(!programs.isEmpty());
        for (const QString &program : programs) {
            const QStringList libraries = needed(program);
            QVERIFY2(!libraries.isEmpty(), qPrintable(program));
            for (const QString &library : libraries)
                QTest::addRow("%s: %s", qPrintable(QFileInfo(program).fileName()), qPrintable(library))
                    << library;
        }
    }

    void everyNeededLibraryIsListed()
    {
        QFETCH(QString, library);
        for (const QJsonValue &row : std::as_const(m_rows)) {
            if (row[QStringLiteral("files")].toArray().contains(library))
                return;
        }
        QFAIL("not in the licence list");
    }
};

QTEST_GUILESS_MAIN(TestLicences)
#include "tst_licences.moc"
